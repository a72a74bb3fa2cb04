// Real mouse events through the window system layer, so drags carry buttons.
#define QTEST_QPA_MOUSE_HANDLING
#include "MarkedPicture.h"
#include "MessageBoxSpy.h"
#include "UiHelper.h"
#include "frmMessageBox.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Finds a descendant of type T by object name, searching the whole tree as findChild does; the
// result is null when no child matches, so the names used in these tests must match the object
// names in the box's form.
template <typename T>
T *child(QWidget *w, const char *name)
{
    return w->findChild<T *>(QLatin1String(name));
}

// Answers the next real box as soon as it is shown, the way a user would.
class BoxAnswerer : public QObject
{
public:
    // Installs itself as a filter on the whole application, so it sees the Show event of a box
    // that is created and shown inside a blocking helper call before that call returns.
    explicit BoxAnswerer(std::function<void(frmMessageBox *)> act) : m_act(std::move(act))
    {
        qApp->installEventFilter(this);
    }
    // Acts only on the first Show of any frmMessageBox. The action is posted as a queued call so
    // it runs from the event loop once showing is done, which for a modal box is the box's own
    // nested loop. Returning false lets the Show event still reach the box.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *box = qobject_cast<frmMessageBox *>(watched);
        if (box && event->type() == QEvent::Show && m_act) {
            // The action is moved out and the member set to null so that it runs at most once: a
            // later box shown while this answerer is still installed is left alone.
            auto act = std::move(m_act);
            m_act = nullptr;
            QMetaObject::invokeMethod(this, [box, act] { act(box); }, Qt::QueuedConnection);
        }
        return false;
    }
    QPointer<frmMessageBox> seen;

private:
    // One-shot action for the next box; empty once it has been handed off.
    std::function<void(frmMessageBox *)> m_act;
};

} // namespace

class TestMessageBox : public QObject
{
    Q_OBJECT

private:
    // Counts open boxes among the top-level widgets, so a test can wait until every real box it
    // answered is gone.
    static int openBoxes()
    {
        int n = 0;
        const auto tops = QApplication::topLevelWidgets();
        for (QWidget *w : tops)
            n += qobject_cast<frmMessageBox *>(w) ? 1 : 0;
        return n;
    }

    // An open question box: its result lands in `finished`.
    frmMessageBox *openBox(int type, const QString &text, bool copy = false)
    {
        // The box has no parent and is opened with open(), which returns at once, unlike exec();
        // the test then drives it and reads its result from the finished signal. Callers keep it
        // in a QPointer because the box deletes itself on close.
        auto *box = new frmMessageBox(nullptr);
        box->SetMessage(text, type, copy);
        box->open();
        // Returns null if the window is never exposed; each caller checks this with QVERIFY before
        // touching the box.
        if (!QTest::qWaitForWindowExposed(box))
            return nullptr;
        return box;
    }

private slots:
    void initTestCase()
    {
        UiHelper::SetChinese();
        UiHelper::SetStyle(QStringLiteral("red"));
    }

