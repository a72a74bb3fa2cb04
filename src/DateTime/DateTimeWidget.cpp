/*
 * Calendar panel with a day grid, a year page and hour, minute and second bars; confirming emits
 * the chosen moment. The shown year and month live in the data of the year and month buttons, the
 * chosen day in the date edit and the time in the time edit. updateDays redraws the 42 day buttons
 * from those and writes the date edit back, and each call of stepMonth or setShownMonth here is
 * followed by it. Each show returns the panel to today's month on the calendar page.
 */
#include "DateTime/DateTimeWidget.h"

#include <QMenu>

#include "DateTime/ButtonDay.h"
#include "ui_DateTimeWidget.h"

namespace {

// Six weeks of seven: at most seven leading days plus 31 days fill 38 cells, so every month fits.
constexpr int kDayCount = 42;
constexpr int kWeekDays = 7;
// The year page shows 20 years in rows of 4, starting 10 before the shown year.
constexpr int kYearCount = 20;
constexpr int kYearColumns = 4;
constexpr int kYearsBefore = 10;

QString yearText(int year)
{
    return QStringLiteral("%1年").arg(year);
}

QTime wholeSeconds(const QTime &time)
{
    // Drops milliseconds so the time edit and the bars hold the same whole-second value.
    return QTime(time.hour(), time.minute(), time.second());
}

} // namespace

DateTimeWidget::DateTimeWidget(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::DateTimeWidget)
{
    ui->setupUi(this);
    initPage();
}

DateTimeWidget::~DateTimeWidget()
{
    delete ui;
}

void DateTimeWidget::initPage()
{
    // The month table must be filled before initMonthMenu reads it, or the menu would have no
    // entries.
    DateTime::MapInsert::initMonth();
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::SubWindow);
    initMonthMenu();
    initDayButtons();
    initYearButtons();

    connect(ui->btnYear, &QPushButton::clicked, this, &DateTimeWidget::showYearPage);
    connect(ui->btnToday, &QPushButton::clicked, this, &DateTimeWidget::onToday);
    connect(ui->btnNow, &QPushButton::clicked, this, &DateTimeWidget::onNow);
    connect(ui->btnConfirm, &QPushButton::clicked, this, &DateTimeWidget::onConfirm);
    connect(ui->btnDateCancel, &QPushButton::clicked, this, &DateTimeWidget::signal_cancel);
    connect(ui->btnPrev, &QPushButton::clicked, this, [this] {
        stepMonth(-1);
        // The day in the date edit carries over and is clamped: stepping on from 31 January 2024
        // selects 29 February.
        updateDays(ui->dateEdit->date().day());
    });
    connect(ui->btnNext, &QPushButton::clicked, this, [this] {
        stepMonth(1);
        updateDays(ui->dateEdit->date().day());
    });
    initTime();
}

void DateTimeWidget::initMonthMenu()
{
    auto *menu = new QMenu(this);
    menu->setProperty("type", QStringLiteral("month"));
    const QMap<int, QString> &months = DateTime::month();
    for (auto it = months.cbegin(); it != months.cend(); ++it) {
        QAction *action = menu->addAction(it.value());
        // Each action carries its month number, which onMonthChosen reads back.
        action->setData(it.key());
    }
    ui->btnMonth->setMenu(menu);
    connect(menu, &QMenu::triggered, this, &DateTimeWidget::onMonthChosen);
}

void DateTimeWidget::initDayButtons()
{
    for (int i = 0; i < kDayCount; ++i) {
        auto *button = new ButtonDay(i + 1);
        button->setFixedSize(30, 30);
        // Buttons fill rows left to right; updateDays offsets by dayOfWeek, which puts Sunday in
        // column 0, so columns 0 and 6 are the weekend.
        ui->gridLayout->addWidget(button, i / kWeekDays, i % kWeekDays);
        const int column = i % kWeekDays;
        const bool weekend = column == 0 || column == kWeekDays - 1;
        button->setType(weekend ? DateTime::WEEKEND : DateTime::WORKDAY);
        button->setRole(DateTime::CURRENT_MONTH);
        // The list keeps raw pointers inside QVariants and dayButton casts them back; the layout
        // reparents the buttons, so the panel owns them.
        m_dayList.append(QVariant::fromValue(static_cast<void *>(button)));
        connect(button, &QPushButton::clicked, this, [this, button] { onDayClicked(button); });
    }
}

void DateTimeWidget::initYearButtons()
{
    for (int j = 0; j < kYearCount; ++j) {
        auto *button = new ButtonDay(j + 1);
        button->setFixedSize(60, 30);
        ui->gridLayoutYears->addWidget(button, j / kYearColumns, j % kYearColumns);
        button->setRole(DateTime::OTHER);
        m_yearList.append(QVariant::fromValue(static_cast<void *>(button)));
        connect(button, &QPushButton::clicked, this, [this, button] { onYearClicked(button); });
    }
}

