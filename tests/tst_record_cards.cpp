/*
 * Tests the real-time, offline and fast record cards through one wrapper per kind. CardOf owns a
 * card and its record, fills the record with fixed sample text and logs every signal the card
 * emits into emitted. makeCard picks a wrapper from a kind string, and showState/showDate change
 * one field and re-run setData. fields, readRecord and defaults flatten records into QVariantMaps,
 * so fromJson results can be compared key by key against a default-built record. initTestCase
 * fixes the time zone to UTC+8 before any card formats a date, which every date expectation relies
 * on.
 */
#include "CardHarness.h"
#include "item/ElidedLabel.h"
#include "item/OffLineConfListItem.h"
#include "item/RealTimeConfListItem.h"
#include "item/VoiceFastListItem.h"

#include <QApplication>
#include <QCheckBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTextDocumentFragment>
#include <QToolTip>
#include <QtTest>

#include <ctime>
#include <memory>
#include <type_traits>

namespace {

// A card of any of the three kinds, which also shows a date.
class RecordCardUnderTest : public CardUnderTest
{
public:
    // Stores the given TaskDate in the record and re-runs setData, because the card takes what it
    // shows only from setData.
    virtual void showDate(int taskDate) = 0;
};

// Keeps a card together with the record it shows. The tests compare the record pointer carried by
// each signal with record(), so the card must report the address of info that setData was given.
template <class Card, class Info>
class CardOf : public RecordCardUnderTest
{
public:
    // True only for the real-time card, which has startItem and editItem where the upload cards
    // have stateItem.
    static constexpr bool RealTime = std::is_same_v<Card, RealTimeConfListItem>;

    CardOf()
    {
        // The markup in the name lets labelsShowRecord check that it is drawn as plain text rather
        // than bold.
        info.TaskName = QStringLiteral("<b>周会</b>");
        info.Speaker = QStringLiteral("张三");
        info.CanHuiRen = QStringLiteral("李四,王五");
        info.Address = QStringLiteral("三楼会议室");
        info.VoiceName = QStringLiteral("访谈.wav");
        info.ModelName = QStringLiteral("通用模型");
        // labelsShowRecord expects this value to show as 2023-11-15 06:13:20 under the UTC+8 zone
        // set in initTestCase.
        info.TaskDate = 1700000000;
        // Runs only after every sample field is set, so the card starts out showing the full
        // sample.
        card.setData(&info);

        // The lambdas name the exact argument types the pages' slots take.
        QObject::connect(&card, &Card::deleteItem, [this](Card *c, Info *r) { note("deleteItem", c, r); });
        QObject::connect(&card, &Card::modifyItem, [this](Card *c, Info *r) { note("modifyItem", c, r); });
        // change is the box's new check state: the tests expect 2 when it is ticked and 0 when it
        // is unticked.
        QObject::connect(&card, &Card::checkBoxItem,
                         [this](Card *c, Info *r, int change) { note("checkBoxItem", c, r, change); });
        // if constexpr keeps the upload cards, which have no startItem or editItem, compiling.
        if constexpr (RealTime) {
            QObject::connect(&card, &Card::startItem, [this](Card *c, Info *r) { note("startItem", c, r); });
            QObject::connect(&card, &Card::editItem, [this](Card *c, Info *r) { note("editItem", c, r); });
        } else {
            QObject::connect(&card, &Card::stateItem, [this](Card *c, Info *r) { note("stateItem", c, r); });
        }
    }

    // The card as a plain widget, for child lookups and for comparison with the card pointer in
    // emissions.
    QWidget *widget() override { return &card; }
    // Returned as const void* so the harness can compare it with the record pointer of an emission
    // without knowing the record type.
    const void *record() const override { return &info; }
    // Stores the state and re-runs setData so the badge and buttons are worked out again.
    void showState(int state) override
    {
        info.TaskState = state;
        card.setData(&info);
    }
    void showDate(int taskDate) override
    {
        info.TaskDate = taskDate;
        card.setData(&info);
    }
    // Passes both flags to the card unchanged; setCheckedActsOnAnEnabledBox checks what the card
    // does with them.
    void setChecked(bool bSeled, bool nCheck) override { card.setChecked(bSeled, nCheck); }

