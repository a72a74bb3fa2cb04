/*
 * Runs the common mechanics of the main window's list pages. `load` posts a "pagelist" request
 * using the window's shared paging fields, and `showPaging` recomputes and clamps the page from
 * the reply's total. The subclass's `clearRecords`, `addRecord` and `setRowChecked` then rebuild
 * the cards. Deletes, edits and saves post to the same endpoint and end by reloading the list.
 * Ticked ids live in a list owned by the caller, so ticks survive paging and reloads.
 */
#include "ListPage.h"

#include "CMainWnd.h"
#include "CommonUtils.h"
#include "ServerReply.h"
#include "UiHelper.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

// `m_ticked` is a reference, so the caller's list has to outlive the page.
ListPageBase::ListPageBase(CMainWnd *wnd, const ListPageWidgets &widgets, const ListPageOptions &options,
                           QList<int> &ticked)
    : m_wnd(wnd), m_widgets(widgets), m_options(options), m_ticked(ticked)
{
}

QByteArray ListPageBase::post(const QList<QPair<QString, QString>> &fields) const
{
    // Every request of a page goes to the one endpoint named in its options.
    return CMainWnd::postToServer(m_options.endpoint, fields);
}

void ListPageBase::load()
{
    // The list is emptied before the request, so a failed load leaves no stale cards behind.
    clearRecords();
    const int requestedPage = m_wnd->m_CurPage;
    const ServerReply reply = ServerReply::parse(post({{QStringLiteral("action"), QStringLiteral("pagelist")},
                                                       {QStringLiteral("user"), m_wnd->m_LoginUserName},
                                                       {QStringLiteral("page"), QString::number(m_wnd->m_CurPage)},
                                                       {QStringLiteral("size"), QString::number(m_wnd->m_PageSize)},
                                                       {QStringLiteral("key"), m_wnd->m_KeyWord}}));
    if (reply.isEmpty()) {
        if (m_options.hideOverlayOnEmptyLoad)
            hideOverlay();
        failLoad(QStringLiteral("服务端出错!"));
        return;
    }
    // An unusable reply ends the load without a message from here.
    if (!reply.isUsable())
        return;
    if (!reply.isSuccess()) {
        failLoad(QStringLiteral("获取数据失败!"));
        return;
    }
    showPaging(reply);
    // The records of a page past the new last one would not match the label:
    // ask for the page the label names instead.
    if (m_wnd->m_CurPage != requestedPage && m_wnd->m_PagerCount >= 1) {
        load();
        return;
    }
    if (!reply.object().contains(QStringLiteral("data")))
        return;
    // A load that ran during this one's wait (timers and queued signals run
    // meanwhile) filled the list already: its cards go.
    clearRecords();
    const QJsonArray data = reply.object().value(QStringLiteral("data")).toArray();
    // A page shows one page of records, whatever else the reply holds.
    const int pageSize = qMax(1, m_wnd->m_PageSize);
    for (const QJsonValue &value : data) {
        if (recordCount() >= pageSize)
            break;
        const QJsonObject element = value.toObject();
        // An element that is not an object turns into an empty object and is skipped.
        if (element.isEmpty())
            continue;
        const int id = addRecord(element);
        // Re-ticking a card makes it report its change, and `tick` then ignores the id that is
        // already present.
        if (m_ticked.contains(id))
            setRowChecked(recordCount() - 1, true);
    }
    // The check-all box is only cleared here, never set.
    if (m_ticked.isEmpty())
        m_widgets.checkAll->setChecked(false);
}

void ListPageBase::showPaging(const ServerReply &reply)
{
    int &page = m_wnd->m_CurPage;
    int &pages = m_wnd->m_PagerCount;
    m_wnd->m_Total = reply.intValue(QStringLiteral("total"));
    m_widgets.list->setVisible(m_wnd->m_Total >= 1);
    const int size = qMax(1, m_wnd->m_PageSize);
    // Ceiling division: a total of 17 with 8 per page gives 2 + 1 = 3 pages, and a total of 0
    // gives 0 pages.
    pages = m_wnd->m_Total / size + (m_wnd->m_Total % size ? 1 : 0);
    if (page > pages)
        page = pages;
    if (page < 1)
        page = 1;
    // With 0 pages the label still reads "1/1", and both paging buttons are disabled.
    m_widgets.pageLabel->setText(QStringLiteral("%1/%2").arg(page).arg(pages < 1 ? 1 : pages));
    m_widgets.prev->setEnabled(pages >= 1 && page > 1);
    m_widgets.next->setEnabled(pages >= 1 && page < pages);
}

void ListPageBase::failLoad(const QString &text)
{
    m_widgets.prev->setEnabled(false);
    m_widgets.next->setEnabled(false);
    m_widgets.list->hide();
    UiHelper::ShowMessageBoxWarn(text);
}

void ListPageBase::flashOverlay()
{
    // The overlay goes 200 ms later, whether or not the reply has come.
    m_wnd->m_PageLoadTimer->stop();
    m_wnd->showLoading(true, QString(), 0);
    m_wnd->m_PageLoadTimer->start();
}

