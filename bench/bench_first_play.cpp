// First sound at the sound server's sink after 播放, read from its monitor
// with parec, for a 30 s recording loaded 5 s before: on the voice clip page
// and in the fast transcription editor, from the start (the play button) and
// from a chosen place (the clip page's play line, a sentence in the editor).
// Baseline in the same run and process: a bare QMediaPlayer given the same
// file that sat as long, played as it stands, set again and played, and set
// again, moved to the place and played. Each recording's seconds sound
// different, so every figure is also checked for where the sound came from.
// Needs the sound server of scripts/headless-session.sh. Prints figures.
#include "BenchEventLoop.h"
#include "CMainWnd.h"
#include "FileDialog.h"
#include "LoginStore.h"
#include "SinkListener.h"
#include "StandIn.h"
#include "TestWorkDir.h"
#include "UiHelper.h"
#include "WebBenchStart.h"
#include "WebPage/PreviewPage.h"
#include "customplot/QVoiceClipPlot.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QMediaPlayer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr int kRecordingMs = 30000;
constexpr int kSitMs = 5000;
constexpr int kChosenMs = 5000;
constexpr int kRuns = 5;

// Runs `load` and waits until the player has loaded a file afresh.
bool loadAfresh(QMediaPlayer &player, const std::function<void()> &load)
{
    bool loading = false;
    bool loaded = false;
    const auto watch = QObject::connect(&player, &QMediaPlayer::mediaStatusChanged, [&](QMediaPlayer::MediaStatus s) {
        loading = loading || s == QMediaPlayer::LoadingMedia;
        loaded = loading && s == QMediaPlayer::LoadedMedia;
    });
    load();
    const bool ok = runUntil([&] { return loaded; }, 20000);
    QObject::disconnect(watch);
    return ok;
}

struct Figures
{
    QVector<double> ms;
    int misplaced = 0; // first sound from elsewhere than the place played from
    int broken = 0;    // a first burst, then silence
    int missing = 0;   // nothing heard within 10 s

    double median() const
    {
        if (ms.isEmpty())
            return -1;
        QVector<double> v = ms;
        std::sort(v.begin(), v.end());
        return v.at(v.size() / 2);
    }
    double max() const { return ms.isEmpty() ? -1 : *std::max_element(ms.begin(), ms.end()); }
};

// Marks the sink, runs `play`, and notes when and from where sound came.
void listen(SinkListener &sink, Figures &f, int second, const std::function<void()> &play)
{
    sink.mark();
    play();
    if (!sink.waitForSound(10000)) {
        ++f.missing;
        return;
    }
    f.ms.append(double(sink.firstSoundMs()));
    f.misplaced += sink.firstSegment() != second;
    f.broken += sink.longestSilenceMs() >= 100;
}

void print(const char *what, const Figures &f)
{
    std::printf("%-58s median %6.0f ms, max %6.0f ms", what, f.median(), f.max());
    if (f.misplaced || f.broken || f.missing)
        std::printf("  (of %d: %d from the wrong place, %d broken off, %d silent)",
                    int(f.ms.size()) + f.missing, f.misplaced, f.broken, f.missing);
    std::printf("\n");
}

void ratio(const char *what, const Figures &app, const Figures &bare, const char *goal)
{
    std::printf("%-58s %.2f%s\n", what, app.median() / bare.median(), goal);
}

template <class T> T *child(QWidget *parent, const char *name)
{
    return parent->findChild<T *>(QLatin1String(name));
}

class Bench
{
public:
    Bench(StandIn &standIn, const QString &wav)
        : m_standIn(standIn)
        , m_wav(wav)
    {
    }

    bool start();
    void run();

private:
    bool openClip();
    void closeClip();
    bool openEditor();
    void closeEditor();
    bool loadBare(QMediaPlayer &player);
    void pauseApp();
    PreviewPage *fastBridge();

    StandIn &m_standIn;
    QString m_wav;
    CMainWnd m_wnd;
    SinkListener m_sink;
};

