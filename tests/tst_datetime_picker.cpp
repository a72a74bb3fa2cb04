/*
 * Drives the date-time picker as a user would. It covers the TimeScrollBar column used for hours,
 * minutes and seconds, the DateTimeWidget calendar panel with its month grid, year page and
 * confirm and cancel buttons, and the DateTimeEdit combo box that shows the panel in a popup.
 * Widgets are found by object name, and their state is read from the dynamic "type" property,
 * button text and data, and counts of dark or grey pixels in grabs. showMonth reaches a month
 * through the year page and month menu, so every month-dependent test also rests on those
 * controls.
 */
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimeEdit>
#include <QWindow>

#include "DateTime/ButtonDay.h"
#include "DateTime/DateTimeEdit.h"
#include "DateTime/DateTimeWidget.h"
#include "DateTime/TimeScrollBar.h"
#include "tst_widget_input.h"

namespace {

// A bar 40 x 140 inside its host: rows of 28 pixels.
struct BarHost
{
    // Owns the bar through Qt's parent-child deletion; scrollBarBlankWithoutRange checks that the
    // bar fills this 40 × 140 host.
    QWidget host;
    TimeScrollBar *bar;
    BarHost()
    {
        host.resize(40, 140);
        bar = new TimeScrollBar(&host);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
    }
};

QList<ButtonDay *> gridButtons(DateTimeWidget *panel, const char *holder)
{
    // findChildren returns children in creation order, not layout order, so the buttons are sorted
    // by id(). The tests rely on index i being row i / 7, column i % 7 of the grid.
    QList<ButtonDay *> buttons = panel->findChild<QWidget *>(QLatin1String(holder))->findChildren<ButtonDay *>();
    std::sort(buttons.begin(), buttons.end(), [](ButtonDay *a, ButtonDay *b) { return a->id() < b->id(); });
    return buttons;
}

// The "type" property of each button, as strings, in the order given.
QStringList types(const QList<ButtonDay *> &buttons)
{
    QStringList out;
    for (ButtonDay *b : buttons)
        out << b->property("type").toString();
    return out;
}

QStringList texts(const QList<ButtonDay *> &buttons)
{
    QStringList out;
    for (ButtonDay *b : buttons)
        out << b->text();
    return out;
}

template <typename T>
T *child(QWidget *parent, const char *name)
{
    T *found = parent->findChild<T *>(QLatin1String(name));
    // Q_ASSERT only checks in debug builds; in a release build a missing name yields null and the
    // caller fails on use.
    Q_ASSERT(found);
    return found;
}

void click(QWidget *parent, const char *name)
{
    QTest::mouseClick(child<QWidget>(parent, name), Qt::LeftButton);
}

// Brings the panel to a month the way a user does: year page, year, month menu.
void showMonth(DateTimeWidget *panel, int year, int month)
{
    auto *btnYear = child<ButtonDay>(panel, "btnYear");
    // Each round opens the year page and clicks a year. The page shows 20 years with the shown
    // year at index 10, so the index is year - shown + 10 clamped to 0..19. Example: shown 2026
    // and target 2020 gives index 4, which is 2020. For target 2000 the clamp picks 2016, the next
    // round 2006, and then index 4 is 2000.
    while (btnYear->data().toInt() != year) {
        click(panel, "btnYear");
        const QList<ButtonDay *> years = gridButtons(panel, "wdgYears");
        const int shown = btnYear->data().toInt();
        const int index = qBound(0, year - shown + 10, 19);
        QTest::mouseClick(years.at(index), Qt::LeftButton);
    }
    QMenu *menu = child<ButtonDay>(panel, "btnMonth")->menu();
    // The menu holds the twelve months in order, so action month - 1 is the wanted month.
    menu->actions().at(month - 1)->trigger();
}

ButtonDay *dayCell(DateTimeWidget *panel, int day, DateTime::DAY_OF_MONTH which)
{
    // Returns the first grid cell of the given month kind showing day, or null if the grid has
    // none, e.g. day 31 of a 30-day month.
    for (ButtonDay *b : gridButtons(panel, "widget")) {
        if (b->month() == which && b->data().toInt() == day)
            return b;
    }
    return nullptr;
}

// Counts pixels darker than grey level 120. lightTextPixels takes 120..234, so the two counts
// never overlap, and near-white background (235 and up) falls in neither.
int darkPixels(const QImage &image, const QRect &area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += qGray(image.pixel(x, y)) < 120 ? 1 : 0;
    return count;
}

// Pixels of the grey used for the rows around the middle one.
int lightTextPixels(const QImage &image, const QRect &area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += qGray(image.pixel(x, y)) < 235 && qGray(image.pixel(x, y)) >= 120 ? 1 : 0;
    return count;
}

} // namespace

