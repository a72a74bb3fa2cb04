#pragma once

#include "UploadVoiceThread.h"
#include "public/WavFileHeader.h"
#include "framelesscore/FramelessMainWindow.h"

#include <QList>
#include <QPair>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QMediaPlayer>
#include <QNetworkReply>
#include <QPen>
#include <QPoint>
#include <QString>
#include <QSystemTrayIcon>

#include <memory>

class ListPageBase;
template <class Record, class Card> class ListPage;
class Loading;
class QAction;
class ExportClipVoiceThread;
class ExportDocThread;
class ExportTolviThread;
class ImportTrainThread;
class LoadVoiceThread;
class PreviewPage;
class QCustomPlot;
class QHBoxLayout;
class QNetworkAccessManager;
class QPushButton;
class QStackedWidget;
class QWebEngineView;
class QThread;
class QLabel;
class QMenu;
class QSettings;
class QTimer;
class QVBoxLayout;
class RecordSpeech;
class RingsProgressbar;
class StreamPlayer;
class TolvBase;
struct SpeechCb;

class RealTimeConfInfo;
class RealTimeConfListItem;
class OffLineConfInfo;
class OffLineConfListItem;
class VoiceFastInfo;
class VoiceFastListItem;
class ReplaceWordInfo;
class ReplaceWordListItem;
class CommonWordInfo;
class CommonWordListItem;
class CanHuiRenInfo;
class CanHuiRenListItem;
class RecordPlayer;
class TxtTrainInfo;
class TxtTrainListItem;
class UserItemData;
class UserManageListItem;
class ConferencePlanInfo;
class ConferencePlanListItem;

class CMainWndForm;

// The work pages, in the order of the form's page container.
enum MainTabMenu {
    MainRealTimeConf = 0,
    MainOffLineConf = 1,
    MainVoiceFast = 2,
    MainVoiceClip = 3,
    MainReplaceWord = 4,
    MainCommonWord = 5,
    MainTxtTrain = 6,
    MainConfPlan = 7,
    MainUserManage = 8,
    MainCanHuiRen = 9,
};

// Where live sentences are shown besides the live page.
enum MainSubtitleState {
    MainRadioClose = 0,
    MainRadioSubtitle = 1,
    MainRadioFullScreen = 2,
};

// The main window. Its code is spread over one source file per page or
// concern (CMainWnd*.cpp); this header is what they share.
class CMainWnd : public FramelessMainWindow
{
    Q_OBJECT
    friend class ListPageBase;

public:
    explicit CMainWnd(QWidget *parent = nullptr);
    ~CMainWnd() override;

    // The window is built with the page it opens on; the other pages are
    // built in the first idle moment after it is on screen, or before one of
    // them is entered, whichever comes first.
    void buildRemainingPages();
    bool arePagesBuilt() const { return m_PagesBuilt; }

    // The recognition client's one callback: routes its events to the live
    // monitor and the live page. Called on the GUI thread.
    static void OnCallResult(SpeechCb *cb);
    static StreamPlayer *m_StreamPlayer;
    // The request object of every page request, made by the window.
    static TolvBase *m_TolvBase;
    static QString m_ServiceUrl;

    // The records of the cards on display and the ids ticked on each page.
    static QList<RealTimeConfInfo *> m_RealTimeConfListDatas;
    static QList<int> m_RealTimeConfCheckeds;
    static QList<OffLineConfInfo *> m_OffLineConfListDatas;
    static QList<int> m_OffLineConfCheckeds;
    static QList<VoiceFastInfo *> m_VoiceFastListDatas;
    static QList<int> m_VoiceFastCheckeds;
    static QList<ReplaceWordInfo *> m_ReplaceWordListDatas;
    static QList<int> m_ReplaceWordCheckeds;
    static QList<CommonWordInfo *> m_CommonWordListDatas;
    static QList<int> m_CommonWordCheckeds;
    static int m_VoiceFastTaskId;
    static int m_OffLineConfTaskId;
    static int m_RealTimeConfTaskId;

    // The one voice loader of the program: reads a WAV file into waveform
    // points off the GUI thread for the editors and the clip page.
    static LoadVoiceThread *m_LoadVoiceThread;

    // Times as the pages show them: hh:mm:ss (whole days dropped) and whole
    // seconds with at least two digits.
    static QString formatTime(int ms);
    static QString formatSecond(int ms);

    // True while the current work page may be left; a page that holds open
    // work (a live meeting, an editor, a loaded clip) sets it false.
    static bool m_CurrentSave;

    // One form post to a server endpoint ("%1<word>" of the base address),
    // fields in order; the reply body, empty on any failure.
    using FormFields = QList<QPair<QString, QString>>;
    static QByteArray postToServer(const QString &endpoint, const FormFields &fields);

    // The one upload worker of the program, shared by every page that sends
    // audio to the server. The window owns it so that quitting can stop it.
    UploadVoiceThread &uploadVoice() { return m_UploadVoice; }
    // The player of the editors and the clip page, made on first use: its
    // media back end takes a while to start and is not needed to show the
    // window.
    QMediaPlayer &mediaPlayer();

    QString loginUserName() const { return m_LoginUserName; }
    int loginUserId() const { return m_LoginUserId; }
    QString loginAsrEngineIp() const { return m_LoginAsrEngineIp; }
    QString serviceUrl() const { return m_ServiceUrl; }
    RecordSpeech *recordSpeech() const { return m_RecordSpeech; }
    // The file beside a meeting's recording that holds audio the server has
    // not registered yet; the meeting offers the upload when it opens.
    static QString unsentMarker(const QString &wavPath);
    // The work page on display (a MainTabMenu value).
    int currentTab() const;
    QSystemTrayIcon *trayIcon() const { return m_SysTrayIcon; }
    QTimer *taskStateTimer() const { return m_TaskStateScannTimer; }

