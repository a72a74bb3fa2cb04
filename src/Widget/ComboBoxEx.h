#ifndef COMBOBOXEX_H
#define COMBOBOXEX_H

#include <QComboBox>

// Single-choice combo box whose popup can be widened to show its longest
// entry in full (device names are often longer than the box).
class ComboBoxEx : public QComboBox
{
    Q_OBJECT
public:
    explicit ComboBoxEx(QWidget *parent = nullptr);

    void adjustItemWidth();
};

#endif // COMBOBOXEX_H
