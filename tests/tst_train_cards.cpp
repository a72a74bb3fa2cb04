// The training text card: what it shows and offers in each state, and the
// signals its buttons send.
#include "item/TxtTrainListItem.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

// Each test builds its own card and record; no state is shared between tests.
class TestTrainCards : public QObject
{
    Q_OBJECT

private slots:
    void states_data();
    void states();
    void buttonsSendTheCardAndItsRecord();
};

namespace {

// The visible buttons by text, in row order.
QStringList shownButtons(TxtTrainListItem &card)
{
    // isHidden is used rather than isVisible because the card is never shown, so isVisible would
    // be false for every button; isHidden is true only for buttons that were explicitly hidden.
    // The order is that of findChildren.
    QStringList shown;
    for (QPushButton *button : card.findChildren<QPushButton *>()) {
        if (!button->isHidden())
            shown << button->text();
    }
    return shown;
}

} // namespace

void TestTrainCards::states_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("enabled");
    QTest::addColumn<QString>("stateText");
    QTest::addColumn<QString>("enabledText");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<bool>("tickable");
    // Rows: the texts and buttons expected for each state and enabled value, and whether
    // setChecked may tick the box. Unknown values such as state 7 with enabled 3 are shown like a
    // new record.
    QTest::newRow("new") << 0 << 0 << "未开始" << "未启用" << QStringList{"删除", "训练"} << true;
    QTest::newRow("other state") << 7 << 3 << "未开始" << "未启用" << QStringList{"删除", "训练"} << true;
    QTest::newRow("training, enabled") << 1 << 1 << "进行中" << "启用中" << QStringList{} << false;
    QTest::newRow("trained") << 2 << 0 << "完成" << "未启用" << QStringList{"删除", "启用"} << true;
    QTest::newRow("trained, enabled") << 2 << 1 << "完成" << "启用中" << QStringList{"禁用"} << false;
}

void TestTrainCards::states()
{
    QFETCH(int, state);
    QFETCH(int, enabled);
    QFETCH(QString, stateText);
    QFETCH(QString, enabledText);
    QFETCH(QStringList, buttons);
    QFETCH(bool, tickable);
    TxtTrainInfo info;
    info.TxtName = QStringLiteral("<b>周报</b>");
    info.TxtPath = QStringLiteral("txttrain/a.txt");
    info.TxtState = state;
    info.TxtEnabled = enabled;
    TxtTrainListItem card;
    // Shown once in another state first: every control follows the last one.
    TxtTrainInfo other;
    // The first record is chosen to be the opposite of the tested one, e.g. state 2 is preceded by
    // state 0 and enabled 1 by enabled 0. A control that the second setData failed to update would
    // then still show the first record's state.
    other.TxtState = state == 2 ? 0 : 2;
    other.TxtEnabled = enabled == 1 ? 0 : 1;
    card.setData(&other);
    card.setData(&info);

    QCOMPARE(card.findChild<QLabel *>("labTxtState")->text(), stateText);
    QCOMPARE(card.findChild<QLabel *>("labTxtEnabled")->text(), enabledText);
    QCOMPARE(shownButtons(card), buttons);
    QLabel *name = card.findChild<QLabel *>("labTxtName");
    QCOMPARE(name->text(), QStringLiteral("<b>周报</b>"));
    // Plain text format, so markup in the name is shown as written.
    QCOMPARE(name->textFormat(), Qt::PlainText);
    QCheckBox *box = card.findChild<QCheckBox *>("chkId");
    QVERIFY(box->isHidden());
    // The box stays unticked wherever the card shows no delete button, that is while training or
    // while enabled.
    card.setChecked(true, true);
    QCOMPARE(box->isChecked(), tickable);
}

void TestTrainCards::buttonsSendTheCardAndItsRecord()
{
    TxtTrainInfo info;
    TxtTrainListItem card;
    card.setData(&info);
    QStringList sent;
    // Makes a slot that records the given signal name, or "wrong" when the signal passes a card or
    // record other than these. The name is captured by value, since each slot outlives the call to
    // note; the rest is captured by reference.
    const auto note = [&](const QString &signal) {
        return [&sent, &card, &info, signal](TxtTrainListItem *c, TxtTrainInfo *r) {
            sent << (c == &card && r == &info ? signal : QStringLiteral("wrong"));
        };
    };
    connect(&card, &TxtTrainListItem::deleteItem, note("delete"));
    connect(&card, &TxtTrainListItem::trainItem, note("train"));
    connect(&card, &TxtTrainListItem::enabledItem, note("enable"));
    connect(&card, &TxtTrainListItem::disabledItem, note("disable"));
    connect(&card, &TxtTrainListItem::checkBoxItem, [&](TxtTrainListItem *c, TxtTrainInfo *r, int change) {
        sent << (c == &card && r == &info ? QStringLiteral("tick %1").arg(change) : QStringLiteral("wrong"));
    });
    // Every button is clicked, hidden ones too, since click() does not check visibility. The
    // expected order therefore follows the order of findChildren.
    for (QPushButton *button : card.findChildren<QPushButton *>())
        button->click();
    // Ticking the box gives change 2, which is the value of Qt::Checked.
    card.findChild<QCheckBox *>("chkId")->setChecked(true);
    QCOMPARE(sent, QStringList({"delete", "train", "enable", "disable", "tick 2"}));
}

QTEST_MAIN(TestTrainCards)

#include "tst_train_cards.moc"
