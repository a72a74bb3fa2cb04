#pragma once

#include <QLabel>

// A one-line plain-text label for names without break points (file names
// made of a long hexadecimal id): when the text is wider than the label, it
// is drawn with its middle left out, keeping the start and the extension,
// and the whole text shows as the tooltip. text() stays the whole text.
class ElidedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget *parent = nullptr);

    // What the label draws at its present width.
    QString shownText() const;

    // The text never widens the card: the label takes the width it is given.
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};
