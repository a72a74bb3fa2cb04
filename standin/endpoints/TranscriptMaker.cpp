/*
 * Turns a recording file into a made-up recognition result. durationMs gets the length from a WAV
 * header or falls back to a fixed guess, and make spreads the canned sentences over that length as
 * timed JSON entries, plus a summary drawn from some of them. Both functions are static and share
 * no state.
 */
#include "TranscriptMaker.h"

#include "EndpointSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QtEndian>

namespace {

// Target length of one sentence; the sentence count is the duration divided by this, rounded to
// the nearest whole number.
constexpr qint64 kSentenceMs = 6000;

const char *const kSentences[] = {
    "各位同事大家好，今天的会议现在开始。",
    "首先请项目负责人介绍一下本周的工作进展。",
    "目前主要功能已经完成开发，正在进行联调测试。",
    "测试中发现的问题我们会在下周三之前全部修复。",
    "关于预算部分，财务部门已经完成了初步审核。",
    "下一步需要各部门在月底前提交详细的实施计划。",
    "大家对这个安排还有没有其他意见和建议？",
    "我补充一点，客户希望我们能提前一周交付。",
    "那我们就按照这个时间节点推进，有问题及时沟通。",
    "今天的会议就到这里，谢谢大家。",
};
constexpr int kSentenceCount = int(sizeof(kSentences) / sizeof(kSentences[0]));

// Data bytes per second and data length from the "fmt " and "data" chunks;
// false when the file is not a WAV file this can read.
bool readWavHeader(QFile &file, quint32 *byteRate, qint64 *dataBytes)
{
    // The RIFF header is "RIFF", a 4-byte size, then "WAVE" at offset 8.
    const QByteArray riff = file.read(12);
    if (riff.size() < 12 || !riff.startsWith("RIFF") || riff.mid(8, 4) != "WAVE")
        return false;
    *byteRate = 0;
    while (!file.atEnd()) {
        const QByteArray chunk = file.read(8);
        if (chunk.size() < 8)
            return false;
        const quint32 size = qFromLittleEndian<quint32>(chunk.constData() + 4);
        if (chunk.startsWith("fmt ")) {
            // At most the first 16 bytes of fmt are read; the byte rate sits at offset 8 within
            // them.
            const QByteArray fmt = file.read(qMin<quint32>(size, 16));
            if (fmt.size() < 12)
                return false;
            *byteRate = qFromLittleEndian<quint32>(fmt.constData() + 8);
            // Skips whatever was not read, plus the pad byte of an odd-sized chunk; for a 16-byte
            // fmt chunk the position does not move.
            file.seek(file.pos() - fmt.size() + size + (size & 1));
        } else if (chunk.startsWith("data")) {
            // Recorders that stream leave the size unset; the rest of the file is the data then.
            const qint64 rest = file.size() - file.pos();
            *dataBytes = (size == 0 || size == 0xffffffffu) ? rest : qMin<qint64>(size, rest);
            // Fails when data comes before any fmt chunk, because byteRate is still 0.
            return *byteRate > 0;
        } else if (!file.seek(file.pos() + size + (size & 1))) {
            return false;
        }
    }
    return false;
}

} // namespace

qint64 TranscriptMaker::durationMs(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    quint32 byteRate = 0;
    qint64 dataBytes = 0;
    if (!readWavHeader(file, &byteRate, &dataBytes))
        return kAssumedMs;
    // E.g. a 16 kHz, 16-bit mono file has a byte rate of 32000, so 960000 data bytes give 30000
    // ms.
    return dataBytes * 1000 / byteRate;
}

TranscriptMaker::Transcript TranscriptMaker::make(qint64 durationMs)
{
    // A negative input such as -1 for a missing file becomes 0, which yields one sentence running
    // from 0 to 0.
    const qint64 length = qMax<qint64>(durationMs, 0);
    // Rounds to the nearest whole sentence with a minimum of one: 30000 ms gives (30000 + 3000) /
    // 6000 = 5 sentences in 6000 ms slots.
    const int count = int(qMax<qint64>(1, (length + kSentenceMs / 2) / kSentenceMs));
    const qint64 slot = length / count;
    // A pause between sentences, short against the sentence.
    const qint64 gap = qMin<qint64>(400, slot / 5);
    QJsonArray sentences;
    QJsonArray summary;
    for (int i = 0; i < count; ++i) {
        const QString id = EndpointSupport::makeNewId();
        // The canned sentences repeat cyclically after the tenth.
        const QString text = QString::fromUtf8(kSentences[i % kSentenceCount]);
        const qint64 start = i * slot;
        const qint64 end = i == count - 1 ? length : (i + 1) * slot - gap;
        sentences.append(QJsonObject{{"result_id", id},
                                     {"start_time", start},
                                     {"end_time", end},
                                     {"silence", gap / 2},
                                     {"content", text}});
        // The opening sentence and every fourth one make the summary.
        if (i % 4 == 0)
            summary.append(QJsonObject{{"result_id", id}, {"content", text}, {"index", i}});
    }
    return {QJsonDocument(sentences).toJson(QJsonDocument::Compact),
            QJsonDocument(summary).toJson(QJsonDocument::Compact)};
}
