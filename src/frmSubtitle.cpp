/*
 * A subtitle strip bound to one host window. Binding gives the host a FramelessHelper that
 * receives the host's events through this object's filter. It also places the host centred at the
 * bottom of the first screen. The lock button toggles dragging and swaps its picture, and close
 * emits signal_parent_close.
 */
#include "frmSubtitle.h"

#include "framelesscore/FramelessHelper.h"
#include "ui_frmSubtitle.h"

#include <QGuiApplication>
#include <QScreen>

frmSubtitle::frmSubtitle(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui_frmSubtitle)
{
    ui->setupUi(this);
    // A parent given here becomes the host; without one, setWidget must be called later.
    if (parent)
        setWidget(parent);

    connect(ui->btnSubTitleLock, &QPushButton::clicked, this, &frmSubtitle::slot_subtitlelock);
    connect(ui->btnSubTitleClose, &QPushButton::clicked, this, &frmSubtitle::slot_subtitleclose);
    for (QPushButton *button : {ui->btnSubTitleLock, ui->btnSubTitleArt, ui->btnSubTitleClose})
        button->setCursor(Qt::PointingHandCursor);
    ui->btnSubTitleArt->hide();
}

frmSubtitle::~frmSubtitle() = default;

void frmSubtitle::setWidget(QWidget *widget)
{
    // Only the first non-null host is bound; later calls and null return at once.
    if (m_widget || !widget)
        return;
    m_widget = widget;
    m_frame.reset(new FramelessHelper(m_widget));
    // The helper takes flags stored earlier, so setMoveEnable or setResizeEnable calls made before
    // binding still apply.
    m_frame->setMoveEnable(moveEnable);
    m_frame->setResizeEnable(resizeEnable);
    m_widget->setMouseTracking(true);
    m_widget->installEventFilter(this);
    m_widget->setAttribute(Qt::WA_Hover, true);
    ui->subtitle_centralwidget->setFixedSize(m_widget->size());

    const QList<QScreen *> screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return;
    const QRect area = screens.first()->availableGeometry();
    // Centred horizontally with the bottom edge 2 px above the available area's bottom: an area of
    // 1920x1040 and a host of 800x100 give x 560 and y 938.
    m_widget->move((area.width() - m_widget->width()) / 2, area.height() - m_widget->height() - 2);
}

void frmSubtitle::setMoveEnable(bool enable)
{
    moveEnable = enable;
    // Before binding there is no helper, so only the flag is kept.
    if (m_frame)
        m_frame->setMoveEnable(enable);
}

void frmSubtitle::setResizeEnable(bool enable)
{
    resizeEnable = enable;
    if (m_frame)
        m_frame->setResizeEnable(enable);
}

QString frmSubtitle::lockStyle(bool movable)
{
    const QString state = movable ? QStringLiteral("unlock") : QStringLiteral("locked");
    return QStringLiteral("QPushButton#btnSubTitleLock{ background-image:url(:/image/public/btn_subtitle_%1_normal.png);} "
                          "QPushButton#btnSubTitleLock:hover{ "
                          "background-image:url(:/image/public/btn_subtitle_%1_hovered.png);}")
        .arg(state);
}

void frmSubtitle::setMessage(const QString &text, bool bChange)
{
    ui->labSubtilteMsg->showText(text);
    // Interim sentences are orange; final ones are white.
    ui->labSubtilteMsg->setStyleSheet(bChange ? QStringLiteral("#labSubtilteMsg{ color:#FB8E18;}")
                                             : QStringLiteral("#labSubtilteMsg{ color:#FFFFFF; }"));
}

void frmSubtitle::slot_subtitlelock()
{
    setMoveEnable(!moveEnable);
    ui->btnSubTitleLock->setStyleSheet(lockStyle(moveEnable));
}

void frmSubtitle::slot_subtitleclose()
{
    emit signal_parent_close();
}

bool frmSubtitle::eventFilter(QObject *watched, QEvent *event)
{
    // Before binding m_widget is null and m_frame is too, so the first check keeps handleEvent
    // from running without a helper.
    if (m_widget && watched == m_widget && event->type() != QEvent::WindowStateChange)
        m_frame->handleEvent(event);
    return QWidget::eventFilter(watched, event);
}
