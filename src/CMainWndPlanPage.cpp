// The meeting plans page: the user's plans on the server, a form for one
// plan, the plan template the user may edit, and the plan's Word export.
#include "CMainWnd.h"

#include "CommonUtils.h"
#include "FileDialog.h"
#include "ListPage.h"
#include "Public/TolvBase/TolvBase.h"
#include "UiHelper.h"
#include "item/ConferencePlanListItem.h"
#include "CMainWndForm.h"

#include <QJsonDocument>
#include <QSettings>

// Builds and drives the meeting-plans page. initPlanPage wraps a generic ListPage around the two
// shared static lists, one of plan records and one of ticked ids. It connects each card's delete,
// modify, export and tick signals to CMainWnd slots. It also gives the page a form description:
// which widget maps to which JSON key, and how to clear, fill, check and collect those widgets.
// The button slots below only forward to that list page. The Word export checks the record, asks
// for a target file, fetches the full plan from the server, copies the template and hands the job
// on through signal_export_docx.
QList<ConferencePlanInfo *> CMainWnd::m_ConferencePlanListDatas;
QList<int> CMainWnd::m_ConferencePlanCheckeds;

namespace {

const QString kPlanEndpoint = QStringLiteral("conferenceplan");
const QString kPlanTemplate = QStringLiteral("PlanTemplate.docx");
// Settings key that holds the folder of the last Word export; the export reads it to pick its
// starting folder, and rememberFolder writes it once a target is chosen.
const QString kDocxKey = QStringLiteral("LastDocxPath");

// The trimmed text of a required field; warns and focuses it when empty.
bool filled(QLineEdit *field, const QString &warning)
{
    // Whitespace alone counts as empty: a field holding "   " is refused with the warning and gets
    // the focus.
    if (!field->text().trimmed().isEmpty())
        return true;
    UiHelper::ShowMessageBoxWarn(warning);
    field->setFocus();
    return false;
}

QString plainText(const QTextEdit *edit)
{
    return edit->toPlainText().trimmed();
}

} // namespace

