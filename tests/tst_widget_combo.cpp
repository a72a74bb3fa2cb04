/*
 * Drives ComboBoxEx and MulSelectComboBox through real clicks, key presses and wheel events in a
 * shown window, and checks what their line edit, check boxes, popup and selectionChange signal end
 * up holding. Each test builds its own Fixture, which owns a top-level window with the combo as
 * its child, so nothing carries over from one test to the next. Whether the popup closes depends
 * on where the pointer is. PointerAt and outsideStrip handle that: outsideStrip moves the pointer
 * only when it already lies in the strip under the box, and PointerAt puts it back when its scope
 * ends.
 */
#include <QAbstractItemView>
#include <QCheckBox>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

#include <memory>

#include "Widget/ComboBoxEx.h"
#include "Widget/MulSelectComboBox.h"
#include "tst_widget_input.h"

namespace {

// Closing the popup depends on where the pointer is. The display is shared
// with other tests that hover their own windows, so the pointer is moved only
// when it must be, and put back at once.
class PointerAt
{
public:
    // The current position is read in the member initialiser, before move runs, so m_saved always
    // holds where the pointer was found and never the target point.
    explicit PointerAt(const QPoint &global)
        : m_saved(QCursor::pos())
    {
        move(global);
    }
    // Runs when the owning scope ends, so a failed check later in the same scope still leaves the
    // pointer where it was found.
    ~PointerAt() { QCursor::setPos(m_saved); }

private:
    static void move(const QPoint &global)
    {
        QCursor::setPos(global);
        // setPos may be applied later by the window system, so this waits until the reported
        // position matches. On failure the QTRY macro returns only from this helper, and the
        // constructor carries on.
        QTRY_COMPARE(QCursor::pos(), global);
    }
    QPoint m_saved;
};

// True when the pointer lies in the strip just below the box where closing is refused.
bool inStrip(QComboBox *combo)
{
    // Works in the combo's own coordinates. The strip spans the box's full width and one box
    // height below its bottom edge; for a 200 by 30 box that is x from 0 to 200 and y from 30 to
    // 60, both ends included.
    const QPoint pos = combo->mapFromGlobal(QCursor::pos());
    return pos.x() >= 0 && pos.x() <= combo->width() && pos.y() >= combo->height()
           && pos.y() <= 2 * combo->height();
}

// Keeps the pointer out of that strip while it lives (usually it already is).
std::unique_ptr<PointerAt> outsideStrip(QComboBox *combo)
{
    // Returns null when nothing needs moving, so the caller's scope leaves the pointer alone.
    // Otherwise the pointer goes to mid-width, three box heights down: local (100, 90) for a 200
    // by 30 box, which is past the strip's lower edge at 60.
    if (!inStrip(combo))
        return nullptr;
    return std::make_unique<PointerAt>(combo->mapToGlobal(QPoint(combo->width() / 2, 3 * combo->height())));
}

// A shown multiple-choice box holding A, B and C.
struct Fixture
{
    QWidget window;
    // Parented to window, which deletes it, so this raw pointer is valid exactly as long as the
    // Fixture.
    MulSelectComboBox *combo;
    // Tests refer to the three default names by row 0, 1 and 2. The constructor waits for exposure
    // so the first click lands on a mapped widget.
    explicit Fixture(const QStringList &items = {"张三", "李四", "王五"})
    {
        window.resize(300, 400);
        combo = new MulSelectComboBox(&window);
        combo->setGeometry(20, 20, 200, 30);
        combo->addItems(items);
        window.show();
        QTest::qWaitForWindowExposed(&window);
    }
    // The popup view cast to QListWidget, so that rows can be reached by item and by item widget.
    QListWidget *list() const { return qobject_cast<QListWidget *>(combo->view()); }
    QCheckBox *box(int row) const
    {
        // Each row's tick state lives in the QCheckBox placed on that row as its item widget, not
        // in the item's own check state.
        return qobject_cast<QCheckBox *>(list()->itemWidget(list()->item(row)));
    }
    // Clicks the tick square of a row's check box.
    void tick(int row) const
    {
        QStyleOptionButton option;
        // initFrom copies size, state and palette from the real box, so the style reports the
        // indicator rectangle where that box actually draws it.
        option.initFrom(box(row));
        const QRect indicator = box(row)->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box(row));
        QTest::mouseClick(box(row), Qt::LeftButton, Qt::NoModifier, indicator.center());
    }
    QLineEdit *line() const { return combo->lineEdit(); }
    void openByClick() const
    {
        // A click on the read-only line edit opens the popup. Showing is not immediate, hence the
        // waiting check.
        QTest::mouseClick(line(), Qt::LeftButton);
        QTRY_VERIFY(list()->isVisible());
    }
    // Clicks a row beside its check box's text, which activates the row.
    void activateRow(int row) const
    {
        // Clicks 4 pixels inside the row's right edge, on the list's viewport rather than on the
        // check box's indicator, so the list sees an activation of the row instead of a toggle of
        // the box.
        const QRect rect = list()->visualItemRect(list()->item(row));
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(rect.right() - 4, rect.center().y()));
    }
};

} // namespace