    void showLoading(bool isShow, QString msg, int type);
    QWidget *loadingLayer() const { return m_pLoadingLayer; }
    QLabel *loadingLabel() const { return m_LoadMsgLabel; }
    RingsProgressbar *loadingRing() const { return m_RingsProgressbar; }

    void initData();
    void tabContainer_currentChanged(int index);
    QString getCurrentRemind(int tabIndex);

    // Record lists.
    void GetRealTimeConfPageList();
    void GetOffLineConfPageList();
    void GetVoiceFastPageList();
    void GetReplaceWordPageList();
    void GetCommonWordPageList();

    // Forms.
    void initSpeechModel();
    void initOffLineConfModel();
    void initVoiceFastModel();
    void initCanHuiRenComboBox();

    // Task polling.
    void WaitOffLineConfTaskResult(int taskId);
    void WaitVoiceFastTaskResult(int taskId);

signals:
    // Every page of the window is built (see buildRemainingPages).
    void pagesBuilt();
    // Requests to the background workers, each on a thread of its own.
    void signal_export_docx(QString docType, QString repJson, QString srcPath, QString destPath);
    void signal_export_tolvi(QJsonObject data, QString srcPath, QString destPath);
    void signal_import_tolvi(QString srcPath, QString userName, int userId);
    void signal_import_train_file(QString docType, QString srcPath);
    void signal_export_clipvoice(QString exportType, QString srcPath, qint64 startTime, qint64 endTime,
                                 QString destPath);

public slots:
    void slot_handleMessage(const QString &msg);
    void slot_more_safeexit();
    void slot_more_aboutus();
    void slot_modify_myinfo();
    // A subtitle window's close button: subtitles off.
    void slot_parent_close();
    // Hands one live text to the subtitle window of the chosen mode;
    // bChange is true for interim text, false for a final sentence.
    void showSubtitle(QString text, bool bChange);

    void slot_sendMessage(QString msg, int msgType, int taskid);
    void slot_sendProgress(int progress);
    void slot_sendCompelete(QString newId, QString taskName, QString modelName, QString modelNewId,
                            QString speaker, QString canHuiRen, QString address, QString taskDate,
                            QString fileName, QString path);

    void slot_RealTimeConf_refresh();
    void slot_OffLineConf_refresh(int taskId);
    void slot_VoiceFast_refresh(int taskId);

    // The voice loader's answers.
    void slot_loadVoiceCompelete(QString fileName, DoubleVector waveData, WAVFILEHEADER waveheader, int len,
                                 qint64 duration);
    void slot_loadVoiceFailed(QString fileName, QString message);

    // The editor pages' calls, through their bridges.
    void slot_jsMessage(QString type, QString msg);
    void slot_jsSetEditIndex(QString model, int index, double startTime, double endTime);
    void slot_jsSetEditPlay(QString model, int startTime);
    void slot_jsSetEditChange(QString model, bool isChange);
    void slot_jsSaveContent(QString model, QString newid, QString text, QString zhaiyao);
    void slot_jsSaveEditTitle(QString model, QString newid, QString title);

    // The workers' results.
    void slot_export_docx_result(uchar res, QString msg, QString filePath);
    void slot_export_tolvi_result(uchar res, QString msg, QString filePath, QString newId);
    void slot_import_train_file_result(uchar res, QString content);
    void slot_export_clipvoice_result(uchar res, QString msg, QString filePath);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private slots:
    // Frame, tray and menus.
    void on_btnMenu_Min_clicked();
    void on_btnMenu_Max_clicked();
    void on_btnMenu_Close_clicked();
    void on_btnWebSite_clicked();
    void on_activatedSysTrayIcon(QSystemTrayIcon::ActivationReason reason);
    void action_display_triggered();
    void action_hidden_triggered();
    void action_exit_triggered();
    void on_btnModifyMyInfoSave_clicked();

    // Navigation.
    void on_btnTabRealTimeConf_clicked();
    void on_btnRealTimeConf_clicked();
    void on_btnTabOffLineConf_clicked();
    void on_btnOffLineConf_clicked();
    void on_btnTabVoiceFast_clicked();
    void on_btnVoiceFast_clicked();
    void on_btnTabVoiceClip_clicked();
    void on_btnGoBackHome_clicked();

    // Real-time meetings: list and meeting form.
    void on_btnRealTimeConfSearch_clicked();
    void on_btnRealTimeConfPagePrev_clicked();
    void on_btnRealTimeConfPageNext_clicked();
    void on_btnRealTimeConfPageRefresh_clicked();
    void on_btnRealTimeConfAllDelete_clicked();
    void on_chkRealTimeConfCheckAll_stateChanged(int state);
    void on_deleteRealTimeConfItem(RealTimeConfListItem *item, RealTimeConfInfo *info);
    void on_checkBoxRealTimeConfItem(RealTimeConfListItem *item, RealTimeConfInfo *info, int state);
    void on_modifyRealTimeConfItem(RealTimeConfListItem *item, RealTimeConfInfo *info);
    void on_btnRealTimeConfCreate_clicked();
    void on_btnCreateRealTimeConfSave_clicked();
    void on_btnCreateRealTimeConfCancel_clicked();

