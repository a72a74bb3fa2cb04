// The voice clip page through the window: opening a WAV file, the range
// kept by the time edits and the plot, playing it, the exports and the
// hand-over of a clip to the fast transcription form.
#include "CMainWnd.h"
#include "DesktopOpener.h"
#include "FileBytes.h"
#include "MainWndFixture.h"
#include "SinkListener.h"
#include "UiHelper.h"
#include "customplot/QVoiceClipPlot.h"
#include "public/WavHeader.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMediaPlayer>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QStackedWidget>
#include <QTimeEdit>
#include <QtTest>

#include <functional>

namespace {

constexpr int kBytesPerSecond = 32000; // 16 kHz, mono, 16 bits

// A counting pattern whose period is no frame size, so a clip cut at the
// wrong offset cannot match by chance.
QByteArray wav(int seconds)
{
    QByteArray samples(seconds * kBytesPerSecond, Qt::Uninitialized);
    for (int i = 0; i < samples.size(); ++i)
        samples[i] = char(i % 251);
    return WavHeader::toBytes(WavHeader::make(1, 16000, 16, quint32(samples.size()))) + samples;
}

QTime at(int seconds)
{
    return QTime(0, 0).addSecs(seconds);
}

} // namespace

class TestMainWndClip : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { UiHelper::SetChinese(); }
    void init();
    void cleanup();
    void openedClipHoldsTheTab();
    void menuPagesPassTheSameGate();
    void editsAndPlotKeepTenSeconds();
    void playStartsAtOnceAfterTheFileSat_data();
    void playStartsAtOnceAfterTheFileSat();
    void exportWritesTheRange();
    void exportFastHandsOverToTheFastForm();
    void refusedExportsKeepFiles();
    void unreadableFileLeavesNoOverlay();

private:
    template <class T> T *w(const QString &name) { return m_fx->find<T>(name); }
    void click(const QString &button) { QTest::mouseClick(w<QPushButton>(button), Qt::LeftButton); }
    QString writeWav(const QString &name, const QByteArray &bytes);
    // Opens the clip tab and the file; true once the page shows it.
    bool openClip(const QString &path, const QString &length);
    QString length() { return w<QLabel>("labVoiceClipLength")->text(); }
    // The player's labels as the user reads them, "position / length".
    QString playerTimes();
    QTimeEdit *startEdit() { return w<QTimeEdit>("editVoiceClipStartTime"); }
    QTimeEdit *endEdit() { return w<QTimeEdit>("editVoiceClipEndTime"); }
    QString lastVoicePath();

    MainWndFixture *m_fx = nullptr;
    QStringList m_opened; // what the desktop's file opener was given
};

void TestMainWndClip::init()
{
    m_opened.clear();
    DesktopOpener::setHook([this](const QString &path) { m_opened << path; });
    m_fx = new MainWndFixture;
    QVERIFY(m_fx->isReady());
    QVERIFY(m_fx->openWindow());
}

void TestMainWndClip::cleanup()
{
    delete m_fx;
    m_fx = nullptr;
    DesktopOpener::setHook(nullptr);
}

QString TestMainWndClip::writeWav(const QString &name, const QByteArray &bytes)
{
    const QString path = m_fx->workDir().path() + QStringLiteral("/audio/") + name;
    QDir().mkpath(QFileInfo(path).path());
    return writeFile(path, bytes) ? path : QString();
}

bool TestMainWndClip::openClip(const QString &path, const QString &expectedLength)
{
    click("btnTabVoiceClip");
    m_fx->queueFileAnswer(path);
    click("btnVoiceClipImportVoice");
    return QTest::qWaitFor([&] { return length() == expectedLength; }, 10000)
           && !m_fx->window()->loadingLayer()->isVisible();
}

QString TestMainWndClip::playerTimes()
{
    return QStringList({w<QLabel>("labVoiceClipPlayTime")->text(), w<QLabel>("labVoiceClipSplitPlay")->text(),
                        w<QLabel>("labVoiceClipDuration")->text()})
        .join(QLatin1Char(' '));
}

QString TestMainWndClip::lastVoicePath()
{
    QSettings settings(m_fx->workDir().path() + QStringLiteral("/data/config.ini"), QSettings::IniFormat);
    return settings.value(QStringLiteral("LastVoicePath")).toString();
}

