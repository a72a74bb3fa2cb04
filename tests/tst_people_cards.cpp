// The user and meeting plan cards and their records: what a card shows for
// each role and state, an administrator's card kept out of ticks and
// deletions, markup in server text shown as it stands, and the signals each
// press and tick sends.
#include "item/ConferencePlanListItem.h"
#include "item/UserManageListItem.h"

#include <QCheckBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace {

// The signals a card sent: name, card, record and tick state (-1 for a press).
struct Sent
{
    // Signal name as recorded by the lambdas in listen, compared as a sequence through names.
    QString signal;
    // Card that emitted the signal, compared by address.
    QWidget *card;
    // Record pointer stored untyped, so user and plan records can share one list and be compared
    // by address.
    const void *record;
    // Tick state passed with the signal, or -1 when the signal comes from a press.
    int change;
};

// Card must be the card class and Info the record type in its signals' signatures. The list lives
// on the heap because the lambdas outlive this call; the card's destroyed signal deletes it, so
// the returned pointer is valid only as long as the card. Entries are appended in emission order.
template <class Card, class Info>
QList<Sent> *listen(Card *card)
{
    auto *sent = new QList<Sent>;
    QObject::connect(card, &QObject::destroyed, [sent] { delete sent; });
    QObject::connect(card, &Card::deleteItem, [sent](Card *c, Info *r) { sent->append({"delete", c, r, -1}); });
    QObject::connect(card, &Card::modifyItem, [sent](Card *c, Info *r) { sent->append({"modify", c, r, -1}); });
    QObject::connect(card, &Card::checkBoxItem,
                     [sent](Card *c, Info *r, int change) { sent->append({"tick", c, r, change}); });
    return sent;
}

// Reduces the records to their signal names, so the order of emissions can be compared in one
// step.
QStringList names(const QList<Sent> &sent)
{
    QStringList out;
    for (const Sent &s : sent)
        out << s.signal;
    return out;
}

} // namespace

class TestPeopleCards : public QObject
{
    Q_OBJECT

private slots:
    void userCardShowsRoleAndState_data();
    void userCardShowsRoleAndState();
    void userCardSignals();
    void planCard();
    void recordsFromListRows();
};

// Only level 1 reads as administrator, and only audit 1 reads as enabled in blue; the rows with 0,
// 2 and -1 show that any other value gives the user role and disabled in red.
void TestPeopleCards::userCardShowsRoleAndState_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("audit");
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("colour");
    QTest::newRow("administrator, enabled") << 1 << 1 << "管理员" << "启用" << "#0000ff";
    QTest::newRow("user, disabled") << 0 << 0 << "用户" << "禁用" << "#ff0000";
    QTest::newRow("level 2, audit 2") << 2 << 2 << "用户" << "禁用" << "#ff0000";
    QTest::newRow("level -1, audit -1") << -1 << -1 << "用户" << "禁用" << "#ff0000";
}

void TestPeopleCards::userCardShowsRoleAndState()
{
    QFETCH(int, level);
    QFETCH(int, audit);
    QFETCH(QString, role);
    QFETCH(QString, state);
    QFETCH(QString, colour);
    UserItemData data;
    // Markup in the name checks that the label shows the tags as characters.
    data.UserName = QStringLiteral("<b>zhangwei</b>");
    data.UserLevel = level;
    data.Audit = audit;
    UserManageListItem card;
    card.setData(&data);
    QCOMPARE(card.findChild<QLabel *>("labUserName")->text(), data.UserName);
    QCOMPARE(card.findChild<QLabel *>("labUserName")->textFormat(), Qt::PlainText);
    QCOMPARE(card.findChild<QLabel *>("labUserLevel")->text(), role);
    QCOMPARE(card.findChild<QLabel *>("labUserAudit")->text(), state);
    QVERIFY(card.findChild<QLabel *>("labUserAudit")->styleSheet().contains(colour));
    // An administrator card disables its tick box and delete button; the modify button stays
    // enabled for every role.
    const bool administrator = level == 1;
    QCOMPARE(card.findChild<QCheckBox *>("chkUserId")->isEnabled(), !administrator);
    QCOMPARE(card.findChild<QPushButton *>("delItemBtn")->isEnabled(), !administrator);
    QVERIFY(card.findChild<QPushButton *>("modItemBtn")->isEnabled());
    // A disabled box ignores the page's ticks.
    card.setChecked(true, true);
    // For an administrator the disabled box stays unticked even after the page-wide tick.
    QCOMPARE(card.findChild<QCheckBox *>("chkUserId")->isChecked(), !administrator);
}

// A card with a default record is expected to emit delete, modify and tick in the order they are
// triggered. Each signal carries the card itself and the same record pointer given to setData.
void TestPeopleCards::userCardSignals()
{
    UserItemData data;
    UserManageListItem card;
    card.setData(&data);
    const QList<Sent> *sent = listen<UserManageListItem, UserItemData>(&card);
    QTest::mouseClick(card.findChild<QPushButton *>("delItemBtn"), Qt::LeftButton);
    QTest::mouseClick(card.findChild<QPushButton *>("modItemBtn"), Qt::LeftButton);
    // Ticking the box directly, without a click, is still expected to emit the tick signal.
    card.findChild<QCheckBox *>("chkUserId")->setChecked(true);
    QCOMPARE(names(*sent), QStringList({"delete", "modify", "tick"}));
    for (const Sent &s : *sent) {
        QCOMPARE(s.card, &card);
        QCOMPARE(s.record, static_cast<const void *>(&data));
    }
    // The tick carries the new check state, Qt::Checked.
    QCOMPARE(sent->last().change, int(Qt::Checked));
}

