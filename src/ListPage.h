#pragma once

#include <QJsonObject>
#include <QList>
#include <QListWidget>
#include <QSize>
#include <QString>

#include <functional>

class CMainWnd;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class ServerReply;

// The form's widgets of one list page.
struct ListPageWidgets
{
    QLineEdit *keyword = nullptr;
    QListWidget *list = nullptr;
    QCheckBox *checkAll = nullptr;
    QLabel *pageLabel = nullptr;
    QPushButton *prev = nullptr;
    QPushButton *next = nullptr;
    QStackedWidget *stacked = nullptr;
    // The record form on page 1 of `stacked`, for pages whose form the
    // mechanism runs (null otherwise).
    QLabel *formTitle = nullptr;
    QLineEdit *idField = nullptr;
};

// The record form of a page: what the mechanism cannot know by itself.
struct ListPageForm
{
    using Fields = QList<QPair<QString, QString>>;
    QString idKey;                  // the record's id in replies and saves, e.g. "ReplaceWord_Id"
    QString infoKey = QStringLiteral("taskid"); // the id's name in "getinfo"
    QString createTitle;
    QString editTitle;
    std::function<void()> reset;                        // a new record's values
    std::function<void(const QJsonObject &data)> fill;  // a stored record's values
    // The page's checks, each warning and focusing its field; false stops the save.
    std::function<bool()> check;
    // The page's own save fields, before and after the `NewId` of a new record.
    std::function<Fields()> fieldsBeforeNewId;
    std::function<Fields()> fieldsAfterNewId;
    QString saveAction = QStringLiteral("SaveRecord");
    // The id's name in the save when it differs from `idKey`.
    QString saveIdKey;
    // The warning when the record to edit is no longer listed.
    QString unlistedText = QStringLiteral("请求失败！");
    // The form keeps the listed record's id, for a server whose record
    // reply does not carry it.
    bool idFromRecord = false;
    // A form that only creates records: it has no title or id field, and its
    // save sends neither an id nor a `NewId`.
    bool createOnly = false;
    // A refused save shows the server's message ("操作失败!" when it has none).
    bool showRefusalMessage = false;
};

// What sets one list page apart from the others.
struct ListPageOptions
{
    QString endpoint;                          // endpoint word, e.g. "realtimeconf"
    QSize cardSize{280, 265};                  // size hint of a card's list entry
    QString deleteManyAction = QStringLiteral("DelRecords");
    QString deleteManyKey = QStringLiteral("taskids");
    QString deleteOneAction = QStringLiteral("DelRecord");
    QString deleteOneKey = QStringLiteral("taskid");
    // The real-time page hides the overlay before it warns of an empty list
    // reply, and before it shows a refused bulk delete; the others do not.
    bool hideOverlayOnEmptyLoad = false;
    bool hideOverlayBeforeRefusal = false;
    // Entering the tab keeps the search the page shows (the key word is taken
    // from its box) and the check-all box as they are.
    bool keepSearchOnEntry = false;
    // Entering the tab brings back the list page after the load, not before.
    bool listPageAfterLoad = false;
    // Entering the tab leaves a form that was left open in front of the
    // reloaded list, with its contents.
    bool keepFormOnEntry = false;
    // The error when nothing deletable is ticked.
    QString nothingTickedText = QStringLiteral("请选择要删除的记录!");
};

// One list page of the main window: one page of 8 records shown as cards
// (records beyond the page size in a reply are ignored),
// search, paging, refresh, ticks kept across pages, and deletion of the
// ticked records or of one record. The paging state is the window's, shared
// by every page since one list shows at a time; the record list and the
// ticked ids are each page's own. Everything runs on the GUI thread.
class ListPageBase
{
public:
    ListPageBase(CMainWnd *wnd, const ListPageWidgets &widgets, const ListPageOptions &options,
                 QList<int> &ticked);
    virtual ~ListPageBase() = default;

    const ListPageWidgets &widgets() const { return m_widgets; }
    const ListPageOptions &options() const { return m_options; }

