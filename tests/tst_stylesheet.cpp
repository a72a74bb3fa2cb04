// The look that the application style sheet gives widgets by object name,
// checked on the pixels the widgets paint. A gallery of styled widgets is also
// saved to the build folder's "screenshots" for a human look.
#define QTEST_QPA_MOUSE_HANDLING
#include "UiHelper.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>
#include <QtTest>

namespace {

QPushButton *namedButton(const char *name, QWidget *parent, const QSize &size, Qt::FocusPolicy focus = Qt::StrongFocus)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(size);
    button->setFocusPolicy(focus);
    return button;
}

QColor pixelOf(QWidget *w, const QPoint &at)
{
    // Grabs a new rendering on every call, so state changes such as hover show up when this is
    // polled inside QTRY macros.
    return w->grab().toImage().pixelColor(at);
}

bool near(const QColor &a, const QColor &b, int tolerance = 24)
{
    // Compares only red, green and blue and ignores alpha. For example (0xdf,0x24,0x2c) against
    // (0xe0,0x30,0x2c) passes a tolerance of 30, because the largest difference is 12.
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance;
}

// The pointer enters the window at its corner first, as a real pointer would,
// so that the widget sees the enter event that sets its hover state.
void hover(QWidget *w, const QPoint &at)
{
    QTest::mouseMove(w->window(), QPoint(1, 1));
    QTest::mouseMove(w, at);
    // Mouse events arrive through the event loop, so this polls until the widget reports the
    // pointer over it.
    QTRY_VERIFY(w->underMouse());
}

QString describe(const QColor &c)
{
    // Gives text such as "#ffffffff" for opaque white, used in failure messages to show the colour
    // actually painted.
    return c.name(QColor::HexArgb);
}

QString screenshotDir()
{
    // Relative to the test binary's folder, so screenshots go to a sibling "screenshots" folder;
    // mkpath creates it if missing and also succeeds if it already exists.
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots");
    QDir().mkpath(dir);
    return dir;
}

// A white page inside the red frame, as the main window lays its pages out.
QWidget *framedPage(QWidget *window)
{
    // The style sheet rules match these object names; the 10 px margins keep the window's frame
    // visible around the stacked page.
    window->setObjectName(QStringLiteral("centralwidget"));
    auto *outer = new QVBoxLayout(window);
    outer->setContentsMargins(10, 10, 10, 10);
    auto *page = new QStackedWidget(window);
    page->setObjectName(QStringLiteral("tabContainer"));
    auto *content = new QWidget;
    page->addWidget(content);
    outer->addWidget(page);
    return content;
}

} // namespace

class TestStyleSheet : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void passwordFieldShowsDots();
    void disabledNavigationButtonShowsSelectedPicture();
    void homeButtonShowsLowerHalfWhenHoveredOrDisabled();
    void emptyListShowsNoDataPicture();
    void fileChooserShowsUpperHalfThenLowerOnHover();
    void loginContainerFramesItsPicture();
    void gallery();
    void namedFacesAreDrawnWithAnInstalledSansFace_data();
    void namedFacesAreDrawnWithAnInstalledSansFace();
};

void TestStyleSheet::initTestCase()
{
    UiHelper::SetStyle(QStringLiteral("red"));
    // Fails every test early and clearly if the style could not be loaded, instead of giving
    // colour mismatches.
    QVERIFY(!qApp->styleSheet().isEmpty());
}

void TestStyleSheet::passwordFieldShowsDots()
{
    QLineEdit edit;
    edit.setEchoMode(QLineEdit::Password);
    edit.setText(QStringLiteral("abc12"));
    edit.show();
    // displayText returns the masking text, so five characters must show as five U+25CF dots.
    QCOMPARE(edit.displayText(), QString(5, QChar(0x25CF)));
}

void TestStyleSheet::disabledNavigationButtonShowsSelectedPicture()
{
    QWidget bar;
    bar.setObjectName(QStringLiteral("horTabBarWidget"));
    auto *layout = new QVBoxLayout(&bar);
    QPushButton *shown = namedButton("btnTabOffLineConf", &bar, {180, 45}, Qt::NoFocus);
    QPushButton *other = namedButton("btnTabVoiceFast", &bar, {180, 45}, Qt::NoFocus);
    layout->addWidget(shown);
    layout->addWidget(other);
    // The disabled navigation button stands for the page that is open, and the style sheet draws
    // it with the selected picture.
    shown->setEnabled(false);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    // Left of the icon: the red plate of the picture shown for the open page,
    // plain white side bar for the others.
    const QImage image = bar.grab().toImage();
    // Both points are taken 12 px in and at mid-height of the 45 px button, left of the icon;
    // positions come from geometry, so the layout's spacing does not matter.
    const QColor selected = image.pixelColor(shown->geometry().topLeft() + QPoint(12, 22));
    const QColor normal = image.pixelColor(other->geometry().topLeft() + QPoint(12, 22));
    QVERIFY2(near(selected, QColor(0xdf, 0x24, 0x2c), 30), qPrintable(describe(selected)));
    QVERIFY2(near(normal, Qt::white, 8), qPrintable(describe(normal)));
}

