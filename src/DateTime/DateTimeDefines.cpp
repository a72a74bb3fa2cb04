/*
 * Keeps the month-text and colour tables as function-local statics, created on first use and
 * filled only by the MapInsert functions, while month() and color() hand out read-only references.
 * Calling an init function again reinserts the same keys, which replaces entries instead of
 * duplicating them.
 */
#include "DateTime/DateTimeDefines.h"

namespace DateTime {

namespace {

QMap<int, QString> &monthMap()
{
    // A local static is built at its first call, so no other global's construction order can reach
    // it before it exists.
    static QMap<int, QString> map;
    return map;
}

QMap<int, QColor> &colorMap()
{
    static QMap<int, QColor> mapColor;
    return mapColor;
}

} // namespace

const QMap<int, QString> &month()
{
    return monthMap();
}

const QMap<int, QColor> &color()
{
    return colorMap();
}

void MapInsert::initMonth()
{
    QMap<int, QString> &map = monthMap();
    map.insert(JANUARY, JANUARY_TEXT);
    map.insert(FEBRUARY, FEBRUARY_TEXT);
    map.insert(MARCH, MARCH_TEXT);
    map.insert(APRIL, APRIL_TEXT);
    map.insert(MAY, MAY_TEXT);
    map.insert(JUNE, JUNE_TEXT);
    map.insert(JULY, JULY_TEXT);
    map.insert(AUGUST, AUGUST_TEXT);
    map.insert(SEPTEMBER, SEPTEMBER_TEXT);
    map.insert(OCTOBER, OCTOBER_TEXT);
    map.insert(NOVEMBER, NOVEMBER_TEXT);
    map.insert(DECEMBER, DECEMBER_TEXT);
}

void MapInsert::initColor()
{
    QMap<int, QColor> &map = colorMap();
    map.insert(BACK_CROUND, BACK_CROUND_COLOR);
    map.insert(LINE, LINE_COLOR);
    map.insert(CURRENT_TEXT, CURRENT_TEXT_COLOR);
    map.insert(DISABLE_TEXT, DISABLE_TEXT_COLOR);
}

} // namespace DateTime