    // Declared before card, so it is built before the card's constructor runs and is destroyed
    // after the card.
    Info info;
    Card card;

private:
    // change defaults to -1 for signals that carry no check state, which matches the -1 in the
    // button rows.
    void note(const char *signal, Card *c, Info *r, int change = -1) { emitted.append({signal, c, r, change}); }
};

// The server names an upload's recording by a 32-digit id: on a card of
// the list's size its middle gives way, and the whole name is the tooltip.
template <class Card, class Info>
void checkLongRecordingName()
{
    // Thirty-two characters plus an extension, too wide for the label at the card size used below.
    const QString name = QStringLiteral("0123456789abcdef0123456789abcdef.wav");
    CardOf<Card, Info> c;
    c.info.VoiceName = name;
    c.card.setData(&c.info);
    c.card.resize(280, 245);
    c.card.show();
    // Waits until the card is on screen so the label has its final width before it elides.
    QVERIFY(QTest::qWaitForWindowExposed(&c.card));
    // The template keyword is needed because the card's type depends on a template parameter.
    auto *label = c.card.template findChild<ElidedLabel *>(QStringLiteral("labVoiceName"));
    QVERIFY(label);
    // text() keeps the whole name; only shownText() is shortened.
    QCOMPARE(label->text(), name);
    const QString shown = label->shownText();
    // The start and the extension both stay, with an ellipsis (U+2026) in between.
    QVERIFY2(shown.startsWith(QStringLiteral("0123")) && shown.endsWith(QStringLiteral("def.wav"))
                 && shown.contains(QChar(0x2026)),
             qPrintable(shown));
    // The shortened text must fit inside the label's content width.
    QVERIFY(label->fontMetrics().horizontalAdvance(shown) <= label->contentsRect().width());

    // Sends the same tooltip request that hovering at the label's centre would send.
    QHelpEvent help(QEvent::ToolTip, label->rect().center(), label->mapToGlobal(label->rect().center()));
    QApplication::sendEvent(label, &help);
    // QTRY_ waits because the tooltip may appear only after the event loop has run.
    QTRY_VERIFY(QToolTip::isVisible());
    QVERIFY2(QToolTip::text().contains(name), qPrintable(QToolTip::text()));
    // Hidden so the tooltip does not carry over into later tests.
    QToolTip::hideText();

    // A name that fits is drawn whole.
    c.info.VoiceName = QStringLiteral("访谈.wav");
    // The same label is reused, so this checks that a second setData also redoes the elision.
    c.card.setData(&c.info);
    QCOMPARE(label->shownText(), c.info.VoiceName);
}

// Any kind other than "realtime" or "offline", unknown strings included, gives a fast card.
std::unique_ptr<RecordCardUnderTest> makeCard(const QString &kind)
{
    if (kind == "realtime")
        return std::make_unique<CardOf<RealTimeConfListItem, RealTimeConfInfo>>();
    if (kind == "offline")
        return std::make_unique<CardOf<OffLineConfListItem, OffLineConfInfo>>();
    return std::make_unique<CardOf<VoiceFastListItem, VoiceFastInfo>>();
}

// isVisibleTo(card) judges visibility relative to the card, so it works on a card that was never
// shown. The names are sorted so the order of findChildren does not matter.
QStringList visibleButtons(QWidget *card)
{
    QStringList names;
    for (QPushButton *button : card->findChildren<QPushButton *>()) {
        if (button->isVisibleTo(card))
            names << button->objectName();
    }
    names.sort();
    return names;
}

// Works on a copy, so a const list from test data can be sorted for comparison.
QStringList sorted(QStringList names)
{
    names.sort();
    return names;
}

// Every field of a record, with the fourth under its own name.
template <class Info>
QVariantMap fields(const Info &r)
{
    // One key per record field, so fromJson results can be compared field by field.
    QVariantMap m{{"Task_Id", r.Task_Id},     {"NewId", r.NewId},         {"TaskName", r.TaskName},
                  {"Content", r.Content},     {"VoiceName", r.VoiceName}, {"VoicePath", r.VoicePath},
                  {"ModelName", r.ModelName}, {"ModelNewId", r.ModelNewId}, {"UserName", r.UserName},
                  {"UserId", r.UserId},       {"ZhaiYao", r.ZhaiYao},     {"Speaker", r.Speaker},
                  {"Address", r.Address},     {"CanHuiRen", r.CanHuiRen}, {"TaskState", r.TaskState},
                  {"VoicePos", r.VoicePos},   {"TaskDate", r.TaskDate},   {"ModifyDate", r.ModifyDate},
                  {"ManualSpeaker", r.ManualSpeaker}};
    // The real-time record has TaskType where the upload records have VoiceTaskId.
    if constexpr (std::is_same_v<Info, RealTimeConfInfo>)
        m.insert("TaskType", r.TaskType);
    else
        m.insert("VoiceTaskId", r.VoiceTaskId);
    return m;
}

// fromJson returns a new record; the unique_ptr deletes it once it has been flattened.
template <class Info>
QVariantMap readRecord(const QJsonObject &object)
{
    std::unique_ptr<Info> record(Info::fromJson(object));
    return fields(*record);
}

QVariantMap readRecord(const QString &kind, const QJsonObject &object)
{
    if (kind == "realtime")
        return readRecord<RealTimeConfInfo>(object);
    if (kind == "offline")
        return readRecord<OffLineConfInfo>(object);
    return readRecord<VoiceFastInfo>(object);
}

// A default-built record, flattened: the baseline that the fromJson rows overlay and that
// recordDefaults checks.
QVariantMap defaults(const QString &kind)
{
    if (kind == "realtime")
        return fields(RealTimeConfInfo());
    if (kind == "offline")
        return fields(OffLineConfInfo());
    return fields(VoiceFastInfo());
}

// Every kind makeCard knows, for tests that must hold on all three cards.
const QStringList kinds{"realtime", "offline", "fast"};

} // namespace

