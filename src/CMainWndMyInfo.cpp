// The my-info page: the logged-in user's own account record.
#include "CMainWnd.h"

#include "CommonUtils.h"
#include "ServerReply.h"
#include "UiHelper.h"
#include "CMainWndForm.h"

#include <QJsonObject>

namespace {

const char kUserEndpoint[] = "user";
const int kMyInfoPage = 10;

QString serverError()
{
    return QStringLiteral("服务端出错!");
}

// Fills the form from the user record of a `getinfo` reply. Level and audit
// are kept in hidden boxes: the save sends them back unchanged.
void fillMyInfoForm(CMainWndForm *ui, const QJsonObject &user, int userId)
{
    ui->txtModifyMyInfoId->hide();
    ui->txtModifyMyInfoId->setText(QString::number(userId));
    ui->txtModifyMyInfoUserName->setText(user.value(QStringLiteral("UserName")).toString());
    ui->txtModifyMyInfoUserName->setEnabled(false);
    ui->txtModifyMyInfoPassWord->clear();
    ui->txtModifyMyInfoRePassWord->clear();
    ui->txtModifyMyInfoTrueName->setText(user.value(QStringLiteral("TrueName")).toString());
    ui->txtModifyMyInfoTrueName->setFocus();
    ui->txtModifyMyInfoDepartment->setText(user.value(QStringLiteral("Department")).toString());
    ui->txtModifyMyInfoMobile->setText(user.value(QStringLiteral("Mobile")).toString());
    ui->labModifyMyInfoRePassWord->hide();
    ui->txtModifyMyInfoRePassWord->hide();
    ui->chkModifyMyInfoUserLevel->setChecked(ServerReply::toInt(user.value(QStringLiteral("UserLevel"))) == 1);
    ui->chkModifyMyInfoUserAudit->setChecked(ServerReply::toInt(user.value(QStringLiteral("Audit"))) == 1);
    ui->chkModifyMyInfoUserLevel->hide();
    ui->chkModifyMyInfoUserAudit->hide();
}

// A refused entry: the focus goes to the field, which shows what was checked.
void refuseEntry(QLineEdit *field, const QString &checked, const QString &warning)
{
    field->setFocus();
    field->setText(checked);
    UiHelper::ShowMessageBoxWarn(warning);
}

QString flag(const QCheckBox *box)
{
    return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

void CMainWnd::slot_modify_myinfo()
{
    if (m_LoginUserId < 1)
        return;
    buildRemainingPages();
    // Reached from the menu, the page still leaves the work page on display:
    // a page holding open work keeps the user as the side bar does.
    if (!leaveGatePasses(kMyInfoPage))
        return;
    const ServerReply reply = ServerReply::parse(postToServer(
        QLatin1String(kUserEndpoint), {{QStringLiteral("action"), QStringLiteral("getinfo")},
                                       {QStringLiteral("serial"), CommonUtils::getCpuSn()},
                                       {QStringLiteral("userid"), QString::number(m_LoginUserId)}}));
    // An unreadable reply is a server failure too: the user asked for the
    // page and must learn why it does not open.
    if (!reply.isUsable()) {
        showLoading(false, QString(), 0);
        UiHelper::ShowMessageBoxError(serverError());
        return;
    }
    if (!reply.isSuccess()) {
        UiHelper::ShowMessageBoxError(reply.message());
        showLoading(false, QString(), 0);
        return;
    }
    // The page lies outside the work pages: the current work page stays.
    ui->tabContainer->setCurrentIndex(kMyInfoPage);
    enableTabButtonsExcept(-1); // every work-tab button
    fillMyInfoForm(ui, reply.dataObject(), m_LoginUserId);
    showLoading(false, QString(), 0);
}

void CMainWnd::on_btnModifyMyInfoSave_clicked()
{
    const QString userName = ui->txtModifyMyInfoUserName->text().trimmed();
    if (userName.isEmpty()) {
        ui->txtModifyMyInfoUserName->setFocus();
        UiHelper::ShowMessageBoxWarn(QStringLiteral("用户名不能为空！"));
        return;
    }
    if (userName.length() < 5 || userName.length() > 30) {
        refuseEntry(ui->txtModifyMyInfoUserName, userName, QStringLiteral("用户名长度应为5~30字符！"));
        return;
    }
    const QString password = ui->txtModifyMyInfoPassWord->text().trimmed();
    if (!password.isEmpty() && (password.length() < 6 || password.length() > 30)) {
        refuseEntry(ui->txtModifyMyInfoPassWord, password, QStringLiteral("密码长度应为6~30字符！"));
        return;
    }

    const ServerReply reply = ServerReply::parse(postToServer(
        QLatin1String(kUserEndpoint),
        {{QStringLiteral("action"), QStringLiteral("ModifyUser")},
         {QStringLiteral("serial"), CommonUtils::getCpuSn()},
         {QStringLiteral("userid"), QString::number(ui->txtModifyMyInfoId->text().toInt())},
         {QStringLiteral("user"), userName},
         {QStringLiteral("password"), password.isEmpty() ? QString() : CommonUtils::getMd5(password)},
         {QStringLiteral("truename"), ui->txtModifyMyInfoTrueName->text().trimmed()},
         {QStringLiteral("mobile"), ui->txtModifyMyInfoMobile->text().trimmed()},
         {QStringLiteral("department"), ui->txtModifyMyInfoDepartment->text().trimmed()},
         {QStringLiteral("userlevel"), flag(ui->chkModifyMyInfoUserLevel)},
         {QStringLiteral("useraudit"), flag(ui->chkModifyMyInfoUserAudit)}}));
    // An unreadable reply must not pass for a save that may not have happened.
    if (!reply.isUsable())
        UiHelper::ShowMessageBoxError(serverError());
    else if (!reply.isSuccess())
        UiHelper::ShowMessageBoxError(reply.message());
    else
        UiHelper::ShowMessageBoxInfo(QStringLiteral("修改成功"));
}
