#ifndef MULSELECTCOMBOBOX_H
#define MULSELECTCOMBOBOX_H

#include <QComboBox>
#include <QStringList>
#include <QVariant>

class QCheckBox;
class QLineEdit;
class QListWidget;

// Multiple-choice combo box: the popup is a list of check boxes and the face
// is a read-only line with the checked entries joined by commas.
class MulSelectComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit MulSelectComboBox(QWidget *parent = nullptr);

    void addItem(const QString &text, const QVariant &data = QVariant());
    void addItems(const QStringList &texts);
    QStringList currentText() const;
    void setCurrentText(const QStringList &texts);
    void TextClear();

    void hidePopup() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

public slots:
    void stateChange(int _row);
    void itemClicked(int _index);

signals:
    void selectionChange(const QString _data);

private:
    QString joinedText() const;
    QCheckBox *checkBoxAt(int row) const;

    QListWidget *list_widget_;
    QLineEdit *line_edit_;
};

#endif // MULSELECTCOMBOBOX_H