void ListPageBase::hideOverlay()
{
    m_wnd->showLoading(false, QString(), 0);
}

void ListPageBase::search()
{
    m_wnd->m_KeyWord = m_widgets.keyword->text().trimmed();
    flashOverlay();
    // A search always starts again at page 1 with 8 records per page.
    m_wnd->m_CurPage = 1;
    m_wnd->m_PagerCount = 1;
    m_wnd->m_PageSize = 8;
    m_wnd->m_Total = 0;
    load();
}

void ListPageBase::refresh()
{
    // A refresh keeps the current page; `load` clamps it if that page no longer exists.
    flashOverlay();
    m_wnd->m_PagerCount = 1;
    m_wnd->m_PageSize = 8;
    m_wnd->m_Total = 0;
    load();
}

void ListPageBase::previousPage()
{
    m_wnd->m_CurPage = qMax(1, m_wnd->m_CurPage - 1);
    // The label reads "1/1" until a usable reply replaces it, and it stays that way if the load
    // fails.
    m_widgets.pageLabel->setText(QStringLiteral("1/1"));
    load();
}

void ListPageBase::nextPage()
{
    // The page never goes past the last known page count.
    m_wnd->m_CurPage = qMin(m_wnd->m_CurPage + 1, m_wnd->m_PagerCount);
    m_widgets.pageLabel->setText(QStringLiteral("1/1"));
    load();
}

void ListPageBase::tick(int id, int state)
{
    if (state == Qt::Checked) {
        // An id is never stored twice.
        if (!m_ticked.contains(id))
            m_ticked.append(id);
    } else {
        m_ticked.removeAll(id);
    }
}

void ListPageBase::checkAll(int state)
{
    // The cards report their own change, which keeps the ticked ids; ids of
    // other pages stay as they are.
    for (int row = 0; row < m_widgets.list->count(); ++row)
        setRowChecked(row, state == Qt::Checked);
}

void ListPageBase::deleteTicked()
{
    // The check comes before the question, so a page with nothing ticked asks nothing.
    if (m_ticked.isEmpty()) {
        UiHelper::ShowMessageBoxError(m_options.nothingTickedText);
        return;
    }
    m_wnd->showLoading(true, QString(), 0);
    if (UiHelper::ShowMessageBoxQuesion(CMainWnd::tr("VOICETXT_OPERATE_REMOVE_TIP")) != 1) {
        hideOverlay();
        return;
    }
    QStringList ids;
    for (int id : qAsConst(m_ticked)) {
        // Only positive ids are sent, joined as "3,7" for ids 3 and 7. If only non-positive ids
        // are ticked, the user gets the same warning as for an empty selection.
        if (id > 0)
            ids << QString::number(id);
    }
    if (ids.isEmpty()) {
        UiHelper::ShowMessageBoxError(m_options.nothingTickedText);
        hideOverlay();
        return;
    }
    if (!postDelete(m_options.deleteManyAction, m_options.deleteManyKey, ids.join(QLatin1Char(',')),
                    m_options.hideOverlayBeforeRefusal))
        return;
    m_ticked.clear();
    hideOverlay();
    load();
}

bool ListPageBase::postDelete(const QString &action, const QString &key, const QString &ids, bool hideBeforeRefusal)
{
    const ServerReply reply = ServerReply::parse(
        post({{QStringLiteral("action"), action}, {QStringLiteral("serial"), CommonUtils::getCpuSn()}, {key, ids}}));
    // The failure path decides the message: an empty reply gets a generic error, an unusable one
    // gets no box, and a refused one shows the server's message. The overlay is hidden in every
    // case, and hidden before the box as well when `hideBeforeRefusal` is set.
    if (reply.isSuccess())
        return true;
    if (reply.isEmpty()) {
        UiHelper::ShowMessageBoxError(QStringLiteral("服务端出错!"));
    } else if (reply.isUsable()) {
        if (hideBeforeRefusal)
            hideOverlay();
        UiHelper::ShowMessageBoxError(reply.message());
    }
    hideOverlay();
    return false;
}

void ListPageBase::deleteOne(bool listed, int id)
{
    // The overlay shows while the question is open, and every early exit hides it again.
    m_wnd->showLoading(true, QString(), 0);
    if (UiHelper::ShowMessageBoxQuesion(CMainWnd::tr("VOICETXT_OPERATE_REMOVE_TIP")) != 1) {
        hideOverlay();
        return;
    }
    // `listed` was worked out by the caller before the question, from the record as it was then.
    if (!listed) {
        hideOverlay();
        UiHelper::ShowMessageBoxWarn(QStringLiteral("删除失败！"));
        return;
    }
    if (id < 1) {
        hideOverlay();
        return;
    }
    if (!postDelete(m_options.deleteOneAction, m_options.deleteOneKey, QString::number(id), false))
        return;
    // A deleted record must not come back in a later delete of the ticked ones.
    m_ticked.removeAll(id);
    hideOverlay();
    load();
}