class TestDateTimePicker : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void scrollBarBlankWithoutRange();
    void scrollBarLook();
    void scrollBarDrag_data();
    void scrollBarDrag();
    void scrollBarWheel_data();
    void scrollBarWheel();
    void gridOfMonthStartingOnSunday();
    void arrowsAndGreyDaysCrossYears();
    void yearPage();
    void reopeningResetsToToday();
    void todayNowAndConfirm();
    void carriedDayIsClampedToShownMonth();
    void typedTimeSurvivesRepaint();
    void editConfirmAndCancel();
};

void TestDateTimePicker::initTestCase()
{
    // The style sheet is loaded only if the resource is present; without it the tests still run,
    // and the white-field check in editConfirmAndCancel is skipped.
    QFile sheet(QStringLiteral(":/image/red.css"));
    if (sheet.open(QIODevice::ReadOnly))
        qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
}

void TestDateTimePicker::scrollBarBlankWithoutRange()
{
    BarHost h;
    QSignalSpy spy(h.bar, &TimeScrollBar::signal_valueChanged);
    // With no range set, painting must emit nothing, and the bar keeps the host's full size.
    h.bar->repaint();
    QCOMPARE(spy.count(), 0);
    QCOMPARE(h.bar->size(), QSize(40, 140));
}

void TestDateTimePicker::scrollBarLook()
{
    BarHost h;
    h.bar->setRang(0, 23);
    h.bar->setValue(0);
    // The spy is made after setValue, so the signals it sees come from painting during grab; a
    // later single repaint must emit exactly once.
    QSignalSpy spy(h.bar, &TimeScrollBar::signal_valueChanged);
    const QImage image = h.bar->grab().toImage();
    QVERIFY(spy.count() >= 1);
    QCOMPARE(spy.last().at(0).toInt(), 0);
    // Nothing above the middle row at the minimum, dark text in it, light text below.
    QCOMPARE(darkPixels(image, QRect(0, 0, 40, 55)), 0);
    QVERIFY(darkPixels(image, QRect(0, 57, 40, 26)) > 0);
    QCOMPARE(darkPixels(image, QRect(0, 85, 40, 55)), 0);
    QVERIFY(lightTextPixels(image, QRect(0, 85, 40, 55)) > 0);
    QCOMPARE(lightTextPixels(image, QRect(0, 0, 40, 55)), 0);
    WidgetInput::saveShot(h.bar, QStringLiteral("timescrollbar"));
    spy.clear();
    h.bar->repaint();
    QCOMPARE(spy.count(), 1);
}

void TestDateTimePicker::scrollBarDrag_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("dy");
    QTest::addColumn<int>("expected");
    // Rows are 28 px; a release past half a row completes the step.
    QTest::newRow("40% down springs back") << 10 << 11 << 10;
    QTest::newRow("60% down steps down") << 10 << 17 << 9;
    QTest::newRow("60% up steps up") << 10 << -17 << 11;
    QTest::newRow("two rows down") << 10 << 56 << 8;
    QTest::newRow("down at minimum ignored") << 0 << 40 << 0;
    QTest::newRow("up at maximum ignored") << 23 << -40 << 23;
}