    // Offline meetings: list, upload form, task state.
    void on_btnOffLineConfSearch_clicked();
    void on_btnOffLineConfPagePrev_clicked();
    void on_btnOffLineConfPageNext_clicked();
    void on_btnOffLineConfPageRefresh_clicked();
    void on_btnOffLineConfAllDelete_clicked();
    void on_chkOffLineConfCheckAll_stateChanged(int state);
    void on_deleteOffLineConfItem(OffLineConfListItem *item, OffLineConfInfo *info);
    void on_checkBoxOffLineConfItem(OffLineConfListItem *item, OffLineConfInfo *info, int state);
    void on_stateOffLineConfItem(OffLineConfListItem *item, OffLineConfInfo *info);
    void on_btnOffLineConfUploadVoice_clicked();
    void on_btnOffLineConfSelectFile_clicked();
    void on_btnCreateOffLineConfSave_clicked();
    void on_btnCreateOffLineConfCancel_clicked();

    // Fast transcription: list, upload form, task state.
    void on_btnVoiceFastSearch_clicked();
    void on_btnVoiceFastPagePrev_clicked();
    void on_btnVoiceFastPageNext_clicked();
    void on_btnVoiceFastPageRefresh_clicked();
    void on_btnVoiceFastAllDelete_clicked();
    void on_chkVoiceFastCheckAll_stateChanged(int state);
    void on_deleteVoiceFastItem(VoiceFastListItem *item, VoiceFastInfo *info);
    void on_checkBoxVoiceFastItem(VoiceFastListItem *item, VoiceFastInfo *info, int state);
    void on_stateVoiceFastItem(VoiceFastListItem *item, VoiceFastInfo *info);
    void on_btnVoiceFastUploadVoice_clicked();
    void on_btnVoiceFastSelectFile_clicked();
    void on_btnCreateVoiceFastSave_clicked();
    void on_btnCreateVoiceFastCancel_clicked();

    // Replacement words.
    void on_btnTabReplaceWord_clicked();
    void on_btnReplaceWordSearch_clicked();
    void on_btnReplaceWordPagePrev_clicked();
    void on_btnReplaceWordPageNext_clicked();
    void on_btnReplaceWordPageRefresh_clicked();
    void on_btnReplaceWordAllDelete_clicked();
    void on_chkReplaceWordCheckAll_stateChanged(int state);
    void on_deleteReplaceWordItem(ReplaceWordListItem *item, ReplaceWordInfo *info);
    void on_checkBoxReplaceWordItem(ReplaceWordListItem *item, ReplaceWordInfo *info, int state);
    void on_modifyReplaceWordItem(ReplaceWordListItem *item, ReplaceWordInfo *info);
    void on_btnReplaceWordCreate_clicked();
    void on_btnCreateReplaceWordCancel_clicked();
    void on_btnCreateReplaceWordSave_clicked();

    // Common words.
    void on_btnTabCommonWord_clicked();
    void on_btnCommonWordSearch_clicked();
    void on_btnCommonWordPagePrev_clicked();
    void on_btnCommonWordPageNext_clicked();
    void on_btnCommonWordPageRefresh_clicked();
    void on_btnCommonWordAllDelete_clicked();
    void on_chkCommonWordCheckAll_stateChanged(int state);
    void on_deleteCommonWordItem(CommonWordListItem *item, CommonWordInfo *info);
    void on_checkBoxCommonWordItem(CommonWordListItem *item, CommonWordInfo *info, int state);
    void on_modifyCommonWordItem(CommonWordListItem *item, CommonWordInfo *info);
    void on_btnCommonWordCreate_clicked();
    void on_btnCreateCommonWordCancel_clicked();
    void on_btnCreateCommonWordSave_clicked();

    // Editors (the three record editors, player, waveform, download): -- editor slots --
    void on_editRealTimeConfItem(RealTimeConfListItem *item, RealTimeConfInfo *info);
    void on_modifyOffLineConfItem(OffLineConfListItem *item, OffLineConfInfo *info);
    void on_modifyVoiceFastItem(VoiceFastListItem *item, VoiceFastInfo *info);
    void on_btnRealTimeConfModifyPlay_clicked();
    void on_btnRealTimeConfModifyBefore_clicked();
    void on_btnRealTimeConfModifyNext_clicked();
    void on_btnRealTimeConfModifySave_clicked();
    void on_btnRealTimeConfModifyBack_clicked();
    void on_btnOffLineConfModifyPlay_clicked();
    void on_btnOffLineConfModifyBefore_clicked();
    void on_btnOffLineConfModifyNext_clicked();
    void on_btnOffLineConfModifySave_clicked();
    void on_btnOffLineConfModifyBack_clicked();
    void on_btnVoiceFastModifyPlay_clicked();
    void on_btnVoiceFastModifyBefore_clicked();
    void on_btnVoiceFastModifyNext_clicked();
    void on_btnVoiceFastModifySave_clicked();
    void on_btnVoiceFastModifyBack_clicked();
    // The shared player's notifications.
    void mediaStateChanged(QMediaPlayer::State state);
    void mediaDurationChanged(qint64 duration);
    void mediaPositionChanged(qint64 position);
    void mousePress(QMouseEvent *event);
    void mouseRelease(QMouseEvent *event);
    void downLoadDealData();
    void downLoadProcess(qint64 received, qint64 total);
    void downLoadError(QNetworkReply::NetworkError code);
    void downLoadFinished();

    // Word and archive exports: -- export slots --
    void on_btnRealTimeConfModifyExportWord_clicked();
    void on_btnOffLineConfModifyExportWord_clicked();
    void on_btnVoiceFastModifyExportWord_clicked();
    void on_btnRealTimeConfModifyExportTemp_clicked();
    void on_btnOffLineConfModifyExportTemp_clicked();
    void on_btnVoiceFastModifyExportTemp_clicked();
    void on_btnRealTimeConfModifyExportTolvi_clicked();
    void on_btnRealTimeConfImport_clicked();