void TestMainWndClip::openedClipHoldsTheTab()
{
    const QString path = writeWav("meeting.wav", wav(60));
    QVERIFY(openClip(path, QStringLiteral("裁剪时长:60.00秒")));
    QCOMPARE(m_fx->fileDialogs().first().section('|', 0, 0), QStringLiteral("请选择音频"));
    QCOMPARE(m_fx->fileDialogs().first().section('|', 2), QStringLiteral("WAV Files(*.wav)"));
    QCOMPARE(startEdit()->time(), at(0));
    QCOMPARE(endEdit()->time(), at(60));
    QCOMPARE(endEdit()->maximumTime(), at(60));
    // The file's length shows before anything is played.
    QCOMPARE(playerTimes(), QStringLiteral("00:00:00 / 00:01:00"));
    for (const char *name : {"btnVoiceClipPlay", "btnVoiceClipCloseVoice", "btnVoiceClipExportVoice",
                             "btnVoiceClipExportVoiceFast", "editVoiceClipStartTime", "editVoiceClipEndTime"})
        QVERIFY2(w<QWidget>(name)->isEnabled(), name);

    // Another work tab, and the home page, are refused while the clip is open.
    click("btnTabReplaceWord");
    click("btnGoBackHome");
    const QString remind = QStringLiteral("正在编辑音频文件，请先关闭");
    QCOMPARE(m_fx->boxes().texts(), QStringList({remind, remind}));
    QCOMPARE(m_fx->window()->currentTab(), int(MainVoiceClip));
    QCOMPARE(w<QStackedWidget>("tabContainer")->currentIndex(), int(MainVoiceClip));

    // Closed, the page is empty and lets the user go.
    click("btnVoiceClipCloseVoice");
    QCOMPARE(startEdit()->time(), at(0));
    QCOMPARE(endEdit()->time(), at(0));
    QCOMPARE(playerTimes(), QStringLiteral("00:00:00 / 00:00:00"));
    QVERIFY(!w<QWidget>("btnVoiceClipExportVoice")->isEnabled());
    QVERIFY(w<QWidget>("btnVoiceClipImportVoice")->isEnabled());
    QCOMPARE(w<QVoiceClipPlot>("widVoiceClipWav")->graphCount(), 0);
    m_fx->boxes().clear();
    click("btnTabReplaceWord");
    QVERIFY(m_fx->boxes().shown().isEmpty());
    QCOMPARE(m_fx->window()->currentTab(), int(MainReplaceWord));
}

void TestMainWndClip::menuPagesPassTheSameGate()
{
    QVERIFY(openClip(writeWav("meeting.wav", wav(60)), QStringLiteral("裁剪时长:60.00秒")));
    QAction *myInfo = nullptr;
    for (QAction *entry : w<QPushButton>("btnMenu_More")->menu()->actions()) {
        if (entry->text() == QStringLiteral("我的资料"))
            myInfo = entry;
    }
    QVERIFY(myInfo);

    // 我的资料 is refused like a tab, and the clip page stays as it was.
    const QString remind = QStringLiteral("正在编辑音频文件，请先关闭");
    myInfo->trigger();
    QCOMPARE(m_fx->boxes().texts(), QStringList({remind}));
    QCOMPARE(w<QStackedWidget>("tabContainer")->currentIndex(), int(MainVoiceClip));
    QVERIFY(m_fx->requests("user", "getinfo").isEmpty());
    QVERIFY(!w<QWidget>("btnTabVoiceClip")->isEnabled());
    for (const char *name : {"btnVoiceClipPlay", "btnVoiceClipCloseVoice", "btnVoiceClipExportVoice",
                             "btnVoiceClipExportVoiceFast"})
        QVERIFY2(w<QWidget>(name)->isEnabled(), name);

    // Closed, the file lets the user go to the menu's page and on from there.
    click("btnVoiceClipCloseVoice");
    m_fx->boxes().clear();
    myInfo->trigger();
    QTRY_COMPARE(w<QStackedWidget>("tabContainer")->currentIndex(), 10);
    QCOMPARE(m_fx->requests("user", "getinfo").size(), 1);
    click("btnTabReplaceWord");
    QCOMPARE(m_fx->window()->currentTab(), int(MainReplaceWord));
    QVERIFY(m_fx->boxes().shown().isEmpty());
}

