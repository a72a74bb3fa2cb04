#ifndef DATETIMEEDIT_H
#define DATETIMEEDIT_H

#include <QComboBox>

// Date-time field: an editable combo box whose text is "yyyy-MM-dd hh:mm:ss"
// and whose drop-down is the calendar panel instead of a list.
class DateTimeEdit : public QComboBox
{
    Q_OBJECT
public:
    explicit DateTimeEdit(QWidget *parent = nullptr);

private:
    void initPage();
};

#endif // DATETIMEEDIT_H