    // Text training page: -- training slots --
    void on_btnTabTxtTrain_clicked();
    void on_btnTxtTrainSearch_clicked();
    void on_btnTxtTrainPagePrev_clicked();
    void on_btnTxtTrainPageNext_clicked();
    void on_btnTxtTrainPageRefresh_clicked();
    void on_btnTxtTrainAllDelete_clicked();
    void on_chkTxtTrainCheckAll_stateChanged(int state);
    void on_btnTxtTrainCreate_clicked();
    void on_btnTxtTrainCreateImport_clicked();
    void on_btnTxtTrainCreateSave_clicked();
    void on_btnTxtTrainCreateCancel_clicked();
    void on_deleteTxtTrainItem(TxtTrainListItem *item, TxtTrainInfo *info);
    void on_enabledTxtTrainItem(TxtTrainListItem *item, TxtTrainInfo *info);
    void on_disabledTxtTrainItem(TxtTrainListItem *item, TxtTrainInfo *info);
    void on_trainTxtTrainItem(TxtTrainListItem *item, TxtTrainInfo *info);
    void on_checkBoxTxtTrainItem(TxtTrainListItem *item, TxtTrainInfo *info, int state);

    // User management page: -- user slots --
    void on_btnTabUserManage_clicked();
    void GetUserManagePageList();
    void on_btnUserManageSearch_clicked();
    void on_btnUserManagePagePrev_clicked();
    void on_btnUserManagePageNext_clicked();
    void on_btnUserManagePageRefresh_clicked();
    void on_btnUserManageAllDelete_clicked();
    void on_chkUserManageCheckAll_stateChanged(int state);
    void on_deleteUserItem(UserManageListItem *item, UserItemData *info);
    void on_modifyUserItem(UserManageListItem *item, UserItemData *info);
    void on_checkBoxUserItem(UserManageListItem *item, UserItemData *info, int change);
    void on_btnUserManageCreate_clicked();
    void on_btnCreateUserCancel_clicked();
    void on_btnCreateUserSave_clicked();
    void slot_UserManage_refresh();

    // Meeting plans page: -- plan slots --
    void on_btnConfPlan_clicked();
    void on_btnTabConfPlan_clicked();
    void GetConferencePlanPageList();
    void on_btnConferencePlanSearch_clicked();
    void on_btnConferencePlanPagePrev_clicked();
    void on_btnConferencePlanPageNext_clicked();
    void on_btnConferencePlanPageRefresh_clicked();
    void on_btnConferencePlanAllDelete_clicked();
    void on_chkConferencePlanCheckAll_stateChanged(int state);
    void on_btnConferencePlanCreate_clicked();
    void on_btnCreateConferencePlanCancel_clicked();
    void on_btnCreateConferencePlanSave_clicked();
    void on_btnConferencePlanTemplate_clicked();
    void on_deleteConferencePlanItem(ConferencePlanListItem *item, ConferencePlanInfo *info);
    void on_modifyConferencePlanItem(ConferencePlanListItem *item, ConferencePlanInfo *info);
    void on_exportDocConferencePlanItem(ConferencePlanListItem *item, ConferencePlanInfo *info);
    void on_checkBoxConferencePlanItem(ConferencePlanListItem *item, ConferencePlanInfo *info, int change);

    // Participants page: -- participant slots --
    void on_btnTabSystemSet_clicked();
    void GetCanHuiRenPageList();
    void on_btnCanHuiRenSearch_clicked();
    void on_btnCanHuiRenPagePrev_clicked();
    void on_btnCanHuiRenPageNext_clicked();
    void on_btnCanHuiRenPageRefresh_clicked();
    void on_btnCanHuiRenAllDelete_clicked();
    void on_chkCanHuiRenCheckAll_stateChanged(int state);
    void on_deleteCanHuiRenItem(CanHuiRenListItem *item, CanHuiRenInfo *info);
    void on_modifyCanHuiRenItem(CanHuiRenListItem *item, CanHuiRenInfo *info);
    void on_stateCanHuiRenItem(CanHuiRenListItem *item, CanHuiRenInfo *info);
    void on_checkBoxCanHuiRenItem(CanHuiRenListItem *item, CanHuiRenInfo *info, int state);
    void on_btnCanHuiRenCreate_clicked();
    void on_btnCanHuiRenRegVoiceRecorder_clicked();
    void on_btnCanHuiRenRecordPlay_clicked();
    void on_btnCanHuiRenRecordCancel_clicked();
    void on_btnCreateCanHuiRenSave_clicked();
    void on_btnCreateCanHuiRenCancel_clicked();
    void slot_CanHuiRen_refresh();
    // The sample recorder's reports.
    void slot_CanHuiRenRecordStateChanged(QAudio::State state);
    void slot_CanHuiRenPlayStateChanged(QMediaPlayer::State state);
    void slot_CanHuiRenPlayDurationChanged(qint64 duration);
    void slot_CanHuiRenPlayPositionChanged(qint64 position);
    void slot_CanHuiRenRecordLevel(double level);
    void slot_CanHuiRenRecordFilePath(QString path);
    void slot_CanHuiRenRecordWait(qint64 remainMs);
    void slot_CanHuiRenRecordError(QString message);

    // Subtitle mode of the live page.
    void on_radRealTimeConfStartClose_toggled(bool checked);
    void on_radRealTimeConfStartSubtitle_toggled(bool checked);
    void on_radRealTimeConfStartFullScreen_toggled(bool checked);

