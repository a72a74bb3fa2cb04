/*
 * Fills one user's account with sample records for the client's list pages: meeting, offline and
 * fast-transcription tasks, language models, participants, replacement and common words, then
 * conference plans and users through their own endpoints. seed passes each task kind to seedTasks,
 * which builds every row with taskValues, writes a WAV from wavOf for tasks that have a length,
 * and adds a TranscriptMaker transcript to finished ones. Each group is filled only when the user
 * has none of it yet, so calling seed again adds nothing.
 */
#include "DemoRecords.h"

#include "CanHuiRenEndpoint.h"
#include "ConferencePlanEndpoint.h"
#include "EndpointSupport.h"
#include "StandInDb.h"
#include "StandInServer.h"
#include "TaskStore.h"
#include "TranscriptMaker.h"
#include "TxtTrainEndpoint.h"
#include "UserEndpoint.h"
#include "WordEndpoint.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtMath>

namespace {

// Samples per second of every generated recording; both the WAV header and the per-sample time
// step use it.
constexpr int kSampleRate = 16000;

// One sample task row: state is compared with TaskStore's states, and failure becomes FailReason,
// which pollResult returns for a failed task.
struct DemoTask
{
    const char *name;
    int state;
    int daysAgo; // negative: a meeting still to come
    int seconds; // length of its recording; 0 for none
    const char *failure;
};

const QStringList kParticipants{"张伟", "李娜", "王强", "刘洋", "陈静"};
const QStringList kPlaces{"第一会议室", "三楼报告厅", "线上会议"};

// One entry for WordEndpoint::addWord; state is passed through as given.
struct DemoWord
{
    const char *first; // voice word, or common word
    const char *second; // replacement, or weight level
    int state;
};

const QList<DemoWord> kReplaceWords{{"人工只能", "人工智能", 1}, {"区快链", "区块链", 1}, {"张总", "张伟总经理", 0}};
const QList<DemoWord> kCommonWords{
    {"语音转写", "五级", 1}, {"声纹识别", "四级", 1}, {"会议纪要", "三级", 1}, {"多酒", "二级", 0}};

// Oldest first, so that the lists, newest first, open on the last ones.
const QList<DemoTask> kMeetings{{"新员工培训会", 2, 30, 15, ""},   {"项目启动会", 2, 20, 24, ""},
                                {"季度经营分析会", 2, 12, 18, ""}, {"产品需求评审会", 2, 6, 30, ""},
                                {"部门周例会", 2, 3, 12, ""},      {"技术方案讨论会", 1, 0, 0, ""},
                                {"安全生产例会", 0, -2, 0, ""},    {"客户需求沟通会", 0, -5, 0, ""},
                                {"年度总结大会", 0, -10, 0, ""}};
// The offline and fast lists each hold one failed task whose failure text is what a poll of it
// reports, and one running task that counts down its polls.
const QList<DemoTask> kOffline{{"董事会会议记录", 2, 15, 20, ""},
                               {"外部专家讲座", TaskStore::Failed, 11, 14, "RECOGNIZE_FAILED"},
                               {"专家研讨会", 2, 8, 26, ""},
                               {"合作洽谈会", 2, 4, 16, ""},
                               {"现场访谈", 0, 2, 12, ""},
                               {"项目复盘会", 1, 0, 18, ""}};
const QList<DemoTask> kFast{{"电话回访录音", 2, 9, 14, ""},
                            {"损坏的录音", TaskStore::Failed, 7, 10, "UNSUPPORTED_SAMPLE_RATE"},
                            {"采访录音", 2, 5, 22, ""},
                            {"客户留言", 2, 2, 12, ""},
                            {"课堂录音", 0, 1, 16, ""},
                            {"语音备忘", 1, 0, 12, ""}};

// A quiet two-tone hum that swells and fades like speech, so the waveform
// shows something; 16-bit mono at the system's rate.
QByteArray wavOf(int seconds)
{
    // For 15 seconds this gives 240000 samples, 480000 data bytes and a RIFF size of 480036: the
    // 36 header bytes after the size field plus the data.
    const quint32 samples = quint32(seconds) * kSampleRate;
    QByteArray wav;
    QDataStream out(&wav, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + samples * 2);
    out.writeRawData("WAVEfmt ", 8);
    // The fmt chunk: 16 bytes long, PCM format 1, one channel, the rate, bytes per second (rate ×
    // 2), a block alignment of 2 bytes and 16 bits per sample.
    out << quint32(16) << quint16(1) << quint16(1) << quint32(kSampleRate) << quint32(kSampleRate * 2)
        << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(samples * 2);
    for (quint32 i = 0; i < samples; ++i) {
        const double t = double(i) / kSampleRate;
        // The envelope is the positive half of a 0.4 Hz sine, so sound comes in 1.25-second bursts
        // with 1.25 seconds of silence between them, rippling at 3.1 Hz between 0.2 and 1.0 of
        // full level.
        const double envelope = qMax(0.0, qSin(2 * M_PI * 0.4 * t)) * (0.6 + 0.4 * qSin(2 * M_PI * 3.1 * t));
        const double tone = qSin(2 * M_PI * 180 * t) + 0.5 * qSin(2 * M_PI * 410 * t);
        // The peak is 3000 × 1 × 1.5 = 4500, well inside the 16-bit range, so the cast never
        // wraps.
        out << qint16(3000 * envelope * tone);
    }
    return wav;
}

bool writeRecording(const QString &path, int seconds)
{
    // Parent folders are made first because the path nests under user and kind folders; false
    // comes back when the file cannot be opened or is written short.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    const QByteArray wav = wavOf(seconds);
    return file.open(QIODevice::WriteOnly) && file.write(wav) == wav.size();
}

void seedWords(StandInServer &server, const QString &word, const QList<DemoWord> &words, const QString &user)
{
    // Any existing word of this kind for the user skips the whole list, so a list the user has
    // trimmed is not filled again.
    if (WordEndpoint::count(server, word, user) > 0)
        return;
    for (const DemoWord &w : words)
        WordEndpoint::addWord(server, word, user, {QString::fromUtf8(w.first), QString::fromUtf8(w.second)}, w.state);
}

QVariantMap taskValues(const QString &kind, const DemoTask &task, int index, int userId, const QString &user)
{
    // TaskDate moves by whole days from now and then one hour back: daysAgo 3 gives now − 262800
    // s, and daysAgo −2 gives now + 169200 s, a meeting still ahead.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    QVariantMap values{{"UserName", user},
                       {"UserId", userId},
                       {"NewId", EndpointSupport::makeNewId()},
                       {"TaskName", QString::fromUtf8(task.name)},
                       {"TaskState", task.state},
                       {"TaskDate", now - qint64(task.daysAgo) * 86400 - 3600},
                       {"ModifyDate", now},
                       {"FailReason", QString::fromUtf8(task.failure)}};
    // Fast transcriptions get no speaker, place or attendees, meetings no voice task id or model,
    // and offline tasks get both. People rotate with the index: task 0 has speaker 0 and attendees
    // 1, 2 and 3; task 4 has speaker 4 and attendees 0, 1 and 2.
    if (kind != QLatin1String("voicefast")) {
        values.insert("Speaker", kParticipants.at(index % kParticipants.size()));
        values.insert("Address", kPlaces.at(index % kPlaces.size()));
        values.insert("CanHuiRen", QStringList{kParticipants.at((index + 1) % kParticipants.size()),
                                               kParticipants.at((index + 2) % kParticipants.size()),
                                               kParticipants.at((index + 3) % kParticipants.size())}
                                       .join(QLatin1Char(',')));
    }
    if (kind != QLatin1String("realtimeconf")) {
        values.insert("VoiceTaskId", EndpointSupport::makeNewId());
        values.insert("ModelName", QStringLiteral("通用会议模型"));
    }
    return values;
}

