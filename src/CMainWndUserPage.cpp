// The user management page: the server's accounts, created, edited and
// deleted. The client applies no rule on who may do what; the server's
// refusals are shown as it words them.
#include "CMainWnd.h"

#include "CommonUtils.h"
#include "ListPage.h"
#include "ServerReply.h"
#include "UiHelper.h"
#include "item/UserManageListItem.h"
#include "CMainWndForm.h"

QList<UserItemData *> CMainWnd::m_UserListDatas;
QList<int> CMainWnd::m_UserCheckeds;

namespace {

const QString kUserEndpoint = QStringLiteral("user");

// A refused entry: the focus goes to the field, which shows what was checked.
void refuseEntry(QLineEdit *field, const QString &checked, const QString &warning)
{
    field->setFocus();
    field->setText(checked);
    UiHelper::ShowMessageBoxWarn(warning);
}

bool outsideLength(const QString &text, int shortest)
{
    return text.length() < shortest || text.length() > 30;
}

QString flag(const QCheckBox *box)
{
    return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

void CMainWnd::initUserPage()
{
    ListPageOptions options;
    options.endpoint = kUserEndpoint;
    options.cardSize = QSize(280, 245);
    options.deleteManyAction = QStringLiteral("DelUsers");
    options.deleteManyKey = QStringLiteral("userids");
    options.deleteOneAction = QStringLiteral("DelUser");
    options.deleteOneKey = QStringLiteral("userid");
    options.nothingTickedText = QStringLiteral("请选择要删除的用户!");
    options.keepFormOnEntry = true;
    m_UserPage.reset(new ListPage<UserItemData, UserManageListItem>(
        this,
        {ui->editUserManageKeyword, ui->listWidgetUserManage, ui->chkUserManageCheckAll, ui->labUserManagePage,
         ui->btnUserManagePagePrev, ui->btnUserManagePageNext, ui->stackedUserManage, ui->labCreateUserTitle,
         ui->txtCreateUserId},
        options, m_UserListDatas, m_UserCheckeds, &UserItemData::User_Id, &UserItemData::fromJson,
        [this](UserManageListItem *card) {
            connect(card, &UserManageListItem::deleteItem, this, &CMainWnd::on_deleteUserItem);
            connect(card, &UserManageListItem::modifyItem, this, &CMainWnd::on_modifyUserItem);
            connect(card, &UserManageListItem::checkBoxItem, this, &CMainWnd::on_checkBoxUserItem);
        }));

    ListPageForm form;
    form.idKey = QStringLiteral("User_Id");
    form.infoKey = QStringLiteral("userid");
    form.createTitle = QStringLiteral("创建用户");
    form.editTitle = QStringLiteral("修改用户");
    form.unlistedText = QStringLiteral("操作失败！");
    // The account's reply carries no id of its own.
    form.idFromRecord = true;
    // A new account is an enabled ordinary user by default.
    form.reset = [this] {
        ui->txtUserName->setEnabled(true);
        for (QLineEdit *field : {ui->txtPassWord, ui->txtRePassWord, ui->txtUserName, ui->txtTrueName,
                                 ui->txtDepartment, ui->txtMobile})
            field->clear();
        ui->labRePassWord->show();
        ui->txtRePassWord->show();
        ui->chkUserLevel->setChecked(false);
        ui->chkUserAudit->setChecked(true);
    };
    // An account's name is fixed once made; the password stays unchanged
    // unless a new one is typed, so there is nothing to confirm.
    form.fill = [this](const QJsonObject &data) {
        ui->txtUserName->setText(data.value(QStringLiteral("UserName")).toString());
        ui->txtUserName->setEnabled(false);
        ui->txtPassWord->clear();
        ui->txtRePassWord->clear();
        ui->txtTrueName->setText(data.value(QStringLiteral("TrueName")).toString());
        ui->txtTrueName->setFocus();
        ui->txtDepartment->setText(data.value(QStringLiteral("Department")).toString());
        ui->txtMobile->setText(data.value(QStringLiteral("Mobile")).toString());
        ui->labRePassWord->hide();
        ui->txtRePassWord->hide();
        ui->chkUserLevel->setChecked(ServerReply::toInt(data.value(QStringLiteral("UserLevel"))) == 1);
        ui->chkUserAudit->setChecked(ServerReply::toInt(data.value(QStringLiteral("Audit"))) == 1);
    };
    m_UserPage->setForm(form);
}

void CMainWnd::on_btnTabUserManage_clicked()
{
    enterPage(MainUserManage, true);
}

void CMainWnd::GetUserManagePageList()
{
    m_UserPage->load();
}

void CMainWnd::on_btnUserManageSearch_clicked()
{
    m_UserPage->search();
}

void CMainWnd::on_btnUserManagePagePrev_clicked()
{
    m_UserPage->previousPage();
}

void CMainWnd::on_btnUserManagePageNext_clicked()
{
    m_UserPage->nextPage();
}

void CMainWnd::on_btnUserManagePageRefresh_clicked()
{
    m_UserPage->refresh();
}

void CMainWnd::on_btnUserManageAllDelete_clicked()
{
    m_UserPage->deleteTicked();
}

void CMainWnd::on_chkUserManageCheckAll_stateChanged(int state)
{
    m_UserPage->checkAll(state);
}

void CMainWnd::on_deleteUserItem(UserManageListItem *, UserItemData *info)
{
    m_UserPage->deleteOne(info);
}

void CMainWnd::on_modifyUserItem(UserManageListItem *, UserItemData *info)
{
    m_UserPage->edit(info);
}

void CMainWnd::on_checkBoxUserItem(UserManageListItem *, UserItemData *info, int change)
{
    m_UserPage->tick(info->User_Id, change);
}

void CMainWnd::on_btnUserManageCreate_clicked()
{
    m_UserPage->createRecord();
}

void CMainWnd::on_btnCreateUserCancel_clicked()
{
    m_UserPage->cancelForm();
}

CMainWnd::FormFields CMainWnd::userSaveRequest()
{
    const int id = ui->txtCreateUserId->text().toInt();
    const bool modify = id > 0;
    const QString name = ui->txtUserName->text().trimmed();
    // An edited account's name cannot be changed, so it is not checked: a
    // name stored before the length rule must not make the account unsavable.
    if (!modify && name.isEmpty()) {
        ui->txtUserName->setFocus();
        UiHelper::ShowMessageBoxWarn(QStringLiteral("用户名不能为空！"));
        return {};
    }
    if (!modify && outsideLength(name, 5)) {
        refuseEntry(ui->txtUserName, name, QStringLiteral("用户名长度应为5~30字符！"));
        return {};
    }
    const QString password = ui->txtPassWord->text().trimmed();
    if (!modify && password.isEmpty()) {
        ui->txtPassWord->setFocus();
        UiHelper::ShowMessageBoxWarn(QStringLiteral("密码不能为空！"));
        return {};
    }
    // An edit without a password keeps the stored one.
    if (!password.isEmpty() && outsideLength(password, 6)) {
        refuseEntry(ui->txtPassWord, password, QStringLiteral("密码长度应为6~30字符！"));
        return {};
    }
    if (!modify && ui->txtRePassWord->text().trimmed() != password) {
        ui->txtRePassWord->setFocus();
        UiHelper::ShowMessageBoxWarn(QStringLiteral("二次密码不一致！"));
        return {};
    }
    // Only the password's MD5 leaves the program, as the server stores it.
    return {{QStringLiteral("action"), modify ? QStringLiteral("ModifyUser") : QStringLiteral("CreateUser")},
            {QStringLiteral("serial"), CommonUtils::getCpuSn()},
            {QStringLiteral("userid"), QString::number(id)},
            {QStringLiteral("user"), name},
            {QStringLiteral("password"), password.isEmpty() ? QString() : CommonUtils::getMd5(password)},
            {QStringLiteral("truename"), ui->txtTrueName->text().trimmed()},
            {QStringLiteral("mobile"), ui->txtMobile->text().trimmed()},
            {QStringLiteral("department"), ui->txtDepartment->text().trimmed()},
            {QStringLiteral("userlevel"), flag(ui->chkUserLevel)},
            {QStringLiteral("useraudit"), flag(ui->chkUserAudit)}};
}

void CMainWnd::on_btnCreateUserSave_clicked()
{
    const FormFields request = userSaveRequest();
    if (request.isEmpty())
        return;
    const ServerReply reply = ServerReply::parse(postToServer(kUserEndpoint, request));
    // The form stays open with its contents on every failure; an unreadable
    // reply must not pass for a save that may not have happened.
    if (!reply.isUsable())
        UiHelper::ShowMessageBoxError(QStringLiteral("服务端出错!"));
    else if (!reply.isSuccess())
        UiHelper::ShowMessageBoxError(reply.message());
    else
        slot_UserManage_refresh();
}

void CMainWnd::slot_UserManage_refresh()
{
    // Back to the list's first page without key word or ticks.
    m_UserPage->resetForEntry();
    ui->stackedUserManage->setCurrentIndex(0);
    m_UserPage->load();
}