void TestStyleSheet::homeButtonShowsLowerHalfWhenHoveredOrDisabled()
{
    QWidget home;
    home.setObjectName(QStringLiteral("pageMain"));
    auto *layout = new QHBoxLayout(&home);
    QPushButton *first = namedButton("btnRealTimeConf", &home, {226, 310});
    QPushButton *second = namedButton("btnConfPlan", &home, {226, 310});
    layout->addWidget(first);
    layout->addWidget(second);
    home.show();
    QVERIFY(QTest::qWaitForWindowExposed(&home));
    // The general push button minimum must not shrink the picture buttons.
    QCOMPARE(first->size(), QSize(226, 310));
    // Horizontally centred in the 226 px wide button and near its top: white in the upper half of
    // the picture, dark grey once the lower half is shown.
    const QPoint cardTop(113, 40);
    QVERIFY2(near(pixelOf(first, cardTop), Qt::white, 8), qPrintable(describe(pixelOf(first, cardTop))));

    // The middle of the button, 226/2 and 310/2, well inside it, so underMouse becomes true.
    hover(first, QPoint(113, 155));
    QTRY_VERIFY2(near(pixelOf(first, cardTop), QColor(0x4a, 0x4a, 0x4a), 20),
                 qPrintable(describe(pixelOf(first, cardTop))));

    second->setEnabled(false);
    // No QTRY is needed here: disabling takes effect at once and grab renders the current state.
    QVERIFY2(near(pixelOf(second, cardTop), QColor(0x4a, 0x4a, 0x4a), 20),
             qPrintable(describe(pixelOf(second, cardTop))));
    // The frame around the cards is the red of the home page.
    QVERIFY(near(pixelOf(&home, {3, 3}), QColor(0xe3, 0x1e, 0x28), 4));
}

void TestStyleSheet::emptyListShowsNoDataPicture()
{
    QWidget container;
    container.setObjectName(QStringLiteral("txtTrainListWidget"));
    container.resize(400, 300);
    container.show();
    QVERIFY(QTest::qWaitForWindowExposed(&container));
    const QImage image = container.grab().toImage();
    const QColor background = image.pixelColor(5, 5);
    int marked = 0;
    // Scans a 50x44 box around the centre (200,150) of the 400x300 widget, 2200 pixels in all.
    // More than 100 pixels that differ from the corner colour mean a picture is drawn in the
    // middle, and (40,40) must stay bare, so the picture is neither tiled nor stretched.
    for (int y = 150 - 22; y < 150 + 22; ++y) {
        for (int x = 200 - 25; x < 200 + 25; ++x)
            marked += image.pixelColor(x, y) != background;
    }
    QVERIFY2(marked > 100, qPrintable(QString::number(marked)));
    QCOMPARE(image.pixelColor(40, 40), background);
}

void TestStyleSheet::fileChooserShowsUpperHalfThenLowerOnHover()
{
    QWidget form;
    auto *layout = new QHBoxLayout(&form);
    QPushButton *choose = namedButton("btnOffLineConfSelectFile", &form, {20, 30});
    layout->addWidget(choose);
    layout->addSpacing(60);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto hasRed = [choose] {
        const QImage image = choose->grab().toImage();
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Counts as red only where red is above 180 and green below 90, so grey or white
                // edges of the picture never match.
                if (c.red() > 180 && c.green() < 90)
                    return true;
            }
        }
        return false;
    };
    // The upper half of the picture, shown at rest, has no red; the lower half, shown on hover,
    // does.
    QVERIFY(!hasRed());
    hover(choose, QPoint(10, 15));
    QTRY_VERIFY(hasRed());
}

void TestStyleSheet::loginContainerFramesItsPicture()
{
    QWidget container;
    container.setObjectName(QStringLiteral("login_container"));
    container.resize(1400, 800);
    container.show();
    QVERIFY(QTest::qWaitForWindowExposed(&container));
    const QImage image = container.grab().toImage();
    QCOMPARE(image.pixelColor(10, 400).name(), QStringLiteral("#464646"));
    QCOMPARE(image.pixelColor(1390, 10).name(), QStringLiteral("#464646"));
    // Points on the left edge and at the top-right corner show the flat #464646 frame, while the
    // centre differs from it, so the picture sits inside the frame and does not cover it.
    QVERIFY(image.pixelColor(700, 400).name() != QStringLiteral("#464646"));
}