void TestMainWndClip::editsAndPlotKeepTenSeconds()
{
    QVERIFY(openClip(writeWav("meeting.wav", wav(60)), QStringLiteral("裁剪时长:60.00秒")));
    QVoiceClipPlot *plot = w<QVoiceClipPlot>("widVoiceClipWav");

    // Each step sets one edit (or drags a plot line) the way the user does;
    // the rules may move the other end so the range stays 10 s or longer.
    const struct
    {
        const char *what;
        std::function<void()> act;
        int start, end;
    } steps[] = {
        {"end to 30 s", [&] { endEdit()->setTime(at(30)); }, 0, 30},
        {"start within 10 s of the end", [&] { startEdit()->setTime(at(25)); }, 20, 30},
        {"start moved earlier", [&] { startEdit()->setTime(at(15)); }, 15, 30},
        {"end within 10 s of the start", [&] { endEdit()->setTime(at(18)); }, 15, 25},
        {"start beyond the end", [&] { startEdit()->setTime(at(50)); }, 15, 25},
        {"end line dragged", [&] { plot->setClipEndTime(42500); }, 15, 42},
        {"start line dragged", [&] { plot->setClipStartTime(2000); }, 2, 42},
    };
    for (const auto &step : steps) {
        step.act();
        QVERIFY2(startEdit()->time().msecsSinceStartOfDay() / 1000 == step.start, step.what);
        QVERIFY2(endEdit()->time().msecsSinceStartOfDay() / 1000 == step.end, step.what);
        const qint64 ms = endEdit()->time().msecsSinceStartOfDay() - startEdit()->time().msecsSinceStartOfDay();
        QVERIFY2(length() == QStringLiteral("裁剪时长:%1秒").arg(ms / 1000.0, 0, 'f', 2), step.what);
    }
    QCOMPARE(length(), QStringLiteral("裁剪时长:40.50秒"));
}

void TestMainWndClip::playStartsAtOnceAfterTheFileSat_data()
{
    QTest::addColumn<bool>("paused"); // played a moment and paused before it sat
    QTest::addColumn<qint64>("from"); // -1: the play button
    QTest::addColumn<int>("second");  // where the sound heard first comes from
    QTest::newRow("播放") << false << qint64(-1) << 0;
    QTest::newRow("play line moved to 5 s") << false << qint64(5000) << 5;
    QTest::newRow("play line moved to 12 s after 暂停") << true << qint64(12000) << 12;
}

// Against the session's sound server, by what its sink plays: a file that
// sat loaded or paused for a while must not wait that long again before it
// is heard, and what is heard first comes from the place chosen.
void TestMainWndClip::playStartsAtOnceAfterTheFileSat()
{
    QFETCH(bool, paused);
    QFETCH(qint64, from);
    QFETCH(int, second);
    SinkListener sink;
    const QString deaf = sink.start();
    if (!deaf.isEmpty())
        QSKIP(qPrintable(deaf));
    const QString path = writeWav("meeting.wav", SinkListener::segmentedWav(20000));
    QVERIFY(openClip(path, QStringLiteral("裁剪时长:20.00秒")));
    if (paused) {
        sink.mark();
        click("btnVoiceClipPlay");
        QVERIFY(sink.waitForSound(5000));
        click("btnVoiceClipPlay");
        QCOMPARE(m_fx->window()->mediaPlayer().state(), QMediaPlayer::PausedState);
    }
    QTest::qWait(3000);
    sink.mark();
    if (from < 0)
        click("btnVoiceClipPlay");
    else
        emit w<QVoiceClipPlot>("widVoiceClipWav")->signal_change_playtime(from);
    QVERIFY(sink.waitForSound(5000));
    QVERIFY2(sink.firstSoundMs() < 2000, qPrintable(QString::number(sink.firstSoundMs())));
    QCOMPARE(sink.firstSegment(), second);
    // Not a first burst that then waits.
    QVERIFY2(sink.longestSilenceMs() < 100, qPrintable(QString::number(sink.longestSilenceMs())));
    QCOMPARE(w<QPushButton>("btnVoiceClipPlay")->text(), QStringLiteral("暂停"));
    QCOMPARE(w<QLabel>("labVoiceClipDuration")->text(), QStringLiteral("00:00:20"));
    click("btnVoiceClipPlay");
    QTRY_COMPARE(w<QPushButton>("btnVoiceClipPlay")->text(), QStringLiteral("播放"));
}