// QTest runs each private slot as one test. A slot ending in _data supplies the rows for the slot
// of the same name.
class TestWidgetCombo : public QObject
{
    Q_OBJECT

private slots:
    void comboBoxExLook();
    void comboBoxExPopupWidth_data();
    void comboBoxExPopupWidth();
    void multiSelectFollowsRowOrder();
    void uncheckingLastClears();
    void commaInEntrySplits();
    void setCurrentTextOnlyChecks();
    void activatingRows();
    void popupStaysOpenJustBelowBox();
    void wheelAndClear();
};

// Checks only what the constructor sets up: a fixed font family at point size 10, and a QListView
// as the popup view.
void TestWidgetCombo::comboBoxExLook()
{
    ComboBoxEx combo;
    QCOMPARE(combo.font().family(), QStringLiteral("Microsoft Yahei"));
    QCOMPARE(combo.font().pointSize(), 10);
    QVERIFY(qobject_cast<QListView *>(combo.view()));
}

void TestWidgetCombo::comboBoxExPopupWidth_data()
{
    QTest::addColumn<QString>("longest");
    // One entry narrower than the 100-pixel box and one much wider, covering both sides of the
    // qMax below.
    QTest::newRow("short entries") << "ab";
    QTest::newRow("long entry") << "A very long capture device name, analog stereo input";
}

void TestWidgetCombo::comboBoxExPopupWidth()
{
    QFETCH(QString, longest);
    QWidget window;
    auto *combo = new ComboBoxEx(&window);
    combo->setFixedWidth(100);
    combo->addItems({"x", longest});
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    combo->adjustItemWidth();
    const int measured = QFontMetrics(combo->font()).boundingRect(longest).width();
    // The popup is 1.2 times the longest entry's bounding width, truncated, but never narrower
    // than the box. A 300-pixel entry gives 360; "ab" at 20 pixels gives 24, so 100 wins.
    QCOMPARE(combo->view()->width(), qMax(static_cast<int>(measured * 1.2), 100));
    // Widening the popup leaves the box itself at its fixed width.
    QCOMPARE(combo->width(), 100);
    combo->showPopup();
    QTRY_VERIFY(combo->view()->isVisible());
    // The popup's own window must be at least as wide as the view, or the widened view would be
    // clipped.
    QVERIFY(combo->view()->window()->width() >= combo->view()->width());
    WidgetInput::saveShot(combo->view()->window(), QStringLiteral("comboboxex_popup"));
    combo->hidePopup();
}

void TestWidgetCombo::multiSelectFollowsRowOrder()
{
    Fixture f;
    QCOMPARE(f.line()->objectName(), QStringLiteral("line_edit"));
    QVERIFY(f.line()->isReadOnly());
    // The spy is made before any tick so that both changes are counted.
    QSignalSpy spy(f.combo, &MulSelectComboBox::selectionChange);
    f.openByClick();
    // Rows are ticked in the order 1, then 0, yet the text lists row 0 first. The face is
    // therefore built from row order, not from click order.
    f.tick(1);
    f.tick(0);
    QCOMPARE(f.line()->text(), QStringLiteral("张三,李四"));
    QCOMPARE(f.line()->toolTip(), QStringLiteral("张三,李四"));
    QCOMPARE(f.combo->currentText(), QStringList({"张三", "李四"}));
    // One signal per tick, and the last one carries the full joined text.
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.last().at(0).toString(), QStringLiteral("张三,李四"));
    WidgetInput::saveShot(f.list()->window(), QStringLiteral("mulselect_popup"));
    {
        // Scoped so that the pointer is restored before the closed-state shot. The pointer's
        // position matters only for the hidePopup call.
        const auto away = outsideStrip(f.combo);
        f.combo->hidePopup();
    }
    QTRY_VERIFY(!f.list()->isVisible());
    WidgetInput::saveShot(&f.window, QStringLiteral("mulselect_closed"));
}

void TestWidgetCombo::uncheckingLastClears()
{
    Fixture f;
    f.openByClick();
    f.tick(2);
    // Made after the first tick, so only the untick is counted.
    QSignalSpy spy(f.combo, &MulSelectComboBox::selectionChange);
    f.tick(2);
    // Unticking the only ticked row leaves an empty face and tooltip, not a stray comma.
    QCOMPARE(f.line()->text(), QString());
    QCOMPARE(f.line()->toolTip(), QString());
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QString());
    QCOMPARE(f.combo->currentText(), QStringList());
}

void TestWidgetCombo::commaInEntrySplits()
{
    Fixture f({"Li, Lei", "Han"});
    f.combo->setCurrentText({"Li, Lei", "Han"});
    // currentText reads the comma-joined face back by splitting on commas, so an entry that holds
    // a comma comes back as two parts. The second part keeps its leading space.
    QCOMPARE(f.combo->currentText(), QStringList({"Li", " Lei", "Han"}));
}