    void load();
    void search();
    void refresh();
    void previousPage();
    void nextPage();
    void tick(int id, int state);
    void checkAll(int state);
    void deleteTicked();
    // Entering the page's tab: keyword, records, ticks and paging start afresh.
    void resetForEntry();
    // Entering the tab: back to the list page unless the page keeps its form;
    // true when another inner page was on display.
    bool showListPage();

    // The record form (pages given a ListPageForm).
    void setForm(const ListPageForm &form) { m_form = form; }
    void createRecord();
    void cancelForm();
    void saveForm();
    // Reports a save's reply; a successful one brings back the list's first
    // page without key word.
    void finishSave(const ServerReply &reply);
    // Back to the list's first page without key word, reloaded.
    void restart();

protected:
    // Deletes one record given its id, copied while it was listed: the
    // question and the request let the list reload meanwhile.
    void deleteOne(bool listed, int id);
    // Opens a listed record in the form, as the server has it.
    void editRecord(bool listed, int id);

    virtual void clearRecords() = 0;
    // Makes a record and its card from one element of a list reply; returns the record's id.
    virtual int addRecord(const QJsonObject &element) = 0;
    virtual void setRowChecked(int row, bool checked) = 0;
    virtual int recordCount() const = 0;

    CMainWnd *m_wnd;

private:
    QByteArray post(const QList<QPair<QString, QString>> &fields) const;
    void showPaging(const ServerReply &reply);
    // Sends a delete and reports its failure (box and overlay); true on success.
    bool postDelete(const QString &action, const QString &key, const QString &ids, bool hideBeforeRefusal);
    void failLoad(const QString &text);
    void flashOverlay();
    void hideOverlay();

    ListPageWidgets m_widgets;
    ListPageOptions m_options;
    ListPageForm m_form;
    QList<int> &m_ticked;
};

// The typed side of a list page: the page's records and cards.
template <class Record, class Card>
class ListPage : public ListPageBase
{
public:
    using FromJson = std::function<Record *(const QJsonObject &)>;
    using ConnectCard = std::function<void(Card *)>;

    ListPage(CMainWnd *wnd, const ListPageWidgets &widgets, const ListPageOptions &options,
             QList<Record *> &records, QList<int> &ticked, int Record::*id, FromJson fromJson,
             ConnectCard connectCard)
        : ListPageBase(wnd, widgets, options, ticked), m_records(records), m_id(id),
          m_fromJson(std::move(fromJson)), m_connectCard(std::move(connectCard))
    {
    }
    ~ListPage() override { clearRecords(); }

    // What the style sheet's entry padding and border take from a card's height.
    static constexpr int kEntryFrame = 12;

    bool contains(Record *record) const { return record && m_records.contains(record); }
    void deleteOne(Record *record)
    {
        const bool listed = contains(record);
        ListPageBase::deleteOne(listed, listed ? record->*m_id : 0);
    }
    void edit(Record *record)
    {
        const bool listed = contains(record);
        editRecord(listed, listed ? record->*m_id : 0);
    }

protected:
    void clearRecords() override
    {
        widgets().list->clear();
        qDeleteAll(m_records);
        m_records.clear();
    }

    int addRecord(const QJsonObject &element) override
    {
        Record *record = m_fromJson(element);
        auto item = new QListWidgetItem(widgets().list);
        auto card = new Card(widgets().list);
        card->setData(record);
        // A card never gets less height than its rows need in the faces the
        // desktop draws them with, below the entry's frame.
        const QSize size = options().cardSize;
        item->setSizeHint(QSize(size.width(), qMax(size.height(), kEntryFrame + card->minimumSizeHint().height())));
        widgets().list->setItemWidget(item, card);
        m_connectCard(card);
        m_records.append(record);
        return record->*m_id;
    }

    void setRowChecked(int row, bool checked) override
    {
        if (auto card = qobject_cast<Card *>(widgets().list->itemWidget(widgets().list->item(row))))
            card->setChecked(checked, true);
    }

    int recordCount() const override { return m_records.size(); }

private:
    QList<Record *> &m_records;
    int Record::*m_id;
    FromJson m_fromJson;
    ConnectCard m_connectCard;
};
