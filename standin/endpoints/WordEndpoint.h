#pragma once

#include <QString>
#include <QStringList>

class StandInServer;
struct StandInRequest;
struct StandInReply;

// The two vocabulary endpoints, twins that differ only in their words:
// replacement words ("replaceword": a word as the recogniser writes it and
// the text put in its place) and common words ("commonword": a word the
// engine is to favour, with a weight level "一级".."五级"). Both list with
// paging and search, save, delete and give one record; the live meeting page
// reads all replacement words ("replist"), switches one ("upstate") and reads
// the enabled common words with their weights as numbers ("rtcwordlist").
class WordEndpoint
{
public:
    static void install(StandInServer &server);
    // Adds a word of the endpoint `word`: `texts` are its two texts in the
    // order the page sends them (voice word and replacement, or common word
    // and weight level); `state` 1 is enabled.
    static bool addWord(StandInServer &server, const QString &word, const QString &user, const QStringList &texts,
                        int state);
    static int count(StandInServer &server, const QString &word, const QString &user);
};
