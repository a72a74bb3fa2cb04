/*
 * Builds the main window's form in two steps: setupFrame lays out the window itself, and
 * setupPages later fills the page places that the frame left empty; laterPages lists those places.
 */
#include "CMainWndForm.h"

void CMainWndForm::setupFrame(QMainWindow *window)
{
    Ui::CMainWnd::setupUi(window);
}

void CMainWndForm::setupPages()
{
    // Each form fills the page widget that the frame's setupUi made, so this runs only after
    // setupFrame, while those places are still empty.
    Ui::PageMain::setupUi(pageMain);
    Ui::CreatePageRealTimeConf::setupUi(createPageRealTimeConf);
    Ui::StartPageRealTimeConf::setupUi(startPageRealTimeConf);
    Ui::ModifyPageRealTimeConf::setupUi(modifyPageRealTimeConf);
    Ui::TabOffLineConf::setupUi(tabOffLineConf);
    Ui::TabVoiceFast::setupUi(tabVoiceFast);
    Ui::TabVoiceClip::setupUi(tabVoiceClip);
    Ui::TabReplaceWord::setupUi(tabReplaceWord);
    Ui::TabCommonWord::setupUi(tabCommonWord);
    Ui::TabTxtTrain::setupUi(tabTxtTrain);
    Ui::TabConfPlan::setupUi(tabConfPlan);
    Ui::TabUserManage::setupUi(tabUserManage);
    Ui::TabSystemSet::setupUi(tabSystemSet);
    Ui::TabModifyPass::setupUi(tabModifyPass);
}

QList<QWidget *> CMainWndForm::laterPages() const
{
    // The same fourteen places, in the order setupPages fills them.
    return {pageMain,       createPageRealTimeConf, startPageRealTimeConf, modifyPageRealTimeConf,
            tabOffLineConf, tabVoiceFast,           tabVoiceClip,          tabReplaceWord,
            tabCommonWord,  tabTxtTrain,            tabConfPlan,           tabUserManage,
            tabSystemSet,   tabModifyPass};
}