void TestWidgetCombo::setCurrentTextOnlyChecks()
{
    Fixture f;
    // Ticked directly, before the spy exists, so this change is not counted.
    f.box(0)->setChecked(true);
    QSignalSpy spy(f.combo, &MulSelectComboBox::selectionChange);
    // 赵六 is not an item and is ignored. Row 0 stays ticked, so the call adds ticks rather than
    // replacing the selection, and its single new tick gives one signal.
    f.combo->setCurrentText({"李四", "赵六"});
    QVERIFY(f.box(0)->isChecked());
    QVERIFY(f.box(1)->isChecked());
    QVERIFY(!f.box(2)->isChecked());
    QCOMPARE(spy.count(), 1);
    QCOMPARE(f.combo->currentText(), QStringList({"张三", "李四"}));

    // Several new ticks at once: the face is joined once, in row order.
    Fixture g;
    QSignalSpy joined(g.combo, &MulSelectComboBox::selectionChange);
    // The names are given out of row order, yet one signal carries the face joined in row order.
    g.combo->setCurrentText({"王五", "张三"});
    QCOMPARE(joined.count(), 1);
    QCOMPARE(joined.at(0).at(0).toString(), QStringLiteral("张三,王五"));
    QCOMPARE(g.line()->toolTip(), QStringLiteral("张三,王五"));
}

void TestWidgetCombo::activatingRows()
{
    Fixture f;
    f.box(1)->setChecked(true);
    // Kept away for the whole test, so that each activation below also closes the popup.
    const auto away = outsideStrip(f.combo);
    f.openByClick();
    f.activateRow(0);
    QTRY_VERIFY(!f.list()->isVisible());
    QVERIFY(!f.box(0)->isChecked());
    // The shown choice survives the activation of the (textless) row.
    QCOMPARE(f.combo->currentText(), QStringList({"李四"}));

    f.openByClick();
    f.activateRow(2);
    QTRY_VERIFY(!f.list()->isVisible());
    QVERIFY(f.box(2)->isChecked());
    QCOMPARE(f.combo->currentText(), QStringList({"李四", "王五"}));

    // The keyboard activates rows the same way.
    f.openByClick();
    // The current row stays at the last activated row 2, so Up moves to row 1.
    QCOMPARE(f.list()->currentRow(), 2);
    QTest::keyClick(f.list(), Qt::Key_Up);
    QTest::keyClick(f.list(), Qt::Key_Return);
    QTRY_VERIFY(!f.list()->isVisible());
    // Return activates row 1, which was ticked; afterwards only 王五 remains, so the activation
    // unticked it.
    QCOMPARE(f.combo->currentText(), QStringList({"王五"}));
}

void TestWidgetCombo::popupStaysOpenJustBelowBox()
{
    Fixture f;
    {
        // 10 pixels under a 30-high box lies inside the strip. The activation inside this scope
        // therefore ticks row 1, but the popup stays open.
        const PointerAt strip(f.combo->mapToGlobal(QPoint(50, f.combo->height() + 10)));
        f.openByClick();
        f.activateRow(1);
        QVERIFY(f.list()->isVisible());
        QVERIFY(f.box(1)->isChecked());
    }
    // Back outside the strip, activating row 2 both ticks it and closes the popup, leaving rows 1
    // and 2 chosen.
    const auto away = outsideStrip(f.combo);
    f.activateRow(2);
    QTRY_VERIFY(!f.list()->isVisible());
    QVERIFY(f.box(2)->isChecked());
    QCOMPARE(f.combo->currentText(), QStringList({"李四", "王五"}));
}

void TestWidgetCombo::wheelAndClear()
{
    Fixture f;
    f.box(0)->setChecked(true);
    const int index = f.combo->currentIndex();
    const QPoint pos = f.combo->rect().center();
    // A single wheel notch downwards (angle delta -120) over the box's centre.
    QWheelEvent wheel(pos, f.combo->mapToGlobal(pos), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(f.combo, &wheel);
    // A plain QComboBox would step its index on this event. Here the index and the ticks are both
    // unchanged.
    QCOMPARE(f.combo->currentIndex(), index);
    QCOMPARE(f.combo->currentText(), QStringList({"张三"}));

    QSignalSpy spy(f.combo, &MulSelectComboBox::selectionChange);
    // TextClear removes every row and empties the face without emitting selectionChange. Adding an
    // item afterwards shows the combo still accepts rows.
    f.combo->TextClear();
    QCOMPARE(f.list()->count(), 0);
    QCOMPARE(f.line()->text(), QString());
    QCOMPARE(spy.count(), 0);
    f.combo->addItems({"孙七"});
    QCOMPARE(f.list()->count(), 1);
}

QTEST_MAIN(TestWidgetCombo)
#include "tst_widget_combo.moc"
