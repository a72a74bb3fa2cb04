// Every page of the main window as a user meets it on a 1920 x 1080 screen,
// against the stand-in's demo records: pictures into the build's
// "screenshots" folder for a look by eye, and the faults such a look finds
// checked by geometry: texts cut off by their labels, card parts pushed out
// of their card, a field meant to be hidden, faces that fell back to
// another style, Qt's dialogs in English, unreadable drop-down items.
#include "CMainWnd.h"
#include "FileDialog.h"
#include "LabelSubtitle.h"
#include "MainWndFixture.h"
#include "Speech/RecordSpeech.h"
#include "UiHelper.h"
#include "WavBytes.h"
#include "item/ElidedLabel.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

#include <cmath>
#include <functional>

namespace {

// A list page: its tab button, the word in its widgets' names, and its form's
// open and cancel buttons.
struct ListPageCase
{
    // Object name of the page's tab button.
    const char *tab;
    // The word in the page's widget names: listWidget<word>, stacked<word>, edit<word>Keyword and
    // btn<word>Search.
    const char *word;
    // The button that opens the page's form. On the offline and fast pages this is the upload
    // button.
    const char *create;
    // The button that closes the form and returns the stack to the list at index 0.
    const char *cancel;
};

// Nine list pages, walked in this order. The system-settings tab's list is named with CanHuiRen.
const QList<ListPageCase> kListPages{
    {"btnTabRealTimeConf", "RealTimeConf", "btnRealTimeConfCreate", "btnCreateRealTimeConfCancel"},
    {"btnTabOffLineConf", "OffLineConf", "btnOffLineConfUploadVoice", "btnCreateOffLineConfCancel"},
    {"btnTabVoiceFast", "VoiceFast", "btnVoiceFastUploadVoice", "btnCreateVoiceFastCancel"},
    {"btnTabReplaceWord", "ReplaceWord", "btnReplaceWordCreate", "btnCreateReplaceWordCancel"},
    {"btnTabCommonWord", "CommonWord", "btnCommonWordCreate", "btnCreateCommonWordCancel"},
    {"btnTabTxtTrain", "TxtTrain", "btnTxtTrainCreate", "btnTxtTrainCreateCancel"},
    {"btnTabConfPlan", "ConferencePlan", "btnConferencePlanCreate", "btnCreateConferencePlanCancel"},
    {"btnTabUserManage", "UserManage", "btnUserManageCreate", "btnCreateUserCancel"},
    {"btnTabSystemSet", "CanHuiRen", "btnCanHuiRenCreate", "btnCreateCanHuiRenCancel"},
};

// A screenshots folder beside the application folder. mkpath is a no-op when the folder exists, so
// every call can run it.
QString screenshotDir()
{
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots");
    QDir().mkpath(dir);
    return dir;
}

// Makes the stand-in engine send one recognition message.
QByteArray engineMessage(const QString &name, const QJsonObject &payload)
{
    const QJsonObject message{
        {"header", QJsonObject{{"name", name}, {"namespace", "SpeechTranscriber"}, {"status", 20000000}}},
        {"payload", payload}};
    const QJsonObject send{{"action", "text"},
                           {"text", QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact))}};
    return QJsonDocument(send).toJson(QJsonDocument::Compact);
}

// Builds "name "text" WxH" to identify a widget in fault lists. The quoted text is filled only for
// labels.
QString describe(const QWidget *w)
{
    const QLabel *label = qobject_cast<const QLabel *>(w);
    return QStringLiteral("%1 \"%2\" %3x%4").arg(w->objectName(), label ? label->text() : QString())
        .arg(w->width()).arg(w->height());
}

