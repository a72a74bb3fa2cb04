// Word export of a three-hour transcript (3000 sentences) and of one very
// long sentence of plain text or of markup openings, and the meeting
// archive export and import of a one-hour recording: time and peak resident
// growth of each, next to the size of what was written, and the machine's
// load. Baselines run in the same working folder (same disk) in turns with
// the program: Python's zipfile writing the same entries the same way (the
// recording stored, the record deflated) for the archive, python-docx
// filling the same template with the same sentences for the Word export.
// The import registers the meeting with a stand-in server started for the
// run. Prints figures; asserts nothing.
#include "ProcessMemory.h"
#include "StandIn.h"
#include "ZipCraft.h"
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
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

const QString kId = QStringLiteral("0123456789abcdef0123456789abcdef");
constexpr int kSentences = 3000;
constexpr int kRate = 16000;
constexpr int kSeconds = 3600;
constexpr int kRuns = 5;

// Writes the archive the program writes, timed from opening it to closing it.
const char kZipfileBaseline[] =
    "import sys, time, zipfile\n"
    "archive, recording, name, record = sys.argv[1:5]\n"
    "start = time.perf_counter()\n"
    "with zipfile.ZipFile(archive, 'w') as z:\n"
    "    z.write(recording, name, zipfile.ZIP_STORED)\n"
    "    z.write(record, 'tolvicontent.json', zipfile.ZIP_DEFLATED)\n"
    "print(int((time.perf_counter() - start) * 1000))\n";

// Fills the template's content placeholder with the sentences (one text
// file, a sentence a line), one paragraph each, and saves it: what the
// Word export does, timed from opening the template to the saved file.
const char kDocxBaseline[] =
    "import sys, time, docx\n"
    "template, sentences, target = sys.argv[1:4]\n"
    "lines = open(sentences, encoding='utf-8').read().split('\\n')\n"
    "start = time.perf_counter()\n"
    "d = docx.Document(template)\n"
    "for p in d.paragraphs:\n"
    "    if '{{会议内容}}' in p.text:\n"
    "        anchor = p\n"
    "for line in lines:\n"
    "    anchor.insert_paragraph_before(line)\n"
    "anchor.text = ''\n"
    "d.save(target)\n"
    "print(int((time.perf_counter() - start) * 1000))\n";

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

// One run of the program's side: time and peak resident growth.
struct Run
{
    qint64 ms = -1;
    double peakMb = 0;
};

Run measure(const char *name, const std::function<QString()> &run)
{
    resetPeakRss();
    const qint64 before = statusKb("VmRSS:");
    QElapsedTimer timer;
    timer.start();
    const QString outcome = run();
    const qint64 ms = timer.elapsed();
    const double peak = (statusKb("VmHWM:") - before) / 1024.0;
    std::printf("%-16s %6lld ms, peak resident +%7.1f MB, %s\n", name, static_cast<long long>(ms), peak,
                qPrintable(outcome));
    std::fflush(stdout);
    return {ms, peak};
}

// A baseline script's own timing (its last line of output), -1 on failure.
qint64 python(const char *script, const QStringList &args)
{
    QProcess process;
    process.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), QString::fromUtf8(script)} + args);
    if (!process.waitForFinished(300000) || process.exitCode() != 0) {
        std::printf("baseline failed: %s\n", process.readAllStandardError().constData());
        return -1;
    }
    bool ok = false;
    const qint64 ms = process.readAllStandardOutput().trimmed().split('\n').last().toLongLong(&ok);
    return ok ? ms : -1;
}

qint64 median(QVector<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? -1 : values.at(values.size() / 2);
}

void printLoad(const char *when)
{
    QFile load(QStringLiteral("/proc/loadavg"));
    const QByteArray text = load.open(QIODevice::ReadOnly) ? load.readAll().trimmed() : QByteArray("?");
    std::printf("machine load %s: %s (%d cores)\n", when, text.constData(), QThread::idealThreadCount());
}

void printRatio(const char *what, const QVector<qint64> &program, const QVector<qint64> &baseline,
                const char *baselineName)
{
    const qint64 ours = median(program);
    const qint64 theirs = median(baseline);
    std::printf("%s: median %lld ms against %s %lld ms: %.2fx\n", what, static_cast<long long>(ours), baselineName,
                static_cast<long long>(theirs), theirs > 0 ? double(ours) / double(theirs) : 0.0);
}