// Six labels are expected to show their fields exactly as given, as plain text; the name's tags
// test that markup is not rendered. Export is connected separately because listen covers only the
// three signals the cards share.
void TestPeopleCards::planCard()
{
    ConferencePlanInfo data;
    data.ConferencePlan_Name = QStringLiteral("<i>年度总结会</i>");
    data.ConferencePlan_Guimo = QStringLiteral("120人");
    data.ConferencePlan_Huiqi = QStringLiteral("两天");
    data.ConferencePlan_Zhubanfang = QStringLiteral("集团办公室");
    data.ConferencePlan_Contact = QStringLiteral("张伟");
    data.ConferencePlan_Telephone = QStringLiteral("010-62345678");
    ConferencePlanListItem card;
    card.setData(&data);
    const QList<QPair<QString, QString>> shown{{"labConferencePlan_Name", data.ConferencePlan_Name},
                                               {"labConferencePlan_Guimo", data.ConferencePlan_Guimo},
                                               {"labConferencePlan_Huiqi", data.ConferencePlan_Huiqi},
                                               {"labConferencePlan_Zhubanfang", data.ConferencePlan_Zhubanfang},
                                               {"labConferencePlan_Contact", data.ConferencePlan_Contact},
                                               {"labConferencePlan_Telephone", data.ConferencePlan_Telephone}};
    for (const auto &label : shown) {
        QLabel *lab = card.findChild<QLabel *>(label.first);
        QVERIFY2(lab, qPrintable(label.first));
        QCOMPARE(lab->text(), label.second);
        QCOMPARE(lab->textFormat(), Qt::PlainText);
    }
    // Kept non-const because the export lambda below appends to the same list.
    QList<Sent> *sent = listen<ConferencePlanListItem, ConferencePlanInfo>(&card);
    QObject::connect(&card, &ConferencePlanListItem::exportDocItem,
                     [sent](ConferencePlanListItem *c, ConferencePlanInfo *r) { sent->append({"export", c, r, -1}); });
    QTest::mouseClick(card.findChild<QPushButton *>("exDocItemBtn"), Qt::LeftButton);
    QTest::mouseClick(card.findChild<QPushButton *>("delItemBtn"), Qt::LeftButton);
    QTest::mouseClick(card.findChild<QPushButton *>("modItemBtn"), Qt::LeftButton);
    // Here the tick comes through the card's setChecked rather than the box itself, and it still
    // ends up as the last recorded signal.
    card.setChecked(true, true);
    QCOMPARE(names(*sent), QStringList({"export", "delete", "modify", "tick"}));
    for (const Sent &s : *sent) {
        QCOMPARE(s.card, &card);
        QCOMPARE(s.record, static_cast<const void *>(&data));
    }
    QCOMPARE(sent->last().change, int(Qt::Checked));
}

void TestPeopleCards::recordsFromListRows()
{
    // Numbers must be numbers and texts texts; anything else reads as 0 or "".
    const QJsonObject userRow = QJsonDocument::fromJson(R"({"User_Id":"7","UserName":"li","TrueName":5,)"
                                                        R"("UserLevel":1,"Audit":1,"CreateDate":1700000000})")
                                    .object();
    // unique_ptr takes ownership of the record returned by fromJson. The string "7" for User_Id
    // reads as 0 and the number 5 for TrueName reads as an empty string, while 1700000000 fits in
    // an int and comes through unchanged.
    std::unique_ptr<UserItemData> user(UserItemData::fromJson(userRow));
    QCOMPARE(user->User_Id, 0);
    QCOMPARE(user->UserName, QStringLiteral("li"));
    QCOMPARE(user->TrueName, QString());
    QCOMPARE(user->UserLevel, 1);
    QCOMPARE(user->Audit, 1);
    QCOMPARE(user->CreateDate, 1700000000);

    // A list row carries no topic or long texts, even when the server sends them.
    const QJsonObject planRow =
        QJsonDocument::fromJson(R"({"ConferencePlan_Id":3,"NewId":"abc","ConferencePlan_Name":"会",)"
                                R"("ConferencePlan_Topic":"主题","ConferencePlan_Telephone":"13812345678"})")
            .object();
    std::unique_ptr<ConferencePlanInfo> plan(ConferencePlanInfo::fromJson(planRow));
    QCOMPARE(plan->ConferencePlan_Id, 3);
    QCOMPARE(plan->NewId, QStringLiteral("abc"));
    QCOMPARE(plan->ConferencePlan_Telephone, QStringLiteral("13812345678"));
    // The topic is in the row, but the record is expected to leave it empty.
    QCOMPARE(plan->ConferencePlan_Topic, QString());
}

// Builds the application and runs the slots in declaration order; the moc include serves the
// Q_OBJECT class declared in this file.
QTEST_MAIN(TestPeopleCards)
#include "tst_people_cards.moc"
