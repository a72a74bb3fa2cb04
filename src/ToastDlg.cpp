/*
 * Each show restyles the one label with a top-to-bottom gradient chosen by level, sets its text
 * and shows the frameless, always-on-top box. The label fills the box with no margins, so the box
 * takes the label's fixed height.
 */
#include "ToastDlg.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {

QString levelStyle(Toast::Level level)
{
    const char *stops;
    switch (level) {
    case Toast::INFO:
        stops = "stop : 0 #636363, stop:1 #575757";
        break;
    case Toast::WARN:
        stops = "stop : 0 #fcdb90, stop:1 #cb7d2e";
        break;
    // Every level other than INFO and WARN, FAILED included, gets the orange-red gradient.
    default:
        stops = "stop : 0 #f9865a, stop:1 #fb500f";
        break;
    }
    // x1 equals x2 and y runs from 0 to 1, so the colour changes from top to bottom.
    return QStringLiteral("color: white; padding: 3px 8px 3px 8px;background: qlineargradient(spread : pad, "
                          "x1 : 0, y1 : 0, x2 : 0, y2 : 1, %1); ")
        .arg(QLatin1String(stops));
}

} // namespace

ToastDlg::ToastDlg()
    : QDialog(nullptr)
    , mLabel(new QLabel(this))
{
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint);
    // With a translucent background, only the label's styled area is painted.
    setAttribute(Qt::WA_TranslucentBackground);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(mLabel, 1);
    mLabel->setFixedHeight(45);
}

void ToastDlg::show(Toast::Level level, const QString &text)
{
    mLabel->setStyleSheet(levelStyle(level));
    mLabel->setText(text);
    QDialog::show();
}
