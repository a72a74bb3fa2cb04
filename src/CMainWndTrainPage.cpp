// The text training page: the user's training texts, a form that creates
// one (typed, or imported from a file by the import worker), and training
// on the server, followed by a state poll until the text is deployed.
#include "CMainWnd.h"

#include "FileDialog.h"
#include "ListPage.h"
#include "ServerReply.h"
#include "UiHelper.h"
#include "item/TxtTrainListItem.h"
#include "public/WorkerResult.h"
#include "CMainWndForm.h"

#include <QLabel>
#include <QTimer>

QList<TxtTrainInfo *> CMainWnd::m_TxtTrainListDatas;
QList<int> CMainWnd::m_TxtTrainCheckeds;

namespace {

const QString kEndpoint = QStringLiteral("txttrain");
const QString kTrainingText = QStringLiteral("正在训练中...");
const QString kImportFilter = QStringLiteral("RTF(*.rtf);;Word(*.doc *.docx);;Excel(*.csv *.xlsx *.xls);;"
                                             "PPT(*.ppt *.pptx);;PDF(*.pdf);;Text(*.txt);;WORD(*.doc *.docx)");

int g_trainPollInterval = 30000;

// The import worker's type word of a file, by its suffix as written; empty
// for a file no reader takes (the dialog also offers .doc, .xls, .xlsx,
// .ppt, .pptx and .pdf, which nothing can read).
QString importType(const QString &path)
{
    for (const QString type : {QStringLiteral("docx"), QStringLiteral("rtf"), QStringLiteral("csv"),
                               QStringLiteral("txt")}) {
        if (path.endsWith(QLatin1Char('.') + type))
            return type;
    }
    return QString();
}

// A refusal of the server: its message, or a general one when it has none.
void warnRefusal(const ServerReply &reply)
{
    UiHelper::ShowMessageBoxWarn(reply.message().isEmpty() ? QStringLiteral("操作失败!") : reply.message());
}

// Warns of a failed form check and puts the keyboard in the field.
bool refuse(QWidget *field, const QString &text)
{
    field->setFocus();
    UiHelper::ShowMessageBoxInfo(text);
    return false;
}

} // namespace

void CMainWnd::setTrainPollInterval(int ms)
{
    g_trainPollInterval = ms;
}

void CMainWnd::initTrainPage()
{
    ListPageOptions options;
    options.endpoint = kEndpoint;
    options.cardSize = QSize(280, 245);
    options.deleteManyKey = QStringLiteral("trainids");
    options.deleteOneKey = QStringLiteral("trainid");
    options.keepSearchOnEntry = true;
    options.listPageAfterLoad = true;
    m_TxtTrainPage.reset(new ListPage<TxtTrainInfo, TxtTrainListItem>(
        this,
        {ui->editTxtTrainKeyword, ui->listWidgetTxtTrain, ui->chkTxtTrainCheckAll, ui->labTxtTrainPage,
         ui->btnTxtTrainPagePrev, ui->btnTxtTrainPageNext, ui->stackedTxtTrain},
        options, m_TxtTrainListDatas, m_TxtTrainCheckeds, &TxtTrainInfo::TxtTrain_Id, &TxtTrainInfo::fromJson,
        [this](TxtTrainListItem *card) {
            connect(card, &TxtTrainListItem::deleteItem, this, &CMainWnd::on_deleteTxtTrainItem);
            connect(card, &TxtTrainListItem::enabledItem, this, &CMainWnd::on_enabledTxtTrainItem);
            connect(card, &TxtTrainListItem::disabledItem, this, &CMainWnd::on_disabledTxtTrainItem);
            connect(card, &TxtTrainListItem::trainItem, this, &CMainWnd::on_trainTxtTrainItem);
            connect(card, &TxtTrainListItem::checkBoxItem, this, &CMainWnd::on_checkBoxTxtTrainItem);
        }));

    // A stored text is never changed from here: the form only creates.
    ListPageForm form;
    form.saveAction = QStringLiteral("createrecord");
    form.createOnly = true;
    form.showRefusalMessage = true;
    form.reset = [this] {
        ui->txtTxtTrainName->clear();
        ui->editCreateTxtTrainContent->clear();
    };
    // Name and text go as typed, blanks included.
    form.check = [this] {
        const QString content = ui->editCreateTxtTrainContent->toPlainText();
        if (ui->txtTxtTrainName->text().isEmpty())
            return refuse(ui->txtTxtTrainName, QStringLiteral("请输入文本名称！"));
        if (content.isEmpty())
            return refuse(ui->editCreateTxtTrainContent, QStringLiteral("请输入要训练的文本！"));
        if (content.size() <= 7)
            return refuse(ui->editCreateTxtTrainContent, QStringLiteral("待训练的文本不能少于4个词！"));
        return true;
    };
    form.fieldsAfterNewId = [this] {
        return ListPageForm::Fields{{QStringLiteral("TxtName"), ui->txtTxtTrainName->text()},
                                    {QStringLiteral("TxtContent"), ui->editCreateTxtTrainContent->toPlainText()}};
    };
    m_TxtTrainPage->setForm(form);
}