void TestDateTimePicker::scrollBarDrag()
{
    QFETCH(int, start);
    QFETCH(int, dy);
    QFETCH(int, expected);
    BarHost h;
    h.bar->setRang(0, 23);
    h.bar->setValue(start);
    QSignalSpy spy(h.bar, &TimeScrollBar::signal_valueChanged);
    // Each move is painted before the next, as on screen.
    const QPoint from(20, 70);
    QTest::mousePress(h.bar, Qt::LeftButton, Qt::NoModifier, from);
    // The drag is split into eight moves, dy * i / 8 each; the repaint after each move matters
    // because the bar sends its value while painting.
    for (int i = 1; i <= 8; ++i) {
        WidgetInput::moveHeld(h.bar, from + QPoint(0, dy * i / 8));
        h.bar->repaint();
    }
    QTest::mouseRelease(h.bar, Qt::LeftButton, Qt::NoModifier, from + QPoint(0, dy));
    // After the release a few more repaints let the bar settle on and emit its final value before
    // it is read.
    for (int i = 0; i < 3; ++i)
        h.bar->repaint();
    QCOMPARE(h.bar->value(), expected);
    QCOMPARE(spy.last().at(0).toInt(), expected);
}

void TestDateTimePicker::scrollBarWheel_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("delta");
    QTest::addColumn<int>("expected");
    // One notch is 120: a positive delta (wheel turned away) lowers the value by one, a negative
    // delta raises it. Half a notch does nothing, and the range ends clamp.
    QTest::newRow("away brings smaller") << 5 << 120 << 4;
    QTest::newRow("toward brings larger") << 5 << -120 << 6;
    QTest::newRow("less than a notch") << 5 << 60 << 5;
    QTest::newRow("away at minimum") << 0 << 120 << 0;
    QTest::newRow("toward at maximum") << 23 << -120 << 23;
}

