// Training text import of large RTF and Word files: time and peak resident
// growth of one import at 5 MB and at 10 MB of input, so that the two rows
// show whether the cost grows in proportion to the input. Prints figures;
// asserts nothing.
#include "ProcessMemory.h"
#include "ZipCraft.h"
#include "public/ImportTrainThread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

QByteArray repeatTo(const QByteArray &unit, qint64 size)
{
    QByteArray out;
    out.reserve(int(size + unit.size()));
    while (out.size() < size)
        out += unit;
    return out;
}

// Chinese text as a word processor writes it, with formatting groups.
QByteArray rtfMixed(qint64 size)
{
    return "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fcharset134 SimSun;}}\\uc2\\f0 "
           + repeatTo("\\u20250\\'bb\\'e1\\u35758\\'d2\\'e9 meeting {\\b notes}\\par ", size) + "}";
}

// One run of text without any white space or control word.
QByteArray rtfOneRun(qint64 size)
{
    return "{\\rtf1 " + QByteArray(int(size), 'x') + "}";
}

QByteArray docx(qint64 size)
{
    const QByteArray xml =
        "<?xml version=\"1.0\"?><w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
        "<w:body>"
        + repeatTo(QStringLiteral("<w:p><w:r><w:t xml:space=\"preserve\">会议纪要 &amp; notes </w:t></w:r></w:p>").toUtf8(),
                   size)
        + "</w:body></w:document>";
    return zipBytes({{ZipCraftEntry::File, QStringLiteral("word/document.xml"), xml}});
}

void measure(const char *name, const QString &type, const QString &path, qint64 inputBytes)
{
    ImportTrainThread worker;
    int textLength = -1;
    QObject::connect(&worker, &ImportTrainThread::signal_import_result,
                     [&textLength](uchar res, const QString &content) { textLength = res == 0 ? content.size() : -1; });
    resetPeakRss();
    const qint64 before = statusKb("VmRSS:");
    QElapsedTimer timer;
    timer.start();
    worker.slot_import_file(type, path);
    const qint64 ms = timer.elapsed();
    const qint64 peak = statusKb("VmHWM:");
    std::printf("%-12s input %6.1f MB: %5lld ms, peak resident +%6.1f MB, text %d characters\n", name,
                inputBytes / 1048576.0, static_cast<long long>(ms), (peak - before) / 1024.0, textLength);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const struct
    {
        const char *name;
        const char *type;
        std::function<QByteArray(qint64)> make;
    } kinds[] = {{"rtf mixed", "rtf", rtfMixed}, {"rtf one run", "rtf", rtfOneRun}, {"docx", "docx", docx}};
    for (const auto &kind : kinds) {
        for (const qint64 size : {5LL << 20, 10LL << 20}) {
            const QString path = dir.filePath(QStringLiteral("input"));
            QFile file(path);
            const QByteArray bytes = kind.make(size);
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                return 1;
            file.close();
            // For a Word file the input is its inflated document part.
            measure(kind.name, QString::fromLatin1(kind.type), path, size);
        }
    }
    return 0;
}
