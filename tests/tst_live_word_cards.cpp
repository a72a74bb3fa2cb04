// The live meeting's replacement card: its words, the state button in its
// colour and what a click on it tells the window.
#include "item/RealTimeConfReplaceListItem.h"

#include <QFormLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace {

// A fixed record in which only the state varies; click and layout tests rely on its id of 7 and on
// the marked-up voice word.
RtcReplaceInfo record(int state)
{
    RtcReplaceInfo info;
    info.ReplaceWord_Id = 7;
    info.NewId = QStringLiteral("0123456789abcdef0123456789abcdef");
    // Markup in server text must show as it stands.
    info.VoiceWord = QStringLiteral("<b>董事长</b>");
    // Differs from the voice word so that the two labels cannot be confused.
    info.ReplaceWord = QStringLiteral("董司长");
    info.WordState = state;
    return info;
}

} // namespace

// Checks the replacement card's state button for several state values, its labels and form layout,
// the copy it keeps of its record, and reading a record from a server reply.
class TestLiveWordCards : public QObject
{
    Q_OBJECT

private slots:
    // Only 1 counts as enabled; 0, 2 and -1 all show the disabled text in red.
    void stateButton_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sheet");
        const QString blue = "QPushButton{ color:#0000ff;}";
        const QString red = "QPushButton{ color:#ff0000;}";
        QTest::newRow("enabled") << 1 << "启用" << blue;
        QTest::newRow("disabled") << 0 << "停用" << red;
        QTest::newRow("2 is disabled too") << 2 << "停用" << red;
        QTest::newRow("-1") << -1 << "停用" << red;
    }

    // Each row first shows the other state, so the second setData must redraw.
    void stateButton()
    {
        QFETCH(int, state);
        QFETCH(QString, text);
        QFETCH(QString, sheet);
        RealTimeConfReplaceListItem card;
        // For example, the row for state 2 first shows state 1 (enabled, blue) and must then
        // switch to disabled and red.
        RtcReplaceInfo info = record(state == 1 ? 0 : 1);
        card.setData(&info);
        info.WordState = state;
        card.setData(&info);

        auto *button = card.findChild<QPushButton *>("btnWordState");
        QVERIFY(button);
        QCOMPARE(button->text(), text);
        QCOMPARE(button->styleSheet(), sheet);
        // Font family, size, weight and cursor are fixed whatever the state.
        QCOMPARE(button->font().family(), QString("Times"));
        QCOMPARE(button->font().pointSize(), 12);
        QCOMPARE(button->font().weight(), int(QFont::Normal));
        QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
    }

    void wordsAndLayout()
    {
        RealTimeConfReplaceListItem card;
        RtcReplaceInfo info = record(1);
        card.setData(&info);
        // Parallel lists: the label named at index i must show the text at index i.
        const QStringList names{"labVoiceWord", "labReplaceWord"};
        const QStringList texts{info.VoiceWord, info.ReplaceWord};
        for (int i = 0; i < names.size(); ++i) {
            auto *label = card.findChild<QLabel *>(names.at(i));
            QVERIFY(label);
            QCOMPARE(label->text(), texts.at(i));
            QCOMPARE(label->textFormat(), Qt::PlainText);
            QCOMPARE(label->font().pointSize(), 12);
            QCOMPARE(label->alignment(), Qt::AlignCenter);
        }
        // Top to bottom: the word, its replacement, the button.
        auto *form = qobject_cast<QFormLayout *>(card.layout());
        QVERIFY(form);
        // The layout must have no margins at all.
        QCOMPARE(form->contentsMargins(), QMargins());
        const QList<QString> order{"labVoiceWord", "labReplaceWord", "btnWordState"};
        for (int i = 0; i < order.size(); ++i) {
            QWidget *row = form->itemAt(i)->widget();
            // findChild searches only below row, so each form row must be a container holding the
            // named widget, not that widget itself.
            QVERIFY(row && row->findChild<QWidget *>(order.at(i)));
        }
    }

    // The card keeps its own copy: a click reports the record as it was
    // handed over, whatever became of the caller's.
    void clickAsksThroughTheCardsRecord()
    {
        RealTimeConfReplaceListItem card;
        RtcReplaceInfo info = record(0);
        card.setData(&info);
        // Resets the caller's record after setData; the emitted record must still hold id 7 and
        // the marked-up word.
        info = RtcReplaceInfo();
        QList<QPair<RealTimeConfReplaceListItem *, RtcReplaceInfo *>> emitted;
        connect(&card, &RealTimeConfReplaceListItem::modifyItem,
                [&emitted](RealTimeConfReplaceListItem *item, RtcReplaceInfo *data) { emitted.append({item, data}); });
        QTest::mouseClick(card.findChild<QPushButton *>("btnWordState"), Qt::LeftButton);
        QCOMPARE(emitted.size(), 1);
        QCOMPARE(emitted.first().first, &card);
        const RtcReplaceInfo *sent = emitted.first().second;
        // A pointer other than &info shows that the card sends its own copy.
        QVERIFY(sent && sent != &info);
        QCOMPARE(sent->ReplaceWord_Id, 7);
        // The click reports the state as it was handed over, not a toggled one.
        QCOMPARE(sent->WordState, 0);
        QCOMPARE(sent->VoiceWord, QStringLiteral("<b>董事长</b>"));
    }

    // Numbers must be JSON numbers; the live list leaves out the owner.
    void recordFromReply()
    {
        // WordState arrives as the string "1" instead of a number; UserName and UserId are present
        // in the reply.
        const QJsonObject object = QJsonDocument::fromJson(
            R"({"ReplaceWord_Id":12,"NewId":"abc","VoiceWord":"区快链","ReplaceWord":"区块链",)"
            R"("WordState":"1","CreateDate":1700000000,"UserName":"x","UserId":3})").object();
        const RtcReplaceInfo info = RtcReplaceInfo::fromJson(object);
        QCOMPARE(info.ReplaceWord_Id, 12);
        QCOMPARE(info.NewId, QString("abc"));
        QCOMPARE(info.VoiceWord, QStringLiteral("区快链"));
        QCOMPARE(info.ReplaceWord, QStringLiteral("区块链"));
        // The string "1" yields 0, not 1.
        QCOMPARE(info.WordState, 0);
        QCOMPARE(info.CreateDate, 1700000000);
        // The owner fields stay empty and zero even though the reply carries them.
        QCOMPARE(info.UserName, QString());
        QCOMPARE(info.UserId, 0);
    }
};

// QTEST_MAIN, because the card is a widget.
QTEST_MAIN(TestLiveWordCards)
#include "tst_live_word_cards.moc"
