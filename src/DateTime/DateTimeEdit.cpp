#include "DateTime/DateTimeEdit.h"

#include <QDateTime>
#include <QHeaderView>
#include <QItemDelegate>
#include <QTableWidget>

#include "DateTime/DateTimeWidget.h"

namespace {

const QString kTextFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");
constexpr int kPanelWidth = 280;
constexpr int kPanelHeight = 562;

} // namespace

DateTimeEdit::DateTimeEdit(QWidget *parent)
    : QComboBox(parent)
{
    // Set before anything asks the style about the box, so the style
    // sheet's rules for "datetime" apply from the first polish on.
    setProperty("type", QStringLiteral("datetime"));
    setEditable(true);
    setEditText(QDateTime::currentDateTime().toString(kTextFormat));
}

void DateTimeEdit::showPopup()
{
    // A form holds several of these fields and most are never opened: the
    // calendar panel is built the first time it is asked for, not with the
    // form.
    if (!m_panel)
        buildPanel();
    QComboBox::showPopup();
}

void DateTimeEdit::buildPanel()
{
    // The popup's single cell carries the calendar panel instead of a list.
    auto *table = new QTableWidget;
    table->setMinimumHeight(kPanelHeight);
    table->setMinimumWidth(kPanelWidth);
    table->horizontalHeader()->setVisible(false);
    table->verticalHeader()->setVisible(false);
    table->setColumnCount(1);
    table->setRowCount(1);
    // The plain delegate gives a cell widget the whole cell; the styled one
    // would inset the panel by the style sheet's item padding and clip it.
    table->setItemDelegate(new QItemDelegate(table));

    auto *panel = m_panel = new DateTimeWidget;
    panel->setMinimumHeight(kPanelHeight);
    panel->setMinimumWidth(kPanelWidth);
    table->setCellWidget(0, 0, panel);
    if (m_shownDateTime.isValid())
        panel->showDateTime(m_shownDateTime);

    // The model's one empty row would become the text: keep the field's.
    const QString text = currentText();
    setModel(table->model());
    setView(table);
    setEditText(text);

    connect(panel, QOverload<const QDateTime &>::of(&DateTimeWidget::signal_dateTime), this,
            [this](const QDateTime &dateTime) {
                setEditText(dateTime.toString(kTextFormat));
                hidePopup();
            });
    connect(panel, &DateTimeWidget::signal_cancel, this, &DateTimeEdit::hidePopup);
}

void DateTimeEdit::setDateTime(const QDateTime &dateTime)
{
    setEditText(dateTime.toString(kTextFormat));
    m_shownDateTime = dateTime;
    if (m_panel)
        m_panel->showDateTime(dateTime);
}