void DateTimeWidget::initTime()
{
    const QTime now = wholeSeconds(QTime::currentTime());
    ui->wdgHour->setRang(0, 23);
    ui->wdgHour->setValue(now.hour());
    ui->wdgMin->setRang(0, 59);
    ui->wdgMin->setValue(now.minute());
    ui->wdgSec->setRang(0, 59);
    ui->wdgSec->setValue(now.second());
    ui->timeEdit->setTime(now);

    // Each bar rebuilds the time from its own value and the time edit's other two parts.
    connect(ui->wdgHour, &TimeScrollBar::signal_valueChanged, this, [this](int value) {
        setTimePart(value, ui->timeEdit->time().minute(), ui->timeEdit->time().second());
    });
    connect(ui->wdgMin, &TimeScrollBar::signal_valueChanged, this, [this](int value) {
        setTimePart(ui->timeEdit->time().hour(), value, ui->timeEdit->time().second());
    });
    connect(ui->wdgSec, &TimeScrollBar::signal_valueChanged, this, [this](int value) {
        setTimePart(ui->timeEdit->time().hour(), ui->timeEdit->time().minute(), value);
    });
    // The bars report their value at every repaint; a typed time must reach
    // them first or the next repaint would write the old value back.
    connect(ui->timeEdit, &QTimeEdit::timeChanged, this, &DateTimeWidget::carryTimeToBars);
}

void DateTimeWidget::setTimePart(int hour, int minute, int second)
{
    ui->timeEdit->setTime(QTime(hour, minute, second));
}

void DateTimeWidget::carryTimeToBars(const QTime &time)
{
    // Only bars that differ are set, which ends the round bar, time edit, timeChanged, bars: the
    // echoed value already matches.
    if (ui->wdgHour->value() != time.hour())
        ui->wdgHour->setValue(time.hour());
    if (ui->wdgMin->value() != time.minute())
        ui->wdgMin->setValue(time.minute());
    if (ui->wdgSec->value() != time.second())
        ui->wdgSec->setValue(time.second());
}

int DateTimeWidget::shownYear() const
{
    return ui->btnYear->data().toInt();
}

int DateTimeWidget::shownMonth() const
{
    return ui->btnMonth->data().toInt();
}

void DateTimeWidget::setShownMonth(int year, int month)
{
    // The year and month are kept as button data, and the visible text is derived from them.
    ui->btnYear->setData(year);
    ui->btnYear->setText(yearText(year));
    ui->btnMonth->setData(month);
    ui->btnMonth->setText(DateTime::month().value(month));
}

void DateTimeWidget::stepMonth(int delta)
{
    int year = shownYear();
    int month = shownMonth() + delta;
    // Wraps across year ends: stepping back from January gives December of the year before.
    if (month < DateTime::JANUARY) {
        month = DateTime::DECEMBER;
        --year;
    } else if (month > DateTime::DECEMBER) {
        month = DateTime::JANUARY;
        ++year;
    }
    setShownMonth(year, month);
}

ButtonDay *DateTimeWidget::dayButton(int index) const
{
    return static_cast<ButtonDay *>(m_dayList.at(index).value<void *>());
}

ButtonDay *DateTimeWidget::yearButton(int index) const
{
    return static_cast<ButtonDay *>(m_yearList.at(index).value<void *>());
}

void DateTimeWidget::updateDays(int current)
{
    const int year = shownYear();
    const int month = shownMonth();
    const QDate first(year, month, 1);
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, which with Sunday in column 0 is the count
    // of leading days; a month starting on Sunday gets a whole leading row.
    const int leading = first.dayOfWeek();
    const int lastOfPrev = first.addDays(-1).day();
    const int days = first.daysInMonth();
    // A day carried over from a longer month is pulled back to this month's
    // last day, so the selection and the date field never leave the month.
    const int selected = qBound(1, current, days);

    for (int i = 0; i < kDayCount; ++i) {
        ButtonDay *button = dayButton(i);
        int number;
        if (i < leading) {
            // March 2024 starts on a Friday: leading is 5 and February ends on the 29th, so cells
            // 0 to 4 show 25 to 29, cells 5 to 35 show 1 to 31, and cells 36 to 41 show 1 to 6.
            number = lastOfPrev - leading + 1 + i;
            button->setMonth(DateTime::PREV_MONTH_DAY);
            button->setRole(DateTime::NON_CURRENY_MONTH);
        } else if (i < leading + days) {
            number = i - leading + 1;
            button->setMonth(DateTime::CURRENT_MONTH_DAY);
            button->setRole(number == selected ? DateTime::SELECT_DAY : DateTime::CURRENT_MONTH);
        } else {
            number = i - leading - days + 1;
            button->setMonth(DateTime::NEXT_MONTH_DAY);
            button->setRole(DateTime::NON_CURRENY_MONTH);
        }
        button->setText(QString::number(number));
        button->setData(number);
    }

    // The date edit ends on the clamped day, so it always holds a valid date of the shown month.
    ui->dateEdit->setDate(QDate(year, month, selected));

    const QDate today = QDate::currentDate();
    // Today is marked only inside its own month, and only when it is not also the selected day,
    // which keeps its selected role.
    if (year != today.year() || month != today.month())
        return;
    for (int i = 0; i < kDayCount; ++i) {
        ButtonDay *button = dayButton(i);
        if (button->month() == DateTime::CURRENT_MONTH_DAY && button->role() != DateTime::SELECT_DAY
            && button->data().toInt() == today.day()) {
            button->setRole(DateTime::CURRENT_DAY);
            break;
        }
    }
}

