/*
 * Exercises three small widgets. IconHelper puts a single glyph and a point size on labels and
 * buttons; ImageSwitch toggles by click and sizes itself by style; WidgetFullScreen shows coloured
 * text broken into lines that fit its width. Checks look at widget state, at grabbed images and at
 * the static wrapLines helper, and several tests save screenshots through WidgetInput::saveShot. A
 * picture that may be missing from the resources is compared only when its resource file exists.
 */
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "Widget/IconHelper.h"
#include "Widget/ImageSwitch.h"
#include "Widget/WidgetFullScreen.h"
#include "tst_widget_input.h"

class TestWidgetSpare : public QObject
{
    Q_OBJECT

private slots:
    void iconHelperSetsGlyph();
    void imageSwitchClicks();
    void imageSwitchStyles_data();
    void imageSwitchStyles();
    void fullScreenColours_data();
    void fullScreenColours();
    void fullScreenWrapsText();
};

void TestWidgetSpare::iconHelperSetsGlyph()
{
    IconHelper helper(this);
    // Though constructed with the test object as parent, the helper ends up parented to the
    // application object.
    QCOMPARE(helper.parent(), qApp);
    QLabel label;
    QPushButton button;
    helper.SetIcon(&label, QChar(0xf015), 14);
    helper.SetIcon(&button, QChar(0xf00d), 20);
    // A null label is passed to check that the call returns without using it.
    helper.SetIcon(static_cast<QLabel *>(nullptr), QChar(0xf015), 14);
    QCOMPARE(label.text(), QString(QChar(0xf015)));
    QCOMPARE(label.font().pointSize(), 14);
    QCOMPARE(button.text(), QString(QChar(0xf00d)));
    QCOMPARE(button.font().pointSize(), 20);
    // A non-empty family shows that SetIcon replaced the font, not only its size.
    QVERIFY(!label.font().family().isEmpty());
}

void TestWidgetSpare::imageSwitchClicks()
{
    ImageSwitch sw;
    // Both size hints match the default style's 87 by 28.
    QCOMPARE(sw.sizeHint(), QSize(87, 28));
    QCOMPARE(sw.minimumSizeHint(), QSize(87, 28));
    QCOMPARE(sw.getButtonStyle(), ImageSwitch::ButtonStyle_2);
    sw.resize(sw.sizeHint());
    sw.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sw));
    // The unchecked look is captured before the click so it can be compared with the checked look.
    const QImage off = sw.grab().toImage();
    QSignalSpy spy(&sw, &ImageSwitch::switchCheck);
    QTest::mouseClick(&sw, Qt::LeftButton);
    QVERIFY(sw.getChecked());
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toBool(), true);
    // Without the checked picture both states could draw alike, so the image check runs only when
    // that resource exists.
    if (QFile::exists(QStringLiteral(":/image/imageswitch/btncheckon2.png")))
        QVERIFY(sw.grab().toImage() != off);
    WidgetInput::saveShot(&sw, QStringLiteral("imageswitch_on"));
    QTest::mouseClick(&sw, Qt::LeftButton);
    QVERIFY(!sw.getChecked());
    QCOMPARE(spy.count(), 2);
    // setChecked changes the state without emitting switchCheck; the count stays at the two
    // clicks.
    sw.setChecked(true);
    QVERIFY(sw.getChecked());
    QCOMPARE(spy.count(), 2);
}

void TestWidgetSpare::imageSwitchStyles_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<QSize>("size");
    // Row names count styles from 1 while the value is the zero-based enum, matching the
    // screenshot names built below.
    QTest::newRow("1") << 0 << QSize(87, 28);
    QTest::newRow("3") << 2 << QSize(96, 38);
    QTest::newRow("4") << 3 << QSize(87, 28);
}

void TestWidgetSpare::imageSwitchStyles()
{
    QFETCH(int, style);
    QFETCH(QSize, size);
    ImageSwitch sw;
    sw.setButtonStyle(static_cast<ImageSwitch::ButtonStyle>(style));
    QCOMPARE(sw.getButtonStyle(), static_cast<ImageSwitch::ButtonStyle>(style));
    // setButtonStyle alone resizes the widget: style index 2 is 96 by 38, and the others listed
    // are 87 by 28.
    QCOMPARE(sw.size(), size);
    sw.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sw));
    WidgetInput::saveShot(&sw, QStringLiteral("imageswitch_style%1").arg(style + 1));
}

void TestWidgetSpare::fullScreenColours_data()
{
    QTest::addColumn<int>("choice");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("0") << 0 << QColor("#FF6600");
    QTest::newRow("1") << 1 << QColor("#FFFFFF");
    QTest::newRow("2") << 2 << QColor("#445cec");
    QTest::newRow("3") << 3 << QColor("#0063b1");
}

void TestWidgetSpare::fullScreenColours()
{
    QFETCH(int, choice);
    QFETCH(QColor, colour);
    WidgetFullScreen screen;
    // A new WidgetFullScreen starts disabled.
    QVERIFY(!screen.isEnabled());
    screen.resize(400, 120);
    screen.setFullScreenColor(choice);
    screen.setPointSize(40);
    screen.setText(QStringLiteral("中文字幕"), true);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    const QImage image = screen.grab().toImage();
    bool found = false;
    // Scans every pixel for an exact match with the chosen colour; the first hit stops both loops.
    for (int y = 0; y < image.height() && !found; ++y)
        for (int x = 0; x < image.width() && !found; ++x)
            found = image.pixelColor(x, y) == colour;
    QVERIFY(found);
}

void TestWidgetSpare::fullScreenWrapsText()
{
    QFont font(QStringLiteral("微软雅黑"));
    font.setBold(true);
    font.setPointSize(30);
    const QFontMetrics metrics(font);
    const QString text = QStringLiteral("今天的会议讨论语音转写系统的部署\n\nNext");
    // The width fits the first five characters plus 2 pixels, so no line can hold a sixth of them.
    const int width = metrics.horizontalAdvance(QStringLiteral("今天的会议")) + 2;
    const QStringList lines = WidgetFullScreen::wrapLines(text, metrics, width);
    // Joining the lines gives back the text with no newline characters, so the breaks are carried
    // only by the split into lines.
    QCOMPARE(lines.join(QString()), QStringLiteral("今天的会议讨论语音转写系统的部署Next"));
    QCOMPARE(lines.first(), QStringLiteral("今天的会议"));
    QCOMPARE(lines.last(), QStringLiteral("Next"));
    // Every line, including the last, must fit the given width.
    for (const QString &line : lines)
        QVERIFY(metrics.horizontalAdvance(line) <= width);
    // A character wider than the widget still gets a line, so cutting ends.
    QCOMPARE(WidgetFullScreen::wrapLines(QStringLiteral("宽字"), metrics, 3), QStringList({"宽", "字"}));

    // The widget gets the same width as used for wrapLines, so the shot shows the same breaks.
    WidgetFullScreen screen;
    screen.resize(width, 300);
    screen.setArtFont(true);
    screen.setText(text, true);
    // A call with false sits between two calls with true, and the shot shows the state the last
    // call leaves.
    screen.setText(QStringLiteral("kept aside"), false);
    screen.setText(text, true);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    WidgetInput::saveShot(&screen, QStringLiteral("widgetfullscreen"));
}

QTEST_MAIN(TestWidgetSpare)
#include "tst_widget_spare.moc"
