#pragma once

#include "ui_CMainWnd.h"
#include "ui_CreatePageRealTimeConf.h"
#include "ui_ModifyPageRealTimeConf.h"
#include "ui_PageMain.h"
#include "ui_StartPageRealTimeConf.h"
#include "ui_TabCommonWord.h"
#include "ui_TabConfPlan.h"
#include "ui_TabModifyPass.h"
#include "ui_TabOffLineConf.h"
#include "ui_TabReplaceWord.h"
#include "ui_TabSystemSet.h"
#include "ui_TabTxtTrain.h"
#include "ui_TabUserManage.h"
#include "ui_TabVoiceClip.h"
#include "ui_TabVoiceFast.h"

// The main window's form. The frame holds the list of real-time meetings,
// the page the window opens on; every other page (the home page, the
// meeting form, live page and editor, the other work pages) is a form of its
// own, built into its empty place in its stack by setupPages(), so that the
// window can be on screen before the pages nobody looks at yet are made.
// Until then their members are null. The forms do not wire themselves: see
// UiHelper::connectSlotsByName.
class CMainWndForm : public Ui::CMainWnd,
                     public Ui::PageMain,
                     public Ui::CreatePageRealTimeConf,
                     public Ui::StartPageRealTimeConf,
                     public Ui::ModifyPageRealTimeConf,
                     public Ui::TabOffLineConf,
                     public Ui::TabVoiceFast,
                     public Ui::TabVoiceClip,
                     public Ui::TabReplaceWord,
                     public Ui::TabCommonWord,
                     public Ui::TabTxtTrain,
                     public Ui::TabConfPlan,
                     public Ui::TabUserManage,
                     public Ui::TabSystemSet,
                     public Ui::TabModifyPass
{
public:
    void setupFrame(QMainWindow *window);
    void setupPages();
    // The places of the pages setupPages() builds.
    QList<QWidget *> laterPages() const;
};
