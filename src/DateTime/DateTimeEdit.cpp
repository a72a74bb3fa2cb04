#include "DateTime/DateTimeEdit.h"

#include <QDateTime>
#include <QHeaderView>
#include <QItemDelegate>
#include <QStyle>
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
    initPage();
}

void DateTimeEdit::initPage()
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

    setModel(table->model());
    setView(table);
    setEditable(true);
    setProperty("type", QStringLiteral("datetime"));
    // Building the popup has already polished the combo box: re-apply the
    // style sheet so the rules for "datetime" take effect.
    style()->unpolish(this);
    style()->polish(this);
    setEditText(QDateTime::currentDateTime().toString(kTextFormat));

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
    m_panel->showDateTime(dateTime);
}