QString megabytes(qint64 bytes)
{
    return QStringLiteral("%1 MB").arg(bytes / 1048576.0, 0, 'f', 2);
}

QString sizeOf(const QString &path)
{
    return megabytes(QFileInfo(path).size());
}

// The sentences as document text, one a line: what the Word export makes
// of meeting()'s sentences, for the python-docx baseline.
QByteArray plainSentences()
{
    QStringList lines;
    for (int i = 0; i < kSentences; ++i) {
        lines << QStringLiteral("第%1句：各位同事大家好，今天我们讨论第三季度的研发计划 R&D 进度").arg(i);
        if (i % 10 == 0)
            lines << QStringLiteral("下一段 重点 …");
    }
    return lines.join(QLatin1Char('\n')).toUtf8();
}

bool writeWhole(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    printLoad("at start");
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
    const QString sentencesFile = work.filePath(QStringLiteral("sentences.txt"));
    const QString recordFile = work.filePath(QStringLiteral("record.json"));
    const QJsonObject record = meeting();
    const QByteArray json = QJsonDocument(record).toJson(QJsonDocument::Compact);
    if (!writeRecording(recording) || !writeWhole(sentencesFile, plainSentences()) || !writeWhole(recordFile, json))
        return 1;

    ExportDocThread doc;
    QString docResult;
    QObject::connect(&doc, &ExportDocThread::signal_export_result,
                     [&docResult](uchar res, const QString &msg, const QString &) {
                         docResult = res == 0 ? QString() : msg;
                     });
    std::printf("Word export, %d sentences (record %.2f MB as JSON):\n", kSentences, json.size() / 1048576.0);
    QVector<qint64> docTimes, docxTimes;
    for (int run = 1; run <= kRuns; ++run) {
        const QString target = work.filePath(QStringLiteral("meeting%1.docx").arg(run));
        docTimes << measure("  docx", [&] {
                        doc.slot_export_docx(QStringLiteral("realtimeconf"), QString::fromUtf8(json), templatePath,
                                             target);
                        const qint64 part = zipEntry(target, QStringLiteral("word/document.xml")).bytes.size();
                        return docResult.isEmpty()
                                   ? QStringLiteral("file %1, document part %2").arg(sizeOf(target), megabytes(part))
                                   : docResult;
                    }).ms;
        const QString baseline = work.filePath(QStringLiteral("python%1.docx").arg(run));
        docxTimes << python(kDocxBaseline, {templatePath, sentencesFile, baseline});
        std::printf("  python-docx      %6lld ms, file %s\n", static_cast<long long>(docxTimes.last()),
                    qPrintable(sizeOf(baseline)));
    }
    printRatio("Word export", docTimes, docxTimes, "python-docx");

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
            const qint64 part = zipEntry(target, QStringLiteral("word/document.xml")).bytes.size();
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
    const QString pythonArchive = work.filePath(QStringLiteral("python.tolvi"));
    QVector<qint64> exportTimes, zipfileTimes;
    double peak = 0;
    for (int run = 1; run <= kRuns; ++run) {
        QFile::remove(archive);
        const Run ours = measure("  archive export", [&] {
            const QString staging = work.filePath(QStringLiteral("data/tolvaro"));
            QDir().mkpath(staging);
            tolvi.slot_export_tolvi(record, staging, archive);
            return QStringLiteral("%1 %2").arg(tolviResult, sizeOf(archive));
        });
        exportTimes << ours.ms;
        peak = std::max(peak, ours.peakMb);
        QFile::remove(pythonArchive);
        zipfileTimes << python(kZipfileBaseline, {pythonArchive, recording, kId + QStringLiteral(".wav"), recordFile});
        std::printf("  python zipfile  %6lld ms, archive %s\n", static_cast<long long>(zipfileTimes.last()),
                    qPrintable(sizeOf(pythonArchive)));
    }
    printRatio("Archive export", exportTimes, zipfileTimes, "Python zipfile");
    std::printf("Archive export: highest peak resident growth %.1f MB\n", peak);
    measure("  archive import", [&] {
        tolvi.slot_import_tolvi(archive, QStringLiteral("bench"), 1);
        return tolviResult.startsWith(QLatin1String("failed")) ? tolviResult
                                                                : QStringLiteral("recording %1").arg(sizeOf(tolviResult));
    });
    printLoad("at end");
    return 0;
}
