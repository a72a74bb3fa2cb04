/*
 * Declares the picture switch: its state and style can be read and are set through slots,
 * switchCheck reports presses, and three path strings hold the off, on and currently shown
 * pictures.
 */
#ifndef IMAGESWITCH_H
#define IMAGESWITCH_H

#include <QWidget>

// An on/off switch drawn from a pair of pictures; a press flips it.
class ImageSwitch : public QWidget
{
    Q_OBJECT
public:
    // Each value plus one is the number used in the picture file names, so ButtonStyle_4 loads
    // pictures numbered 4.
    enum ButtonStyle {
        ButtonStyle_1 = 0,
        ButtonStyle_2 = 1,
        ButtonStyle_3 = 2,
        ButtonStyle_4 = 3
    };
    Q_ENUM(ButtonStyle)

    explicit ImageSwitch(QWidget *parent = nullptr);

    bool getChecked() const;
    ButtonStyle getButtonStyle() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public slots:
    void setChecked(bool isChecked);
    void setButtonStyle(const ImageSwitch::ButtonStyle &buttonStyle);

signals:
    void switchCheck(bool isChecked);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void showStateImage();

    bool isChecked = false;
    ButtonStyle buttonStyle = ButtonStyle_2;
    QString imgOffFile;
    QString imgOnFile;
    QString imgFile;
};

#endif // IMAGESWITCH_H
