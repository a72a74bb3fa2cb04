#ifndef BUTTONDAY_H
#define BUTTONDAY_H

#include <QPushButton>
#include <QVariant>

#include "DateTime/DateTimeDefines.h"

// Push button of the calendar grids and header: carries a value and a role,
// and shows its role through the dynamic property "type" that the style
// sheet selects on.
class ButtonDay : public QPushButton
{
    Q_OBJECT
    Q_PROPERTY(int id READ id WRITE setId)
    Q_PROPERTY(QVariant data READ data WRITE setData)
public:
    explicit ButtonDay(QWidget *parent = nullptr);
    ButtonDay(int id, QWidget *parent = nullptr);

    void setRole(DateTime::DisplayStatus role);
    DateTime::DisplayStatus role() const;
    void setType(DateTime::DayType type);
    DateTime::DayType type() const;
    void setMonth(DateTime::DayOfMonth month);
    DateTime::DayOfMonth month() const;
    void setData(const QVariant &data);
    QVariant data() const;
    void setId(int id);
    int id() const;

private:
    QString typeForRole() const;

    int m_id = -1;
    QVariant m_data;
    DateTime::DisplayStatus m_role = DateTime::CURRENT_DAY;
    DateTime::DayType m_type = DateTime::WORKDAY;
    DateTime::DayOfMonth m_month = DateTime::CURRENT_MONTH_DAY;
};

#endif // BUTTONDAY_H
