/*
 * Builds two floating subtitle windows: a fixed strip inside a parentless holder, and a
 * full-screen window. The three radio buttons pick which one is shown, and showSubtitle sends text
 * to whichever mode is stored. A close signal from either window ticks the close radio, and that
 * radio's handler hides both. initSubtitleWindows must run first, because the other methods use
 * both windows without checking them.
 */
#include "CMainWnd.h"

#include "frmFullScreen.h"
#include "frmSubtitle.h"
#include "CMainWndForm.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

const int kStripHeight = 160;

// Parentless windows that float over everything without a frame or a
// task-bar entry.
const Qt::WindowFlags kFloatingFlags = Qt::Tool | Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint;

} // namespace

void CMainWnd::initSubtitleWindows()
{
    // virtualGeometry spans the whole virtual desktop, so a single 1920-pixel screen gives 1900,
    // and two such screens side by side give 3820.
    const int width = QGuiApplication::primaryScreen()->virtualGeometry().width() - 20;

    // The smart pointer owns the holder, and frmSubtitle is its child, so the strip is deleted
    // along with it.
    m_widgetSubtitle.reset(new QWidget);
    m_widgetSubtitle->setAttribute(Qt::WA_TranslucentBackground);
    m_widgetSubtitle->setWindowFlags(kFloatingFlags);
    m_widgetSubtitle->setMinimumSize(width, kStripHeight);
    m_widgetSubtitle->resize(width, kStripHeight);
    m_frmSubtitle = new frmSubtitle(m_widgetSubtitle.get());
    m_frmSubtitle->setWidget(m_widgetSubtitle.get());
    m_frmSubtitle->setFixedWidth(width);
    m_frmSubtitle->setFixedHeight(kStripHeight);
    m_frmSubtitle->setResizeEnable(false);
    connect(m_frmSubtitle, &frmSubtitle::signal_parent_close, this, &CMainWnd::slot_parent_close);

    m_frmFullScreen = new frmFullScreen(this);
    m_frmFullScreen->setAttribute(Qt::WA_TranslucentBackground);
    m_frmFullScreen->setWindowFlags(kFloatingFlags);
    m_frmFullScreen->setResizeEnable(false);
    m_frmFullScreen->setMoveEnable(true);
    m_frmFullScreen->setMouseTracking(true);
    connect(m_frmFullScreen, &frmFullScreen::signal_parent_close, this, &CMainWnd::slot_parent_close);
}

void CMainWnd::setSubtitleMode(MainSubtitleState state)
{
    // The window going away is hidden before the other one shows.
    if (state != MainRadioSubtitle)
        m_widgetSubtitle->hide();
    if (state != MainRadioFullScreen)
        m_frmFullScreen->hide();
    if (state == MainRadioSubtitle)
        m_widgetSubtitle->show();
    if (state == MainRadioFullScreen)
        m_frmFullScreen->showOn(screen());
    // The mode is stored only after the windows are switched; showSubtitle routes text by it.
    m_SubtitleState = state;
}

void CMainWnd::on_radRealTimeConfStartClose_toggled(bool checked)
{
    if (checked)
        setSubtitleMode(MainRadioClose);
}

void CMainWnd::on_radRealTimeConfStartSubtitle_toggled(bool checked)
{
    if (checked)
        setSubtitleMode(MainRadioSubtitle);
}

void CMainWnd::on_radRealTimeConfStartFullScreen_toggled(bool checked)
{
    if (checked)
        setSubtitleMode(MainRadioFullScreen);
}

void CMainWnd::showSubtitle(QString text, bool bChange)
{
    switch (m_SubtitleState) {
    case MainRadioFullScreen:
        m_frmFullScreen->showMessage(text, bChange);
        break;
    case MainRadioSubtitle:
        m_frmSubtitle->setMessage(text, bChange);
        break;
    default:
        // Off, or any other state: the text is dropped and both windows are hidden again.
        setSubtitleMode(MainRadioClose);
        break;
    }
}

// A subtitle window's own close button switches subtitles off.
void CMainWnd::slot_parent_close()
{
    // Otherwise, checking the close radio emits toggled(true), which runs
    // on_radRealTimeConfStartClose_toggled.
    if (m_SubtitleState == MainRadioClose)
        return;
    // Its handler hides both windows and switches subtitles off.
    ui->radRealTimeConfStartClose->setChecked(true);
}
