#include "LiveSentenceJournal.h"

#include "public/OwnerOnlyFile.h"

#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSaveFile>

namespace {

// The sentences of whole lines; a last line without its line end was cut
// short and, like anything that is no object, is no sentence. False (and
// logged) when there is a file that cannot be read: what it holds is not
// known, so it is no empty journal.
bool readLines(const QString &path, QList<QJsonObject> *sentences)
{
    QFile file(path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << "kept sentences cannot be read, file left as it is:" << path << file.errorString();
        return false;
    }
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        if (!line.endsWith('\n'))
            break;
        const QJsonDocument doc = QJsonDocument::fromJson(line);
        if (doc.isObject())
            *sentences << doc.object();
    }
    if (file.error() != QFileDevice::NoError) {
        qWarning() << "kept sentences cannot be read, file left as it is:" << path << file.errorString();
        return false;
    }
    return true;
}

QByteArray lineOf(const QJsonObject &sentence)
{
    return QJsonDocument(sentence).toJson(QJsonDocument::Compact) + '\n';
}

} // namespace

LiveSentenceJournal::LiveSentenceJournal(const QString &wavPath)
    : m_path(wavPath + QStringLiteral(".sentences"))
{
}

bool LiveSentenceJournal::append(const QJsonObject &sentence) const
{
    QFile file(m_path);
    // Owner-only from its creation: it is what was said.
    if (!OwnerOnlyFile::open(file, QIODevice::ReadWrite | QIODevice::Append | QIODevice::Unbuffered)) {
        qWarning() << "sentence not kept:" << m_path << file.errorString();
        return false;
    }
    QByteArray bytes = lineOf(sentence);
    // A line a crash cut short ends here, so that this one stays whole.
    char last = '\n';
    if (file.size() > 0 && file.seek(file.size() - 1) && file.getChar(&last) && last != '\n')
        bytes.prepend('\n');
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        qWarning() << "sentence not kept:" << m_path << file.errorString();
        return false;
    }
    return true;
}

QJsonArray LiveSentenceJournal::sentences() const
{
    QList<QJsonObject> lines;
    readLines(m_path, &lines);
    QJsonArray array;
    for (const QJsonObject &sentence : qAsConst(lines))
        array.append(sentence);
    return array;
}

void LiveSentenceJournal::forget(const QSet<QString> &resultIds) const
{
    QList<QJsonObject> lines;
    if (!QFile::exists(m_path) || !readLines(m_path, &lines))
        return;
    QByteArray kept;
    for (const QJsonObject &sentence : qAsConst(lines)) {
        if (!resultIds.contains(resultIdOf(sentence)))
            kept += lineOf(sentence);
    }
    if (kept.isEmpty()) {
        QFile::remove(m_path);
        return;
    }
    // Sentences that came while the save was on its way stay, and the file
    // is replaced whole or not at all.
    QSaveFile file(m_path);
    const bool opened = file.open(QIODevice::WriteOnly);
    if (opened)
        OwnerOnlyFile::narrow(file);
    if (!opened || file.write(kept) != kept.size() || !file.commit())
        qWarning() << "saved sentences left in" << m_path << file.errorString();
}

QString LiveSentenceJournal::resultIdOf(const QJsonObject &sentence)
{
    return sentence.value(QStringLiteral("result_id")).toString();
}

QSet<QString> LiveSentenceJournal::resultIds(const QString &transcript)
{
    QSet<QString> ids;
    for (const QJsonValue &sentence : QJsonDocument::fromJson(transcript.toUtf8()).array()) {
        const QString id = resultIdOf(sentence.toObject());
        if (!id.isEmpty())
            ids.insert(id);
    }
    return ids;
}

QString LiveSentenceJournal::withSentences(const QString &transcript, const QJsonArray &sentences)
{
    const QString text = transcript.trimmed();
    const QString added = QString::fromUtf8(QJsonDocument(sentences).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
    if (text.isEmpty())
        return QStringLiteral("[%1]").arg(added);
    const QJsonDocument stored = QJsonDocument::fromJson(text.toUtf8());
    if (!stored.isArray())
        return QString();
    // Put in before the closing bracket: the stored sentences stay exactly
    // as the server gave them.
    const QString separator = stored.array().isEmpty() || added.isEmpty() ? QString() : QStringLiteral(",");
    return text.left(text.size() - 1) + separator + added + QLatin1Char(']');
}

QString LiveSentenceJournal::storedText(const QString &text)
{
    static const QString lineBreak = QStringLiteral("<br>");
    const bool breaks = text.startsWith(lineBreak);
    QString rest = breaks ? text.mid(lineBreak.size()) : text;
    rest.replace(QRegularExpression(QStringLiteral("[\\r\\n]+")), QStringLiteral(" "));
    rest.replace(QLatin1Char('&'), QLatin1String("&amp;"))
        .replace(QLatin1Char('<'), QLatin1String("&lt;"))
        .replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return breaks ? lineBreak + rest : rest;
}