void TestMainWndClip::exportWritesTheRange()
{
    const QByteArray source = wav(60);
    const QString path = writeWav("meeting.wav", source);
    QVERIFY(openClip(path, QStringLiteral("裁剪时长:60.00秒")));
    endEdit()->setTime(at(30));
    startEdit()->setTime(at(25));
    QCOMPARE(startEdit()->time(), at(20));
    QCOMPARE(length(), QStringLiteral("裁剪时长:10.00秒"));

    const QString target = m_fx->workDir().path() + QStringLiteral("/clips/clip.wav");
    QVERIFY(QDir().mkpath(QFileInfo(target).path()));
    QVERIFY(writeFile(target, "an earlier clip"));
    m_fx->queueFileAnswer(target);
    click("btnVoiceClipExportVoice");
    QTRY_COMPARE_WITH_TIMEOUT(m_fx->boxes().texts(), QStringList({"导出成功，是否要打开？"}), 10000);
    QVERIFY(!m_fx->window()->loadingLayer()->isVisible());
    QCOMPARE(m_opened, QStringList({target}));

    const QString dialog = m_fx->fileDialogs().last();
    QCOMPARE(dialog.section('|', 0, 0), QStringLiteral("导出音频"));
    QVERIFY2(QRegularExpression(QStringLiteral("/[0-9a-f]{32}\\.wav$")).match(dialog.section('|', 1, 1)).hasMatch(),
             qPrintable(dialog));
    QCOMPARE(dialog.section('|', 2), QStringLiteral("*.wav"));
    const QByteArray clip = readFile(target);
    QCOMPARE(clip.size(), 320044);
    QVERIFY(clip.mid(44) == source.mid(44 + 20 * kBytesPerSecond, 10 * kBytesPerSecond));
    QCOMPARE(lastVoicePath(), QFileInfo(target).path() + QLatin1Char('/'));
    QCOMPARE(readFile(path), source);

    // The clip stays open, and the next export starts in the folder used.
    QCOMPARE(m_fx->window()->currentTab(), int(MainVoiceClip));
    QVERIFY(w<QWidget>("btnVoiceClipCloseVoice")->isEnabled());
    QVERIFY(!m_fx->window()->m_CurrentSave);
    click("btnVoiceClipExportVoice");
    QVERIFY(m_fx->fileDialogs().last().section('|', 1, 1).startsWith(QFileInfo(target).path() + QLatin1Char('/')));
}

void TestMainWndClip::exportFastHandsOverToTheFastForm()
{
    const QString path = writeWav("meeting.wav", wav(60));
    QVERIFY(openClip(path, QStringLiteral("裁剪时长:60.00秒")));
    const int listsBefore = m_fx->requests("voicefast", "pagelist").size();
    const QString target = m_fx->workDir().path() + QStringLiteral("/data/fast.wav");
    m_fx->queueFileAnswer(target);
    click("btnVoiceClipExportVoiceFast");

    QTRY_COMPARE_WITH_TIMEOUT(m_fx->window()->currentTab(), int(MainVoiceFast), 10000);
    QCOMPARE(w<QStackedWidget>("tabContainer")->currentIndex(), int(MainVoiceFast));
    QCOMPARE(w<QStackedWidget>("stackedVoiceFast")->currentIndex(), 1);
    QCOMPARE(w<QLineEdit>("txtVoiceFastFilePath")->text(), target);
    QCOMPARE(readFile(target).size(), 60 * kBytesPerSecond + 44);
    QVERIFY(m_fx->waitForRequests("voicefast", "pagelist", listsBefore + 1));
    QVERIFY(!w<QPushButton>("btnTabVoiceFast")->isEnabled());
    QVERIFY(w<QPushButton>("btnTabVoiceClip")->isEnabled());

    // The clip page was closed: nothing holds the user on the fast page.
    QVERIFY(!w<QWidget>("btnVoiceClipCloseVoice")->isEnabled());
    QCOMPARE(w<QVoiceClipPlot>("widVoiceClipWav")->graphCount(), 0);
    QVERIFY(m_fx->window()->m_CurrentSave);
    QVERIFY(m_fx->boxes().shown().isEmpty());
}