// The faults of one card: a label whose text does not fit it, a visible
// part that reaches beyond the card.
QStringList cardFaults(QWidget *card)
{
    QStringList faults;
    const QRect inside = card->rect();
    for (QWidget *part : card->findChildren<QWidget *>()) {
        // isVisibleTo(card) skips parts the card itself hides, whether or not the card is shown on
        // screen.
        if (!part->isVisibleTo(card))
            continue;
        const QRect where(part->mapTo(card, QPoint(0, 0)), part->size());
        if (!inside.contains(where))
            faults << QStringLiteral("outside the card: ") + describe(part);
        auto *label = qobject_cast<QLabel *>(part);
        if (!label || label->text().isEmpty())
            continue;
        const QRect room = label->contentsRect();
        const QFontMetrics metrics = label->fontMetrics();
        // Elided labels draw shownText() rather than text(), so only that string's width is
        // compared with the room.
        if (auto *elided = qobject_cast<ElidedLabel *>(label)) {
            if (metrics.horizontalAdvance(elided->shownText()) > room.width())
                faults << QStringLiteral("elided text too wide: ") + describe(label);
            continue;
        }
        const int flags = label->wordWrap() ? Qt::TextWordWrap : 0;
        const QRect needed = metrics.boundingRect(QRect(0, 0, room.width(), 100000), flags, label->text());
        if (needed.width() > room.width() || needed.height() > room.height())
            faults << QStringLiteral("text cut (needs %1x%2): ").arg(needed.width()).arg(needed.height())
                          + describe(label);
    }
    return faults;
}

// The items of an open drop-down whose text does not stand out from their
// own background (the chosen item, drawn as hovered, is left out).
QStringList unreadableItems(QComboBox *combo)
{
    QAbstractItemView *view = combo->view();
    const QImage image = view->grab().toImage();
    QStringList faults;
    for (int row = 0; row < combo->count(); ++row) {
        // The chosen item is drawn as hovered, so its colours are not the ones a reader meets in
        // the list.
        if (row == combo->currentIndex())
            continue;
        const QRect item = view->visualRect(combo->model()->index(row, 0)) & image.rect();
        // An empty rectangle means the row lies outside the grabbed popup.
        if (item.isEmpty())
            continue; // scrolled out of the popup
        const QColor background = image.pixelColor(item.right() - 2, item.center().y());
        int strongest = 0;
        for (int y = item.top(); y <= item.bottom(); ++y)
            for (int x = item.left(); x <= item.right(); ++x)
                strongest = qMax(strongest, qAbs(qGray(image.pixel(x, y)) - qGray(background.rgb())));
        if (strongest < 100)
            faults << QStringLiteral("%1 item %2 \"%3\": contrast %4")
                          .arg(combo->objectName()).arg(row).arg(combo->itemText(row)).arg(strongest);
    }
    return faults;
}

// Looks at Qt's own file dialog, as on a desktop without a native one, once
// it shows (through `look`), then closes it. Made before the click that
// opens the dialog, whose modal wait then runs the look.
class FileDialogLook
{
public:
    explicit FileDialogLook(std::function<void(QFileDialog *)> look)
    {
        // Clears the FileDialog hook before the polling starts, so the call that follows is not
        // answered through the hook.
        FileDialog::setHook(nullptr);
        QObject::connect(&m_poll, &QTimer::timeout, [this, look] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            m_poll.stop();
            m_seen = true;
            look(dialog);
            dialog->reject();
        });
        m_poll.start(20);
    }
    // Stays false if no visible QFileDialog became the active modal widget, which the tests check
    // right after the dialog call.
    bool seen() const { return m_seen; }

private:
    // A member, so it stops with the object at the end of the test.
    QTimer m_poll;
    bool m_seen = false;
};

} // namespace

// One fixture and one window serve the whole class, built in initTestCase. Tests therefore share
// the window's state, and each one returns its page to the list before it ends.
class TestMainWndScreens : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void listPagesFullFormsAndEmpty();
    void editorsAndLivePage();
    void clipPage();
    void commonWordWeightsAreReadable();
    void everyFaceIsAnInstalledSansFace();
    void fileDialogsSpeakChinese_data();
    void fileDialogsSpeakChinese();
    void importDialogFileTypesAreReadable();
    void liveControlsStayWhateverTheMicrophoneName();