    // Four ways to end a question box, with the result code expected for each: only OK gives 1,
    // while Cancel, the title bar's close button and Escape all give 0.
    void closingWays_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("result");
        QTest::newRow("ok") << "ok" << 1;
        QTest::newRow("cancel") << "cancel" << 0;
        QTest::newRow("title close") << "close" << 0;
        QTest::newRow("escape") << "escape" << 0;
    }
    void closingWays()
    {
        QFETCH(QString, how);
        QFETCH(int, result);
        QPointer<frmMessageBox> box = openBox(UiHelper::BoxQuestion, QStringLiteral("确定要删除吗?"));
        QVERIFY(box);
        // The spy is attached after opening and before acting, so it records exactly the one
        // finished emission caused by the action.
        QSignalSpy finished(box.data(), &QDialog::finished);
        if (how == "escape")
            QTest::keyClick(box, Qt::Key_Escape);
        else
            QTest::mouseClick(child<QPushButton>(box, how == "ok" ? "btnOk" : how == "cancel" ? "btnCancel" : "btnMenu_Close"),
                              Qt::LeftButton);
        QTRY_COMPARE(finished.count(), 1);
        // The first argument of the first finished emission is the dialog's result code.
        QCOMPARE(finished.at(0).at(0).toInt(), result);
        // The box deletes itself on close.
        QTRY_VERIFY(box.isNull());
    }

    // Type codes 0 to 4 each give their own icon and title; code 4 pairs the success icon with the
    // info title. Codes outside that range, such as 7 or -1, are expected to fall back to the info
    // icon and title yet still show Cancel, as a question does.
    void kinds_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("cancel");
        QTest::newRow("info") << 0 << "info" << "提示" << false;
        QTest::newRow("question") << 1 << "question" << "询问" << true;
        QTest::newRow("warn") << 2 << "warn" << "警告" << false;
        QTest::newRow("error") << 3 << "error" << "错误" << false;
        QTest::newRow("copied") << 4 << "success" << "提示" << false;
        QTest::newRow("unknown") << 7 << "info" << "提示" << true;
        QTest::newRow("negative") << -1 << "info" << "提示" << true;
    }
    void kinds()
    {
        QFETCH(int, type);
        QFETCH(QString, icon);
        QFETCH(QString, title);
        QFETCH(bool, cancel);
        // The box lives on the stack, so delete-on-close is turned off to keep the box from
        // deleting itself if it is ever closed.
        frmMessageBox box(nullptr);
        box.setAttribute(Qt::WA_DeleteOnClose, false);
        box.SetMessage(QStringLiteral("文本"), type, false);
        QCOMPARE(child<QLabel>(&box, "labIcoMain")->styleSheet(),
                 QStringLiteral("border-image: url(:/image/%1.png);").arg(icon));
        QCOMPARE(child<QLabel>(&box, "lab_Title")->text(), title);
        // isHidden is used rather than isVisible because the box is never shown; isVisible would
        // be false for every child no matter what SetMessage did.
        QCOMPARE(!child<QPushButton>(&box, "btnCancel")->isHidden(), cancel);
        QCOMPARE(child<QPushButton>(&box, "btnOk")->text(), QStringLiteral("确定(&O)"));
        QCOMPARE(child<QLabel>(&box, "labInfo")->text(), QStringLiteral("文本"));
        // Confirms that the icon named in the stylesheet exists among the resources and loads, so
        // a style pointing at a missing file fails here.
        QVERIFY(QPixmap(QStringLiteral(":/image/%1.png").arg(icon)).width() > 0);
    }

    // In copy mode the first OK press copies the text and turns the box into a confirmation while
    // it stays open; only the second press closes it, with result 1.
    void copyMode()
    {
        // The clipboard is cleared first so leftover text from an earlier run cannot satisfy the
        // comparison below.
        QApplication::clipboard()->clear();
        QPointer<frmMessageBox> box = openBox(UiHelper::BoxInfo, QStringLiteral("会议编号 12345"), true);
        QVERIFY(box);
        QSignalSpy finished(box.data(), &QDialog::finished);
        auto *ok = child<QPushButton>(box, "btnOk");
        QCOMPARE(ok->text(), QStringLiteral("复制(&C)"));

        QTest::mouseClick(ok, Qt::LeftButton);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("会议编号 12345"));
        QVERIFY(box->isVisible());
        // No finished emission proves that the first press did not close the box.
        QCOMPARE(finished.count(), 0);
        QCOMPARE(child<QLabel>(box, "labInfo")->text(), QStringLiteral("复制成功"));
        QCOMPARE(child<QLabel>(box, "labIcoMain")->styleSheet(),
                 QStringLiteral("border-image: url(:/image/success.png);"));
        QCOMPARE(ok->text(), QStringLiteral("确定(&O)"));

        QTest::mouseClick(ok, Qt::LeftButton);
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toInt(), 1);
    }

    // With empty text, a copy-mode OK press is expected to neither close the box nor show the
    // success message.
    void copyModeWithEmptyTextDoesNothing()
    {
        QPointer<frmMessageBox> box = openBox(UiHelper::BoxInfo, QString(), true);
        QVERIFY(box);
        QSignalSpy finished(box.data(), &QDialog::finished);
        QTest::mouseClick(child<QPushButton>(box, "btnOk"), Qt::LeftButton);
        // Runs any queued work from the press, so a deferred close would show up before the
        // checks.
        QCoreApplication::processEvents();
        QVERIFY(box->isVisible());
        QCOMPARE(finished.count(), 0);
        QCOMPARE(child<QLabel>(box, "labInfo")->text(), QString());
        box->close();
    }

    void longTextWrapsWithoutGrowing()
    {
        // 400 copies of one CJK character: the expected sizes show the label wrapping inside a
        // fixed 231 by 91 area while the box keeps its 404 by 221 size.
        QPointer<frmMessageBox> box = openBox(UiHelper::BoxWarn, QString(400, QChar(0x5b57)));
        QVERIFY(box);
        auto *info = child<QLabel>(box, "labInfo");
        QVERIFY(info->wordWrap());
        QCOMPARE(info->size(), QSize(231, 91));
        QCOMPARE(box->size(), QSize(404, 221));
        box->close();
    }

    // Server text reaches the box: markup in it is shown as its characters,
    // never rendered (a picture of a local file is not loaded).
    void markupStaysText()
    {
        MarkedPicture picture;
        // The picture must be on disk, or a missing image would pass the pixel count for the wrong
        // reason.
        QVERIFY(picture.isSaved());
        const QString text = QStringLiteral("<img src=\"%1\"><b>失败</b>").arg(picture.path());
        QPointer<frmMessageBox> box = openBox(UiHelper::BoxWarn, text);
        QVERIFY(box);
        auto *info = child<QLabel>(box, "labInfo");
        QCOMPARE(info->text(), text);
        // Counts the picture's pixels in a grab of the label; zero means the img tag was not
        // rendered.
        QCOMPARE(MarkedPicture::pixelsIn(info->grab().toImage()), 0);
        box->close();
    }

    // Pressing at (100,10) in the title bar and moving to (130,30) should move the box by the
    // pointer's offset, (30,20); after release, further movement must not drag it.
    void dragsByItsTitle()
    {
        QPointer<frmMessageBox> box = openBox(UiHelper::BoxInfo, QStringLiteral("拖动"));
        QVERIFY(box);
        QWidget *title = child<QWidget>(box, "widget_title");
        const QPoint start = box->pos();
        QTest::mousePress(title, Qt::LeftButton, {}, QPoint(100, 10));
        QTest::mouseMove(title, QPoint(130, 30));
        QTRY_COMPARE(box->pos(), start + QPoint(30, 20));
        // The box followed the pointer, which is back at the press point.
        QTest::mouseRelease(title, Qt::LeftButton, {}, QPoint(100, 10));
        // The button is up now, so this move must leave the box where it is.
        QTest::mouseMove(title, QPoint(160, 40));
        QCoreApplication::processEvents();
        QCOMPARE(box->pos(), start + QPoint(30, 20));
        box->close();
    }

    // Each answerer is created before the blocking helper call it answers. The helper returns only
    // after the box is closed, so the counter has already been bumped when it is compared. Earlier
    // answerers stay installed until the function ends, but their actions are already spent, so
    // each box is answered by the newest one.
    void realBoxesRunModally()
    {
        int answers = 0;
        BoxAnswerer ok([&](frmMessageBox *box) {
            ++answers;
            QTest::mouseClick(child<QPushButton>(box, "btnOk"), Qt::LeftButton);
        });
        QCOMPARE(UiHelper::ShowMessageBoxQuesion(QStringLiteral("确定要退出应用吗？")), 1);
        QCOMPARE(answers, 1);

        BoxAnswerer escape([&](frmMessageBox *box) {
            ++answers;
            QTest::keyClick(box, Qt::Key_Escape);
        });
        QCOMPARE(UiHelper::ShowMessageBoxQuesion(QStringLiteral("确定要退出应用吗？")), 0);
        QCOMPARE(answers, 2);

        BoxAnswerer warn([&](frmMessageBox *box) {
            ++answers;
            QCOMPARE(child<QLabel>(box, "lab_Title")->text(), QStringLiteral("警告"));
            QVERIFY(child<QPushButton>(box, "btnCancel")->isHidden());
            QVERIFY(box->isModal());
            QTest::mouseClick(child<QPushButton>(box, "btnOk"), Qt::LeftButton);
        });
        UiHelper::ShowMessageBoxWarn(QStringLiteral("服务端出错!"));
        QCOMPARE(answers, 3);
        // Waits for the answered boxes to disappear from the top-level list rather than expecting
        // it to happen at once.
        QTRY_VERIFY(openBoxes() == 0);
    }

    // While a MessageBoxSpy is alive, the helpers record each request instead of waiting on a
    // user. The queued answer 0 serves the first question; the second finds no queued answer and
    // returns 1. The five records carry type codes 1, 1, 0, 2 and 3, in the order kinds_data gives
    // them: question, question, info, warn, error.
    void hookStandsForTheUser()
    {
        MessageBoxSpy spy;
        spy.queueAnswer(0);
        QCOMPARE(UiHelper::ShowMessageBoxQuesion(QStringLiteral("删除?")), 0);
        QCOMPARE(UiHelper::ShowMessageBoxQuesion(QStringLiteral("删除?")), 1);
        UiHelper::ShowMessageBoxInfo(QStringLiteral("i"));
        UiHelper::ShowMessageBoxWarn(QStringLiteral("w"));
        UiHelper::ShowMessageBoxError(QStringLiteral("e"));
        QCOMPARE(spy.shown().size(), 5);
        const int types[] = {1, 1, 0, 2, 3};
        for (int i = 0; i < 5; ++i)
            QCOMPARE(spy.shown().at(i).type, types[i]);
        // mid(2) skips the two question texts.
        QCOMPARE(spy.texts().mid(2), QStringList({"i", "w", "e"}));
    }

    // Expected sizes and positions come from the primary screen's available area, aw by ah. For
    // example, with a 1920 by 1040 area the "fits" row expects (1519/2, 740/2), which is (759,
    // 370). A window too big in either direction is expected to shrink all the way to its minimum
    // size and be centred at that size.
    void centring_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("minimum");
        QTest::addColumn<QSize>("expected");
        QTest::addColumn<QPoint>("pos");
        const QSize area = QGuiApplication::primaryScreen()->availableGeometry().size();
        const int aw = area.width();
        const int ah = area.height();
        QTest::newRow("fits") << QSize(401, 300) << QSize(0, 0) << QSize(401, 300)
                              << QPoint((aw - 401) / 2, (ah - 300) / 2);
        QTest::newRow("too big, small minimum") << area + QSize(100, 100) << QSize(800, 600) << QSize(800, 600)
                                                << QPoint((aw - 800) / 2, (ah - 600) / 2);
        QTest::newRow("too tall only") << QSize(500, ah + 1) << QSize(300, 200) << QSize(300, 200)
                                       << QPoint((aw - 300) / 2, (ah - 200) / 2);
        // The window cannot go below its minimum; it still takes the area's origin.
        QTest::newRow("minimum does not fit") << area + QSize(10, 10) << QSize(200, ah + 5)
                                              << QSize(aw, ah + 5) << QPoint(0, 0);
    }
    // Each row resizes a plain widget, applies FormInCenter with 1.0f, and compares the resulting
    // size and position with the row.
    void centring()
    {
        QFETCH(QSize, size);
        QFETCH(QSize, minimum);
        QFETCH(QSize, expected);
        QFETCH(QPoint, pos);
        QWidget w;
        w.setMinimumSize(minimum);
        w.resize(size);
        UiHelper::FormInCenter(&w, 1.0f);
        QCOMPARE(w.size(), expected);
        QCOMPARE(w.pos(), pos);
    }

    void screenshot()
    {
        QPointer<frmMessageBox> box = openBox(UiHelper::BoxQuestion, QStringLiteral("确定要删除这条会议记录吗？"));
        QVERIFY(box);
        // Kept beside the build's test programs for a look by eye.
        const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots");
        // mkpath creates the directory and any missing parents, and succeeds if it already exists.
        QDir().mkpath(dir);
        // save returns false if the file cannot be written, which fails the test.
        QVERIFY(box->grab().save(dir + QStringLiteral("/messagebox_question.png")));
        box->close();
    }
};

// QTEST_MAIN builds the application and runs the private slots in declaration order; the moc
// include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestMessageBox)
#include "tst_messagebox.moc"
