// libFuzzer target: the training import's RTF reader on arbitrary text.
#include "public/RtfParser.h"

#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>

// The readers' log lines would only slow the run down.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The worker hands the reader the file's bytes read as UTF-8.
    const QString input = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    RtfParser parser;
    QString text = QStringLiteral("kept");
    if (!parser.RtfToText(input, text) && text != QLatin1String("kept"))
        __builtin_trap(); // a refused input must leave the output as it was
    return 0;
}