void CMainWnd::initPlanPage()
{
    ListPageOptions options;
    options.endpoint = kPlanEndpoint;
    // The pointer to ConferencePlan_Id tells the list which field identifies a record, fromJson
    // turns each server row into a record, and the lambda runs once for every card the page
    // creates.
    m_ConferencePlanPage.reset(new ListPage<ConferencePlanInfo, ConferencePlanListItem>(
        this,
        {ui->editConferencePlanKeyword, ui->listWidgetConferencePlan, ui->chkConferencePlanCheckAll,
         ui->labConferencePlanPage, ui->btnConferencePlanPagePrev, ui->btnConferencePlanPageNext,
         ui->stackedConferencePlan, ui->labCreateConferencePlanTitle, ui->txtConferencePlan_Id},
        options, m_ConferencePlanListDatas, m_ConferencePlanCheckeds, &ConferencePlanInfo::ConferencePlan_Id,
        &ConferencePlanInfo::fromJson, [this](ConferencePlanListItem *card) {
            connect(card, &ConferencePlanListItem::deleteItem, this, &CMainWnd::on_deleteConferencePlanItem);
            connect(card, &ConferencePlanListItem::modifyItem, this, &CMainWnd::on_modifyConferencePlanItem);
            connect(card, &ConferencePlanListItem::exportDocItem, this, &CMainWnd::on_exportDocConferencePlanItem);
            connect(card, &ConferencePlanListItem::checkBoxItem, this, &CMainWnd::on_checkBoxConferencePlanItem);
        }));

    ui->txtConferencePlan_Telephone->setPlaceholderText(QStringLiteral("010-62345678"));
    // Each pair ties a widget to its JSON key; reset and fill both walk these lists. The lambdas
    // capture the lists by value, so they stay valid after initPlanPage returns.
    const QList<QPair<QLineEdit *, QString>> lines{{ui->txtConferencePlan_Name, "ConferencePlan_Name"},
                                                   {ui->txtConferencePlan_Topic, "ConferencePlan_Topic"},
                                                   {ui->txtConferencePlan_Guimo, "ConferencePlan_Guimo"},
                                                   {ui->txtConferencePlan_Huiqi, "ConferencePlan_Huiqi"},
                                                   {ui->txtConferencePlan_Zhubanfang, "ConferencePlan_Zhubanfang"},
                                                   {ui->txtConferencePlan_Contact, "ConferencePlan_Contact"},
                                                   {ui->txtConferencePlan_Telephone, "ConferencePlan_Telephone"}};
    const QList<QPair<QTextEdit *, QString>> texts{{ui->txtConferencePlan_Chuxiren, "ConferencePlan_Chuxiren"},
                                                   {ui->txtConferencePlan_Buzhi, "ConferencePlan_Buzhi"},
                                                   {ui->txtConferencePlan_YiCheng, "ConferencePlan_YiCheng"}};
    ListPageForm form;
    form.idKey = QStringLiteral("ConferencePlan_Id");
    form.saveIdKey = QStringLiteral("ConferecePlan_Id");
    form.saveAction = QStringLiteral("saverecord");
    form.createTitle = QStringLiteral("新建会议预案");
    form.editTitle = QStringLiteral("编辑会议预案");
    form.reset = [lines, texts] {
        for (const auto &line : lines)
            line.first->clear();
        for (const auto &text : texts)
            text.first->clear();
    };
    // Server text is shown as it stands, never read as markup.
    form.fill = [lines, texts](const QJsonObject &data) {
        for (const auto &line : lines)
            line.first->setText(data.value(line.second).toString());
        for (const auto &text : texts)
            text.first->setPlainText(data.value(text.second).toString());
    };
    form.check = [this] { return checkConferencePlanForm(); };
    // No plan field is sent before the new id; the ten fields from fieldsAfterNewId make up the
    // whole record.
    form.fieldsBeforeNewId = [] { return ListPageForm::Fields(); };
    form.fieldsAfterNewId = [this] {
        return ListPageForm::Fields{
            {QStringLiteral("ConferencePlan_Name"), ui->txtConferencePlan_Name->text().trimmed()},
            {QStringLiteral("ConferencePlan_Topic"), ui->txtConferencePlan_Topic->text().trimmed()},
            {QStringLiteral("ConferencePlan_Guimo"), ui->txtConferencePlan_Guimo->text().trimmed()},
            {QStringLiteral("ConferencePlan_Huiqi"), ui->txtConferencePlan_Huiqi->text().trimmed()},
            {QStringLiteral("ConferencePlan_Zhubanfang"), ui->txtConferencePlan_Zhubanfang->text().trimmed()},
            {QStringLiteral("ConferencePlan_Chuxiren"), plainText(ui->txtConferencePlan_Chuxiren)},
            {QStringLiteral("ConferencePlan_Buzhi"), plainText(ui->txtConferencePlan_Buzhi)},
            {QStringLiteral("ConferencePlan_YiCheng"), plainText(ui->txtConferencePlan_YiCheng)},
            {QStringLiteral("ConferencePlan_Contact"), ui->txtConferencePlan_Contact->text().trimmed()},
            {QStringLiteral("ConferencePlan_Telephone"), ui->txtConferencePlan_Telephone->text().trimmed()}};
    };
    m_ConferencePlanPage->setForm(form);
}

bool CMainWnd::checkConferencePlanForm()
{
    // The chain stops at the first empty field, so only one warning appears and the focus lands on
    // that field; the order is name, topic, contact, then telephone.
    if (!filled(ui->txtConferencePlan_Name, QStringLiteral("会议名称不能为空"))
        || !filled(ui->txtConferencePlan_Topic, QStringLiteral("会议主题不能为空"))
        || !filled(ui->txtConferencePlan_Contact, QStringLiteral("联系人不能为空"))
        || !filled(ui->txtConferencePlan_Telephone, QStringLiteral("联系电话不能为空")))
        return false;
    const QString phone = ui->txtConferencePlan_Telephone->text().trimmed();
    // The number passes if either the mobile check or the landline check on m_TolvBase accepts it.
    if (m_TolvBase->isValidMobile(phone) || m_TolvBase->isValidTelephone(phone))
        return true;
    UiHelper::ShowMessageBoxWarn(QStringLiteral("联系电话不正确"));
    ui->txtConferencePlan_Telephone->setFocus();
    return false;
}

void CMainWnd::on_btnConfPlan_clicked()
{
    // Like the tab button below, this passes fromHomePage as true, so the outer stack also returns
    // to its first page.
    enterPage(MainConfPlan, true);
}

void CMainWnd::on_btnTabConfPlan_clicked()
{
    enterPage(MainConfPlan, true);
}

