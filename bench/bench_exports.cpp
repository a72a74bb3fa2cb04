// Word export of a three-hour transcript (3000 sentences) and of one very
// long sentence of plain text or of markup openings, and the meeting
// archive export and import of a one-hour recording: time and peak resident
// growth of each, next to the size of what was written. The import registers
// the meeting with a stand-in server started for the run. Prints figures;
// asserts nothing.
#include "ProcessMemory.h"
#include "StandIn.h"
#include "public/ExportDocThread.h"
#include "public/ExportTolviThread.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>
#include <QtGui/private/qzipreader_p.h>

#include <cmath>
#include <cstdio>
#include <functional>

namespace {

const QString kId = QStringLiteral("0123456789abcdef0123456789abcdef");
constexpr int kSentences = 3000;
constexpr int kRate = 16000;
constexpr int kSeconds = 3600;

QString base64Json(const QJsonArray &array)
{
    return QString::fromLatin1(QJsonDocument(array).toJson(QJsonDocument::Compact).toBase64());
}

// Sentences as the editors save them: text with the odd entity, tag and
// line break, 3.6 s apart.
QJsonObject meeting()
{
    QJsonArray sentences;
    for (int i = 0; i < kSentences; ++i) {
        const QString text = QStringLiteral("第%1句：各位同事大家好，今天我们讨论第三季度的研发计划 R&amp;D&nbsp;进度%2")
                                 .arg(i)
                                 .arg(i % 10 == 0 ? QStringLiteral("<br>下一段 <b>重点</b> &hellip;") : QString());
        sentences.append(QJsonObject{{"result_id", QString::number(i)}, {"start_time", i * 3600},
                                     {"end_time", i * 3600 + 3400}, {"silence", 200}, {"content", text}});
    }
    QJsonArray summary;
    for (int i = 0; i < 20; ++i)
        summary.append(QJsonObject{{"result_id", QString::number(i)}, {"index", i},
                                   {"content", QStringLiteral("摘要第%1条").arg(i)}});
    return {{"Task_Id", 7},           {"NewId", kId},          {"TaskName", "季度研发会议"},
            {"Speaker", "张伟"},      {"CanHuiRen", "李娜,王强"}, {"Address", "第一会议室"},
            {"TaskDate", 1709620200}, {"UserName", "alice"},   {"VoiceName", kId + ".wav"},
            {"VoicePath", "realtimeconf/" + kId + ".wav"},     {"Content", base64Json(sentences)},
            {"ZhaiYao", base64Json(summary)}};
}

// An hour of 16 kHz 16-bit mono: a tone with a little noise, about as
// compressible as a quiet room.
bool writeRecording(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const quint32 dataBytes = quint32(kRate) * 2 * kSeconds;
    QByteArray header(44, '\0');
    auto put32 = [&header](int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            header[at + i] = char(v >> (8 * i));
    };
    auto put16 = [&header](int at, quint16 v) {
        header[at] = char(v);
        header[at + 1] = char(v >> 8);
    };
    header.replace(0, 4, "RIFF");
    put32(4, 36 + dataBytes);
    header.replace(8, 8, "WAVEfmt ");
    put32(16, 16);
    put16(20, 1);
    put16(22, 1);
    put32(24, kRate);
    put32(28, kRate * 2);
    put16(32, 2);
    put16(34, 16);
    header.replace(36, 4, "data");
    put32(40, dataBytes);
    file.write(header);
    QByteArray second(kRate * 2, Qt::Uninitialized);
    quint32 noise = 12345;
    for (int s = 0; s < kSeconds; ++s) {
        for (int i = 0; i < kRate; ++i) {
            noise = noise * 1103515245u + 12345u;
            const int sample = int(3000 * std::sin(i * 2 * M_PI * 220 / kRate)) + int((noise >> 16) % 64) - 32;
            second[2 * i] = char(sample);
            second[2 * i + 1] = char(sample >> 8);
        }
        if (file.write(second) != second.size())
            return false;
    }
    return true;
}

void measure(const char *name, const std::function<QString()> &run)
{
    resetPeakRss();
    const qint64 before = statusKb("VmRSS:");
    QElapsedTimer timer;
    timer.start();
    const QString outcome = run();
    const qint64 ms = timer.elapsed();
    const qint64 peak = statusKb("VmHWM:");
    std::printf("%-16s %6lld ms, peak resident +%7.1f MB, %s\n", name, static_cast<long long>(ms),
                (peak - before) / 1024.0, qPrintable(outcome));
    std::fflush(stdout);
}

QString megabytes(qint64 bytes)
{
    return QStringLiteral("%1 MB").arg(bytes / 1048576.0, 0, 'f', 2);
}

QString sizeOf(const QString &path)
{
    return megabytes(QFileInfo(path).size());
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    StandIn standIn;
    QTemporaryDir work;
    if (!standIn.isReady() || !work.isValid())
        return 1;
    QDir::setCurrent(work.path());
    QSettings(QStringLiteral("appconfig.ini"), QSettings::IniFormat)
        .setValue(QStringLiteral("config/service_url"), standIn.baseUrl());
    QDir().mkpath(QStringLiteral("data/template"));
    QDir().mkpath(QStringLiteral("data/realtimeconf"));
    const QString templatePath = work.filePath(QStringLiteral("data/template/ConfTemplate.docx"));
    QFile::copy(QStringLiteral(":/image/template/ConfTemplate.docx"), templatePath);
    const QString recording = work.filePath(QStringLiteral("data/realtimeconf/") + kId + QStringLiteral(".wav"));
    if (!writeRecording(recording))
        return 1;
    const QJsonObject record = meeting();
    const QString json = QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact));

    ExportDocThread doc;
    QString docResult;
    QObject::connect(&doc, &ExportDocThread::signal_export_result,
                     [&docResult](uchar res, const QString &msg, const QString &) {
                         docResult = res == 0 ? QString() : msg;
                     });
    std::printf("Word export, %d sentences (record %.2f MB as JSON):\n", kSentences, json.toUtf8().size() / 1048576.0);
    for (int run = 1; run <= 3; ++run) {
        const QString target = work.filePath(QStringLiteral("meeting%1.docx").arg(run));
        measure("  docx", [&] {
            doc.slot_export_docx(QStringLiteral("realtimeconf"), json, templatePath, target);
            const qint64 part = QZipReader(target).fileData(QStringLiteral("word/document.xml")).size();
            return docResult.isEmpty()
                       ? QStringLiteral("file %1, document part %2").arg(sizeOf(target), megabytes(part))
                       : docResult;
        });
    }

    // One very long sentence: ordinary text, then text that is all markup
    // openings which never close. Each "&" or "<" is looked at once, so all
    // three take about the same time.
    constexpr int kLongSentence = 200000;
    std::printf("Word export, one sentence of %d characters:\n", kLongSentence);
    const QList<QPair<const char *, QString>> longSentences{
        {"  ordinary text", QString(kLongSentence, QChar(0x5b57))},
        {"  all \"&\"", QString(kLongSentence, QLatin1Char('&'))},
        {"  all \"<a\"", QStringLiteral("<a").repeated(kLongSentence / 2)},
    };
    for (const auto &sentence : longSentences) {
        QJsonObject one = record;
        one.insert(QStringLiteral("Content"),
                   base64Json({QJsonObject{{"result_id", "1"}, {"start_time", 0}, {"end_time", 1000},
                                           {"silence", 0}, {"content", sentence.second}}}));
        const QString oneJson = QString::fromUtf8(QJsonDocument(one).toJson(QJsonDocument::Compact));
        const QString target = work.filePath(QStringLiteral("long.docx"));
        measure(sentence.first, [&] {
            doc.slot_export_docx(QStringLiteral("realtimeconf"), oneJson, templatePath, target);
            const qint64 part = QZipReader(target).fileData(QStringLiteral("word/document.xml")).size();
            return docResult.isEmpty() ? QStringLiteral("document part %1").arg(megabytes(part)) : docResult;
        });
    }

    ExportTolviThread tolvi;
    QString tolviResult;
    QObject::connect(&tolvi, &ExportTolviThread::signal_export_result,
                     [&tolviResult](uchar res, const QString &msg, const QString &filePath, const QString &) {
                         tolviResult = res == 0 ? filePath : QStringLiteral("failed: ") + msg;
                     });
    std::printf("Meeting archive, recording of %d min (%s):\n", kSeconds / 60, qPrintable(sizeOf(recording)));
    const QString archive = work.filePath(QStringLiteral("meeting.tolvi"));
    measure("  archive export", [&] {
        const QString staging = work.filePath(QStringLiteral("data/tolvaro"));
        QDir().mkpath(staging);
        tolvi.slot_export_tolvi(record, staging, archive);
        return QStringLiteral("archive %1").arg(sizeOf(archive));
    });
    measure("  archive import", [&] {
        tolvi.slot_import_tolvi(archive, QStringLiteral("bench"), 1);
        return tolviResult.startsWith(QLatin1String("failed")) ? tolviResult
                                                                : QStringLiteral("recording %1").arg(sizeOf(tolviResult));
    });
    return 0;
}