    // Voice clip page: -- clip slots --
    void on_btnVoiceClipImportVoice_clicked();
    void on_btnVoiceClipPlay_clicked();
    void on_btnVoiceClipCloseVoice_clicked();
    void on_btnVoiceClipExportVoice_clicked();
    void on_btnVoiceClipExportVoiceFast_clicked();
    // The range edits and the plot keep each other equal (milliseconds).
    void slot_StartTimeChanged(const QTime &time);
    void slot_EndTimeChanged(const QTime &time);
    void slot_change_clipduration(qint64 startTime, qint64 endTime);
    void slot_change_playtime(qint64 playTime);

    // Live meeting page and its monitor: -- live slots --
    void on_startRealTimeConfItem(RealTimeConfListItem *item, RealTimeConfInfo *info);
    void on_btnStartRecordRealtimeConf_clicked();
    void on_btnStopRecordRealtimeConf_clicked();
    void on_btnRealTimeConfStartPlay_clicked();
    void on_btnRealTimeConfStartSave_clicked();
    void on_btnRealTimeConfStartBack_clicked();
    void stopRecordUiSpTxt();
    // The live monitor's reports.
    void slot_RealTimeConfStartDurationChanged(qint64 duration, QVector<double> points, int count);
    void slot_RealTimeConfStartPositionChanged(qint64 position, qint64 duration);
    void slot_RealTimeConfStartStateChanged(QAudio::State state);

    // In-meeting participants and check-in: -- live participant slots --
    void on_btnTabRealTimeConfCanHuiRen_clicked();
    void on_btnRealTimeConfStartDisRep_clicked();
    void getRtcCanHuiRenPageList();
    void on_selectedRtcCanHuiRenItem(class RealTimeConfCanHuiRenListItem *item, class RtcCanHuiRenInfo *info);
    void on_checkedRtcCanHuiRenItem(class RealTimeConfCanHuiRenListItem *item, class RtcCanHuiRenInfo *info);
    void on_btnRtcCanHuiRenCheckedRecorder_clicked();
    void on_btnRtcCanHuiRenRecordCancel_clicked();
    void slot_RealTimeConfQianDao_refresh();
    // The check-in recorder's reports.
    void slot_RtcCanHuiRenRecordLevel(double level);
    void slot_RtcCanHuiRenRecordWait(qint64 remainMs);
    void slot_RtcCanHuiRenRecordError(QString message);

    // In-meeting replacement and common words: -- live word slots --
    void getRealTimeConfCommonWord();
    void getRealTimeConfReplaceList();
    void on_btnTabRealTimeConfReplace_clicked();
    void on_modifyRtcReplaceItem(class RealTimeConfReplaceListItem *item, class RtcReplaceInfo *info);

private:
    // Construction steps.
    void readStoredLogin();
    void keepApplicationFace(QWidget *page);
    void initTray();
    void initLoadingLayer();
    void initRealTimeConfListPage();
    void initOffLineAndFastListPages();
    void initWordPages();
    void initSpeech();
    void initView();
    void initLaterPagesView();
    void initMoreMenu();
    void initWorkers();
    void stopWorkers();
    void initEditors();
    void connectWavePlots(const QList<class QCustomPlot *> &plots);
    void initTrainPage();
    void initUserPage();
    void initPlanPage();
    void initCanHuiRenPage();
    void initClipPage();

    // A last-folder setting: the folder a file dialog starts in, and the
    // folder of the file chosen, remembered with a trailing "/".
    QString lastFolder(const QString &key) const;
    void rememberFolder(const QString &key, const QString &filePath);

    // Navigation helpers.
    void openFirstPage();
    void enterPage(int index, bool fromHomePage);
    // The leave gate: true when the current work page may give way to the
    // page given (another work page, the home page or the my-info page);
    // otherwise the user is told why and false comes back.
    bool leaveGatePasses(int target);
    void enableTabButtonsExcept(int index);
    ListPageBase *listPage(int index) const;

    // Frame helpers.
    // The subtitle strip (in a host window of its own) and the full-screen
    // subtitle window; both are made hidden.
    void initSubtitleWindows();
    std::unique_ptr<QWidget> m_widgetSubtitle;
    class frmSubtitle *m_frmSubtitle = nullptr;
    class frmFullScreen *m_frmFullScreen = nullptr;
    int m_SubtitleState = MainRadioClose;
    void setSubtitleMode(MainSubtitleState state);
    void setTrayShown(bool shown);
    void exitApplication();

    // Form helpers: -- forms --
    // The model list of a page's form (real-time, offline or fast), all
    // loaded the same way.
    void loadModelList(MainTabMenu page);
    // The offline meeting and fast transcription upload forms are one form;
    // the page says which.
    void openUploadForm(MainTabMenu page);
    void chooseUploadFile(MainTabMenu page);
    void saveUploadForm(MainTabMenu page);
    void cancelUploadForm(MainTabMenu page);

    // Polling helpers: -- polling --
    // One poll serves both the offline and the fast page; the page says
    // which endpoint, inner pages and list it uses.
    void startTaskPoll(MainTabMenu page, int taskId);
    void pollTask(MainTabMenu page, int taskId);
    void askTaskState(MainTabMenu page, bool listed, int taskId);
    void endTaskPoll(MainTabMenu page, const QString &failure);
    void releaseTaskPoll();

    // Upload registration helpers: -- upload --
    // Starts one upload with the login identity added. Every field of the
    // upload worker is set, empty where the starter has none, so nothing of
    // an earlier upload reaches the server again.
    using UploadJob = UploadVoiceThread::Fields;
    void startUpload(UploadJob job);
    // Where a finished upload is registered, by its path word; null for a
    // word without a route.
    struct UploadRoute;
    static const UploadRoute *uploadRoute(const QString &path);