private:
    template <class T> T *w(const QString &name) { return m_fx->find<T>(name); }
    void click(const QString &name) { QTest::mouseClick(w<QAbstractButton>(name), Qt::LeftButton); }
    // Pending events are processed first so layouts and repaints are done before the grab.
    void shoot(const QString &name);
    // Waits up to 10 s. With full true it needs at least one card; with full false it needs none.
    // Either way the loading layer must also be hidden.
    bool waitForCards(QListWidget *list, bool full);
    // Default wait is 20 s. Returns whether the layer is hidden once the loop ends, either because
    // the layer went away or because time ran out.
    bool waitForOverlayGone(int timeoutMs = 20000);
    // True once the editor page in the view shows this record's title: its
    // scripts have taken the record from the window and laid it out.
    bool pageShowsTitle(const QString &view, const QString &title);
    // runJavaScript answers through a callback. The loop turns events for up to 5 s until the
    // callback has run. An empty string comes back when no answer arrives in time.
    QString pageText(const QString &view, const QString &script);
    // Returns the widget set on the given row of the list named from the page word.
    QWidget *card(const QString &word, int row);

    MainWndFixture *m_fx = nullptr;
};

void TestMainWndScreens::initTestCase()
{
    UiHelper::SetChinese();
    UiHelper::SetStyle(QStringLiteral("red"));
    m_fx = new MainWndFixture({QStringLiteral("--seed-demo"), QStringLiteral("--engine-port"), QStringLiteral("0")});
    QVERIFY(m_fx->isReady());
    int enginePort = -1;
    for (const QString &line : m_fx->standIn().output()) {
        if (line.startsWith(QLatin1String("engine-port=")))
            enginePort = line.mid(12).toInt();
    }
    QVERIFY(enginePort > 0);
    CMainWnd *wnd = m_fx->openWindow();
    QVERIFY(wnd);
    wnd->recordSpeech()->setWsUrl(QStringLiteral("ws://127.0.0.1:%1/ws/v1").arg(enginePort));
    wnd->setGeometry(0, 0, 1920, 1080);
    QTRY_COMPARE(wnd->size(), QSize(1920, 1080));
}

// Runs once after the last test and deletes the fixture with its window.
void TestMainWndScreens::cleanupTestCase()
{
    delete m_fx;
}

void TestMainWndScreens::shoot(const QString &name)
{
    QApplication::processEvents();
    // Saves to screen_<name>.png. The same name overwrites the previous picture.
    QVERIFY(m_fx->window()->grab().save(screenshotDir() + QStringLiteral("/screen_%1.png").arg(name)));
}

bool TestMainWndScreens::waitForCards(QListWidget *list, bool full)
{
    return QTest::qWaitFor([&] { return (list->count() > 0) == full && !m_fx->window()->loadingLayer()->isVisible(); },
                           10000);
}

bool TestMainWndScreens::waitForOverlayGone(int timeoutMs)
{
    // The editor pages load in the web engine, which needs the event loop
    // turning without qWaitFor's sleeps.
    QElapsedTimer waited;
    waited.start();
    while (m_fx->window()->loadingLayer()->isVisible() && waited.elapsed() < timeoutMs)
        QTest::qWait(20);
    return !m_fx->window()->loadingLayer()->isVisible();
}

QString TestMainWndScreens::pageText(const QString &view, const QString &script)
{
    QString text;
    bool done = false;
    w<QWebEngineView>(view)->page()->runJavaScript(script, [&](const QVariant &v) {
        text = v.toString();
        done = true;
    });
    QElapsedTimer waited;
    waited.start();
    while (!done && waited.elapsed() < 5000)
        QTest::qWait(20);
    return text;
}

