/*
 * Constants of the date-time picker: month numbers and their texts, colour keys and their colours,
 * read-only accessors for the two tables, and the enumerations for a day button's role, weekday
 * type and month and a scroll bar's direction. The tables stay empty until MapInsert fills them;
 * DateTimeWidget fills the month table when it builds its page.
 */
#ifndef DATETIMEDEFINES_H
#define DATETIMEDEFINES_H

#include <QColor>
#include <QFlags>
#include <QMap>
#include <QString>

// Shared definitions of the date-time picker: month texts, colours and the
// small enumerations of the day buttons and time scroll bars.
namespace DateTime {

// Month numbers run from 1 to 12 like QDate's, so a QDate month serves directly as a key;
// stepMonth wraps at these bounds.
constexpr int JANUARY = 1;
constexpr int FEBRUARY = 2;
constexpr int MARCH = 3;
constexpr int APRIL = 4;
constexpr int MAY = 5;
constexpr int JUNE = 6;
constexpr int JULY = 7;
constexpr int AUGUST = 8;
constexpr int SEPTEMBER = 9;
constexpr int OCTOBER = 10;
constexpr int NOVEMBER = 11;
constexpr int DECEMBER = 12;

inline const QString JANUARY_TEXT = QStringLiteral("1月");
inline const QString FEBRUARY_TEXT = QStringLiteral("2月");
inline const QString MARCH_TEXT = QStringLiteral("3月");
inline const QString APRIL_TEXT = QStringLiteral("4月");
inline const QString MAY_TEXT = QStringLiteral("5月");
inline const QString JUNE_TEXT = QStringLiteral("6月");
inline const QString JULY_TEXT = QStringLiteral("7月");
inline const QString AUGUST_TEXT = QStringLiteral("8月");
inline const QString SEPTEMBER_TEXT = QStringLiteral("9月");
inline const QString OCTOBER_TEXT = QStringLiteral("10月");
inline const QString NOVEMBER_TEXT = QStringLiteral("11月");
inline const QString DECEMBER_TEXT = QStringLiteral("12月");

constexpr int BACK_CROUND = 20;
constexpr int LINE = 21;
constexpr int CURRENT_TEXT = 22;
constexpr int DISABLE_TEXT = 23;

// Colours are given as red, green and blue bytes at full opacity.
inline const QColor BACK_CROUND_COLOR = QColor(0xFF, 0xFF, 0xFF);
inline const QColor LINE_COLOR = QColor(0x00, 0x92, 0xFF);
inline const QColor CURRENT_TEXT_COLOR = QColor(0x36, 0x36, 0x36);
inline const QColor DISABLE_TEXT_COLOR = QColor(0xCD, 0xC9, 0xC9);

// Month key -> month text; empty until MapInsert::initMonth() runs.
const QMap<int, QString> &month();
// Colour key -> colour; empty until MapInsert::initColor() runs.
const QMap<int, QColor> &color();

struct MapInsert
{
    static void initMonth();
    static void initColor();
};

enum DISPLAY_STATUS {
    INVAILD = 0,
    NON_CURRENY_MONTH = 1,
    CURRENT_MONTH = 2,
    CURRENT_DAY = 3,
    SELECT_DAY = 4,
    CURRENT_YEAR = 10,
    OTHER = 11
};
// The enumerators are not single bits, so values are compared whole and never combined; ButtonDay
// switches on the int value.
Q_DECLARE_FLAGS(DisplayStatus, DISPLAY_STATUS)

enum DAY_TYPE { WEEKEND = 1, WORKDAY = 2 };
Q_DECLARE_FLAGS(DayType, DAY_TYPE)

enum DAY_OF_MONTH { PREV_MONTH_DAY = 1, NEXT_MONTH_DAY = 2, CURRENT_MONTH_DAY = 3 };
Q_DECLARE_FLAGS(DayOfMonth, DAY_OF_MONTH)

enum SCROLLBAR_DIRECTION { VERTICAL = 1, HORIZONTAL = 2 };
Q_DECLARE_FLAGS(ScrollbarDirection, SCROLLBAR_DIRECTION)

} // namespace DateTime

#endif // DATETIMEDEFINES_H