void seedTasks(StandInServer &server, const QString &kind, const QList<DemoTask> &tasks, const QString &user,
               int runningPolls)
{
    // The user id is looked up before the lock is taken; the count check and every insert then run
    // under that one lock, so two seeds cannot both find the kind empty.
    const int userId = UserEndpoint::idOf(server, user);
    QMutexLocker guard(&server.db()->lock());
    TaskStore store(server.db());
    if (store.count(kind, user) > 0)
        return;
    for (int i = 0; i < tasks.size(); ++i) {
        const DemoTask &task = tasks.at(i);
        QVariantMap values = taskValues(kind, task, i, userId, user);
        // Running tasks look as if requested 20 seconds ago and answer RUNNING to runningPolls
        // polls before pollResult finishes them.
        if (task.state == TaskStore::Running) {
            values.insert("RequestTime", QDateTime::currentMSecsSinceEpoch() - 20000);
            values.insert("PollsLeft", runningPolls);
        }
        if (task.seconds > 0) {
            const QString file = values.value("NewId").toString() + QStringLiteral(".wav");
            const QString voicePath = kind + QLatin1Char('/') + file;
            // A task whose recording cannot be written is left out entirely instead of being
            // stored without one.
            if (!writeRecording(EndpointSupport::recordingPath(server.dataDir(), user, voicePath), task.seconds))
                continue;
            values.insert("VoiceName", file);
            values.insert("VoicePath", voicePath);
            values.insert("DurationMs", task.seconds * 1000);
        }
        if (task.state == TaskStore::Done) {
            // A finished task gets a transcript sized to its recording's length in milliseconds.
            const TranscriptMaker::Transcript made = TranscriptMaker::make(task.seconds * 1000);
            values.insert("Content", QString::fromUtf8(made.content));
            values.insert("ZhaiYao", QString::fromUtf8(made.summary));
        }
        store.insert(kind, values);
    }
}

} // namespace

void DemoRecords::seed(StandInServer &server, const QString &user, int runningPolls)
{
    // The user name becomes a folder name under the data directory, so a name that is not a plain
    // path component gets no records at all.
    if (!EndpointSupport::isPlainName(user))
        return;
    seedTasks(server, QStringLiteral("realtimeconf"), kMeetings, user, runningPolls);
    seedTasks(server, QStringLiteral("offlineconf"), kOffline, user, runningPolls);
    seedTasks(server, QStringLiteral("voicefast"), kFast, user, runningPolls);
    if (TxtTrainEndpoint::count(server, user) == 0) {
        TxtTrainEndpoint::addText(server, user, QStringLiteral("通用会议模型"), 2);
        TxtTrainEndpoint::addText(server, user, QStringLiteral("医疗术语模型"), 2);
        TxtTrainEndpoint::addText(server, user, QStringLiteral("法律文书模型"), 1);
        TxtTrainEndpoint::addText(server, user, QStringLiteral("季度例会纪要"), 0);
    }
    if (CanHuiRenEndpoint::count(server, user) == 0) {
        // One state per participant, kept in step with kParticipants; each participant also gets a
        // four-second generated voice sample.
        const int states[] = {1, 1, 0, -1, 1};
        for (int i = 0; i < kParticipants.size(); ++i)
            CanHuiRenEndpoint::addParticipant(server, user, kParticipants.at(i), states[i], wavOf(4));
    }
    seedWords(server, QStringLiteral("replaceword"), kReplaceWords, user);
    seedWords(server, QStringLiteral("commonword"), kCommonWords, user);
    ConferencePlanEndpoint::seedDemo(server, user);
    UserEndpoint::seedDemo(server);
}
