#pragma once

// How many elements the window takes of a list the server sends whole, with
// no page size. Each bound lies far above what a real meeting or account
// holds, and low enough that the list is built in about a second at most
// however hostile the reply (one under the size cap holds some 100 000
// small records, minutes of building); elements beyond it are ignored, and
// the log says so once.
namespace ReplyBounds {

// A meeting's participants, each a card of the live page's side panel (a
// card on a shown list costs a millisecond or two). Each checks in by
// speaking for up to half a minute: 500 would take hours.
constexpr int kMeetingParticipants = 500;
// The user's replacement words, each a card of the live page's side panel,
// rebuilt at every switch of one; the enabled ones are tried on every
// recognised text. Each is a recognition mistake the user noted by hand.
constexpr int kReplacementWords = 500;
// The user's common words: not shown, but the vocabulary the recognition
// engine favours, sent whole in the start message of each engine
// connection. A vocabulary that favours thousands of words favours none.
constexpr int kCommonWords = 2000;
// The user's trained language models, entries of the forms' drop-downs:
// each is trained from a text collection of the user's, a few at most.
constexpr int kLanguageModels = 500;
// Every participant of the user, check boxes of the meeting form's
// participant drop-down: the people whose voices the user enrolled.
constexpr int kParticipantDirectory = 2000;

} // namespace ReplyBounds