// Not an assertion: a picture of many styled widgets at once for a human eye.
void TestStyleSheet::gallery()
{
    QWidget window;
    QWidget *content = framedPage(&window);
    auto *grid = new QGridLayout(content);
    const char *navNames[] = {"btnTabRealTimeConf", "btnTabOffLineConf", "btnTabVoiceFast",
                              "btnTabVoiceClip",    "btnTabReplaceWord", "btnTabCommonWord"};
    for (int i = 0; i < 6; ++i) {
        QPushButton *nav = namedButton(navNames[i], content, {180, 45}, Qt::NoFocus);
        // Index 1 is the offline page's button; disabling it shows the selected picture, as in
        // disabledNavigationButtonShowsSelectedPicture.
        nav->setEnabled(i != 1);
        grid->addWidget(nav, i, 0);
    }
    grid->addWidget(new QLineEdit(QStringLiteral("要查找的内容"), content), 0, 1);
    auto *search = new QPushButton(QStringLiteral("搜索"), content);
    search->setFocusPolicy(Qt::NoFocus);
    grid->addWidget(search, 0, 2);
    auto *combo = new QComboBox(content);
    combo->addItems({QStringLiteral("默认模型"), QStringLiteral("会议模型")});
    grid->addWidget(combo, 1, 1);
    auto *disabled = new QPushButton(QStringLiteral("删除"), content);
    disabled->setEnabled(false);
    grid->addWidget(disabled, 1, 2);
    auto *check = new QCheckBox(QStringLiteral("全选"), content);
    check->setChecked(true);
    grid->addWidget(check, 2, 1);
    auto *radio = new QRadioButton(QStringLiteral("启用"), content);
    radio->setChecked(true);
    grid->addWidget(radio, 2, 2);
    auto *slider = new QSlider(Qt::Horizontal, content);
    slider->setValue(40);
    grid->addWidget(slider, 3, 1);
    auto *progress = new QProgressBar(content);
    progress->setValue(60);
    grid->addWidget(progress, 3, 2);
    auto *buttons = new QWidget(content);
    auto *row = new QHBoxLayout(buttons);
    for (const char *name : {"delItemBtn", "modItemBtn", "startItemBtn", "editItemBtn", "exDocItemBtn",
                             "staItemBtn", "btnCanHuiRenRegVoiceRecorder", "btnCanHuiRenRecordPlay",
                             "btnCanHuiRenRecordCancel"})
        row->addWidget(namedButton(name, buttons, {40, 40}));
    grid->addWidget(buttons, 4, 1, 1, 2);
    auto *list = new QListWidget(content);
    list->addItems({QStringLiteral("第一条"), QStringLiteral("第二条"), QStringLiteral("第三条")});
    list->setCurrentRow(1);
    grid->addWidget(list, 5, 1, 1, 2);
    window.resize(720, 420);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // save returns false if the image cannot be written, and the test then fails, so a missing
    // screenshot does not go unnoticed.
    QVERIFY(window.grab().save(screenshotDir() + QStringLiteral("/gallery.png")));
}

// The faces the forms, cards and painted widgets ask for by name (Windows
// faces, and "Times" on the cards) are drawn with an installed sans-serif
// face, never with the serif fallback of the font matching.
void TestStyleSheet::namedFacesAreDrawnWithAnInstalledSansFace_data()
{
    QTest::addColumn<QString>("named");
    for (const char *face : {"微软雅黑", "Microsoft YaHei", "Microsoft Yahei", "宋体", "楷体", "Times"})
        QTest::newRow(face) << QString::fromUtf8(face);
}

void TestStyleSheet::namedFacesAreDrawnWithAnInstalledSansFace()
{
    QFETCH(QString, named);
    // QFontInfo reports the family actually chosen by font matching, not the one requested; this
    // is what the checks below test.
    const QString drawn = QFontInfo(QFont(named, 12)).family();
    QVERIFY2(QFontDatabase().families().contains(drawn), qPrintable(drawn));
    QVERIFY2(!drawn.contains(QLatin1String("Serif")), qPrintable(drawn));
    // Besides being installed and not a serif face, the face must cover Simplified Chinese, since
    // the requested names are Chinese faces.
    QVERIFY2(QFontDatabase().writingSystems(drawn).contains(QFontDatabase::SimplifiedChinese), qPrintable(drawn));
}

QTEST_MAIN(TestStyleSheet)
#include "tst_stylesheet.moc"