    // Live page helpers and state: -- live --
    void ShowSpeechMsg(const SpeechCb &cb);
    // The engine has stopped recognising (refused or unreachable) while the
    // recording goes on: the page says why.
    void showRecognitionError(const QString &message);
    void initLivePage();
    void releaseLivePage();
    void showLivePage(const QJsonObject &data);
    void fillLiveDevices();
    void startLiveRecording();
    // A real-time upload is registered: the live page's own stop saves the
    // transcript first; then the list reloads.
    void liveUploadRegistered(const QString &newId);
    // Keeping the meeting's recording (CMainWndLiveKeep.cpp).
    void initLiveKeeping();
    void markLiveRecordingUnsent();
    void recoverLiveRecording();
    void offerUnsentLiveRecording();
    UploadJob liveUploadJob() const;
    void startLiveUpload(const UploadJob &job, bool saveAfter);
    void liveStopFinished();
    void uploadStoppedRecording();
    // A failed upload or registration: true when it was the live page's
    // upload, which the user was offered to send again.
    bool liveUploadFailed(const QString &message);
    // Stops a running recording and writes its WAV file.
    void keepLiveRecording();
    // The live meeting's final sentences are kept on disk until a save of
    // the page has them (CMainWndLiveKeep.cpp).
    void keepLiveSentence(const QString &resultId, int startMs, int endMs, const QString &text);
    bool restoreLiveSentences(QString *transcript);
    void sayLiveSentencesRestored();
    void liveTranscriptSaved(const QString &content);
    QString liveWorkAtStake() const;
    struct LiveUpload
    {
        UploadJob job;
        bool saveAfter = false; // the live stop's upload saves the transcript once registered
        bool active = false;
    };
    LiveUpload m_LiveUpload;
    // The stop waits for the engine's last sentences before it uploads.
    bool m_LiveStopFinishing = false;
    bool m_LiveOfferUpload = false;
    // Where this recording starts on the meeting's timeline: the length of
    // what the meeting recorded before (ms).
    qint64 m_LiveTimelineMs = 0;
    void initLiveMonitor();
    void clearLiveMonitor();
    // The clock of a meeting opened with a recording shows its length.
    void showLiveRecordedLength();
    // 播放 shows what the monitor is doing, and is offered only while the
    // monitor holds audio.
    void showLivePlayState();
    // A start, a stop or an opened meeting ends a chosen sentence's playing.
    void endLiveSentenceRange();
    void scheduleLiveRedraw();
    QTimer *m_LiveRedrawTimer = nullptr;
    int m_SpeechSentenceNum = 0;
    QString m_CurContext;
    QString m_RealtimeCanHuiRen;
    QString m_RealtimeCanHuiQiandao;
    qint64 m_RealtimeStartTime = 0;
    qint64 m_RealtimeEndTime = 0;
    qint64 m_RealtimeStartRecordTime = 0;

    // In-meeting participants helpers and state: -- live participants --
    void initLiveCanHuiRen();
    // A recording has ended: back to the cards, and the sample goes up; a
    // recording that kept no sample is reported instead.
    void finishRtcCanHuiRenSample();
    // The check-in recorder at rest: meter off, record picture, no countdown.
    void resetRtcCanHuiRenRecorder();
    static int m_RealTimeConfCanHuiRenId;
    // The sample of the check-in under way; empty when there is none to record.
    QString m_CanHuiRenCheckedPath;
    // The check-in recorder; lives as long as the window.
    RecordPlayer *m_RecordChecked = nullptr;

    // In-meeting words helpers and state: -- live words --
    void initLiveWords();
    // The reply of the replacement list or of a switch: the whole list as
    // the server has it, shown in place of the cards and, for the enabled
    // pairs, handed to the recognition client.
    void showRtcReplaceReply(const QByteArray &body);
    // As last handed to the recognition client: the enabled replacement
    // objects of the last list, and the common words of the last meeting
    // opened.
    QJsonArray m_ReplaceWordEnableArray;
    QJsonArray m_CommonWordEnableArray;