void ListPageBase::resetForEntry()
{
    // Kept searches take the key word from the box; otherwise it is dropped and the box is cleared
    // further down.
    if (m_options.keepSearchOnEntry)
        m_wnd->m_KeyWord = m_widgets.keyword->text().trimmed();
    else
        m_wnd->m_KeyWord.clear();
    clearRecords();
    m_ticked.clear();
    m_wnd->m_CurPage = 1;
    m_wnd->m_PagerCount = 1;
    m_wnd->m_PageSize = 8;
    m_wnd->m_Total = 0;
    m_widgets.prev->setCursor(Qt::PointingHandCursor);
    m_widgets.next->setCursor(Qt::PointingHandCursor);
    // A page that keeps its search also keeps its key-word box and its check-all state.
    if (m_options.keepSearchOnEntry)
        return;
    m_widgets.keyword->clear();
    m_widgets.checkAll->setChecked(false);
}

bool ListPageBase::showListPage()
{
    // Returns false and changes nothing when the form is kept, or when the list is already
    // showing.
    if (m_options.keepFormOnEntry || m_widgets.stacked->currentIndex() == 0)
        return false;
    m_widgets.stacked->setCurrentIndex(0);
    hideOverlay();
    return true;
}

void ListPageBase::editRecord(bool listed, int id)
{
    if (!listed) {
        hideOverlay();
        UiHelper::ShowMessageBoxWarn(m_form.unlistedText);
        return;
    }
    if (id < 1) {
        hideOverlay();
        return;
    }
    const ServerReply reply = ServerReply::parse(post({{QStringLiteral("action"), QStringLiteral("getinfo")},
                                                       {QStringLiteral("serial"), CommonUtils::getCpuSn()},
                                                       {m_form.infoKey, QString::number(id)}}));
    // On any failure the list stays in front and the form is not opened.
    if (!reply.isSuccess()) {
        if (reply.isEmpty())
            UiHelper::ShowMessageBoxError(QStringLiteral("服务端出错!"));
        else if (reply.isUsable())
            UiHelper::ShowMessageBoxError(reply.message());
        hideOverlay();
        return;
    }
    // The form shows the record as the server has it, not as the card does.
    const QJsonObject data = reply.dataObject();
    m_widgets.stacked->setCurrentIndex(1);
    m_widgets.formTitle->setText(m_form.editTitle);
    m_form.fill(data);
    m_widgets.idField->setText(
        QString::number(m_form.idFromRecord ? id : ServerReply::toInt(data.value(m_form.idKey))));
    // The hidden field carries the id to `saveForm`.
    m_widgets.idField->hide();
}

void ListPageBase::createRecord()
{
    m_widgets.stacked->setCurrentIndex(1);
    m_form.reset();
    // Create-only forms have no title or id widgets, so nothing more is set for them.
    if (m_form.createOnly)
        return;
    m_widgets.formTitle->setText(m_form.createTitle);
    // An id of 0 marks a new record, and `saveForm` then adds a `NewId` for it.
    m_widgets.idField->setText(QStringLiteral("0"));
    m_widgets.idField->hide();
}

void ListPageBase::cancelForm()
{
    m_widgets.stacked->setCurrentIndex(0);
}

void ListPageBase::saveForm()
{
    // `check` shows its own warning, so a failed check just stops here.
    if (!m_form.check())
        return;
    ListPageForm::Fields fields{{QStringLiteral("action"), m_form.saveAction},
                                {QStringLiteral("UserName"), m_wnd->m_LoginUserName},
                                {QStringLiteral("UserId"), QString::number(m_wnd->m_LoginUserId)}};
    if (!m_form.createOnly) {
        const int id = m_widgets.idField->text().toInt();
        // The field order is fixed first, then the id, the page's earlier fields, `NewId` (for new
        // records only) and the page's later fields.
        fields << qMakePair(m_form.saveIdKey.isEmpty() ? m_form.idKey : m_form.saveIdKey, QString::number(id));
        fields << m_form.fieldsBeforeNewId();
        if (id < 1)
            fields << qMakePair(QStringLiteral("NewId"), CommonUtils::makeNewId());
    }
    fields << m_form.fieldsAfterNewId();
    finishSave(ServerReply::parse(post(fields)));
}

void ListPageBase::finishSave(const ServerReply &reply)
{
    // The form stays open with its values on every failure.
    if (!reply.isUsable()) {
        UiHelper::ShowMessageBoxWarn(QStringLiteral("服务端出错!"));
        return;
    }
    if (!reply.isSuccess()) {
        // The server's message is shown only when the form asks for it and the message is not
        // empty.
        const bool own = m_form.showRefusalMessage && !reply.message().isEmpty();
        UiHelper::ShowMessageBoxWarn(own ? reply.message() : QStringLiteral("操作失败!"));
        return;
    }
    restart();
}

void ListPageBase::restart()
{
    // Clears the key word and goes back to the first list page, showing the list rather than the
    // form.
    m_wnd->m_KeyWord.clear();
    clearRecords();
    m_wnd->m_CurPage = 1;
    m_wnd->m_PagerCount = 1;
    m_wnd->m_PageSize = 8;
    m_wnd->m_Total = 0;
    m_widgets.keyword->clear();
    m_widgets.stacked->setCurrentIndex(0);
    load();
}
