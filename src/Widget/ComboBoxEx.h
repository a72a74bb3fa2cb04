#ifndef COMBOBOXEX_H
#define COMBOBOXEX_H

#include <QComboBox>

// Single-choice combo box whose popup can be widened to show its longest
// entry in full (device names are often longer than the box). The box keeps
// the width its layout gives it: a longer choice is shortened with an
// ellipsis on its face and shown whole in the tool tip.
class ComboBoxEx : public QComboBox
{
    Q_OBJECT
public:
    explicit ComboBoxEx(QWidget *parent = nullptr);

    void adjustItemWidth();

protected:
    void paintEvent(QPaintEvent *event) override;
};

#endif // COMBOBOXEX_H