    // Editor helpers and state: -- editors --
    // One record editor's widgets and state; the three editors differ only
    // in these.
    struct Editor
    {
        MainTabMenu tab;
        QString word;        // model word, endpoint word and folder name
        QString pageFile;    // the editor page in the resources
        QWebEngineView *view;
        QStackedWidget *stack;
        int pageIndex;       // the editor's page in stack
        QPushButton *play;
        QPushButton *before;
        QPushButton *next;
        QLabel *tip;
        QLabel *timeLabel;
        QLabel *durationLabel;
        QCustomPlot *plot;
        PreviewPage *bridge;
        QString *wavUrl;
        QString *wavPath;
        int *taskId;
    };
    // The editor of a record tab (0 to 2); null for other tabs.
    std::unique_ptr<Editor> editorOf(int tab);
    // The four editor views' web pages are made when a page is first
    // loaded, or once the window is on screen; then each view loads its page
    // ahead, so that the first record opened finds the web engine ready.
    struct EditorPage
    {
        QWebEngineView *view;
        PreviewPage *bridge;
        const char *file;
    };
    QVector<EditorPage> editorPages() const;
    void loadEditorPage(QWebEngineView *view, const QString &pageFile);
    void prepareEditorPages();
    void completeConstruction();
    void warmUpEditorPages();
    void openEditor(MainTabMenu tab, bool listed, int taskId);
    void showEditorPage(const Editor &e, const QJsonObject &data);
    void startDownload(const Editor &e, const QString &url);
    // Ends the download in flight, if any, without a word: its finish is
    // never handled and its partial file goes.
    void dropDownload();
    // Fails the download in flight, once, when it passes its declared size
    // or would leave the disk nearly full; `incoming` 0 for its headers.
    void checkDownloadRoom(qint64 incoming);
    void failDownload(const QString &why);
    void showDownloadFailure(QLabel *tip);
    void loadVoice(const QString &wavPath);
    void togglePlay();
    // Plays the editors' and the clip page's file, from where it stands or
    // from `ms`.
    void playMedia();
    void playMediaFrom(qint64 ms);
    // Sets the file again and plays it from `ms`.
    void replayMediaFrom(qint64 ms);
    // Plays the page named by an editor's model from `ms` on its timeline.
    void playPageFrom(const QString &model, qint64 ms);
    void stepSentence(MainTabMenu tab, bool forward);
    void saveEditor(MainTabMenu tab);
    void leaveEditor(MainTabMenu tab);
    void resetEditMarks();
    void drawWave(QCustomPlot *plot, const DoubleVector &points, int len);
    // The plot that a press or release on tab's waveform belongs to.
    QCustomPlot *wavePlotOf(int tab) const;
    void moveCursor(QCustomPlot *plot, double key);
    void showSaveTip(QLabel *tip, bool saved);
    PreviewPage *m_RealTimeConfStartPreviewPage = nullptr;
    PreviewPage *m_RealTimeConfModifyPreviewPage = nullptr;
    PreviewPage *m_OffLineConfModifyPreviewPage = nullptr;
    PreviewPage *m_VoiceFastModifyPreviewPage = nullptr;
    QString m_RealTimeConfWavUrl;
    QString m_RealTimeConfWavPath;
    QString m_OffLineConfWavUrl;
    QString m_OffLineConfWavPath;
    QString m_VoiceFastWavUrl;
    QString m_VoiceFastWavPath;
    WAVFILEHEADER m_wavFileHeader;
    QPen m_WavePaintPen;
    QPen m_WavePlayPen;
    bool m_MousePress = false;
    bool m_WebIsEdit = false;
    // The open editor's content is saved; Back and the exports need it.
    bool m_WebEditSave = true;
    bool m_IsRealTime = false;
    int m_WebEditIndex = 0;
    qint64 m_WebEditStartTime = 0;
    qint64 m_WebEditEndTime = 0;
    QNetworkAccessManager *m_DownManager = nullptr;
    QNetworkReply *m_DownReply = nullptr;
    QFile m_DownLoadFile;
    qint64 m_DownReceivedBytes = 0;
    bool m_DownIsDownLoadError = false;
    // Ends a download that has received nothing for the page request limit.
    QTimer *m_DownStallTimer = nullptr;

    // The background workers, each on a thread that lives as long as the
    // window.
    QThread *m_ExportDocMainThread = nullptr;
    ExportDocThread *m_ExportDocThread = nullptr;
    QThread *m_ExportTolviMainThread = nullptr;
    ExportTolviThread *m_ExportTolviThread = nullptr;
    QThread *m_ImportTrainMainThread = nullptr;
    ImportTrainThread *m_ImportTrainThread = nullptr;
    QThread *m_ExportClipVoiceMainThread = nullptr;
    ExportClipVoiceThread *m_ExportClipVoiceThread = nullptr;

    // Export helpers: -- exports --
    // The Word export of one editor (a record page).
    void exportWord(MainTabMenu editor);
    // Opens the working copy of a template for the user to edit, made
    // writable for its owner.
    void openTemplate(const QString &templateName);
    // The working copy of a template in data/template, made from the
    // resources when missing; empty after showing `folderFailure` or
    // "资源不存在！".
    QString templateCopy(const QString &templateName, const QString &folderFailure);
    // The save dialog of an export: the last folder of `settingKey` (none at
    // first) and a new name; the chosen path, empty when cancelled.
    QString askExportTarget(const QString &title, const QString &suffix, const QString &settingKey);
    // The record open in an editor, fetched with "getinfo" under the overlay;
    // false after the overlay was hidden and the failure shown.
    bool fetchRecord(const QString &endpoint, int taskId, QJsonObject *record);

    // Training page helpers and state: -- training --
public:
    static QList<TxtTrainInfo *> m_TxtTrainListDatas;
    static QList<int> m_TxtTrainCheckeds;
    // The wait between two polls of a training's state (30 s; tests shorten it).
    static void setTrainPollInterval(int ms);
    QTimer *trainStateTimer() const { return m_TxtTrainStateTimer; }
    void GetTxtTrainPageList();

private:
    void WaitTrainTxtTrainResult(int trainId);
    void SetImportTrainContent(const QString &content);
    // Switches a listed text on or off ("trainenable", "traindisable").
    void switchTxtTrain(TxtTrainInfo *info, const QString &action);
    // Posts one training action for a text, with the login identity.
    QByteArray postTxtTrain(const QString &action, int trainId) const;
    void followTraining(int trainId);
    // The end of a followed training: the overlay goes, and the list starts
    // afresh when it is on display.
    void endTraining(bool reload);
    // The list's first page without key word, the form emptied.
    void resetTxtTrainPage();
    std::unique_ptr<ListPage<TxtTrainInfo, TxtTrainListItem>> m_TxtTrainPage;
    QTimer *m_TxtTrainStateTimer = nullptr;
    int m_TxtTrainFollowedId = 0;

    // User page helpers and state: -- users --
    static QList<UserItemData *> m_UserListDatas;
    static QList<int> m_UserCheckeds;
    std::unique_ptr<ListPage<UserItemData, UserManageListItem>> m_UserPage;
    // The account save's request ("CreateUser" or "ModifyUser"); empty after
    // a check failed, which warned and focused its field.
    FormFields userSaveRequest();