bool TestMainWndScreens::pageShowsTitle(const QString &view, const QString &title)
{
    QElapsedTimer waited;
    waited.start();
    const QString script = QStringLiteral("(function(){var t=document.querySelector('.title');return t?t.textContent:'';})()");
    while (pageText(view, script) != title) {
        if (waited.elapsed() > 20000)
            return false;
        QTest::qWait(20);
    }
    return true;
}

QWidget *TestMainWndScreens::card(const QString &word, int row)
{
    auto *list = w<QListWidget>(QStringLiteral("listWidget") + word);
    return list->itemWidget(list->item(row));
}

// For each page, in turn: wait for the cards, shoot the list, and check every card. Then open the
// form and shoot it, and cancel back to the list. Then search for a keyword no record holds and
// shoot the empty page. Finally clear the keyword and search again, so later tests find the full
// list.
void TestMainWndScreens::listPagesFullFormsAndEmpty()
{
    QStringList faults;
    for (const ListPageCase &page : kListPages) {
        const QString word = QLatin1String(page.word);
        click(QLatin1String(page.tab));
        auto *list = w<QListWidget>(QStringLiteral("listWidget") + word);
        auto *stacked = w<QStackedWidget>(QStringLiteral("stacked") + word);
        // Every page must show demo cards, so an empty list here fails with the page's word.
        QVERIFY2(waitForCards(list, true), page.word);
        QApplication::processEvents();
        shoot(word + QStringLiteral("_list"));
        // The demo records hold the longest names and texts a user meets.
        for (int row = 0; row < list->count(); ++row) {
            for (const QString &fault : cardFaults(list->itemWidget(list->item(row))))
                faults << word + QStringLiteral(": ") + fault;
        }

        click(QLatin1String(page.create));
        // Any page other than the list counts as the form having opened.
        QTRY_VERIFY2(stacked->currentIndex() != 0, page.word);
        shoot(word + QStringLiteral("_form"));
        click(QLatin1String(page.cancel));
        QTRY_COMPARE(stacked->currentIndex(), 0);

        auto *keyword = w<QLineEdit>(QStringLiteral("edit%1Keyword").arg(word));
        keyword->setText(QStringLiteral("没有这样的记录"));
        click(QStringLiteral("btn%1Search").arg(word));
        QVERIFY2(waitForCards(list, false), page.word);
        shoot(word + QStringLiteral("_empty"));
        keyword->clear();
        click(QStringLiteral("btn%1Search").arg(word));
        QVERIFY2(waitForCards(list, true), page.word);
    }
    // Faults are gathered over all pages and reported at once. Removing duplicates stops the same
    // fault on many rows from being listed once per row.
    faults.removeDuplicates();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    // No message box may have appeared during the whole walk.
    QVERIFY2(m_fx->boxes().texts().isEmpty(), qPrintable(m_fx->boxes().texts().join(QLatin1Char('\n'))));
}

