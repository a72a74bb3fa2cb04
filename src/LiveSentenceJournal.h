#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QString>

// The final sentences of a live meeting that the server does not hold yet,
// kept beside the meeting's recording so that neither a crash nor a quit
// nor an upload never sent costs them. One JSON object a line, each written
// out as it arrives; a line cut short by a crash is no sentence.
class LiveSentenceJournal
{
public:
    // The journal of the meeting recorded into wavPath.
    explicit LiveSentenceJournal(const QString &wavPath);

    QString path() const { return m_path; }
    // Adds a sentence in the form the saved transcript holds it; false (and
    // logged) when it could not be written.
    bool append(const QJsonObject &sentence) const;
    // The sentences written whole, in their order; none when the file
    // cannot be read (logged).
    QJsonArray sentences() const;
    // The server now holds the sentences of these ids: they leave the
    // journal, which goes once none is left. A file that cannot be read is
    // left as it is (logged).
    void forget(const QSet<QString> &resultIds) const;

    static QString resultIdOf(const QJsonObject &sentence);
    // The ids of the sentences of a transcript as the server stores it
    // (JSON array text); none when it cannot be read as one.
    static QSet<QString> resultIds(const QString &transcript);

    // A transcript as the server stores it (JSON array text) with sentences
    // after its own; null when the transcript cannot be read as one.
    static QString withSentences(const QString &transcript, const QJsonArray &sentences);
    // The stored form of a sentence's text as the page writes it: text with
    // "<", ">" and "&" escaped, a leading line break kept as "<br>", other
    // line breaks read as spaces.
    static QString storedText(const QString &text);

private:
    QString m_path;
};
