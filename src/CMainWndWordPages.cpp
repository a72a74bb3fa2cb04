// The replacement-word and common-word pages: twin lists of the user's
// recognition vocabulary, each with a form that creates or edits one word.
#include "CMainWnd.h"

#include "ListPage.h"
#include "ServerReply.h"
#include "UiHelper.h"
#include "item/CommonWordListItem.h"
#include "item/ReplaceWordListItem.h"
#include "CMainWndForm.h"

namespace {

// A word of the form, trimmed; warns and focuses the field when it is empty
// or shorter than two characters.
bool checkWord(QLineEdit *field, const QString &name, QString *word)
{
    *word = field->text().trimmed();
    // The trimmed text is written to *word before any check, so the caller gets it even when the
    // check fails. A one-character word such as "a" is not empty but has size 1, so it gets the
    // "不能少于二个字符" warning.
    QString problem;
    if (word->isEmpty())
        problem = name + QStringLiteral("不能为空");
    else if (word->size() < 2)
        problem = name + QStringLiteral("不能少于二个字符");
    if (problem.isEmpty())
        return true;
    UiHelper::ShowMessageBoxWarn(problem);
    field->setFocus();
    return false;
}

// The server's WordState flag is "1" when the box is ticked and "0" otherwise. The fill functions
// below tick the box only when the stored value reads back as 1.
QString stateText(const QCheckBox *enabled)
{
    return enabled->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

// Both pages must be built here before any handler below runs, since every handler dereferences
// m_ReplaceWordPage or m_CommonWordPage.
void CMainWnd::initWordPages()
{
    ListPageOptions replaceOptions;
    replaceOptions.endpoint = QStringLiteral("replaceword");
    // The widgets go to ListPage by position: keyword edit, list, check-all box, page label,
    // previous, next, the stacked list/form widget, form title and id field. A reordered list
    // hands the page the wrong widgets. The id member and fromJson tell the page how to key and
    // build each record.
    m_ReplaceWordPage.reset(new ListPage<ReplaceWordInfo, ReplaceWordListItem>(
        this,
        {ui->editReplaceWordKeyword, ui->listWidgetReplaceWord, ui->chkReplaceWordCheckAll, ui->labReplaceWordPage,
         ui->btnReplaceWordPagePrev, ui->btnReplaceWordPageNext, ui->stackedReplaceWord,
         ui->labCreateReplaceWordTitle, ui->txtReplaceWord_Id},
        replaceOptions, m_ReplaceWordListDatas, m_ReplaceWordCheckeds, &ReplaceWordInfo::ReplaceWord_Id,
        &ReplaceWordInfo::fromJson, [this](ReplaceWordListItem *card) {
            // Each card the page makes is wired to the window's slots, which hand the event back
            // to this same page.
            connect(card, &ReplaceWordListItem::deleteItem, this, &CMainWnd::on_deleteReplaceWordItem);
            connect(card, &ReplaceWordListItem::modifyItem, this, &CMainWnd::on_modifyReplaceWordItem);
            connect(card, &ReplaceWordListItem::checkBoxItem, this, &CMainWnd::on_checkBoxReplaceWordItem);
        }));
    ListPageForm replaceForm;
    replaceForm.idKey = QStringLiteral("ReplaceWord_Id");
    replaceForm.createTitle = QStringLiteral("新建替换词");
    replaceForm.editTitle = QStringLiteral("编辑替换词");
    // A new replacement word starts empty and enabled.
    replaceForm.reset = [this] {
        ui->txtVoiceWord->clear();
        ui->txtReplaceWord->clear();
        ui->txtWordState->setChecked(true);
    };
    replaceForm.fill = [this](const QJsonObject &data) {
        ui->txtVoiceWord->setText(data.value(QStringLiteral("VoiceWord")).toString());
        ui->txtReplaceWord->setText(data.value(QStringLiteral("ReplaceWord")).toString());
        // Any WordState other than 1 leaves the word shown as disabled.
        ui->txtWordState->setChecked(ServerReply::toInt(data.value(QStringLiteral("WordState"))) == 1);
    };
    // Through the short-circuit ||, only the first failing field warns and takes the focus. A pair
    // that passes both checks but is equal, such as "会议" to "会议", is refused as well, since it
    // would replace a word with itself.
    replaceForm.check = [this] {
        QString voice, replacement;
        if (!checkWord(ui->txtVoiceWord, QStringLiteral("语音词"), &voice)
            || !checkWord(ui->txtReplaceWord, QStringLiteral("替换词"), &replacement))
            return false;
        if (replacement == voice) {
            UiHelper::ShowMessageBoxWarn(QStringLiteral("替换词不能与语音词相同"));
            ui->txtReplaceWord->setFocus();
            return false;
        }
        return true;
    };
    // The state flag and the two words are given as separate field lists, the page sending them
    // before and after the record id. The words go out trimmed, exactly as the check judged them.
    replaceForm.fieldsBeforeNewId = [this] {
        return ListPageForm::Fields{{QStringLiteral("WordState"), stateText(ui->txtWordState)}};
    };
    replaceForm.fieldsAfterNewId = [this] {
        return ListPageForm::Fields{{QStringLiteral("VoiceWord"), ui->txtVoiceWord->text().trimmed()},
                                    {QStringLiteral("ReplaceWord"), ui->txtReplaceWord->text().trimmed()}};
    };
    m_ReplaceWordPage->setForm(replaceForm);

    ListPageOptions commonOptions;
    commonOptions.endpoint = QStringLiteral("commonword");
    m_CommonWordPage.reset(new ListPage<CommonWordInfo, CommonWordListItem>(
        this,
        {ui->editCommonWordKeyword, ui->listWidgetCommonWord, ui->chkCommonWordCheckAll, ui->labCommonWordPage,
         ui->btnCommonWordPagePrev, ui->btnCommonWordPageNext, ui->stackedCommonWord, ui->labCreateCommonWordTitle,
         ui->txtWordWeights_Id},
        commonOptions, m_CommonWordListDatas, m_CommonWordCheckeds, &CommonWordInfo::CommonWord_Id,
        &CommonWordInfo::fromJson, [this](CommonWordListItem *card) {
            connect(card, &CommonWordListItem::deleteItem, this, &CMainWnd::on_deleteCommonWordItem);
            connect(card, &CommonWordListItem::modifyItem, this, &CMainWnd::on_modifyCommonWordItem);
            connect(card, &CommonWordListItem::checkBoxItem, this, &CMainWnd::on_checkBoxCommonWordItem);
        }));
    ListPageForm commonForm;
    commonForm.idKey = QStringLiteral("CommonWord_Id");
    commonForm.createTitle = QStringLiteral("新建常用词");
    commonForm.editTitle = QStringLiteral("编辑常用词");
    // A new common word starts empty and enabled, with the weight box on its third entry.
    commonForm.reset = [this] {
        ui->txtVobWord->clear();
        ui->txtWordWeights->setCurrentIndex(2);
        ui->txtCommonWordState->setChecked(true);
    };
    commonForm.fill = [this](const QJsonObject &data) {
        ui->txtVobWord->setText(data.value(QStringLiteral("VobWord")).toString());
        // A weight that is none of the levels leaves the box as it was.
        const int level = ui->txtWordWeights->findText(data.value(QStringLiteral("WordWeights")).toString());
        // findText gives -1 when no entry matches the stored text exactly.
        if (level >= 0)
            ui->txtWordWeights->setCurrentIndex(level);
        ui->txtCommonWordState->setChecked(ServerReply::toInt(data.value(QStringLiteral("WordState"))) == 1);
    };
    commonForm.check = [this] {
        QString word;
        // Only the verdict is used; the trimmed word is read again when the fields are built.
        return checkWord(ui->txtVobWord, QStringLiteral("常用词"), &word);
    };
    commonForm.fieldsBeforeNewId = [this] {
        return ListPageForm::Fields{{QStringLiteral("WordState"), stateText(ui->txtCommonWordState)}};
    };
    commonForm.fieldsAfterNewId = [this] {
        return ListPageForm::Fields{{QStringLiteral("VobWord"), ui->txtVobWord->text().trimmed()},
                                    {QStringLiteral("WordWeights"), ui->txtWordWeights->currentText().trimmed()}};
    };
    m_CommonWordPage->setForm(commonForm);
}

// Replacement words.

void CMainWnd::GetReplaceWordPageList()
{
    // Every replacement-word handler below only forwards to m_ReplaceWordPage. The page keeps the
    // paging, key word, ticks and open form, so no state lives in the window.
    m_ReplaceWordPage->load();
}

void CMainWnd::on_btnReplaceWordSearch_clicked()
{
    m_ReplaceWordPage->search();
}

void CMainWnd::on_btnReplaceWordPagePrev_clicked()
{
    m_ReplaceWordPage->previousPage();
}

void CMainWnd::on_btnReplaceWordPageNext_clicked()
{
    m_ReplaceWordPage->nextPage();
}

void CMainWnd::on_btnReplaceWordPageRefresh_clicked()
{
    m_ReplaceWordPage->refresh();
}

void CMainWnd::on_btnReplaceWordAllDelete_clicked()
{
    m_ReplaceWordPage->deleteTicked();
}

void CMainWnd::on_chkReplaceWordCheckAll_stateChanged(int state)
{
    m_ReplaceWordPage->checkAll(state);
}

void CMainWnd::on_deleteReplaceWordItem(ReplaceWordListItem *, ReplaceWordInfo *info)
{
    m_ReplaceWordPage->deleteOne(info);
}

void CMainWnd::on_checkBoxReplaceWordItem(ReplaceWordListItem *, ReplaceWordInfo *info, int state)
{
    // Ticks are kept by ReplaceWord_Id, the same id member the page was built with.
    m_ReplaceWordPage->tick(info->ReplaceWord_Id, state);
}

void CMainWnd::on_modifyReplaceWordItem(ReplaceWordListItem *, ReplaceWordInfo *info)
{
    m_ReplaceWordPage->edit(info);
}

void CMainWnd::on_btnReplaceWordCreate_clicked()
{
    m_ReplaceWordPage->createRecord();
}

void CMainWnd::on_btnCreateReplaceWordCancel_clicked()
{
    m_ReplaceWordPage->cancelForm();
}

void CMainWnd::on_btnCreateReplaceWordSave_clicked()
{
    // Saving runs through the check and field functions set in initWordPages.
    m_ReplaceWordPage->saveForm();
}

// Common words.

void CMainWnd::GetCommonWordPageList()
{
    // The common-word handlers forward to m_CommonWordPage in the same way.
    m_CommonWordPage->load();
}

void CMainWnd::on_btnCommonWordSearch_clicked()
{
    m_CommonWordPage->search();
}

void CMainWnd::on_btnCommonWordPagePrev_clicked()
{
    m_CommonWordPage->previousPage();
}

void CMainWnd::on_btnCommonWordPageNext_clicked()
{
    m_CommonWordPage->nextPage();
}

void CMainWnd::on_btnCommonWordPageRefresh_clicked()
{
    m_CommonWordPage->refresh();
}

void CMainWnd::on_btnCommonWordAllDelete_clicked()
{
    m_CommonWordPage->deleteTicked();
}

void CMainWnd::on_chkCommonWordCheckAll_stateChanged(int state)
{
    m_CommonWordPage->checkAll(state);
}

void CMainWnd::on_deleteCommonWordItem(CommonWordListItem *, CommonWordInfo *info)
{
    m_CommonWordPage->deleteOne(info);
}

void CMainWnd::on_checkBoxCommonWordItem(CommonWordListItem *, CommonWordInfo *info, int state)
{
    // Ticks are kept by CommonWord_Id, the id member given at construction.
    m_CommonWordPage->tick(info->CommonWord_Id, state);
}

void CMainWnd::on_modifyCommonWordItem(CommonWordListItem *, CommonWordInfo *info)
{
    m_CommonWordPage->edit(info);
}

void CMainWnd::on_btnCommonWordCreate_clicked()
{
    m_CommonWordPage->createRecord();
}

void CMainWnd::on_btnCreateCommonWordCancel_clicked()
{
    m_CommonWordPage->cancelForm();
}

void CMainWnd::on_btnCreateCommonWordSave_clicked()
{
    // Saving uses the common-word check and fields set in initWordPages.
    m_CommonWordPage->saveForm();
}