// Each page is opened on the first card whose button is visible to that card, and that card's
// title is remembered. The editor's web page must then show the same title in its .title element.
void TestMainWndScreens::editorsAndLivePage()
{
    // Finished records open into their editors: real-time meetings by their
    // edit button, offline and fast tasks by their open button.
    const QList<QPair<QString, QString>> editors{{"RealTimeConf", "editItemBtn"},
                                                 {"OffLineConf", "modItemBtn"},
                                                 {"VoiceFast", "modItemBtn"}};
    const QStringList tabs{"btnTabRealTimeConf", "btnTabOffLineConf", "btnTabVoiceFast"};
    for (int i = 0; i < editors.size(); ++i) {
        const QString word = editors[i].first;
        click(tabs[i]);
        auto *list = w<QListWidget>(QStringLiteral("listWidget") + word);
        QVERIFY(waitForCards(list, true));
        QPushButton *open = nullptr;
        QString title;
        // The loop ends at the first match. Cards whose button is hidden are passed over.
        for (int row = 0; row < list->count() && !open; ++row) {
            auto *button = card(word, row)->findChild<QPushButton *>(editors[i].second);
            if (button && button->isVisibleTo(card(word, row))) {
                open = button;
                title = card(word, row)->findChild<QLabel *>(QStringLiteral("labTaskName"))->text();
            }
        }
        QVERIFY2(open, qPrintable(word));
        QTest::mouseClick(open, Qt::LeftButton);
        QVERIFY(waitForOverlayGone());
        QTRY_VERIFY(w<QStackedWidget>(QStringLiteral("stacked") + word)->currentIndex() != 0);
        QVERIFY2(pageShowsTitle(QStringLiteral("txt%1ModifyPreview").arg(word), title), qPrintable(title));
        shoot(word + QStringLiteral("_editor"));
        click(QStringLiteral("btn%1ModifyBack").arg(word));
        QTRY_COMPARE(w<QStackedWidget>(QStringLiteral("stacked") + word)->currentIndex(), 0);
    }

    // A meeting still to come opens on the live page.
    click(QStringLiteral("btnTabRealTimeConf"));
    QTRY_COMPARE(w<QStackedWidget>(QStringLiteral("stackedRealTimeConf"))->currentIndex(), 0);
    auto *list = w<QListWidget>(QStringLiteral("listWidgetRealTimeConf"));
    QVERIFY(waitForCards(list, true));
    QPushButton *start = nullptr;
    QString title;
    for (int row = 0; row < list->count() && !start; ++row) {
        QWidget *meeting = card(QStringLiteral("RealTimeConf"), row);
        auto *button = meeting->findChild<QPushButton *>(QStringLiteral("startItemBtn"));
        if (button && button->isVisibleTo(meeting)) {
            start = button;
            title = meeting->findChild<QLabel *>(QStringLiteral("labTaskName"))->text();
        }
    }
    QVERIFY(start);
    QTest::mouseClick(start, Qt::LeftButton);
    QTRY_COMPARE(w<QStackedWidget>(QStringLiteral("stackedRealTimeConf"))->currentIndex(), 2);
    QVERIFY(waitForOverlayGone());
    QVERIFY2(pageShowsTitle(QStringLiteral("txtRealTimeConfStartPreview"), title), qPrintable(title));
    // The live page carries an id that is filled in but never shown.
    auto *newId = w<QLineEdit>(QStringLiteral("txtRealTimeConfNewId"));
    QVERIFY(!newId->text().isEmpty());
    QVERIFY(!newId->isVisible());
    shoot(QStringLiteral("RealTimeConf_live"));

    // Recording from the default input, with the subtitle strip on.
    w<QRadioButton>(QStringLiteral("radRealTimeConfStartSubtitle"))->setChecked(true);
    click(QStringLiteral("btnStartRecordRealtimeConf"));
    QCOMPARE(w<QPushButton>(QStringLiteral("btnStartRecordRealtimeConf"))->text(), QStringLiteral("暂停"));
    LabelSubtitle *strip = nullptr;
    // The subtitle strip is searched for in every visible top-level window, and the first one
    // found is used.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!strip && top->isVisible())
            strip = top->findChild<LabelSubtitle *>();
    }
    QVERIFY(strip);
    // The engine hears the meeting before it answers.
    QTRY_VERIFY(m_fx->standIn().control(QStringLiteral("engine-frames")).contains("\"binary\""));
    const QStringList sentences{QStringLiteral("各位同事上午好，今天我们回顾客户需求的沟通情况。"),
                                QStringLiteral("第一项是交付时间，客户希望提前两周完成第一期。"),
                                QStringLiteral("第二项是数据安全，所有录音只保存在公司内部服务器。")};
    // Three finished sentences at 4000 ms steps. Sentence i runs from i*4000 to i*4000+3500, so
    // i=1 covers 4000 to 7500. A partial result follows, and both the strip and the page must show
    // that partial text.
    for (int i = 0; i < sentences.size(); ++i)
        m_fx->standIn().control(QStringLiteral("engine-send"),
                                engineMessage(QStringLiteral("SentenceEnd"), {{"result", sentences[i]},
                                                                              {"begin_time", i * 4000},
                                                                              {"time", i * 4000 + 3500}}));
    m_fx->standIn().control(QStringLiteral("engine-send"),
                            engineMessage(QStringLiteral("TranscriptionResultChanged"), {{"result", "接下来请技术部"}}));
    QTRY_VERIFY_WITH_TIMEOUT(strip->toPlainText().contains(QStringLiteral("接下来请技术部")), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(pageText(QStringLiteral("txtRealTimeConfStartPreview"), QStringLiteral("document.body.innerText"))
                                 .contains(QStringLiteral("接下来请技术部")),
                             10000);
    // The duration label must have moved off zero, which proves the recording clock runs.
    QTRY_VERIFY(w<QLabel>(QStringLiteral("labRealTimeConfStartDuration"))->text() != QStringLiteral("00:00:00"));
    shoot(QStringLiteral("RealTimeConf_live_recording"));
    QVERIFY(strip->window()->grab().save(screenshotDir() + QStringLiteral("/screen_subtitle_strip.png")));

    // Stopping must send one SaveContent request within 20 s. The stack must then return to the
    // list and the overlay must clear.
    click(QStringLiteral("btnStopRecordRealtimeConf"));
    QVERIFY(m_fx->waitForRequests(QStringLiteral("realtimeconf"), QStringLiteral("SaveContent"), 1, 20000));
    QTRY_COMPARE_WITH_TIMEOUT(w<QStackedWidget>(QStringLiteral("stackedRealTimeConf"))->currentIndex(), 0, 20000);
    QVERIFY(waitForOverlayGone());
}