class TestRecordCards : public QObject
{
    Q_OBJECT

private slots:
    // tzset makes the C library reread TZ, so local time is UTC+8 whatever the host's zone is.
    void initTestCase()
    {
        qputenv("TZ", "Asia/Shanghai");
        tzset();
    }

    void stateShowsBadgeAndButtons_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<QStringList>("shown");

        // Only an ended real-time meeting offers editing; a meeting that has not started offers
        // starting instead.
        const QStringList ended{"delItemBtn", "modItemBtn", "editItemBtn"};
        const QStringList notStarted{"delItemBtn", "modItemBtn", "startItemBtn"};
        QTest::newRow("realtime ended") << "realtime" << 2 << "结束" << "#0000ff" << ended;
        // A meeting in progress cannot be deleted.
        QTest::newRow("realtime running") << "realtime" << 1 << "进行中" << "#fea924"
                                          << QStringList{"modItemBtn", "startItemBtn"};
        // States 0, 3 and -1 all show as not started: any real-time state other than 1 or 2 falls
        // to this case.
        QTest::newRow("realtime 0") << "realtime" << 0 << "未开始" << "#ff0000" << notStarted;
        QTest::newRow("realtime 3") << "realtime" << 3 << "未开始" << "#ff0000" << notStarted;
        QTest::newRow("realtime -1") << "realtime" << -1 << "未开始" << "#ff0000" << notStarted;