void TestDateTimePicker::scrollBarWheel()
{
    QFETCH(int, start);
    QFETCH(int, delta);
    QFETCH(int, expected);
    BarHost h;
    h.bar->setRang(0, 23);
    h.bar->setValue(start);
    const QPoint pos(20, 70);
    // Only the angle delta is set and the pixel delta is empty, so the angle alone must move the
    // bar.
    QWheelEvent wheel(pos, h.bar->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // sendEvent delivers the wheel event at once; the two repaints that follow let the painted
    // value catch up before it is read.
    QApplication::sendEvent(h.bar, &wheel);
    h.bar->repaint();
    h.bar->repaint();
    QCOMPARE(h.bar->value(), expected);
    // The value rests centred afterwards: dark text in the middle row.
    QVERIFY(darkPixels(h.bar->grab().toImage(), QRect(0, 57, 40, 26)) > 0);
}

void TestDateTimePicker::gridOfMonthStartingOnSunday()
{
    DateTimeWidget panel;
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    // 1 February 2026 is a Sunday. The grid therefore opens with a full row of January (25..31)
    // rather than none, then 1..28, then 1..7 of March: 7 + 28 + 7 = 42 cells, six rows of seven.
    showMonth(&panel, 2026, 2);
    QCOMPARE(child<ButtonDay>(&panel, "btnMonth")->text(), QStringLiteral("2月"));
    QCOMPARE(child<ButtonDay>(&panel, "btnYear")->text(), QStringLiteral("2026年"));
    QMenu *menu = child<ButtonDay>(&panel, "btnMonth")->menu();
    QCOMPARE(menu->property("type").toString(), QStringLiteral("month"));
    QCOMPARE(menu->actions().size(), 12);
    QCOMPARE(menu->actions().first()->text(), QStringLiteral("1月"));
    QCOMPARE(menu->actions().last()->text(), QStringLiteral("12月"));
    // Each month action carries its month number as data, 1 to 12.
    QCOMPARE(menu->actions().last()->data().toInt(), 12);

    const QList<ButtonDay *> days = gridButtons(&panel, "widget");
    QCOMPARE(days.size(), 42);
    QStringList expectedTexts;
    for (int d = 25; d <= 31; ++d)
        expectedTexts << QString::number(d);
    for (int d = 1; d <= 28; ++d)
        expectedTexts << QString::number(d);
    for (int d = 1; d <= 7; ++d)
        expectedTexts << QString::number(d);
    QCOMPARE(texts(days), expectedTexts);
    const QStringList looks = types(days);
    // Rows 0 and 5 are wholly outside February and must be greyed.
    for (int i = 0; i < 7; ++i) {
        QCOMPARE(looks.at(i), QStringLiteral("no-current-month-day"));
        QCOMPARE(looks.at(35 + i), QStringLiteral("no-current-month-day"));
    }
    // The carried day (today's) stays selected within February.
    const int selected = looks.indexOf(QStringLiteral("select-day"));
    QVERIFY(selected >= 7 && selected < 35);
    QCOMPARE(panel.findChild<QDateEdit *>("dateEdit")->date(), QDate(2026, 2, days.at(selected)->text().toInt()));
    for (int i = 7; i < 35; ++i) {
        if (i == selected)
            continue;
        // Columns 0 and 6 are Sunday and Saturday in this Sunday-first grid.
        const bool weekendColumn = i % 7 == 0 || i % 7 == 6;
        QCOMPARE(looks.at(i), weekendColumn ? QStringLiteral("weekend") : QStringLiteral("workday"));
    }

    const QStringList header = {"日", "一", "二", "三", "四", "五", "六"};
    const char *labels[] = {"label_3", "label_9", "label_10", "label_11", "label_12", "label_13", "label_14"};
    // Header labels are checked in grid order: texts Sunday to Saturday, strictly increasing x,
    // and weekend type on the two end columns.
    int lastX = -1;
    for (int i = 0; i < 7; ++i) {
        auto *label = child<QLabel>(&panel, labels[i]);
        QCOMPARE(label->text(), header.at(i));
        QVERIFY(label->x() > lastX);
        lastX = label->x();
        QCOMPARE(label->property("type").toString(),
                 (i == 0 || i == 6) ? QStringLiteral("weekend") : QStringLiteral("workday"));
    }
    WidgetInput::saveShot(&panel, QStringLiteral("calendar_month"));
}

void TestDateTimePicker::arrowsAndGreyDaysCrossYears()
{
    DateTimeWidget panel;
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    auto *dateEdit = child<QDateEdit>(&panel, "dateEdit");

    // The next and previous arrows must cross the year boundary in both directions and update the
    // year button's data as well as its text.
    showMonth(&panel, 2026, 12);
    click(&panel, "btnNext");
    QCOMPARE(child<ButtonDay>(&panel, "btnMonth")->text(), QStringLiteral("1月"));
    QCOMPARE(child<ButtonDay>(&panel, "btnYear")->text(), QStringLiteral("2027年"));
    QCOMPARE(child<ButtonDay>(&panel, "btnYear")->data().toInt(), 2027);
    click(&panel, "btnPrev");
    QCOMPARE(child<ButtonDay>(&panel, "btnMonth")->text(), QStringLiteral("12月"));
    QCOMPARE(child<ButtonDay>(&panel, "btnYear")->data().toInt(), 2026);

    // January 2026 begins on a Thursday: 28 ... 31 December lead the grid.
    showMonth(&panel, 2026, 1);
    ButtonDay *grey = dayCell(&panel, 29, DateTime::PREV_MONTH_DAY);
    QVERIFY(grey);
    QCOMPARE(grey->property("type").toString(), QStringLiteral("no-current-month-day"));
    // Clicking a greyed leading day jumps to its own month (December 2025) and selects that day
    // there as a current-month cell.
    QTest::mouseClick(grey, Qt::LeftButton);
    QCOMPARE(dateEdit->date(), QDate(2025, 12, 29));
    QCOMPARE(child<ButtonDay>(&panel, "btnMonth")->text(), QStringLiteral("12月"));
    QCOMPARE(dayCell(&panel, 29, DateTime::CURRENT_MONTH_DAY)->property("type").toString(),
             QStringLiteral("select-day"));

    // From the December 2025 grid, a trailing day moves forward into January 2026, changing the
    // year too.
    ButtonDay *trailing = dayCell(&panel, 2, DateTime::NEXT_MONTH_DAY);
    QVERIFY(trailing);
    QTest::mouseClick(trailing, Qt::LeftButton);
    QCOMPARE(dateEdit->date(), QDate(2026, 1, 2));
    QCOMPARE(child<ButtonDay>(&panel, "btnYear")->text(), QStringLiteral("2026年"));
}

void TestDateTimePicker::yearPage()
{
    DateTimeWidget panel;
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    showMonth(&panel, 2026, 5);
    click(&panel, "btnYear");
    auto *stack = child<QStackedWidget>(&panel, "stackedWidget");
    // The year page hides the month, arrow and confirm controls; only the year button stays
    // visible.
    QCOMPARE(stack->currentWidget()->objectName(), QStringLiteral("wdgYears"));
    for (const char *hidden : {"btnMonth", "btnPrev", "btnNext", "wdgConfirm"})
        QVERIFY2(child<QWidget>(&panel, hidden)->isHidden(), hidden);
    QVERIFY(!child<QWidget>(&panel, "btnYear")->isHidden());

    QList<ButtonDay *> years = gridButtons(&panel, "wdgYears");
    QCOMPARE(years.size(), 20);
    // For shown year 2026 the page runs from 2016 to 2035, i.e. shown - 10 to shown + 9. Four
    // buttons per row: indexes 4 and 7 share a row and index 3 is on the row above. Only the shown
    // year is marked select-day.
    QCOMPARE(years.first()->text(), QStringLiteral("2016年"));
    QCOMPARE(years.last()->text(), QStringLiteral("2035年"));
    QCOMPARE(years.at(4)->y(), years.at(7)->y());
    QVERIFY(years.at(4)->y() > years.at(3)->y());
    for (ButtonDay *b : years)
        QCOMPARE(b->property("type").toString(),
                 b->data().toInt() == 2026 ? QStringLiteral("select-day") : QStringLiteral("workday"));
    WidgetInput::saveShot(&panel, QStringLiteral("calendar_years"));

    // Choosing a year returns to the calendar and keeps the month (May) and the date edit's month.
    QTest::mouseClick(years.first(), Qt::LeftButton);
    QCOMPARE(stack->currentWidget()->objectName(), QStringLiteral("wdgCalendar"));
    QCOMPARE(child<ButtonDay>(&panel, "btnYear")->text(), QStringLiteral("2016年"));
    QCOMPARE(child<ButtonDay>(&panel, "btnMonth")->text(), QStringLiteral("5月"));
    QCOMPARE(child<QDateEdit>(&panel, "dateEdit")->date().month(), 5);
    QVERIFY(!child<QWidget>(&panel, "wdgConfirm")->isHidden());

    // Reopening the page centres on the newly shown year: 2016 gives 2006..2025.
    click(&panel, "btnYear");
    years = gridButtons(&panel, "wdgYears");
    QCOMPARE(years.first()->text(), QStringLiteral("2006年"));
    QCOMPARE(years.last()->text(), QStringLiteral("2025年"));
}

void TestDateTimePicker::reopeningResetsToToday()
{
    DateTimeWidget panel;
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    showMonth(&panel, 2020, 3);
    click(&panel, "btnYear");
    // Hiding and showing again must drop the earlier navigation: back to the calendar page, all
    // controls shown, and today's date selected.
    panel.hide();
    panel.show();
    const QDate today = QDate::currentDate();
    QCOMPARE(child<QStackedWidget>(&panel, "stackedWidget")->currentWidget()->objectName(),
             QStringLiteral("wdgCalendar"));
    for (const char *shown : {"btnMonth", "btnPrev", "btnNext", "wdgConfirm"})
        QVERIFY2(!child<QWidget>(&panel, shown)->isHidden(), shown);
    QCOMPARE(child<QDateEdit>(&panel, "dateEdit")->date(), today);
    QCOMPARE(child<ButtonDay>(&panel, "btnYear")->data().toInt(), today.year());
    QCOMPARE(dayCell(&panel, today.day(), DateTime::CURRENT_MONTH_DAY)->property("type").toString(),
             QStringLiteral("select-day"));

    // Another day of this month leaves today marked as "current-day".
    const int other = today.day() == 1 ? 2 : 1;
    QTest::mouseClick(dayCell(&panel, other, DateTime::CURRENT_MONTH_DAY), Qt::LeftButton);
    QCOMPARE(dayCell(&panel, today.day(), DateTime::CURRENT_MONTH_DAY)->property("type").toString(),
             QStringLiteral("current-day"));
}

void TestDateTimePicker::todayNowAndConfirm()
{
    DateTimeWidget panel;
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QSignalSpy cancelSpy(&panel, &DateTimeWidget::signal_cancel);
    QSignalSpy dateTimeSpy(&panel, QOverload<const QDateTime &>::of(&DateTimeWidget::signal_dateTime));
    QSignalSpy pairSpy(&panel, QOverload<const QDate &, const QTime &>::of(&DateTimeWidget::signal_dateTime));
    QList<int> order;
    // Both lambdas append to order, so the order of the two signal overloads on confirm can be
    // checked: the date/time pair first, then the QDateTime.
    connect(&panel, QOverload<const QDate &, const QTime &>::of(&DateTimeWidget::signal_dateTime), this,
            [&order] { order << 2; });
    connect(&panel, QOverload<const QDateTime &>::of(&DateTimeWidget::signal_dateTime), this,
            [&order] { order << 1; });

    showMonth(&panel, 2021, 7);
    auto *timeEdit = child<QTimeEdit>(&panel, "timeEdit");
    timeEdit->setTime(QTime(1, 2, 3));
    // btnToday changes only the date, leaving the time just set untouched.
    click(&panel, "btnToday");
    QCOMPARE(child<QDateEdit>(&panel, "dateEdit")->date(), QDate::currentDate());
    QCOMPARE(timeEdit->time(), QTime(1, 2, 3));
    // before is one second back and cut to whole seconds; near midnight the time can wrap past
    // zero, so the check is waived after 23:59:50.
    const QTime before = QTime::currentTime().addSecs(-1);
    click(&panel, "btnNow");
    QVERIFY(timeEdit->time() >= QTime(before.hour(), before.minute(), before.second())
            || before > QTime(23, 59, 50));
    QCOMPARE(child<TimeScrollBar>(&panel, "wdgHour")->value(), timeEdit->time().hour());
    QCOMPARE(child<TimeScrollBar>(&panel, "wdgMin")->value(), timeEdit->time().minute());
    QCOMPARE(child<TimeScrollBar>(&panel, "wdgSec")->value(), timeEdit->time().second());
    // Neither today nor now emits a signal or closes the panel; only confirm and cancel do.
    QCOMPARE(cancelSpy.count() + dateTimeSpy.count() + pairSpy.count(), 0);
    QVERIFY(panel.isVisible());

    showMonth(&panel, 2026, 3);
    QTest::mouseClick(dayCell(&panel, 5, DateTime::CURRENT_MONTH_DAY), Qt::LeftButton);
    timeEdit->setTime(QTime(9, 7, 0));
    click(&panel, "btnConfirm");
    QCOMPARE(order, QList<int>({2, 1}));
    QCOMPARE(pairSpy.at(0).at(0).toDate(), QDate(2026, 3, 5));
    QCOMPARE(pairSpy.at(0).at(1).toTime(), QTime(9, 7, 0));
    QCOMPARE(dateTimeSpy.at(0).at(0).toDateTime(), QDateTime(QDate(2026, 3, 5), QTime(9, 7, 0), Qt::LocalTime));

    click(&panel, "btnDateCancel");
    QCOMPARE(cancelSpy.count(), 1);
}

void TestDateTimePicker::carriedDayIsClampedToShownMonth()
{
    DateTimeWidget panel;
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    auto *dateEdit = child<QDateEdit>(&panel, "dateEdit");
    showMonth(&panel, 2024, 1);
    // Selecting 31 January 2024 and then stepping on: February 2024 has no 31st, so the carried
    // day is clamped to 29, a leap year.
    QTest::mouseClick(dayCell(&panel, 31, DateTime::CURRENT_MONTH_DAY), Qt::LeftButton);
    click(&panel, "btnNext");
    QCOMPARE(dateEdit->date(), QDate(2024, 2, 29));
    QCOMPARE(dayCell(&panel, 29, DateTime::CURRENT_MONTH_DAY)->property("type").toString(),
             QStringLiteral("select-day"));
    click(&panel, "btnYear");
    // The page now spans 2014..2033, so index 11 is 2025, which has no 29 February, and the date
    // is clamped again to 28.
    QTest::mouseClick(gridButtons(&panel, "wdgYears").at(11), Qt::LeftButton); // 2025, no 29 February
    QCOMPARE(dateEdit->date(), QDate(2025, 2, 28));

    QSignalSpy spy(&panel, QOverload<const QDateTime &>::of(&DateTimeWidget::signal_dateTime));
    click(&panel, "btnConfirm");
    // The confirmed value is the clamped date, not the day first selected.
    QCOMPARE(spy.at(0).at(0).toDateTime().date(), QDate(2025, 2, 28));
}

void TestDateTimePicker::typedTimeSurvivesRepaint()
{
    DateTimeWidget panel;
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    auto *timeEdit = child<QTimeEdit>(&panel, "timeEdit");
    timeEdit->setFocus();
    // "07" is typed into the hour section, and Tab commits it before the time is read.
    timeEdit->setSelectedSection(QDateTimeEdit::HourSection);
    QTest::keyClicks(timeEdit, QStringLiteral("07"));
    QTest::keyClick(timeEdit, Qt::Key_Tab);
    QCOMPARE(timeEdit->time().hour(), 7);
    const QTime typed = timeEdit->time();
    // The bars send their values while painting, so repainting them must not overwrite the typed
    // time; nor may hiding until unexposed and showing again.
    for (const char *name : {"wdgHour", "wdgMin", "wdgSec"})
        child<TimeScrollBar>(&panel, name)->repaint();
    panel.hide();
    QTRY_VERIFY(!panel.windowHandle()->isExposed());
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    // A short wait lets events queued by the show run before the time is compared.
    QTest::qWait(20);
    QCOMPARE(timeEdit->time(), typed);
    QCOMPARE(child<TimeScrollBar>(&panel, "wdgHour")->value(), 7);

    // Rolling a bar writes its value back into the field.
    auto *minutes = child<TimeScrollBar>(&panel, "wdgMin");
    const int before = minutes->value();
    const QPoint pos = minutes->rect().center();
    // The wheel direction is chosen so the value can move: away lowers it unless it is already 0,
    // in which case toward raises it.
    QWheelEvent wheel(pos, minutes->mapToGlobal(pos), QPoint(), QPoint(0, before > 0 ? 120 : -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(minutes, &wheel);
    QTRY_VERIFY(minutes->value() != before);
    // QTRY retries because the new minute reaches the field through later event processing, not
    // within sendEvent.
    QTRY_COMPARE(timeEdit->time().minute(), minutes->value());
}

void TestDateTimePicker::editConfirmAndCancel()
{
    QWidget window;
    window.resize(400, 700);
    auto *edit = new DateTimeEdit(&window);
    edit->move(20, 20);
    edit->resize(255, 32);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(edit->property("type").toString(), QStringLiteral("datetime"));
    QVERIFY(edit->isEditable());
    // The initial text is the current local time in yyyy-MM-dd hh:mm:ss; up to 2 s of difference
    // is allowed for the time spent starting up.
    const QDateTime built = QDateTime::fromString(edit->currentText(), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    QVERIFY(built.isValid());
    QVERIFY(qAbs(built.secsTo(QDateTime::currentDateTime())) <= 2);
    if (!qApp->styleSheet().isEmpty()) // the sheet's "datetime" rule gives a white field
        QCOMPARE(edit->grab().toImage().pixelColor(4, edit->height() / 2), QColor(Qt::white));
    WidgetInput::saveShot(&window, QStringLiteral("datetimeedit_closed"));

    // Open the drop-down as a user does, on the arrow at the right end.
    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(edit->width() - 10, edit->height() / 2));
    // The popup's view is a QTableWidget whose cell (0, 0) holds the calendar panel placed at that
    // cell's top-left, and its window is at least 280 × 562.
    auto *table = qobject_cast<QTableWidget *>(edit->view());
    QVERIFY(table);
    QTRY_VERIFY(table->isVisible());
    QVERIFY(table->window()->width() >= 280 && table->window()->height() >= 562);
    auto *panel = qobject_cast<DateTimeWidget *>(table->cellWidget(0, 0));
    QVERIFY(panel && panel->isVisible());
    QCOMPARE(panel->pos(), table->visualRect(table->model()->index(0, 0)).topLeft());
    QCOMPARE(child<QDateEdit>(panel, "dateEdit")->date(), QDate::currentDate());
    QTest::qWait(50);
    WidgetInput::saveShot(table->window(), QStringLiteral("datetimeedit_popup"));

    showMonth(panel, 2026, 3);
    QTest::mouseClick(dayCell(panel, 5, DateTime::CURRENT_MONTH_DAY), Qt::LeftButton);
    child<QTimeEdit>(panel, "timeEdit")->setTime(QTime(9, 7, 0));
    // Confirm closes the popup and writes the chosen date and time into the field in the same
    // format.
    click(panel, "btnConfirm");
    QTRY_VERIFY(!table->isVisible());
    QCOMPARE(edit->currentText(), QStringLiteral("2026-03-05 09:07:00"));

    // On reopening, the date goes back to today while the time keeps the last confirmed 09:07:00.
    // Cancel then closes the popup and leaves the text unchanged.
    edit->showPopup();
    QTRY_VERIFY(table->isVisible());
    QCOMPARE(child<QDateEdit>(panel, "dateEdit")->date(), QDate::currentDate());
    QCOMPARE(child<QTimeEdit>(panel, "timeEdit")->time(), QTime(9, 7, 0));
    click(panel, "btnDateCancel");
    QTRY_VERIFY(!table->isVisible());
    QCOMPARE(edit->currentText(), QStringLiteral("2026-03-05 09:07:00"));

    // Typed text is taken as it is.
    edit->lineEdit()->selectAll();
    // The editable field takes free text: no parsing or reset is applied to what is typed.
    QTest::keyClicks(edit->lineEdit(), QStringLiteral("tomorrow"));
    QCOMPARE(edit->currentText(), QStringLiteral("tomorrow"));
}

QTEST_MAIN(TestDateTimePicker)
#include "tst_datetime_picker.moc"