bool Bench::start()
{
    const QString deaf = m_sink.start();
    if (!deaf.isEmpty()) {
        std::printf("%s\n", qPrintable(deaf));
        return false;
    }
    FileDialog::setHook([this](FileDialog::Kind, const QString &, const QString &, const QString &) { return m_wav; });
    m_wnd.show();
    return runUntil([this] { return m_wnd.arePagesBuilt(); }, 30000);
}

bool Bench::openClip()
{
    child<QPushButton>(&m_wnd, "btnTabVoiceClip")->click();
    return loadAfresh(m_wnd.mediaPlayer(), [this] { child<QPushButton>(&m_wnd, "btnVoiceClipImportVoice")->click(); })
           && runUntil([this] { return !m_wnd.loadingLayer()->isVisible(); }, 20000);
}

// The other pages open only once the clip is closed.
void Bench::closeClip()
{
    pauseApp();
    child<QPushButton>(&m_wnd, "btnVoiceClipCloseVoice")->click();
}

bool Bench::openEditor()
{
    child<QPushButton>(&m_wnd, "btnTabVoiceFast")->click();
    auto *list = child<QListWidget>(&m_wnd, "listWidgetVoiceFast");
    if (!runUntil([list] { return list->count() == 1; }, 20000))
        return false;
    auto *modify = list->itemWidget(list->item(0))->findChild<QPushButton *>(QStringLiteral("modItemBtn"));
    auto *duration = child<QLabel>(&m_wnd, "labVoiceFastModifyDuration");
    const auto shown = [&] {
        return duration->text() == QLatin1String("00:00:30") && !m_wnd.loadingLayer()->isVisible();
    };
    return loadAfresh(m_wnd.mediaPlayer(), [modify] { modify->click(); }) && runUntil(shown, 20000);
}

// The other pages open only once the editor is left.
void Bench::closeEditor()
{
    pauseApp();
    child<QPushButton>(&m_wnd, "btnVoiceFastModifyBack")->click();
}

bool Bench::loadBare(QMediaPlayer &player)
{
    return loadAfresh(player, [&] { player.setMedia(QUrl::fromLocalFile(m_wav)); });
}

void Bench::pauseApp()
{
    m_wnd.mediaPlayer().pause();
    runUntil([this] { return m_wnd.mediaPlayer().state() != QMediaPlayer::PlayingState; }, 5000);
}

PreviewPage *Bench::fastBridge()
{
    for (PreviewPage *bridge : m_wnd.findChildren<PreviewPage *>()) {
        if (bridge->model() == QLatin1String("voicefast"))
            return bridge;
    }
    return nullptr;
}