// The list.

void CMainWnd::on_btnTabTxtTrain_clicked()
{
    enterPage(MainTxtTrain, true);
    ui->btnTxtTrainAllDelete->hide();
}

void CMainWnd::GetTxtTrainPageList()
{
    m_TxtTrainPage->load();
}

void CMainWnd::on_btnTxtTrainSearch_clicked()
{
    m_TxtTrainPage->search();
}

void CMainWnd::on_btnTxtTrainPagePrev_clicked()
{
    m_TxtTrainPage->previousPage();
}

void CMainWnd::on_btnTxtTrainPageNext_clicked()
{
    m_TxtTrainPage->nextPage();
}

void CMainWnd::on_btnTxtTrainPageRefresh_clicked()
{
    m_TxtTrainPage->refresh();
}

void CMainWnd::on_btnTxtTrainAllDelete_clicked()
{
    m_TxtTrainPage->deleteTicked();
}

void CMainWnd::on_chkTxtTrainCheckAll_stateChanged(int state)
{
    m_TxtTrainPage->checkAll(state);
}

void CMainWnd::on_deleteTxtTrainItem(TxtTrainListItem *, TxtTrainInfo *info)
{
    m_TxtTrainPage->deleteOne(info);
}

void CMainWnd::on_checkBoxTxtTrainItem(TxtTrainListItem *, TxtTrainInfo *info, int state)
{
    m_TxtTrainPage->tick(info->TxtTrain_Id, state);
}

void CMainWnd::resetTxtTrainPage()
{
    ui->txtTxtTrainName->clear();
    ui->editCreateTxtTrainContent->clear();
    m_TxtTrainPage->restart();
}

QByteArray CMainWnd::postTxtTrain(const QString &action, int trainId) const
{
    return postToServer(kEndpoint, {{QStringLiteral("action"), action},
                                    {QStringLiteral("UserName"), m_LoginUserName},
                                    {QStringLiteral("UserId"), QString::number(m_LoginUserId)},
                                    {QStringLiteral("trainid"), QString::number(trainId)}});
}

// Enable and disable.

void CMainWnd::on_enabledTxtTrainItem(TxtTrainListItem *, TxtTrainInfo *info)
{
    switchTxtTrain(info, QStringLiteral("trainenable"));
}

void CMainWnd::on_disabledTxtTrainItem(TxtTrainListItem *, TxtTrainInfo *info)
{
    switchTxtTrain(info, QStringLiteral("traindisable"));
}

void CMainWnd::switchTxtTrain(TxtTrainInfo *info, const QString &action)
{
    // Nothing of the record is read once a request may have reloaded the list.
    const bool listed = m_TxtTrainPage->contains(info);
    const int trainId = listed ? info->TxtTrain_Id : 0;
    if (!listed) {
        UiHelper::ShowMessageBoxWarn(QStringLiteral("操作失败！"));
    } else if (trainId >= 1) {
        const ServerReply reply = ServerReply::parse(postTxtTrain(action, trainId));
        if (reply.isEmpty())
            UiHelper::ShowMessageBoxWarn(QStringLiteral("服务端出错!"));
        else if (reply.isSuccess())
            resetTxtTrainPage();
        else if (reply.isUsable())
            warnRefusal(reply);
    }
    // No overlay is shown for the switch, but none may outlive it.
    showLoading(false, QString(), 0);
}

// Training.