void DateTimeWidget::onMonthChosen(QAction *action)
{
    setShownMonth(shownYear(), action->data().toInt());
    updateDays(ui->dateEdit->date().day());
}

void DateTimeWidget::onDayClicked(ButtonDay *button)
{
    // A click on a spill-over day first moves to that day's month, then selects its number there.
    if (button->month() == DateTime::PREV_MONTH_DAY)
        stepMonth(-1);
    else if (button->month() == DateTime::NEXT_MONTH_DAY)
        stepMonth(1);
    updateDays(button->data().toInt());
}

void DateTimeWidget::setConfirmRowVisible(bool visible)
{
    ui->btnMonth->setVisible(visible);
    ui->btnPrev->setVisible(visible);
    ui->btnNext->setVisible(visible);
    ui->wdgConfirm->setVisible(visible);
}

void DateTimeWidget::showYearPage()
{
    const int shown = shownYear();
    for (int n = 0; n < kYearCount; ++n) {
        ButtonDay *button = yearButton(n);
        // Years run from the shown year minus 10 to plus 9; the shown year gets CURRENT_YEAR,
        // which ButtonDay styles like a selected day.
        const int year = shown - kYearsBefore + n;
        button->setData(year);
        button->setText(yearText(year));
        button->setRole(year == shown ? DateTime::CURRENT_YEAR : DateTime::OTHER);
    }
    ui->stackedWidget->setCurrentWidget(ui->wdgYears);
    // Month, arrows and confirm row stay hidden while a year is picked; onYearClicked shows them
    // again.
    setConfirmRowVisible(false);
}

void DateTimeWidget::onYearClicked(ButtonDay *button)
{
    // The month is kept and updateDays clamps the day: 29 February 2024 with 2023 chosen becomes
    // 28 February 2023.
    setShownMonth(button->data().toInt(), shownMonth());
    ui->stackedWidget->setCurrentWidget(ui->wdgCalendar);
    updateDays(ui->dateEdit->date().day());
    setConfirmRowVisible(true);
}

void DateTimeWidget::showDateTime(const QDateTime &dateTime)
{
    setShownMonth(dateTime.date().year(), dateTime.date().month());
    updateDays(dateTime.date().day());
    // Only the time edit is set here; the bars follow through carryTimeToBars.
    setTimePart(dateTime.time().hour(), dateTime.time().minute(), dateTime.time().second());
}

void DateTimeWidget::onToday()
{
    const QDate today = QDate::currentDate();
    setShownMonth(today.year(), today.month());
    updateDays(today.day());
}

void DateTimeWidget::onNow()
{
    const QTime now = wholeSeconds(QTime::currentTime());
    ui->timeEdit->setTime(now);
    ui->wdgHour->setValue(now.hour());
    ui->wdgMin->setValue(now.minute());
    ui->wdgSec->setValue(now.second());
}

void DateTimeWidget::onConfirm()
{
    const QDate date = ui->dateEdit->date();
    const QTime time = ui->timeEdit->time();
    // Two overloads carry the same moment: date and time apart, and one QDateTime in local time,
    // which is the one DateTimeEdit listens to.
    emit signal_dateTime(date, time);
    emit signal_dateTime(QDateTime(date, time, Qt::LocalTime));
}

void DateTimeWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    ui->stackedWidget->setCurrentWidget(ui->wdgCalendar);
    // The panel may have been closed while the year page hid the confirm row; it is shown again
    // here.
    if (ui->wdgConfirm->isHidden())
        setConfirmRowVisible(true);
    // Every show resets the calendar to today's month and day, while the time is left as it was.
    onToday();
}