void Bench::run()
{
    Figures clipStart, clipChosen, editorStart, editorChosen, bareAsItStands, bareStart, bareChosen;
    const int chosenSecond = kChosenMs / 1000;
    for (int i = 0; i < kRuns; ++i) {
        if (openClip()) {
            runFor(kSitMs);
            listen(m_sink, clipStart, 0, [this] { child<QPushButton>(&m_wnd, "btnVoiceClipPlay")->click(); });
            closeClip();
        }
        if (openClip()) {
            runFor(kSitMs);
            // As a click on the waveform moves the play line.
            auto *plot = child<QVoiceClipPlot>(&m_wnd, "widVoiceClipWav");
            listen(m_sink, clipChosen, chosenSecond, [plot] { emit plot->signal_change_playtime(kChosenMs); });
            closeClip();
        }
        if (openEditor()) {
            runFor(kSitMs);
            listen(m_sink, editorStart, 0, [this] { child<QPushButton>(&m_wnd, "btnVoiceFastModifyPlay")->click(); });
            closeEditor();
        }
        if (openEditor()) {
            runFor(kSitMs);
            listen(m_sink, editorChosen, chosenSecond,
                   [this] { fastBridge()->setEditPlay(QStringLiteral("voicefast"), chosenSecond); });
            closeEditor();
        }
        QMediaPlayer bare;
        if (loadBare(bare)) {
            runFor(kSitMs);
            listen(m_sink, bareAsItStands, 0, [&] { bare.play(); });
            bare.stop();
        }
        if (loadBare(bare)) {
            runFor(kSitMs);
            listen(m_sink, bareStart, 0, [&] {
                bare.setMedia(bare.media());
                bare.play();
            });
            bare.stop();
        }
        if (loadBare(bare)) {
            runFor(kSitMs);
            listen(m_sink, bareChosen, chosenSecond, [&] {
                bare.setMedia(bare.media());
                bare.setPosition(kChosenMs);
                bare.play();
            });
            bare.stop();
        }
    }
    std::printf("first sound at the sink after 播放, 30 s recording loaded %d s before (%d runs each):\n",
                kSitMs / 1000, kRuns);
    // A seek before play waits on the player's bus messages, which this
    // thread's event loop hands over: at once with GLib's, every 250 ms
    // without it (QT_NO_GLIB=1).
    std::printf("event loop: %s\n", QCoreApplication::eventDispatcher()->metaObject()->className());
    print("clip page, 播放 at the start:", clipStart);
    print("clip page, play line moved to 5 s:", clipChosen);
    print("editor, 播放 at the start:", editorStart);
    print("editor, sentence at 5 s:", editorChosen);
    print("bare player, play as it stands:", bareAsItStands);
    print("bare player, set media again, play:", bareStart);
    print("bare player, set media again, setPosition(5000), play:", bareChosen);
    std::printf("goal at the start: <= 500 ms (clip page %.0f ms, editor %.0f ms)\n", clipStart.median(),
                editorStart.median());
    ratio("clip page at the start / bare set again and played:", clipStart, bareStart, "");
    ratio("editor at the start / bare set again and played:", editorStart, bareStart, "");
    ratio("clip page from 5 s / bare set again, moved and played:", clipChosen, bareChosen, " (goal <= 1)");
    ratio("editor from 5 s / bare set again, moved and played:", editorChosen, bareChosen, " (goal <= 1)");
}

} // namespace

int main(int argc, char **argv)
{
    prepareWebBench(argc, argv);
    QApplication app(argc, argv);
    refuseBoxes();
    StandIn standIn;
    TestWorkDir dir(standIn.baseUrl());
    storeBenchLogin(standIn);

    // One recording for all: the clip page's file, the editor's download, the bare player's file.
    const QString served = standIn.dataDir() + "/Attachment/" + standIn.demoUser() + "/voicefast/rec.wav";
    QDir().mkpath(QFileInfo(served).path());
    QFile file(served);
    if (!file.open(QIODevice::WriteOnly) || file.write(SinkListener::segmentedWav(kRecordingMs)) <= 0) {
        std::printf("cannot write %s\n", qPrintable(served));
        return 1;
    }
    file.close();
    auto json = [](const QJsonObject &o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); };
    standIn.reply("voicefast/pagelist",
                  json({{"status", "success"}, {"message", "ok"}, {"total", 1},
                        {"data", QJsonArray{QJsonObject{{"Task_Id", 7}, {"TaskName", "周会"},
                                                        {"VoiceName", "rec.wav"}, {"TaskState", 2}}}}}));
    const QByteArray transcript =
        R"([{"result_id":"a1","start_time":0,"end_time":5000,"silence":0,"content":"第一句"},)"
        R"({"result_id":"a2","start_time":5000,"end_time":10000,"silence":0,"content":"第二句"}])";
    const QJsonObject data{{"NewId", QString(32, QLatin1Char('a'))},
                           {"TaskName", "周会"},
                           {"VoiceName", "rec.wav"},
                           {"VoicePath", "voicefast/rec.wav"},
                           {"UserName", standIn.demoUser()},
                           {"Content", QString::fromLatin1(transcript.toBase64())}};
    standIn.reply("voicefast/GetInfo", json({{"status", "success"}, {"message", "ok"}, {"data", data}}));

    Bench bench(standIn, served);
    if (!bench.start())
        return 1;
    bench.run();
    return 0;
}
