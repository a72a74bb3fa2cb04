/*
 * Checks the two word-list cards, ReplaceWordListItem and CommonWordListItem, through the
 * CardUnderTest interface. CardOf binds a card to its own record, fills that record with
 * markup-bearing text and appends every deleteItem, modifyItem and checkBoxItem emission to
 * emitted. makeCard picks the card type from a kind string, so most data-driven tests run each row
 * for both kinds. The record side is checked without widgets: fields flattens a record into a
 * name-to-value map, readRecord builds a record with fromJson, and expected maps start from a
 * default record's map with only the listed keys changed.
 */
#include "CardHarness.h"
#include "item/CommonWordListItem.h"
#include "item/ReplaceWordListItem.h"

#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QtTest>

#include <memory>
#include <type_traits>

namespace {

// info is declared before card, so it is built first and destroyed last. The card keeps using the
// record pointer it got from setData, as the record checks in the signal tests show.
template <class Card, class Info>
class CardOf : public CardUnderTest
{
public:
    CardOf()
    {
        // Markup in server text must show as it stands.
        if constexpr (std::is_same_v<Info, ReplaceWordInfo>) {
            info.VoiceWord = QStringLiteral("<b>董事长</b>");
            info.ReplaceWord = QStringLiteral("董司长");
        } else {
            info.VobWord = QStringLiteral("<i>多酒</i>");
            info.WordWeights = QStringLiteral("三级");
        }
        // State 1 is the enabled state in the data rows, so every card starts enabled.
        info.WordState = 1;
        card.setData(&info);

        // The lambdas name the exact argument types the pages' slots take.
        QObject::connect(&card, &Card::deleteItem, [this](Card *c, Info *r) { note("deleteItem", c, r); });
        QObject::connect(&card, &Card::modifyItem, [this](Card *c, Info *r) { note("modifyItem", c, r); });
        // Only checkBoxItem carries an int; the other two are noted with the default change of -1.
        QObject::connect(&card, &Card::checkBoxItem,
                         [this](Card *c, Info *r, int change) { note("checkBoxItem", c, r, change); });
    }

    QWidget *widget() override { return &card; }
    const void *record() const override { return &info; }
    void showState(int state) override
    {
        // The record is changed and then given to setData again, which rebuilds the labels from
        // it.
        info.WordState = state;
        card.setData(&info);
    }
    // Forwards both flags unchanged, so the tests see the card's own handling of every
    // combination.
    void setChecked(bool bSeled, bool nCheck) override { card.setChecked(bSeled, nCheck); }

    Info info;
    Card card;

private:
    // -1 marks an emission that carries no change value.
    void note(const char *signal, Card *c, Info *r, int change = -1) { emitted.append({signal, c, r, change}); }
};

std::unique_ptr<CardUnderTest> makeCard(const QString &kind)
{
    // Any kind other than "replace" gives a common card.
    if (kind == "replace")
        return std::make_unique<CardOf<ReplaceWordListItem, ReplaceWordInfo>>();
    return std::make_unique<CardOf<CommonWordListItem, CommonWordInfo>>();
}

// The keys are the JSON names, so a map built here compares directly with the keys the fromJson
// tests list.
QVariantMap fields(const ReplaceWordInfo &r)
{
    return {{"ReplaceWord_Id", r.ReplaceWord_Id}, {"NewId", r.NewId},           {"VoiceWord", r.VoiceWord},
            {"ReplaceWord", r.ReplaceWord},       {"WordState", r.WordState},   {"CreateDate", r.CreateDate},
            {"UserName", r.UserName},             {"UserId", r.UserId}};
}

QVariantMap fields(const CommonWordInfo &r)
{
    return {{"CommonWord_Id", r.CommonWord_Id}, {"NewId", r.NewId},         {"VobWord", r.VobWord},
            {"WordWeights", r.WordWeights},     {"WordState", r.WordState}, {"CreateDate", r.CreateDate},
            {"UserName", r.UserName},           {"UserId", r.UserId}};
}

template <class Info>
QVariantMap readRecord(const QJsonObject &object)
{
    // Takes ownership of the record fromJson returns and deletes it once its fields have been
    // copied.
    std::unique_ptr<Info> record(Info::fromJson(object));
    return fields(*record);
}

const QStringList kinds{"replace", "common"};

} // namespace

class TestWordCards : public QObject
{
    Q_OBJECT

private slots:
    void stateShowsTextAndColour_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sheet");