    // Plan page helpers and state: -- plans --
    static QList<ConferencePlanInfo *> m_ConferencePlanListDatas;
    static QList<int> m_ConferencePlanCheckeds;
    std::unique_ptr<ListPage<ConferencePlanInfo, ConferencePlanListItem>> m_ConferencePlanPage;
    // The plan form's checks, each warning and focusing its field.
    bool checkConferencePlanForm();

    // Participants page helpers and state: -- participants --
    static QList<CanHuiRenInfo *> m_CanHuiRenListDatas;
    static QList<int> m_CanHuiRenCheckeds;
    std::unique_ptr<ListPage<CanHuiRenInfo, CanHuiRenListItem>> m_CanHuiRenPage;
    // The page's own sample recorder and player; lives as long as the window.
    RecordPlayer *m_RecordPlayer = nullptr;
    // Where the form's sample is recorded and looked for: always inside
    // data/canhuiren, whatever the server names.
    QString m_CanHuiRenRegVoicePath;
    void initCanHuiRenForm();
    void stopCanHuiRenCapture();
    void fillCanHuiRenForm(const QJsonObject &data);
    // The recording has ended (stop, limit or failure): idle meter, record
    // button, and the player when there is a sample.
    void endCanHuiRenRecording();
    // The same after a stop by the user or the limit, telling the user when
    // the recording kept no sample.
    void finishCanHuiRenRecording();
    void saveCanHuiRenRecord(int id, const QString &trueName, const QString &sample);

    // Clip page helpers and state: -- clip --
    void LoadVoiceClipVoice(const QString &wavPath);
    void exportClip(const QString &exportType);
    void handClipToFastForm(const QString &clipPath);
    // The shortest range the edits allow: 10 s, or the whole of a shorter file.
    qint64 minClipMs() const;
    QString m_VoiceClipFilePath;    // the open file, source of every export
    QString m_VoiceClipLoadingPath; // the file being loaded; open once its load completes
    qint64 m_VoiceClipDuration = 0;
    // Shows a loaded recording on the clip page (called by the loader's completion on tab 3).
    void showLoadedClip(const DoubleVector &points, int len, qint64 duration);

    CMainWndForm *ui;
    bool m_PagesBuilt = false;
    bool m_bDrag = false;
    QPoint mouseStartPoint;
    QPoint windowTopLeftPoint;
    QSystemTrayIcon *m_SysTrayIcon = nullptr;
    QAction *m_ActionDisplay = nullptr;
    QAction *m_ActionHidden = nullptr;
    QAction *m_ActionExit = nullptr;
    QMenu *m_SysTrayMenu = nullptr;
    QMenu *m_MoreMenu = nullptr;

    // Paging state of the list on display (one list is shown at a time).
    int m_CurPage = 1;
    int m_PagerCount = 1;
    int m_PageSize = 8;
    int m_Total = 0;
    QString m_KeyWord;

    // The loading overlay.
    QWidget *m_pLoadingLayer = nullptr;
    QHBoxLayout *m_LoadingLayout = nullptr;
    QWidget *m_LoadWrapWidget = nullptr;
    QVBoxLayout *m_LoadWrapLayout = nullptr;
    QWidget *m_LoadMsgWidget = nullptr;
    QHBoxLayout *m_LoadMsgLayout = nullptr;
    QLabel *m_LoadMsgLabel = nullptr;
    Loading *m_loadMovie = nullptr;
    QWidget *m_LoadRingWidget = nullptr;
    QHBoxLayout *m_LoadRingLayout = nullptr;
    RingsProgressbar *m_RingsProgressbar = nullptr;
    // The overlay of a meeting being opened waits for its live page.
    void holdLoadingForLivePage();
    QTimer *m_LivePageLoadLimit = nullptr;

    QTimer *m_PageLoadTimer = nullptr;
    QTimer *m_TaskStateScannTimer = nullptr;

    int m_LoginUserId = 0;
    QString m_LoginUserName;
    QString m_LoginAsrEngineIp;
    QSettings *m_Setting = nullptr;
    QString m_CurrentPath;
    QString m_CurDataPath;
    std::unique_ptr<QMediaPlayer> m_mediaPlayer;
    // The paused player was moved (a chosen sentence waiting at its start).
    bool m_MediaSoughtWhilePaused = false;

    // The list-page mechanism of each record page.
    std::unique_ptr<ListPage<RealTimeConfInfo, RealTimeConfListItem>> m_RealTimeConfPage;
    std::unique_ptr<ListPage<OffLineConfInfo, OffLineConfListItem>> m_OffLineConfPage;
    std::unique_ptr<ListPage<VoiceFastInfo, VoiceFastListItem>> m_VoiceFastPage;
    std::unique_ptr<ListPage<ReplaceWordInfo, ReplaceWordListItem>> m_ReplaceWordPage;
    std::unique_ptr<ListPage<CommonWordInfo, CommonWordListItem>> m_CommonWordPage;

    RecordSpeech *m_RecordSpeech = nullptr;
    UploadVoiceThread m_UploadVoice;

    // The window for static callbacks and timers; null when there is none.
    static CMainWnd *m_MainWnd;
    static MainTabMenu m_MainTabMenu;
    // Set once the user confirmed the exit: recognition events are ignored.
    bool m_IsClose = false;
    // A running recording is being kept on the way out (quitting, a
    // termination signal, the session's end): nobody is there to answer a
    // box about it.
    bool m_KeepingOnExit = false;
};