        // A finished upload shows delete and modify; every other state shows delete and the state
        // button.
        const QStringList done{"delItemBtn", "modItemBtn"};
        const QStringList pending{"delItemBtn", "staItemBtn"};
        for (const QString &kind : {QStringLiteral("offline"), QStringLiteral("fast")}) {
            const QByteArray k = kind.toLatin1();
            QTest::newRow(k + " done") << kind << 2 << "完成" << "#0000ff" << done;
            QTest::newRow(k + " running") << kind << 1 << "进行中" << "#fea924" << pending;
            // Not started is black on upload cards, while 3 and -1 show the red error badge.
            QTest::newRow(k + " not started") << kind << 0 << "未开始" << "#000000" << pending;
            QTest::newRow(k + " 3") << kind << 3 << "转写异常" << "#ff0000" << pending;
            QTest::newRow(k + " -1") << kind << -1 << "转写异常" << "#ff0000" << pending;
        }
    }

    // Each row first shows another state, so a second setData must redraw
    // the badge and set every button afresh.
    void stateShowsBadgeAndButtons()
    {
        QFETCH(QString, kind);
        QFETCH(int, state);
        QFETCH(QString, text);
        QFETCH(QString, colour);
        QFETCH(QStringList, shown);

        auto card = makeCard(kind);
        // State 2 is first preceded by state 1, and every other state by state 2, so the state
        // before is always different.
        card->showState(state == 2 ? 1 : 2);
        card->showState(state);

        auto *badge = card->child<QLabel>("labTaskState");
        QCOMPARE(badge->text(), text);
        // The whole style sheet is compared, so only the colour may differ between states.
        QCOMPARE(badge->styleSheet(),
                 QString("QLabel{ color:%1; background-color:#e2e2e2; border-radius:6px;"
                         "padding-left:5px;padding-right:5px;}")
                     .arg(colour));
        QCOMPARE(visibleButtons(card->widget()), sorted(shown));
    }

    void labelsShowRecord_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QVariantMap>("labels");

        const QString date = "2023-11-15 06:13:20"; // 1700000000 in UTC+8
        QTest::newRow("realtime") << "realtime"
                                  << QVariantMap{{"labTaskName", "<b>周会</b>"},  {"labSpeaker", "张三"},
                                                 {"labCanHuiRen", "李四,王五"}, {"labAddress", "三楼会议室"},
                                                 {"labTaskDate", date}};
        // Both upload kinds show the same four labels.
        const QVariantMap upload{{"labTaskName", "<b>周会</b>"},
                                 {"labVoiceName", "访谈.wav"},
                                 {"labModelName", "通用模型"},
                                 {"labTaskDate", date}};
        QTest::newRow("offline") << "offline" << upload;
        QTest::newRow("fast") << "fast" << upload;
    }

    void labelsShowRecord()
    {
        QFETCH(QString, kind);
        QFETCH(QVariantMap, labels);

        auto card = makeCard(kind);
        for (auto it = labels.cbegin(); it != labels.cend(); ++it) {
            auto *label = card->child<QLabel>(it.key());
            QCOMPARE(label->text(), it.value().toString());
            // Server text is shown as it stands, never read as markup.
            QCOMPARE(label->textFormat(), Qt::PlainText);
            // Every value label uses Times: the task name at 18 points and the rest at 12.
            QCOMPARE(label->font().family(), QString("Times"));
            QCOMPARE(label->font().pointSize(), it.key() == "labTaskName" ? 18 : 12);
        }

        // Labels without an object name are the fixed captions; only the real-time card has them,
        // in this order.
        QStringList titles;
        for (QLabel *label : card->widget()->findChildren<QLabel *>()) {
            if (label->objectName().isEmpty())
                titles << label->text();
        }
        const QStringList expected =
            kind == "realtime" ? QStringList{"主讲人：", "参会人：", "参会地址：", "会议日期："} : QStringList();
        QCOMPARE(titles, expected);
    }

    void longRecordingNamesGiveWayInTheMiddle()
    {
        checkLongRecordingName<OffLineConfListItem, OffLineConfInfo>();
        checkLongRecordingName<VoiceFastListItem, VoiceFastInfo>();
    }

    // The epoch, 0, must show as 08:00 on the first day of 1970, the local time at UTC+8.
    void dateZeroIsTheEpochInLocalTime()
    {
        for (const QString &kind : kinds) {
            auto card = makeCard(kind);
            card->showDate(0);
            QCOMPARE(card->child<QLabel>("labTaskDate")->text(), QString("1970-01-01 08:00:00"));
        }
    }

    void participantsTooltipShowsTheWholeText()
    {
        CardOf<RealTimeConfListItem, RealTimeConfInfo> card;
        // Markup and an ampersand in the names check that the tooltip escapes them.
        const QString participants = "张三,<b>李四</b> & 王五,赵六,钱七,孙八,周九,吴十,郑十一,王十二";
        card.info.CanHuiRen = participants;
        card.card.setData(&card.info);
        const QString tip = card.child<QLabel>("labCanHuiRen")->toolTip();
        // What the tooltip shows, markup characters included.
        QCOMPARE(QTextDocumentFragment::fromHtml(tip).toPlainText(), participants);

        // With no participants the label has no tooltip at all.
        card.info.CanHuiRen.clear();
        card.card.setData(&card.info);
        QCOMPARE(card.child<QLabel>("labCanHuiRen")->toolTip(), QString());
    }

    void setCheckedActsOnAnEnabledBox_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("wasChecked");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("bSeled");
        QTest::addColumn<bool>("nCheck");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<QList<int>>("changes");

        for (const QString &kind : kinds) {
            const QByteArray k = kind.toLatin1();
            // nCheck false still ticks the box; an already ticked box emits nothing, unticking
            // emits 0, and a disabled box neither changes nor emits.
            QTest::newRow(k + " ticks") << kind << false << true << true << true << true << QList<int>{2};
            QTest::newRow(k + " ticks, nCheck false")
                << kind << false << true << true << false << true << QList<int>{2};
            QTest::newRow(k + " already ticked") << kind << true << true << true << true << true << QList<int>();
            QTest::newRow(k + " unticks") << kind << true << true << false << true << false << QList<int>{0};
            QTest::newRow(k + " disabled box") << kind << false << false << true << true << false << QList<int>();
        }
    }

    void setCheckedActsOnAnEnabledBox()
    {
        QFETCH(QString, kind);
        QFETCH(bool, wasChecked);
        QFETCH(bool, enabled);
        QFETCH(bool, bSeled);
        QFETCH(bool, nCheck);
        QFETCH(bool, checked);
        QFETCH(QList<int>, changes);

        auto card = makeCard(kind);
        auto *box = card->child<QCheckBox>("chkId");
        // The box is built 30 pixels wide.
        QCOMPARE(box->width(), 30);
        box->setChecked(wasChecked);
        box->setEnabled(enabled);
        // Setting up the box above may have emitted checkBoxItem; those emissions are dropped so
        // only the card's response is counted.
        card->emitted.clear();

        card->setChecked(bSeled, nCheck);

        QCOMPARE(box->isChecked(), checked);
        QList<int> got;
        // Every emission must be checkBoxItem carrying this card and this record.
        for (const Emission &e : card->emitted) {
            QCOMPARE(e.signal, QString("checkBoxItem"));
            QCOMPARE(e.card, card->widget());
            QCOMPARE(e.record, card->record());
            got << e.change;
        }
        QCOMPARE(got, changes);
    }

    void everyButtonEmitsCardAndRecord_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("signal");
        QTest::addColumn<int>("change");

        // Each row uses a state in which its button is shown: edit only when ended (2), start only
        // before that (0).
        QTest::newRow("realtime delete") << "realtime" << 2 << "delItemBtn" << "deleteItem" << -1;
        QTest::newRow("realtime modify") << "realtime" << 2 << "modItemBtn" << "modifyItem" << -1;
        QTest::newRow("realtime edit") << "realtime" << 2 << "editItemBtn" << "editItem" << -1;
        QTest::newRow("realtime start") << "realtime" << 0 << "startItemBtn" << "startItem" << -1;
        QTest::newRow("realtime tick") << "realtime" << 0 << "chkId" << "checkBoxItem" << 2;
        for (const QString &kind : {QStringLiteral("offline"), QStringLiteral("fast")}) {
            const QByteArray k = kind.toLatin1();
            // An upload card shows its delete button in state 1, which is not the finished state.
            QTest::newRow(k + " delete") << kind << 1 << "delItemBtn" << "deleteItem" << -1;
            QTest::newRow(k + " modify") << kind << 2 << "modItemBtn" << "modifyItem" << -1;
            QTest::newRow(k + " state") << kind << 0 << "staItemBtn" << "stateItem" << -1;
            QTest::newRow(k + " tick") << kind << 2 << "chkId" << "checkBoxItem" << 2;
        }
    }

    void everyButtonEmitsCardAndRecord()
    {
        QFETCH(QString, kind);
        QFETCH(int, state);
        QFETCH(QString, object);
        QFETCH(QString, signal);
        QFETCH(int, change);

        auto card = makeCard(kind);
        card->showState(state);
        // Shown and exposed so the mouse click reaches a widget that is really on screen.
        card->widget()->show();
        QVERIFY(QTest::qWaitForWindowExposed(card->widget()));

        auto *target = card->child<QAbstractButton>(object);
        QPoint at = target->rect().center();
        // A check box is clicked at its indicator's centre, so the click lands on the box itself
        // whatever the box's width.
        if (auto *box = qobject_cast<QCheckBox *>(target)) {
            QStyleOptionButton option;
            option.initFrom(box);
            at = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box).center();
        } else {
            // Other buttons are 40x40 with a pointing-hand cursor.
            QCOMPARE(target->size(), QSize(40, 40));
            QCOMPARE(target->cursor().shape(), Qt::PointingHandCursor);
        }
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, at);

        // One click must give exactly one signal.
        QCOMPARE(card->emitted.size(), 1);
        const Emission &e = card->emitted.first();
        QCOMPARE(e.signal, signal);
        QCOMPARE(e.card, card->widget());
        QCOMPARE(e.record, card->record());
        QCOMPARE(e.change, change);
    }

    void realTimeButtonsHaveTooltips()
    {
        CardOf<RealTimeConfListItem, RealTimeConfInfo> card;
        const QVariantMap tips{{"delItemBtn", "删除会议"},
                               {"modItemBtn", "修改会议"},
                               {"startItemBtn", "开始会议"},
                               {"editItemBtn", "编辑内容"}};
        for (auto it = tips.cbegin(); it != tips.cend(); ++it)
            QCOMPARE(card.child<QPushButton>(it.key())->toolTip(), it.value().toString());
    }

    void fromJsonReadsOnlyWellTypedKeys_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QVariantMap>("changed");

        // Keys the list does not carry for this kind (Content, VoiceName,
        // UserId, TaskType) leave their defaults.
        QTest::newRow("realtime all keys")
            << "realtime"
            << QByteArray(R"({"Task_Id":7,"TaskName":"周会","NewId":"ab12","Speaker":"张三","Address":"三楼",
                 "CanHuiRen":"李四","TaskDate":1700000000,"ManualSpeaker":1,"TaskState":2,
                 "Content":"x","VoiceName":"a.wav","UserId":5,"TaskType":"other"})")
            << QVariantMap{{"Task_Id", 7},          {"TaskName", "周会"},   {"NewId", "ab12"},
                           {"Speaker", "张三"},     {"Address", "三楼"},    {"CanHuiRen", "李四"},
                           {"TaskDate", 1700000000}, {"ManualSpeaker", 1},  {"TaskState", 2}};
        // No value has the expected JSON type, so every field keeps its default.
        QTest::newRow("realtime wrong types")
            << "realtime"
            << QByteArray(R"({"Task_Id":"7","TaskName":5,"NewId":null,"Speaker":["a"],"Address":{},
                 "CanHuiRen":true,"TaskDate":"1700000000","ManualSpeaker":false,"TaskState":"2"})")
            << QVariantMap();
        QTest::newRow("realtime missing keys") << "realtime" << QByteArray(R"({"TaskName":"只有名字"})")
                                               << QVariantMap{{"TaskName", "只有名字"}};
        // Numbers beyond the int range are dropped rather than clipped.
        QTest::newRow("realtime out of int range")
            << "realtime"
            << QByteArray(R"({"Task_Id":1e300,"TaskDate":-1e300,"TaskState":2147483648,
                 "ManualSpeaker":-2147483649})")
            << QVariantMap();
        // A number that is not whole is no state or id at all.
        QTest::newRow("realtime int limits and fractions")
            << "realtime" << QByteArray(R"({"Task_Id":2147483647,"TaskDate":-2147483648,"TaskState":2.9})")
            << QVariantMap{{"Task_Id", 2147483647}, {"TaskDate", int(-2147483647 - 1)}};

        // Speaker and ManualSpeaker are left out of uploadRead, so an upload record keeps their
        // defaults.
        const QByteArray uploadAll(R"({"Task_Id":9,"TaskName":"访谈","NewId":"cd34","VoiceTaskId":"t-1",
                 "VoiceName":"b.mp3","VoicePath":"u/b.mp3","ModelName":"通用","TaskDate":1700000000,
                 "TaskState":1,"Speaker":"张三","ManualSpeaker":1})");
        const QVariantMap uploadRead{{"Task_Id", 9},           {"TaskName", "访谈"},      {"NewId", "cd34"},
                                     {"VoiceTaskId", "t-1"},   {"VoiceName", "b.mp3"},    {"VoicePath", "u/b.mp3"},
                                     {"ModelName", "通用"},    {"TaskDate", 1700000000}, {"TaskState", 1}};
        for (const QString &kind : {QStringLiteral("offline"), QStringLiteral("fast")}) {
            const QByteArray k = kind.toLatin1();
            QTest::newRow(k + " all keys") << kind << uploadAll << uploadRead;
            // Only TaskState, -1, is whole and in range; 1e19 is out of range, and the other
            // values have the wrong type.
            QTest::newRow(k + " wrong types and huge numbers")
                << kind
                << QByteArray(R"({"Task_Id":1e19,"VoiceTaskId":12,"VoiceName":null,"TaskDate":"x",
                     "TaskState":-1})")
                << QVariantMap{{"TaskState", -1}};
            QTest::newRow(k + " empty object") << kind << QByteArray("{}") << QVariantMap();
        }
    }

    void fromJsonReadsOnlyWellTypedKeys()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, json);
        QFETCH(QVariantMap, changed);

        // The JSON must parse, so any failure below comes from fromJson.
        QJsonParseError error;
        const QJsonObject object = QJsonDocument::fromJson(json, &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);

        // The expected record is the default record with the row's changed fields laid over it.
        QVariantMap want = defaults(kind);
        for (auto it = changed.cbegin(); it != changed.cend(); ++it) {
            // Each changed key must name a real field, which catches misspelt keys in the rows.
            QVERIFY2(want.contains(it.key()), qPrintable(it.key()));
            want.insert(it.key(), it.value());
        }
        const QVariantMap got = readRecord(kind, object);
        // Every field is compared, so any field the row does not name must still equal its
        // default.
        for (auto it = want.cbegin(); it != want.cend(); ++it)
            QVERIFY2(got.value(it.key()) == it.value(),
                     qPrintable(QString("%1: got %2, want %3")
                                    .arg(it.key(), got.value(it.key()).toString(), it.value().toString())));
    }

    void recordDefaults()
    {
        for (const QString &kind : kinds) {
            const QVariantMap d = defaults(kind);
            for (auto it = d.cbegin(); it != d.cend(); ++it) {
                // TaskType defaults to "realtime", int fields to 0 and the rest to an empty
                // string.
                const QVariant want = it.key() == "TaskType"               ? QVariant(QString("realtime"))
                                      : it.value().userType() == QMetaType::Int ? QVariant(0)
                                                                           : QVariant(QString());
                QVERIFY2(it.value() == want, qPrintable(kind + " " + it.key()));
            }
        }
    }
};

// QTEST_MAIN builds the QApplication that the card widgets need.
QTEST_MAIN(TestRecordCards)
#include "tst_record_cards.moc"
