#ifndef DATETIMEWIDGET_H
#define DATETIMEWIDGET_H

#include <QDateTime>
#include <QVariant>
#include <QWidget>

#include "DateTime/DateTimeDefines.h"

namespace Ui {
class DateTimeWidget;
}

class ButtonDay;

// The calendar panel of the date-time field: a month grid or a year page,
// a time field with three scroll bars, and today/now/cancel/confirm buttons.
// It reports the choice by signals and leaves closing to its owner.
class DateTimeWidget : public QWidget
{
    Q_OBJECT
public:
    explicit DateTimeWidget(QWidget *parent = nullptr);
    ~DateTimeWidget() override;

    void updateDays(int current);
    // Moves the calendar and the time choice to the moment.
    void showDateTime(const QDateTime &dateTime);

signals:
    void signal_cancel();
    void signal_dateTime(const QDateTime &dateTime);
    void signal_dateTime(const QDate &date, const QTime &time);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void initPage();
    void initMonthMenu();
    void initDayButtons();
    void initYearButtons();
    void initTime();
    void setShownMonth(int year, int month);
    void stepMonth(int delta);
    void setConfirmRowVisible(bool visible);
    void showYearPage();
    void onMonthChosen(QAction *action);
    void onDayClicked(ButtonDay *button);
    void onYearClicked(ButtonDay *button);
    void onToday();
    void onNow();
    void onConfirm();
    void carryTimeToBars(const QTime &time);
    void setTimePart(int hour, int minute, int second);
    int shownYear() const;
    int shownMonth() const;
    ButtonDay *dayButton(int index) const;
    ButtonDay *yearButton(int index) const;

    Ui::DateTimeWidget *ui;
    QList<QVariant> m_dayList;
    QList<QVariant> m_yearList;
};

#endif // DATETIMEWIDGET_H
