#include "Widget/MulSelectComboBox.h"

#include <QCheckBox>
#include <QCursor>
#include <QEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QSet>

MulSelectComboBox::MulSelectComboBox(QWidget *parent)
    : QComboBox(parent)
    , list_widget_(new QListWidget(this))
    , line_edit_(new QLineEdit(this))
{
    line_edit_->setObjectName(QStringLiteral("line_edit"));
    line_edit_->setReadOnly(true);
    line_edit_->setStyleSheet(QStringLiteral(
        "QLineEdit:disabled{background:rgb(233,233,233);} QLineEdit#line_edit{border:0px;}"));
    line_edit_->installEventFilter(this);
    setModel(list_widget_->model());
    setView(list_widget_);
    setLineEdit(line_edit_);
    connect(this, QOverload<int>::of(&QComboBox::activated), this, &MulSelectComboBox::itemClicked);
}

void MulSelectComboBox::addItem(const QString &text, const QVariant &data)
{
    Q_UNUSED(data)
    auto *item = new QListWidgetItem(list_widget_);
    auto *box = new QCheckBox(text, this);
    list_widget_->setItemWidget(item, box);
    connect(box, &QCheckBox::stateChanged, this, &MulSelectComboBox::stateChange);
}

void MulSelectComboBox::addItems(const QStringList &texts)
{
    for (const QString &text : texts)
        addItem(text);
}

QStringList MulSelectComboBox::currentText() const
{
    if (line_edit_->text().isEmpty())
        return QStringList();
    return line_edit_->text().split(QLatin1Char(','), Qt::KeepEmptyParts, Qt::CaseSensitive);
}

void MulSelectComboBox::setCurrentText(const QStringList &texts)
{
    // A stored meeting may name many participants: each name is looked up,
    // not searched for, and the face is joined once for all the new ticks.
    const QSet<QString> named(texts.cbegin(), texts.cend());
    bool ticked = false;
    for (int row = 0; row < list_widget_->count(); ++row) {
        auto *box = checkBoxAt(row);
        if (!box || box->isChecked() || !named.contains(box->text()))
            continue;
        const QSignalBlocker quiet(box);
        box->setChecked(true);
        ticked = true;
    }
    if (ticked)
        stateChange(0);
}

void MulSelectComboBox::TextClear()
{
    line_edit_->clear();
    list_widget_->clear();
}

void MulSelectComboBox::hidePopup()
{
    // A release just below the box lands on the popup's first rows: keep the
    // popup open there so several entries can be ticked in a row.
    const QPoint pos = mapFromGlobal(QCursor::pos());
    if (pos.x() >= 0 && pos.x() <= width() && pos.y() >= height() && pos.y() <= 2 * height())
        return;
    QComboBox::hidePopup();
}

bool MulSelectComboBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == line_edit_ && event->type() == QEvent::MouseButtonRelease && isEnabled()) {
        showPopup();
        return true;
    }
    return QComboBox::eventFilter(watched, event);
}

void MulSelectComboBox::wheelEvent(QWheelEvent *event)
{
    // The choice changes only by ticking boxes, never by the wheel.
    Q_UNUSED(event)
}

void MulSelectComboBox::keyPressEvent(QKeyEvent *event)
{
    QComboBox::keyPressEvent(event);
}

void MulSelectComboBox::stateChange(int _row)
{
    Q_UNUSED(_row)
    const QString text = joinedText();
    if (text.isEmpty())
        line_edit_->clear();
    else
        line_edit_->setText(text);
    line_edit_->setToolTip(text);
    emit selectionChange(text);
}

void MulSelectComboBox::itemClicked(int _index)
{
    if (_index != 0) {
        if (auto *box = checkBoxAt(_index))
            box->toggle();
    }
    // Activating a row makes the combo box write that row's (empty) text into
    // the line; put the joined choice back so it never looks emptied.
    if (line_edit_->text() != joinedText())
        line_edit_->setText(joinedText());
}

QString MulSelectComboBox::joinedText() const
{
    QString text;
    for (int row = 0; row < list_widget_->count(); ++row) {
        const auto *box = checkBoxAt(row);
        if (box && box->isChecked())
            text += box->text() + QLatin1Char(',');
    }
    text.chop(1);
    return text;
}

QCheckBox *MulSelectComboBox::checkBoxAt(int row) const
{
    return qobject_cast<QCheckBox *>(list_widget_->itemWidget(list_widget_->item(row)));
}
