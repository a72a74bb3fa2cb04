/*
 * Calendar button holding an id, a value, a role, a weekday type and the month its day belongs to;
 * setRole turns role and type into the "type" property that the style sheet selects on.
 */
#include "DateTime/ButtonDay.h"

#include <QStyle>

ButtonDay::ButtonDay(QWidget *parent)
    : QPushButton(parent)
{
}

ButtonDay::ButtonDay(int id, QWidget *parent)
    : QPushButton(parent)
    , m_id(id)
{
}

void ButtonDay::setRole(DateTime::DisplayStatus role)
{
    m_role = role;
    // For CURRENT_MONTH the type comes from m_type, so setType must come before setRole; setType
    // alone does not restyle the button.
    setProperty("type", typeForRole());
    // Re-apply the style sheet so the rule for the new "type" takes effect now.
    style()->unpolish(this);
    style()->polish(this);
}

QString ButtonDay::typeForRole() const
{
    // The role is a QFlags wrapper, so it is switched on as a plain int; INVAILD or any combined
    // value gives an empty type.
    switch (static_cast<int>(m_role)) {
    case DateTime::NON_CURRENY_MONTH:
        return QStringLiteral("no-current-month-day");
    case DateTime::CURRENT_MONTH:
        return m_type == DateTime::WEEKEND ? QStringLiteral("weekend") : QStringLiteral("workday");
    case DateTime::CURRENT_DAY:
        return QStringLiteral("current-day");
    case DateTime::SELECT_DAY:
    case DateTime::CURRENT_YEAR:
        return QStringLiteral("select-day");
    case DateTime::OTHER:
        return QStringLiteral("workday");
    default:
        return QString();
    }
}

DateTime::DisplayStatus ButtonDay::role() const
{
    return m_role;
}

void ButtonDay::setType(DateTime::DayType type)
{
    m_type = type;
}

DateTime::DayType ButtonDay::type() const
{
    return m_type;
}

void ButtonDay::setMonth(DateTime::DayOfMonth month)
{
    m_month = month;
}

DateTime::DayOfMonth ButtonDay::month() const
{
    return m_month;
}

void ButtonDay::setData(const QVariant &data)
{
    m_data = data;
}

QVariant ButtonDay::data() const
{
    return m_data;
}

void ButtonDay::setId(int id)
{
    m_id = id;
}

int ButtonDay::id() const
{
    return m_id;
}
