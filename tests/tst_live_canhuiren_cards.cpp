// The live page's participant card: name, enrolment state and sign-in state
// in their texts and colours, server text shown as it stands, and the two
// presses as signals carrying the card and the record it keeps.
#include "item/RealTimeConfCanHuiRenListItem.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

// Checks the participant card's labels and buttons for each pair of enrolment and sign-in states,
// then checks that both buttons emit signals carrying the card and the record pointer passed to
// setData.
class TestLiveCanHuiRenCards : public QObject
{
    Q_OBJECT

private slots:
    void showsEnrolmentAndSignIn_data();
    void showsEnrolmentAndSignIn();
    void pressesCarryCardAndRecord();
};

// The last row shows that states outside 1, 0 and -1 fall back to the waiting text in red and the
// not-signed button.
void TestLiveCanHuiRenCards::showsEnrolmentAndSignIn_data()
{
    QTest::addColumn<int>("trainState");
    QTest::addColumn<int>("qianDaoState");
    QTest::addColumn<QString>("trainText");
    QTest::addColumn<QString>("trainColour");
    QTest::addColumn<QString>("signText");
    QTest::addColumn<QString>("signStyle");
    QTest::addColumn<QString>("signTip");
    // Both sheets are compared as exact strings, so their spacing and letter case must match what
    // the card sets.
    const QString signedStyle = "background-color:#e2e2e2; color:#06d701;";
    const QString unsignedStyle = "background-color:#ff0000; color:#FFFFFF;";
    QTest::newRow("registered, signed in")
        << 1 << 1 << "注册成功" << "#0000ff" << "已签" << signedStyle << "参会人已签到";
    // A failed enrolment is blue like a good one.
    QTest::newRow("failed, not signed in")
        << -1 << 0 << "注册失败" << "#0000ff" << "签到" << unsignedStyle << "参会人未签到或签到失败";
    // State 0 is the only enrolment state shown in red here; both 1 and -1 are blue.
    QTest::newRow("waiting") << 0 << 0 << "等待训练" << "#ff0000" << "签到" << unsignedStyle << "参会人未签到或签到失败";
    QTest::newRow("unknown states") << 7 << 2 << "等待训练" << "#ff0000" << "签到" << unsignedStyle
                                    << "参会人未签到或签到失败";
}

void TestLiveCanHuiRenCards::showsEnrolmentAndSignIn()
{
    QFETCH(int, trainState);
    QFETCH(int, qianDaoState);
    QFETCH(QString, trainText);
    QFETCH(QString, trainColour);
    QFETCH(QString, signText);
    QFETCH(QString, signStyle);
    QFETCH(QString, signTip);
    RealTimeConfCanHuiRenListItem card;
    // The record is handed over by pointer; the name carries markup so the checks below can tell
    // that it is shown literally.
    auto *info = new RtcCanHuiRenInfo;
    info->TrueName = QStringLiteral("<b>张伟</b>");
    info->TrainState = trainState;
    info->QianDaoState = qianDaoState;
    card.setData(info);

    QLabel *name = card.findChild<QLabel *>("labTrueName");
    QCOMPARE(name->text(), info->TrueName);
    // PlainText, so the tags appear as written rather than as bold text.
    QCOMPARE(name->textFormat(), Qt::PlainText);
    QLabel *train = card.findChild<QLabel *>("btnTrainState");
    QCOMPARE(train->text(), trainText);
    // The colour is checked inside the exact sheet string the card is expected to build.
    QCOMPARE(train->styleSheet(), QStringLiteral("QLabel{ color:%1;}").arg(trainColour));
    QPushButton *sign = card.findChild<QPushButton *>("checkedItemBtn");
    QCOMPARE(sign->text(), signText);
    QCOMPARE(sign->styleSheet(), signStyle);
    QCOMPARE(sign->toolTip(), signTip);
    // The select button's text, tip and cursor do not depend on either state.
    QPushButton *select = card.findChild<QPushButton *>("selectedItemBtn");
    QCOMPARE(select->text(), QStringLiteral("选择"));
    QCOMPARE(select->toolTip(), QStringLiteral("选择参会人"));
    QCOMPARE(select->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(sign->cursor().shape(), Qt::PointingHandCursor);
}

void TestLiveCanHuiRenCards::pressesCarryCardAndRecord()
{
    // No setData has been called yet, so the sign button text is checked on a card with no record.
    RealTimeConfCanHuiRenListItem card;
    // Before its record the card offers the sign-in as not done.
    QCOMPARE(card.findChild<QPushButton *>("checkedItemBtn")->text(), QStringLiteral("签到"));
    auto *info = new RtcCanHuiRenInfo;
    card.setData(info);
    // Records each signal's tag and arguments in arrival order, so both order and identity can be
    // checked.
    QList<QPair<QString, QPair<QWidget *, RtcCanHuiRenInfo *>>> sent;
    connect(&card, &RealTimeConfCanHuiRenListItem::selectedItem, this,
            [&](RealTimeConfCanHuiRenListItem *c, RtcCanHuiRenInfo *r) { sent.append({"select", {c, r}}); });
    connect(&card, &RealTimeConfCanHuiRenListItem::checkedItem, this,
            [&](RealTimeConfCanHuiRenListItem *c, RtcCanHuiRenInfo *r) { sent.append({"sign", {c, r}}); });
    QTest::mouseClick(card.findChild<QPushButton *>("selectedItemBtn"), Qt::LeftButton);
    QTest::mouseClick(card.findChild<QPushButton *>("checkedItemBtn"), Qt::LeftButton);
    // One signal per click; both connections are made in this thread, so each signal arrives
    // during its click and select comes first.
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent.at(0).first, QStringLiteral("select"));
    QCOMPARE(sent.at(1).first, QStringLiteral("sign"));
    // Both signals must carry the very pointer given to setData, not a copy.
    for (const auto &s : sent)
        QVERIFY(s.second.first == &card && s.second.second == info);
}

// QTEST_MAIN rather than the GUI-less form, because the card is a widget.
QTEST_MAIN(TestLiveCanHuiRenCards)
#include "tst_live_canhuiren_cards.moc"