void CMainWnd::on_trainTxtTrainItem(TxtTrainListItem *, TxtTrainInfo *info)
{
    if (!m_TxtTrainPage->contains(info)) {
        UiHelper::ShowMessageBoxWarn(QStringLiteral("操作失败！"));
        return;
    }
    const int trainId = info->TxtTrain_Id;
    if (trainId < 1)
        return;
    showLoading(true, kTrainingText, 0);
    const ServerReply reply = ServerReply::parse(postTxtTrain(QStringLiteral("trainstart"), trainId));
    // A reply that is no usable answer must not leave the overlay up.
    if (!reply.isUsable()) {
        showLoading(false, QString(), 0);
        UiHelper::ShowMessageBoxWarn(QStringLiteral("服务端出错!"));
        return;
    }
    if (!reply.isSuccess()) {
        showLoading(false, QString(), 0);
        warnRefusal(reply);
        return;
    }
    const QString state = reply.message();
    if (state == QLatin1String("Ready") || state == QLatin1String("Deployed")) {
        showLoading(false, QString(), 0);
        resetTxtTrainPage();
        return;
    }
    followTraining(trainId);
}

void CMainWnd::followTraining(int trainId)
{
    if (!m_TxtTrainStateTimer) {
        m_TxtTrainStateTimer = new QTimer(this);
        connect(m_TxtTrainStateTimer, &QTimer::timeout, this, [this] {
            m_TxtTrainStateTimer->stop();
            WaitTrainTxtTrainResult(m_TxtTrainFollowedId);
        });
    }
    // A start while a training is followed only restarts the wait: the poll
    // stays with the training it began with.
    if (!m_TxtTrainStateTimer->isActive())
        m_TxtTrainFollowedId = trainId;
    m_TxtTrainStateTimer->start(g_trainPollInterval);
}

void CMainWnd::WaitTrainTxtTrainResult(int trainId)
{
    const ServerReply reply = ServerReply::parse(postTxtTrain(QStringLiteral("trainprogress"), trainId));
    if (!reply.isUsable()) {
        endTraining(false);
        UiHelper::ShowMessageBoxWarn(QStringLiteral("服务端出错!"));
        return;
    }
    if (!reply.isSuccess()) {
        endTraining(false);
        warnRefusal(reply);
        return;
    }
    const QString state = reply.message();
    if (state == QLatin1String("Training")) {
        m_TxtTrainStateTimer->start(g_trainPollInterval);
        return;
    }
    if (state == QLatin1String("Deployed") || state == QLatin1String("Ready")) {
        endTraining(true);
        return;
    }
    endTraining(false);
    UiHelper::ShowMessageBoxWarn(QStringLiteral("未知状态!") + state);
}

void CMainWnd::endTraining(bool reload)
{
    m_TxtTrainFollowedId = 0;
    if (m_MainTabMenu == MainTxtTrain) {
        showLoading(false, QString(), 0);
        if (reload)
            resetTxtTrainPage();
        return;
    }
    // Another page is on display: its paging and its own overlay are left
    // alone; only the training's overlay goes.
    if (m_LoadMsgLabel->text() == kTrainingText)
        showLoading(false, QString(), 0);
}

// The form and its import.

void CMainWnd::on_btnTxtTrainCreate_clicked()
{
    m_TxtTrainPage->createRecord();
}

void CMainWnd::on_btnTxtTrainCreateCancel_clicked()
{
    m_TxtTrainPage->cancelForm();
}

void CMainWnd::on_btnTxtTrainCreateSave_clicked()
{
    m_TxtTrainPage->saveForm();
}

void CMainWnd::on_btnTxtTrainCreateImport_clicked()
{
    const QString key = QStringLiteral("LastTrainPath");
    const QString path = FileDialog::getOpenFileName(this, QStringLiteral("导入文件"), lastFolder(key), kImportFilter);
    if (path.isEmpty())
        return;
    const QString type = importType(path);
    if (type.isEmpty()) {
        UiHelper::ShowMessageBoxWarn(QStringLiteral("请选择要导入的文件"));
        return;
    }
    rememberFolder(key, path);
    showLoading(true, QStringLiteral("正在导入文件内容..."), 0);
    // Every file, plain text too, is read on the worker's thread: a large
    // file must not hold the window.
    emit signal_import_train_file(type, path);
}

void CMainWnd::slot_import_train_file_result(uchar res, QString content)
{
    showLoading(false, QString(), 0);
    if (res != TOLV_SUCCESS) {
        UiHelper::ShowMessageBoxError(content);
        return;
    }
    SetImportTrainContent(content);
}

void CMainWnd::SetImportTrainContent(const QString &content)
{
    if (content.size() > 8)
        ui->editCreateTxtTrainContent->setPlainText(content);
    else
        UiHelper::ShowMessageBoxWarn(QStringLiteral("训练文本不能为空\n且不能少于4个词！"));
    showLoading(false, QString(), 0);
}