void TestMainWndClip::refusedExportsKeepFiles()
{
    // Eight seconds hold no range of ten: refused before a target is asked for.
    const QString shortPath = writeWav("short.wav", wav(8));
    QVERIFY(openClip(shortPath, QStringLiteral("裁剪时长:8.00秒")));
    QCOMPARE(playerTimes(), QStringLiteral("00:00:00 / 00:00:08"));
    const int dialogs = m_fx->fileDialogs().size();
    click("btnVoiceClipExportVoice");
    QCOMPARE(m_fx->boxes().texts(), QStringList({"音频时长不足10秒，无法裁剪！"}));
    QCOMPARE(m_fx->fileDialogs().size(), dialogs);

    // The open file itself as the target: refused, the recording intact.
    const QByteArray source = wav(30);
    const QString path = writeWav("meeting.wav", source);
    m_fx->queueFileAnswer(path);
    click("btnVoiceClipImportVoice");
    QTRY_COMPARE_WITH_TIMEOUT(length(), QStringLiteral("裁剪时长:30.00秒"), 10000);
    QCOMPARE(playerTimes(), QStringLiteral("00:00:00 / 00:00:30"));
    m_fx->boxes().clear();
    m_fx->queueFileAnswer(path);
    click("btnVoiceClipExportVoice");
    QTRY_COMPARE_WITH_TIMEOUT(m_fx->boxes().texts(), QStringList({"导出文件不能是正在裁剪的音频文件！"}), 10000);
    QCOMPARE(readFile(path), source);
    QVERIFY(!m_fx->window()->loadingLayer()->isVisible());
    QVERIFY(w<QWidget>("btnVoiceClipExportVoice")->isEnabled());

    // A refused hand-over to fast transcription: the file is still open
    // and still holds the page.
    m_fx->boxes().clear();
    m_fx->queueFileAnswer(path);
    click("btnVoiceClipExportVoiceFast");
    QTRY_COMPARE_WITH_TIMEOUT(m_fx->boxes().texts(), QStringList({"导出文件不能是正在裁剪的音频文件！"}), 10000);
    QCOMPARE(m_fx->window()->currentTab(), int(MainVoiceClip));
    click("btnTabReplaceWord");
    QCOMPARE(m_fx->boxes().texts().last(), QStringLiteral("正在编辑音频文件，请先关闭"));
    QCOMPARE(m_fx->window()->currentTab(), int(MainVoiceClip));
    QVERIFY(w<QWidget>("btnVoiceClipCloseVoice")->isEnabled());
}

void TestMainWndClip::unreadableFileLeavesNoOverlay()
{
    // On the empty page: the page stays empty and may be left.
    const QString bad = writeWav("broken.wav", QByteArray(4000, 'x'));
    click("btnTabVoiceClip");
    m_fx->queueFileAnswer(bad);
    click("btnVoiceClipImportVoice");
    QTRY_COMPARE_WITH_TIMEOUT(m_fx->boxes().shown().size(), 1, 10000);
    QVERIFY(!m_fx->window()->loadingLayer()->isVisible());
    QVERIFY(!w<QWidget>("btnVoiceClipExportVoice")->isEnabled());
    QVERIFY(m_fx->window()->m_CurrentSave);

    // Over an open clip.
    const QString good = writeWav("meeting.wav", wav(12));
    m_fx->queueFileAnswer(good);
    click("btnVoiceClipImportVoice");
    QTRY_COMPARE_WITH_TIMEOUT(length(), QStringLiteral("裁剪时长:12.00秒"), 10000);
    m_fx->queueFileAnswer(bad);
    click("btnVoiceClipImportVoice");
    QTRY_COMPARE_WITH_TIMEOUT(m_fx->boxes().shown().size(), 2, 10000);
    QVERIFY(!m_fx->window()->loadingLayer()->isVisible());

    // The clip open before stays open, and it is still what an export cuts.
    QCOMPARE(length(), QStringLiteral("裁剪时长:12.00秒"));
    QCOMPARE(playerTimes(), QStringLiteral("00:00:00 / 00:00:12"));
    const QString target = m_fx->workDir().path() + QStringLiteral("/data/clip.wav");
    m_fx->queueFileAnswer(target);
    m_fx->boxes().queueAnswer(0);
    click("btnVoiceClipExportVoice");
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(target), 10000);
    QCOMPARE(readFile(target).size(), 12 * kBytesPerSecond + 44);
    QTRY_COMPARE_WITH_TIMEOUT(m_fx->boxes().shown().size(), 3, 10000);
    QVERIFY(m_opened.isEmpty());
}

int main(int argc, char *argv[])
{
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestMainWndClip test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_web_mainwnd_clip.moc"