void CMainWnd::GetConferencePlanPageList()
{
    m_ConferencePlanPage->load();
}

void CMainWnd::on_btnConferencePlanSearch_clicked()
{
    m_ConferencePlanPage->search();
}

void CMainWnd::on_btnConferencePlanPagePrev_clicked()
{
    m_ConferencePlanPage->previousPage();
}

void CMainWnd::on_btnConferencePlanPageNext_clicked()
{
    m_ConferencePlanPage->nextPage();
}

void CMainWnd::on_btnConferencePlanPageRefresh_clicked()
{
    m_ConferencePlanPage->refresh();
}

void CMainWnd::on_btnConferencePlanAllDelete_clicked()
{
    m_ConferencePlanPage->deleteTicked();
}

void CMainWnd::on_chkConferencePlanCheckAll_stateChanged(int state)
{
    m_ConferencePlanPage->checkAll(state);
}

void CMainWnd::on_deleteConferencePlanItem(ConferencePlanListItem *, ConferencePlanInfo *info)
{
    m_ConferencePlanPage->deleteOne(info);
}

void CMainWnd::on_modifyConferencePlanItem(ConferencePlanListItem *, ConferencePlanInfo *info)
{
    m_ConferencePlanPage->edit(info);
}

void CMainWnd::on_checkBoxConferencePlanItem(ConferencePlanListItem *, ConferencePlanInfo *info, int change)
{
    // Ticks are tracked by plan id, not by card, so the list page can keep them when it rebuilds
    // its cards.
    m_ConferencePlanPage->tick(info->ConferencePlan_Id, change);
}

void CMainWnd::on_btnConferencePlanCreate_clicked()
{
    m_ConferencePlanPage->createRecord();
}

void CMainWnd::on_btnCreateConferencePlanCancel_clicked()
{
    m_ConferencePlanPage->cancelForm();
}

void CMainWnd::on_btnCreateConferencePlanSave_clicked()
{
    m_ConferencePlanPage->saveForm();
}

void CMainWnd::on_btnConferencePlanTemplate_clicked()
{
    openTemplate(kPlanTemplate);
}

void CMainWnd::on_exportDocConferencePlanItem(ConferencePlanListItem *, ConferencePlanInfo *info)
{
    // A card may pass a record pointer the page no longer holds; it is refused before any of its
    // fields are read.
    if (!m_ConferencePlanPage->contains(info)) {
        UiHelper::ShowMessageBoxWarn(QStringLiteral("请求失败！"));
        return;
    }
    const int id = info->ConferencePlan_Id;
    // A record without a positive id is skipped silently, with no message.
    if (id < 1)
        return;
    // Each offer gets a fresh id from makeNewId, so repeated exports propose different file names.
    const QString name = QStringLiteral("会议预案_%1.docx").arg(CommonUtils::makeNewId());
    // With no folder saved yet the data path is offered; otherwise lastFolder gives the folder
    // stored under the key.
    const QString folder = m_Setting->value(kDocxKey).toString().isEmpty() ? m_CurDataPath + QLatin1Char('/')
                                                                          : lastFolder(kDocxKey);
    const QString target =
        FileDialog::getSaveFileName(this, QStringLiteral("导出预案"), folder + name, QStringLiteral("*.docx"));
    if (target.isEmpty())
        return;
    // An existing file stays until the worker has a complete document to put
    // in its place.
    rememberFolder(kDocxKey, target);
    // The overlay covers the fetch of the full plan; if fetchRecord fails, the export ends here
    // and nothing is emitted.
    showLoading(true, QString(), 0);
    QJsonObject plan;
    if (!fetchRecord(kPlanEndpoint, id, &plan))
        return;
    // The job is handed over at once; the answer comes later, without the overlay.
    showLoading(false, QString(), 0);
    // An empty path ends the export; the text passed in is the failure message templateCopy is
    // given.
    const QString templatePath = templateCopy(kPlanTemplate, QStringLiteral("导出失败！"));
    if (templatePath.isEmpty())
        return;
    // The worker receives the kind "confplan", the plan as compact JSON, the copied template and
    // the chosen target path.
    emit signal_export_docx(QStringLiteral("confplan"),
                            QString::fromUtf8(QJsonDocument(plan).toJson(QJsonDocument::Compact)), templatePath,
                            target);
}
