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

    void showPopup() override;

private:
    void buildPanel();

    DateTimeWidget *m_panel = nullptr;
    // The moment last given, for a panel built after it.
    QDateTime m_shownDateTime;
};

#endif // DATETIMEEDIT_H
