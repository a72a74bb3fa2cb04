// The view set-up: the "more" menu, the member button, cursors, the widgets
// hidden at start and the look of the waveform plots.
#include "CMainWnd.h"

#include "CMainWndForm.h"
#include "UiHelper.h"

#include <QAction>
#include <QMenu>
#include <qcustomplot.h>

namespace {

// The buttons of the frame that show the pointing hand: web site, back, and
// the work-tab bar.
QList<QWidget *> handCursorButtons(CMainWndForm *ui)
{
    return {ui->btnWebSite,        ui->btnGoBackHome,     ui->btnTabRealTimeConf, ui->btnTabOffLineConf,
            ui->btnTabVoiceFast,   ui->btnTabVoiceClip,   ui->btnTabReplaceWord,  ui->btnTabCommonWord,
            ui->btnTabTxtTrain,    ui->btnTabConfPlan,    ui->btnTabUserManage,   ui->btnTabSystemSet};
}

// A bare waveform: light blue, edge to edge, no axes, ticks or labels.
void styleWavePlot(QCustomPlot *plot)
{
    plot->setBackground(QBrush(QColor(QStringLiteral("#c9e4f9"))));
    plot->axisRect(0)->setupFullAxesBox(false);
    plot->plotLayout()->setMargins(QMargins());
    plot->plotLayout()->setRowSpacing(0);
    plot->plotLayout()->setColumnSpacing(0);
    plot->xAxis->grid()->setSubGridVisible(false);
    plot->yAxis->grid()->setSubGridVisible(false);
    for (QCPAxis *axis : {plot->xAxis, plot->yAxis, plot->xAxis2, plot->yAxis2}) {
        axis->setVisible(false);
        axis->setTickLabels(false);
        axis->setTicks(false);
        axis->setSubTicks(false);
    }
    plot->replot(QCustomPlot::rpRefreshHint);
}

} // namespace

void CMainWnd::initView()
{
    initMoreMenu();
    // The member button only names who is logged in.
    ui->btnMenu_Member->setText(m_LoginUserName);
    for (QWidget *button : handCursorButtons(ui))
        button->setCursor(Qt::PointingHandCursor);

    ui->lab_cpu_info->clear();
    UiHelper::drawComboItemsAsTheSheetSays(this);
}

void CMainWnd::initLaterPagesView()
{
    // The home page's four entries show the pointing hand too.
    for (QWidget *button : {ui->btnRealTimeConf, ui->btnOffLineConf, ui->btnVoiceFast, ui->btnConfPlan})
        button->setCursor(Qt::PointingHandCursor);
    // The live check-in recorder shows only while a check-in runs.
    ui->ververRtcCanHuiRenCheckedWidget->hide();
    ui->listRealTimeConfCanHuiRenList->show();
    // The running meeting's record id is kept for the stop, not shown.
    ui->txtRealTimeConfNewId->hide();
    // Text training has neither select-all nor bulk delete.
    ui->chkTxtTrainCheckAll->hide();
    ui->btnTxtTrainAllDelete->hide();
    for (QWidget *page : ui->laterPages())
        UiHelper::drawComboItemsAsTheSheetSays(page);
    // The plots get their graphs and data when a recording is loaded.
    for (QCustomPlot *plot : {ui->widVoiceFastModifyWav, ui->widRealTimeConfStartWav, ui->widRealTimeConfModifyWav,
                              ui->widOffLineConfModifyWav})
        styleWavePlot(plot);
}

void CMainWnd::initMoreMenu()
{
    m_MoreMenu = new QMenu(this);
    // Its background and entries come from the application's style sheet.
    m_MoreMenu->setWindowFlags(m_MoreMenu->windowFlags() | Qt::FramelessWindowHint);
    m_MoreMenu->setAttribute(Qt::WA_TranslucentBackground);
    connect(m_MoreMenu->addAction(tr("MENU_ABOUTUS")), &QAction::triggered, this, &CMainWnd::slot_more_aboutus);
    connect(m_MoreMenu->addAction(QStringLiteral("我的资料")), &QAction::triggered, this,
            &CMainWnd::slot_modify_myinfo);
    connect(m_MoreMenu->addAction(tr("MENU_SAFEEXT")), &QAction::triggered, this, &CMainWnd::slot_more_safeexit);
    ui->btnMenu_More->setMenu(m_MoreMenu);
    ui->btnMenu_More->show();
}