        // Style sheets are compared as exact strings, spacing included.
        const QString blue = "QLabel{ color:#0000ff;}";
        const QString red = "QLabel{ color:#ff0000;}";
        for (const QString &kind : kinds) {
            const QByteArray k = kind.toLatin1();
            QTest::newRow(k + " enabled") << kind << 1 << "启用" << blue;
            // Only state 1 counts as enabled; 0, 2 and -1 all show the stopped text in red.
            QTest::newRow(k + " 0") << kind << 0 << "停用" << red;
            QTest::newRow(k + " 2") << kind << 2 << "停用" << red;
            QTest::newRow(k + " -1") << kind << -1 << "停用" << red;
        }
    }

    // Each row first shows the other state, so a second setData must redraw.
    void stateShowsTextAndColour()
    {
        QFETCH(QString, kind);
        QFETCH(int, state);
        QFETCH(QString, text);
        QFETCH(QString, sheet);

        auto card = makeCard(kind);
        // Shows the opposite state first, 0 for the enabled row and 1 for the others, so the
        // second setData has to change the label.
        card->showState(state == 1 ? 0 : 1);
        card->showState(state);

        auto *label = card->child<QLabel>("labWordState");
        QCOMPARE(label->text(), text);
        QCOMPARE(label->styleSheet(), sheet);
        QCOMPARE(label->font().family(), QString("Times"));
        QCOMPARE(label->font().pointSize(), 12);
        QVERIFY(label->wordWrap());
        QCOMPARE(label->alignment(), Qt::AlignCenter);
    }

    void labelsShowRecord_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QVariantMap>("words");
        QTest::addColumn<QString>("titles");

        // The replace card has no fixed title text. The common card has one, the weight title.
        QTest::newRow("replace") << "replace"
                                 << QVariantMap{{"labVoiceWord", "<b>董事长</b>"}, {"labReplaceWord", "董司长"}}
                                 << QString();
        QTest::newRow("common") << "common" << QVariantMap{{"labVobWord", "<i>多酒</i>"}} << "权重：";
    }

    void labelsShowRecord()
    {
        QFETCH(QString, kind);
        QFETCH(QVariantMap, words);
        QFETCH(QString, titles);

        auto card = makeCard(kind);
        for (auto it = words.cbegin(); it != words.cend(); ++it) {
            auto *label = card->child<QLabel>(it.key());
            QCOMPARE(label->text(), it.value().toString());
            QCOMPARE(label->textFormat(), Qt::PlainText);
            // The word labels keep the application's default family but use point size 16 with
            // antialiasing preferred.
            QCOMPARE(label->font().family(), QFont().family());
            QCOMPARE(label->font().pointSize(), 16);
            QVERIFY(label->font().styleStrategy() & QFont::PreferAntialias);
            QCOMPARE(label->alignment(), Qt::AlignCenter);
        }

        QStringList untitled;
        for (QLabel *label : card->widget()->findChildren<QLabel *>()) {
            // Fixed titles are the labels with no object name that show text. The arrow label has
            // no text, so it is left out.
            if (label->objectName().isEmpty() && !label->text().isEmpty())
                untitled << label->text();
        }
        QCOMPARE(untitled.join(','), titles);
    }

    void commonCardShowsWeight()
    {
        CardOf<CommonWordListItem, CommonWordInfo> card;
        auto *weights = card.child<QLabel>("labWordWeights");
        QCOMPARE(weights->text(), QString("三级"));
        QCOMPARE(weights->textFormat(), Qt::PlainText);
        QCOMPARE(weights->styleSheet(), QString("QLabel{ color:#03aa2c; }"));
        QCOMPARE(weights->font().family(), QString("Times"));
        QCOMPARE(weights->font().pointSize(), 12);
        QVERIFY(weights->alignment() & Qt::AlignLeft);

        // A level text the page does not know is still shown as it came.
        card.info.WordWeights = "<u>9</u>";
        card.card.setData(&card.info);
        QCOMPARE(weights->text(), QString("<u>9</u>"));

        QLabel *title = nullptr;
        for (QLabel *label : card.card.findChildren<QLabel *>()) {
            if (label->text() == "权重：")
                title = label;
        }
        QVERIFY(title);
        // The title has a fixed width of 120 and is right-aligned against the weight beside it.
        QCOMPARE(title->width(), 120);
        QVERIFY(title->alignment() & Qt::AlignRight);
    }

    // The arrow's style sheet names the picture without the leading slash;
    // both spellings reach the same resource.
    void replaceCardArrowIsAResource()
    {
        CardOf<ReplaceWordListItem, ReplaceWordInfo> card;
        QLabel *arrow = nullptr;
        for (QLabel *label : card.card.findChildren<QLabel *>()) {
            if (label->styleSheet().contains("ico_green_arrow"))
                arrow = label;
        }
        QVERIFY(arrow);
        QCOMPARE(arrow->size(), QSize(30, 80));
        QVERIFY(arrow->text().isEmpty());
        // The sheet names the resource without the slash after the colon, and the two checks after
        // it show that both spellings load the same picture.
        QCOMPARE(arrow->styleSheet(), QString("background:url(:image/public/ico_green_arrow.png) no-repeat;"));
        QVERIFY(!QImage(":image/public/ico_green_arrow.png").isNull());
        QVERIFY(QFile::exists(":/image/public/ico_green_arrow.png"));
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

        // Change 2 is a tick and 0 an untick (the values of Qt::Checked and Qt::Unchecked). nCheck
        // set to false still ticks. A box already in the asked state emits nothing, and a disabled
        // box keeps its state and emits nothing, whatever is asked.
        for (const QString &kind : kinds) {
            const QByteArray k = kind.toLatin1();
            QTest::newRow(k + " ticks") << kind << false << true << true << true << true << QList<int>{2};
            QTest::newRow(k + " ticks, nCheck false")
                << kind << false << true << true << false << true << QList<int>{2};
            QTest::newRow(k + " already ticked") << kind << true << true << true << true << true << QList<int>();
            QTest::newRow(k + " unticks") << kind << true << true << false << true << false << QList<int>{0};
            QTest::newRow(k + " disabled box") << kind << false << false << true << true << false << QList<int>();
            QTest::newRow(k + " disabled ticked box")
                << kind << true << false << false << true << true << QList<int>();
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
        // Every card starts with an enabled box, 30 pixels wide.
        QVERIFY(box->isEnabled());
        QCOMPARE(box->width(), 30);
        box->setChecked(wasChecked);
        box->setEnabled(enabled);
        // Cleared after the setup calls so that only emissions from the card's setChecked call are
        // counted.
        card->emitted.clear();

        card->setChecked(bSeled, nCheck);

        QCOMPARE(box->isChecked(), checked);
        QList<int> got;
        // Each emission must be checkBoxItem and carry this card and this record.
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
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("signal");
        QTest::addColumn<QList<int>>("changes");

        for (const QString &kind : kinds) {
            const QByteArray k = kind.toLatin1();
            QTest::newRow(k + " delete") << kind << "delItemBtn" << "deleteItem" << QList<int>{-1};
            QTest::newRow(k + " modify") << kind << "modItemBtn" << "modifyItem" << QList<int>{-1};
            // Ticked, then unticked by a second click.
            QTest::newRow(k + " tick") << kind << "chkId" << "checkBoxItem" << QList<int>{2, 0};
        }
    }

    void everyButtonEmitsCardAndRecord()
    {
        QFETCH(QString, kind);
        QFETCH(QString, object);
        QFETCH(QString, signal);
        QFETCH(QList<int>, changes);

        auto card = makeCard(kind);
        card->widget()->resize(270, 265);
        card->widget()->show();
        QVERIFY(QTest::qWaitForWindowExposed(card->widget()));

        auto *target = card->child<QAbstractButton>(object);
        QVERIFY(target->isVisible());
        QPoint at = target->rect().center();
        // A check box is clicked on its style's indicator square; other buttons are clicked at
        // their centre.
        if (auto *box = qobject_cast<QCheckBox *>(target)) {
            QStyleOptionButton option;
            option.initFrom(box);
            at = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box).center();
        } else {
            // Delete and modify are 40 by 40 icon-only buttons with a pointing-hand cursor.
            QCOMPARE(target->size(), QSize(40, 40));
            QCOMPARE(target->cursor().shape(), Qt::PointingHandCursor);
            QVERIFY(target->text().isEmpty());
        }
        // One click per expected emission; the tick row clicks twice, so the box goes on and then
        // off.
        for (int i = 0; i < changes.size(); ++i)
            QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, at);

        // Exactly one emission per click, each carrying this card and this record.
        QCOMPARE(card->emitted.size(), changes.size());
        for (int i = 0; i < changes.size(); ++i) {
            const Emission &e = card->emitted.at(i);
            QCOMPARE(e.signal, signal);
            QCOMPARE(e.card, card->widget());
            QCOMPARE(e.record, card->record());
            QCOMPARE(e.change, changes.at(i));
        }
    }

    void fromJsonReadsOnlyWellTypedKeys_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QVariantMap>("changed");

        // UserName and UserId are never filled from the list.
        QTest::newRow("replace all keys")
            << "replace"
            << QByteArray(R"({"ReplaceWord_Id":7,"NewId":"ab12","VoiceWord":"董事长","ReplaceWord":"董司长",
                 "WordState":1,"CreateDate":1700000000,"UserName":"admin","UserId":5})")
            << QVariantMap{{"ReplaceWord_Id", 7}, {"NewId", "ab12"},   {"VoiceWord", "董事长"},
                           {"ReplaceWord", "董司长"}, {"WordState", 1}, {"CreateDate", 1700000000}};
        QTest::newRow("common all keys")
            << "common"
            << QByteArray(R"({"CommonWord_Id":9,"NewId":"cd34","VobWord":"多酒","WordWeights":"五级",
                 "WordState":2,"CreateDate":1700000000,"UserName":"admin","UserId":5})")
            << QVariantMap{{"CommonWord_Id", 9}, {"NewId", "cd34"}, {"VobWord", "多酒"},
                           {"WordWeights", "五级"}, {"WordState", 2}, {"CreateDate", 1700000000}};
        // Every key with a JSON type other than the expected one is ignored: strings where ints
        // are expected, null, arrays and a bool. The record stays all default.
        QTest::newRow("replace wrong types")
            << "replace"
            << QByteArray(R"({"ReplaceWord_Id":"7","NewId":null,"VoiceWord":5,"ReplaceWord":["a"],
                 "WordState":true,"CreateDate":"1700000000"})")
            << QVariantMap();
        // A weight sent as a number is not a level text.
        QTest::newRow("common wrong types")
            << "common"
            << QByteArray(R"({"CommonWord_Id":{},"NewId":1,"VobWord":false,"WordWeights":3,
                 "WordState":"1","CreateDate":null})")
            << QVariantMap();
        // Keys that are absent keep their defaults; only the one present string is read.
        QTest::newRow("replace missing keys") << "replace" << QByteArray(R"({"VoiceWord":"只有词"})")
                                              << QVariantMap{{"VoiceWord", "只有词"}};
        QTest::newRow("common empty object") << "common" << QByteArray("{}") << QVariantMap();
        // Numbers outside int are dropped. 2147483648 is one past the int maximum, -2147483649 is
        // one below the minimum, and 1e300 is far outside.
        QTest::newRow("replace out of int range")
            << "replace"
            << QByteArray(R"({"ReplaceWord_Id":1e300,"WordState":2147483648,"CreateDate":-2147483649})")
            << QVariantMap();
        // A state that is not whole is no state at all.
        QTest::newRow("common int limits and fractions")
            << "common" << QByteArray(R"({"CommonWord_Id":2147483647,"CreateDate":-2147483648,"WordState":1.5})")
            << QVariantMap{{"CommonWord_Id", 2147483647}, {"CreateDate", int(-2147483647 - 1)}};
    }

    void fromJsonReadsOnlyWellTypedKeys()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, json);
        QFETCH(QVariantMap, changed);

        QJsonParseError error;
        const QJsonObject object = QJsonDocument::fromJson(json, &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);

        // The expected map starts as the default record's map, and only the listed keys are
        // overwritten.
        QVariantMap want = kind == "replace" ? fields(ReplaceWordInfo()) : fields(CommonWordInfo());
        for (auto it = changed.cbegin(); it != changed.cend(); ++it) {
            // Guards the test data: a misspelt key would otherwise add a key and fail only as a
            // key mismatch.
            QVERIFY2(want.contains(it.key()), qPrintable(it.key()));
            want.insert(it.key(), it.value());
        }
        const QVariantMap got =
            kind == "replace" ? readRecord<ReplaceWordInfo>(object) : readRecord<CommonWordInfo>(object);
        // QVariantMap keeps its keys sorted, so equal key lists mean the same set of fields.
        QCOMPARE(got.keys(), want.keys());
        for (auto it = want.cbegin(); it != want.cend(); ++it)
            QVERIFY2(got.value(it.key()) == it.value(),
                     qPrintable(QString("%1: got %2, want %3")
                                    .arg(it.key(), got.value(it.key()).toString(), it.value().toString())));
    }

    void recordDefaults()
    {
        for (const QVariantMap &d : {fields(ReplaceWordInfo()), fields(CommonWordInfo())}) {
            for (auto it = d.cbegin(); it != d.cend(); ++it) {
                // In both default records every int field is 0 and every other field is an empty
                // string.
                const QVariant want =
                    it.value().userType() == QMetaType::Int ? QVariant(0) : QVariant(QString());
                QVERIFY2(it.value() == want, qPrintable(it.key()));
            }
        }
    }
};

QTEST_MAIN(TestWordCards)
#include "tst_word_cards.moc"