// Writes a 16 kHz, 16-bit mono WAV of 640000 samples (16000 x 40). The samples are a 220 Hz sine
// scaled by 8000 times |sin(0.7πt)|, so the peaks stay within 16-bit range and the loudness swells
// and fades about every 1.43 s.
void TestMainWndScreens::clipPage()
{
    const QString path = m_fx->workDir().path() + QStringLiteral("/audio/clip.wav");
    QDir().mkpath(QFileInfo(path).path());
    // Forty seconds of a tone that swells and fades like speech.
    QByteArray samples;
    for (int i = 0; i < 16000 * 40; ++i) {
        const double t = i / 16000.0;
        samples += le16(quint16(qint16(8000 * std::sin(2 * M_PI * 220 * t) * std::abs(std::sin(M_PI * 0.7 * t)))));
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(canonicalWavBytes({1, 16000, 16}, samples));
    file.close();

    click(QStringLiteral("btnTabVoiceClip"));
    shoot(QStringLiteral("VoiceClip_empty"));
    // The answer is queued before the import click, so the next file dialog returns this path.
    m_fx->queueFileAnswer(path);
    click(QStringLiteral("btnVoiceClipImportVoice"));
    // A filled length label shows the clip was read.
    QTRY_VERIFY(!w<QLabel>(QStringLiteral("labVoiceClipLength"))->text().isEmpty());
    QVERIFY(waitForOverlayGone());
    shoot(QStringLiteral("VoiceClip_open"));
    click(QStringLiteral("btnVoiceClipCloseVoice"));
}

// Choosing index 2 means the item left out of the contrast check is not the first item. The
// popup's window must be exposed before it is grabbed and checked.
void TestMainWndScreens::commonWordWeightsAreReadable()
{
    click(QStringLiteral("btnTabCommonWord"));
    click(QStringLiteral("btnCommonWordCreate"));
    auto *weights = w<QComboBox>(QStringLiteral("txtWordWeights"));
    QTRY_VERIFY(weights->isVisible());
    weights->setCurrentIndex(2);
    weights->showPopup();
    QAbstractItemView *view = weights->view();
    QVERIFY(QTest::qWaitForWindowExposed(view->window()));
    QApplication::processEvents();
    view->window()->grab().save(screenshotDir() + QStringLiteral("/screen_CommonWord_weights.png"));
    const QStringList faults = unreadableItems(weights);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    weights->hidePopup();
    click(QStringLiteral("btnCreateCommonWordCancel"));
}

// Checks the window and every child. The family Qt actually resolves for each widget must be an
// installed family and must not contain "Serif". Faults name both the asked and the drawn faces.
void TestMainWndScreens::everyFaceIsAnInstalledSansFace()
{
    const QStringList installed = QFontDatabase().families();
    QStringList faults;
    QList<QWidget *> widgets = m_fx->window()->findChildren<QWidget *>();
    widgets << m_fx->window();
    for (QWidget *widget : qAsConst(widgets)) {
        const QString face = QFontInfo(widget->font()).family();
        if (!installed.contains(face) || face.contains(QLatin1String("Serif")))
            faults << QStringLiteral("%1 asks for \"%2\", drawn with \"%3\"")
                          .arg(widget->objectName(), widget->font().family(), face);
    }
    faults.removeDuplicates();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

void TestMainWndScreens::fileDialogsSpeakChinese_data()
{
    // One row opens an open dialog and the other a save dialog.
    QTest::addColumn<bool>("save");
    QTest::newRow("open") << false;
    QTest::newRow("save") << true;
}

// Collects the text of the dialog's buttons and of its visible labels. The '&' mnemonic marks are
// removed, then no run of two or more Latin letters may remain. "&Open" becomes "Open" and fails;
// "打开(&O)" becomes "打开(O)" and passes.
void TestMainWndScreens::fileDialogsSpeakChinese()
{
    QFETCH(bool, save);
    QStringList texts;
    const FileDialogLook look([&](QFileDialog *dialog) {
        QApplication::processEvents();
        dialog->grab().save(screenshotDir() + QStringLiteral("/screen_file_dialog_%1.png").arg(save ? "save" : "open"));
        for (QAbstractButton *button : dialog->findChild<QDialogButtonBox *>()->buttons())
            texts << button->text();
        for (QLabel *label : dialog->findChildren<QLabel *>())
            if (label->isVisible())
                texts << label->text();
    });
    const QString dir = m_fx->workDir().path();
    // These static calls block in the dialog's modal wait, where the look runs and then rejects
    // the dialog.
    if (save)
        FileDialog::getSaveFileName(m_fx->window(), QStringLiteral("导出"), dir, QStringLiteral("*.docx"));
    else
        FileDialog::getOpenFileName(m_fx->window(), QStringLiteral("打开"), dir, QStringLiteral("WAV (*.wav)"));
    QVERIFY(look.seen());
    QVERIFY(!texts.isEmpty());
    const QRegularExpression latinWord(QStringLiteral("[A-Za-z]{2,}"));
    for (QString text : qAsConst(texts)) {
        text.remove(QLatin1Char('&'));
        QVERIFY2(!latinWord.match(text).hasMatch(), qPrintable(text));
    }
}

// Finds the file-type combo by object name inside Qt's own dialog and opens its popup. If the
// combo is missing, types stays 0 and the count check fails.
void TestMainWndScreens::importDialogFileTypesAreReadable()
{
    click(QStringLiteral("btnTabTxtTrain"));
    click(QStringLiteral("btnTxtTrainCreate"));
    QTRY_VERIFY(w<QWidget>(QStringLiteral("btnTxtTrainCreateImport"))->isVisible());
    QStringList faults;
    int types = 0;
    const FileDialogLook look([&](QFileDialog *dialog) {
        auto *fileTypes = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        if (!fileTypes)
            return;
        types = fileTypes->count();
        fileTypes->showPopup();
        if (QTest::qWaitForWindowExposed(fileTypes->view()->window())) {
            QApplication::processEvents();
            fileTypes->view()->window()->grab().save(screenshotDir() + QStringLiteral("/screen_TxtTrain_import_types.png"));
            faults = unreadableItems(fileTypes);
        }
        fileTypes->hidePopup();
    });
    click(QStringLiteral("btnTxtTrainCreateImport"));
    QVERIFY(look.seen());
    // The import dialog must offer exactly seven file types.
    QCOMPARE(types, 7);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    click(QStringLiteral("btnTxtTrainCreateCancel"));
}

// Opens the live page. It then fills the input combo first with a short name and then with a very
// long one. The combo's tooltip must equal each name, and every listed control's place and size in
// the window must stay the same for both.
void TestMainWndScreens::liveControlsStayWhateverTheMicrophoneName()
{
    click(QStringLiteral("btnTabRealTimeConf"));
    auto *list = w<QListWidget>(QStringLiteral("listWidgetRealTimeConf"));
    QVERIFY(waitForCards(list, true));
    QPushButton *start = nullptr;
    for (int row = 0; row < list->count() && !start; ++row) {
        auto *button = card(QStringLiteral("RealTimeConf"), row)->findChild<QPushButton *>(QStringLiteral("startItemBtn"));
        if (button && button->isVisibleTo(card(QStringLiteral("RealTimeConf"), row)))
            start = button;
    }
    QVERIFY(start);
    QTest::mouseClick(start, Qt::LeftButton);
    QTRY_COMPARE(w<QStackedWidget>(QStringLiteral("stackedRealTimeConf"))->currentIndex(), 2);
    QVERIFY(waitForOverlayGone());

    auto *inputs = w<QComboBox>(QStringLiteral("comboAudioSourceRealtimeConf"));
    const QStringList controls{"comboAudioSourceRealtimeConf", "radRealTimeConfStartClose",
                               "radRealTimeConfStartSubtitle", "radRealTimeConfStartFullScreen",
                               "btnStartRecordRealtimeConf",   "btnStopRecordRealtimeConf",
                               "btnRealTimeConfStartPlay"};
    // Reports each control's position relative to the window and its size, after pending layouts
    // are done.
    auto places = [&] {
        QApplication::processEvents();
        QStringList where;
        for (const QString &name : controls) {
            QWidget *control = w<QWidget>(name);
            const QPoint at = control->mapTo(m_fx->window(), QPoint());
            where << QStringLiteral("%1 at %2,%3 %4x%5")
                         .arg(name).arg(at.x()).arg(at.y()).arg(control->width()).arg(control->height());
        }
        return where;
    };
    const QString longName = QStringLiteral("alsa_input.usb-Generic_USB_Conference_Microphone_Array_With_Echo_"
                                            "Cancellation_0123456789ABCDEF-00.multichannel-input 会议室麦克风阵列");
    QStringList before;
    for (const QString &name : {QStringLiteral("麦克风"), longName}) {
        inputs->clear();
        inputs->addItem(name);
        QCOMPARE(inputs->toolTip(), name);
        const QStringList now = places();
        // The first pass records the layout, and each later pass must match it exactly.
        if (before.isEmpty())
            before = now;
        QCOMPARE(now, before);
    }
    shoot(QStringLiteral("RealTimeConf_live_long_microphone"));
    // Leaves the live page so the list is showing for any later test.
    click(QStringLiteral("btnRealTimeConfStartBack"));
    QTRY_COMPARE(w<QStackedWidget>(QStringLiteral("stackedRealTimeConf"))->currentIndex(), 0);
    QVERIFY(waitForOverlayGone());
}

// As in the other test program, the attribute is set before the QApplication is built.
int main(int argc, char **argv)
{
    // the window holds web views
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestMainWndScreens test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_web_mainwnd_screens.moc"
