/*
 * Shows one of two resource pictures for the switch's state, scaled into the widget, with the
 * style choosing the pair. A press or setChecked flips the state and repaints, but only a press
 * emits switchCheck.
 */
#include "Widget/ImageSwitch.h"

#include <QPainter>

namespace {

// Builds the resource path from the state and a style number; for example, on with 3 gives
// btncheckon3.png.
QString switchImage(bool on, int styleNumber)
{
    return QStringLiteral(":/image/imageswitch/btncheck%1%2.png")
        .arg(on ? QStringLiteral("on") : QStringLiteral("off"))
        .arg(styleNumber);
}

} // namespace

// Number 2 matches the default ButtonStyle_2, whose value 1 plus one is 2.
ImageSwitch::ImageSwitch(QWidget *parent)
    : QWidget(parent)
    , imgOffFile(switchImage(false, 2))
    , imgOnFile(switchImage(true, 2))
    , imgFile(imgOffFile)
{
}

bool ImageSwitch::getChecked() const
{
    return isChecked;
}

ImageSwitch::ButtonStyle ImageSwitch::getButtonStyle() const
{
    return buttonStyle;
}

QSize ImageSwitch::sizeHint() const
{
    return QSize(87, 28);
}

QSize ImageSwitch::minimumSizeHint() const
{
    return QSize(87, 28);
}

void ImageSwitch::setChecked(bool checked)
{
    if (isChecked == checked)
        return;
    isChecked = checked;
    showStateImage();
}

void ImageSwitch::setButtonStyle(const ImageSwitch::ButtonStyle &style)
{
    if (buttonStyle == style)
        return;
    buttonStyle = style;
    const int number = static_cast<int>(style) + 1;
    imgOffFile = switchImage(false, number);
    imgOnFile = switchImage(true, number);
    // Only the third style is resized to 96 by 38; sizeHint still reports 87 by 28 for every
    // style.
    resize(style == ButtonStyle_3 ? QSize(96, 38) : QSize(87, 28));
    showStateImage();
    updateGeometry();
}

void ImageSwitch::showStateImage()
{
    imgFile = isChecked ? imgOnFile : imgOffFile;
    update();
}

void ImageSwitch::mousePressEvent(QMouseEvent *event)
{
    Q_UNUSED(event)
    isChecked = !isChecked;
    showStateImage();
    emit switchCheck(isChecked);
}

void ImageSwitch::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The picture is loaded from its file on each paint and scaled without distortion, then
    // centred, leaving margins on the sides that do not fit exactly.
    const QImage image = QImage(imgFile).scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const QPoint topLeft((width() - image.width()) / 2, (height() - image.height()) / 2);
    painter.drawImage(topLeft, image);
}
