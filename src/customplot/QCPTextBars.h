/*
 * Declares a bar plottable derived from QCPBars that draws text for each bar through the
 * overridden draw and the overridable drawText hook; the four setters hold the text's alignment,
 * visibility, spacing and font.
 */
#ifndef QCPTEXTBARS_H
#define QCPTEXTBARS_H

#include <qcustomplot.h>

// A bar chart that writes each bar's value beside the bar.
class QCPTextBars : public QCPBars
{
    Q_OBJECT
public:
    QCPTextBars(QCPAxis *keyAxis, QCPAxis *valueAxis);

    void setTextAlignment(Qt::Alignment alignment);
    void setTextVisible(bool visible);
    void setSpacing(double spacing);
    void setFont(const QFont &font);

protected:
    void draw(QCPPainter *painter) override;
    virtual void drawText(QCPPainter *painter, double key, double value, const QRectF &barRect);

private:
    Qt::Alignment mTextAlignment = Qt::AlignCenter;
    // Text starts hidden until setTextVisible(true).
    bool mTextVisible = false;
    double mSpacing = 5;
    QFont mFont = QFont(QStringLiteral("sans serif"), 12);
};

#endif // QCPTEXTBARS_H
