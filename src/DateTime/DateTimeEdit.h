#ifndef DATETIMEEDIT_H
#define DATETIMEEDIT_H

#include <QComboBox>
#include <QDateTime>

class DateTimeWidget;

// Date-time field: an editable combo box whose text is "yyyy-MM-dd hh:mm:ss"
// and whose drop-down is the calendar panel instead of a list.
class DateTimeEdit : public QComboBox
{
    Q_OBJECT
public:
    explicit DateTimeEdit(QWidget *parent = nullptr);

    // Shows the moment as text and moves the calendar to it.
    void setDateTime(const QDateTime &dateTime);

private:
    void initPage();

    DateTimeWidget *m_panel = nullptr;
};

#endif // DATETIMEEDIT_H
