// The main window form: every object of the expected tree (tests/data/
// mainform_tree.txt) with its class, parent, place in its layout, settings
// and translated texts; the wiring by name; the geometry that the fixed
// sizes give; and screenshots of every page for a look by eye.

#include "tst_web_mainform_tree.h"
#include "CMainWndForm.h"
#include "UiHelper.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>
#include <QStyle>
#include <QTextEdit>
#include <QTimeEdit>
#include <QtTest>

namespace {

// The form's objects, widgets, layouts and spacers, counted as the form
// class declares them: one pointer member each.
constexpr int kFormObjects = 693;

// A window with a few of the slots that the page logic wires by name.
class ProbeWindow : public QMainWindow
{
    Q_OBJECT
public:
    // Records which slots ran, in order, with their arguments: "all2" is stateChanged with
    // Qt::Checked, and "sub1" is toggled(true).
    QStringList calls;
public slots:
    void on_btnMenu_Min_clicked() { calls << QStringLiteral("min"); }
    void on_chkRealTimeConfCheckAll_stateChanged(int s) { calls << QStringLiteral("all%1").arg(s); }
    void on_radRealTimeConfStartSubtitle_toggled(bool on) { calls << QStringLiteral("sub%1").arg(on); }
    void on_btnCanHuiRenRegVoiceRecorder_clicked() { calls << QStringLiteral("rec"); }
};

QSize parseSize(const QString &s)
{
    const QStringList p = s.split(QLatin1Char('x'));
    auto v = [](const QString &x) { return x == QLatin1String("U") ? QWIDGETSIZE_MAX : x.toInt(); };
    return QSize(v(p.value(0)), v(p.value(1)));
}

// Maps a policy name from the tree file to Qt's enum. An unknown name gives -1, which no real
// policy equals, so a misspelt name fails the comparison instead of matching by chance.
QSizePolicy::Policy policyOf(const QString &s)
{
    static const QHash<QString, QSizePolicy::Policy> map = {
        {QStringLiteral("Fixed"), QSizePolicy::Fixed},
        {QStringLiteral("Minimum"), QSizePolicy::Minimum},
        {QStringLiteral("Maximum"), QSizePolicy::Maximum},
        {QStringLiteral("Preferred"), QSizePolicy::Preferred},
        {QStringLiteral("Expanding"), QSizePolicy::Expanding},
        {QStringLiteral("MinimumExpanding"), QSizePolicy::MinimumExpanding},
        {QStringLiteral("Ignored"), QSizePolicy::Ignored}};
    return map.value(s, QSizePolicy::Policy(-1));
}

// Booleans are written as "1" and "0" in the tree file.
QString yes(bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); }

// What the value functions answer for a key that they do not know.
const QString kUnknownKey = QStringLiteral("<unknown key>");

// The value of one attribute of a widget, written as in the tree file.
QString widgetValue(QWidget *w, const QString &key, const QString &expected)
{
    // Each cast is null for a widget of another kind, and the keys that use label, edit, view or
    // combo are meant only for widgets of that class.
    auto *label = qobject_cast<QLabel *>(w);
    auto *button = qobject_cast<QAbstractButton *>(w);
    auto *edit = qobject_cast<QLineEdit *>(w);
    auto *view = qobject_cast<QListView *>(w);
    auto *combo = qobject_cast<QComboBox *>(w);
    const QSizePolicy sp = w->sizePolicy();
    // For "pol" the expected value is "H,V[,hstretch,vstretch]", with stretches defaulting to 0. A
    // full match echoes the expected text back; otherwise the actual values come back as enum
    // numbers, for example "5,0,0,0" for Preferred by Fixed.
    if (key == QLatin1String("pol")) {
        const QStringList p = expected.split(QLatin1Char(','));
        const bool same = sp.horizontalPolicy() == policyOf(p.value(0))
            && sp.verticalPolicy() == policyOf(p.value(1))
            && sp.horizontalStretch() == p.value(2, QStringLiteral("0")).toInt()
            && sp.verticalStretch() == p.value(3, QStringLiteral("0")).toInt();
        return same ? expected : QStringLiteral("%1,%2,%3,%4").arg(sp.horizontalPolicy())
                                     .arg(sp.verticalPolicy()).arg(sp.horizontalStretch())
                                     .arg(sp.verticalStretch());
    }
    // Writes a size back as "WxH" with QWIDGETSIZE_MAX shown as "U", so a widget limited to 280
    // wide with no height limit gives "280xU" for "max".
    auto sizeText = [](QSize s) {
        auto v = [](int x) { return x == QWIDGETSIZE_MAX ? QStringLiteral("U") : QString::number(x); };
        return v(s.width()) + QLatin1Char('x') + v(s.height());
    };
    if (key == QLatin1String("min"))
        return sizeText(w->minimumSize());
    if (key == QLatin1String("max"))
        return sizeText(w->maximumSize());
    // Holds only when the minimum and maximum sizes are equal, and then gives that size.
    if (key == QLatin1String("fix"))
        return w->minimumSize() == w->maximumSize() ? sizeText(w->minimumSize()) : QStringLiteral("not fixed");
    // The text of a label or button, a group box's title, or otherwise the window title.
    if (key == QLatin1String("text")) {
        if (label) return label->text();
        if (button) return button->text();
        if (auto *g = qobject_cast<QGroupBox *>(w)) return g->title();
        return w->windowTitle();
    }
    // Compares only as many leading characters of the label as the expected text has.
    if (key == QLatin1String("textprefix"))
        return label->text().left(expected.size());
    if (key == QLatin1String("tip"))
        return w->toolTip();
    if (key == QLatin1String("ph"))
        return edit->placeholderText();
    // The expected value is a regular expression. A match echoes it back, and a mismatch returns
    // the actual placeholder so the failure message shows it.
    if (key == QLatin1String("phpattern"))
        return QRegularExpression(expected).match(edit->placeholderText()).hasMatch()
            ? expected : edit->placeholderText();
    if (key == QLatin1String("family"))
        return w->font().family();
    if (key == QLatin1String("pt"))
        return QString::number(w->font().pointSize());
    if (key == QLatin1String("bold"))
        return yes(w->font().bold());
    if (key == QLatin1String("weight"))
        return QString::number(w->font().weight());
    // Counts as set when the font's style strategy includes PreferAntialias, whatever other flags
    // it carries.
    if (key == QLatin1String("aa"))
        return yes(w->font().styleStrategy() & QFont::PreferAntialias);
    if (key == QLatin1String("kern"))
        return yes(w->font().kerning());
    if (key == QLatin1String("focus"))
        return w->focusPolicy() == Qt::NoFocus ? QStringLiteral("no") : QStringLiteral("yes");
    // "unset" unless a cursor was set on the widget itself; otherwise "arrow", "hand", or the
    // shape's number.
    if (key == QLatin1String("cursor")) {
        if (!w->testAttribute(Qt::WA_SetCursor))
            return QStringLiteral("unset");
        const Qt::CursorShape s = w->cursor().shape();
        return s == Qt::ArrowCursor ? QStringLiteral("arrow")
             : s == Qt::PointingHandCursor ? QStringLiteral("hand") : QString::number(s);
    }
    // Only the three usual combinations get a letter; any other alignment comes back as its flag
    // value, for example AlignLeft|AlignTop gives "33".
    if (key == QLatin1String("align")) {
        const Qt::Alignment a = label->alignment();
        if (a == Qt::AlignCenter) return QStringLiteral("c");
        if (a == (Qt::AlignLeft | Qt::AlignVCenter)) return QStringLiteral("l");
        if (a == (Qt::AlignRight | Qt::AlignVCenter)) return QStringLiteral("r");
        return QString::number(int(a));
    }
    if (key == QLatin1String("margin"))
        return QString::number(label->margin());
    if (key == QLatin1String("wrap"))
        return yes(label->wordWrap());
    if (key == QLatin1String("ss"))
        return w->styleSheet();
    if (key == QLatin1String("maxlen"))
        return QString::number(edit->maxLength());
    if (key == QLatin1String("ro"))
        return yes(edit->isReadOnly());
    if (key == QLatin1String("echo"))
        return edit->echoMode() == QLineEdit::Password ? QStringLiteral("pw") : QStringLiteral("other");
    // Both line edits and list views answer this key; a line edit is asked first.
    if (key == QLatin1String("drag"))
        return yes(edit ? edit->dragEnabled() : view->dragEnabled());
    // Combo box entries joined with "|".
    if (key == QLatin1String("items")) {
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        return items.join(QLatin1Char('|'));
    }
    if (key == QLatin1String("current"))
        return QString::number(combo->currentIndex());
    if (key == QLatin1String("idx"))
        return QString::number(qobject_cast<QStackedWidget *>(w)->currentIndex());
    if (key == QLatin1String("checked"))
        return yes(button->isChecked());
    if (key == QLatin1String("tristate"))
        return yes(qobject_cast<QCheckBox *>(w)->isTristate());
    if (key == QLatin1String("flat"))
        return yes(qobject_cast<QPushButton *>(w)->isFlat());
    if (key == QLatin1String("icon"))
        return QStringLiteral("%1x%2").arg(button->iconSize().width()).arg(button->iconSize().height());
    if (key == QLatin1String("fmt"))
        return qobject_cast<QDateTimeEdit *>(w)->displayFormat();
    if (key == QLatin1String("section"))
        return qobject_cast<QDateTimeEdit *>(w)->currentSection() == QDateTimeEdit::HourSection
            ? QStringLiteral("hour") : QStringLiteral("other");
    if (key == QLatin1String("flow"))
        return view->flow() == QListView::LeftToRight ? QStringLiteral("ltr") : QStringLiteral("ttb");
    if (key == QLatin1String("wrapping"))
        return yes(view->isWrapping());
    if (key == QLatin1String("resize"))
        return view->resizeMode() == QListView::Adjust ? QStringLiteral("adjust") : QStringLiteral("fixed");
    if (key == QLatin1String("spacing"))
        return QString::number(view->spacing());
    if (key == QLatin1String("dragmode"))
        return view->dragDropMode() == QAbstractItemView::NoDragDrop ? QStringLiteral("none") : QStringLiteral("some");
    if (key == QLatin1String("overwrite"))
        return yes(view->dragDropOverwriteMode());
    if (key == QLatin1String("movement"))
        return view->movement() == QListView::Static ? QStringLiteral("static") : QStringLiteral("free");
    if (key == QLatin1String("menu"))
        return w->contextMenuPolicy() == Qt::NoContextMenu ? QStringLiteral("none") : QStringLiteral("some");
    if (key == QLatin1String("drops"))
        return yes(w->acceptDrops());
    if (key == QLatin1String("dir"))
        return w->layoutDirection() == Qt::LeftToRight ? QStringLiteral("ltr") : QStringLiteral("rtl");
    if (key == QLatin1String("enabled"))
        return yes(w->isEnabled());
    if (key == QLatin1String("orient"))
        return qobject_cast<QSlider *>(w)->orientation() == Qt::Horizontal ? QStringLiteral("h") : QStringLiteral("v");
    // Checks that the widget has the signal named by the expected value after normalising it;
    // checkNode also lists such nodes as wired.
    if (key == QLatin1String("slot")) {
        const QByteArray sig = QMetaObject::normalizedSignature(expected.toLatin1());
        return w->metaObject()->indexOfSignal(sig) >= 0 ? expected : QStringLiteral("no such signal");
    }
    // An unknown key yields kUnknownKey, which checkSettings reports as an unknown key rather than
    // as a wrong value.
    return kUnknownKey;
}

// "sp" is the horizontal spacing of a form layout and the plain spacing of any other layout; "vsp"
// is meant for form layouts only; "m" gives the margins as "left,top,right,bottom".
QString layoutValue(QLayout *l, const QString &key)
{
    auto *form = qobject_cast<QFormLayout *>(l);
    if (key == QLatin1String("sp"))
        return QString::number(form ? form->horizontalSpacing() : l->spacing());
    if (key == QLatin1String("vsp"))
        return QString::number(form->verticalSpacing());
    if (key == QLatin1String("m")) {
        const QMargins m = l->contentsMargins();
        return QStringLiteral("%1,%2,%3,%4").arg(m.left()).arg(m.top()).arg(m.right()).arg(m.bottom());
    }
    return kUnknownKey;
}

// "d" (the default) of a margin: the style's layout margin for the layout
// of a widget, 0 for a nested layout.
QString resolveMargins(const QString &m, QLayout *l, bool nested)
{
    // Each "d" part is replaced where it stands, so "d,0,d,0" on a widget's layout gives the
    // style's left and right margins with 0 above and below, and a nested layout gets 0 for every
    // "d".
    QStringList parts = m.split(QLatin1Char(','));
    const QStyle::PixelMetric metric[] = {QStyle::PM_LayoutLeftMargin, QStyle::PM_LayoutTopMargin,
                                          QStyle::PM_LayoutRightMargin, QStyle::PM_LayoutBottomMargin};
    for (int i = 0; i < parts.size(); ++i) {
        if (parts[i] == QLatin1String("d")) {
            QWidget *host = l->parentWidget();
            parts[i] = QString::number(nested ? 0 : host->style()->pixelMetric(metric[i], nullptr, host));
        }
    }
    return parts.join(QLatin1Char(','));
}

// What checkNode has matched, to be compared with kFormObjects, plus the names of nodes with a
// "slot" attribute.
struct Counts
{
    int widgets = 0, layouts = 0, spacers = 0;
    QStringList wired;
};

} // namespace

// One window is built once in initTestCase and shared by every test function after it. geometry
// and screenshots show it and change its pages, so slot order matters.
class TstMainForm : public QObject
{
    Q_OBJECT

private:
    // The expected tree, loaded from the data file; its root stands for the window itself.
    FormTree m_tree;
    QMainWindow *m_window = nullptr;
    // Its members point at the window's objects once setupFrame and setupPages have run.
    CMainWndForm m_ui;

    // Null unless exactly one child has that name, so a duplicate counts as not found.
    template <typename T>
    T unique(const QString &name)
    {
        const auto found = m_window->findChildren<T>(name);
        return found.size() == 1 ? found.first() : nullptr;
    }
    QObject *childAt(FormNode *n, QObject *obj, FormNode *k, QSpacerItem **spacer);
    void checkSettings(FormNode *n, QObject *obj);
    void checkNode(FormNode *n, QObject *obj, Counts &counts);

private slots:
    void initTestCase();
    void cleanupTestCase();
    void everyObjectOfTheTree();
    void formClassHoldsOneMemberPerObject();
    void creationOrder();
    void windowSizeAndInitialPages();
    void geometry();
    void behaviour();
    void wiringByName();
    void aNamedWindowKeepsItsName();
    void screenshots();
};

void TstMainForm::initTestCase()
{
    UiHelper::SetChinese();
    // A failed load reports the tree's own error text.
    QVERIFY2(m_tree.load(QStringLiteral(TEST_DATA_DIR "/mainform_tree.txt")), qPrintable(m_tree.error));
    m_window = new QMainWindow;
    m_ui.setupFrame(m_window);
    m_ui.setupPages();
}

void TstMainForm::cleanupTestCase()
{
    delete m_window;
}

// Finds child k of node n (object obj) where the tree puts it: the layout
// of a widget, a page of a stacked widget, the central widget, or the item
// of a layout at k's place; null when nothing of k's name is there.
QObject *TstMainForm::childAt(FormNode *n, QObject *obj, FormNode *k, QSpacerItem **spacer)
{
    // k's index among n's children, which is its place in a layout or its page index in a stack; k
    // always comes from n's kids, so the loop ends.
    int place = 0;
    while (n->kids[place].get() != k)
        ++place;
    if (auto *lay = qobject_cast<QLayout *>(obj)) {
        QLayoutItem *item = nullptr;
        // A form layout is addressed by row and role: column 0 is the label, any other column the
        // field, and a node with a negative row is not found.
        if (auto *form = qobject_cast<QFormLayout *>(lay))
            item = k->row < 0 ? nullptr
                              : form->itemAt(k->row, k->column == 0 ? QFormLayout::LabelRole
                                                                     : QFormLayout::FieldRole);
        else
            item = lay->itemAt(place);
        if (!item)
            return nullptr;
        // For a spacer the item goes back through the out parameter and no object is returned;
        // spacerItem is null when the item there is not a spacer.
        if (k->spacer) {
            *spacer = item->spacerItem();
            return nullptr;
        }
        // A widget counts only when its parent is the layout's widget, and a nested layout only
        // when its parent is this layout, so an object placed under the wrong parent is reported.
        if (QWidget *w = item->widget())
            return w->parentWidget() == lay->parentWidget() ? w : nullptr;
        if (QLayout *l = item->layout())
            return l->parent() == lay ? l : nullptr;
        return nullptr;
    }
    auto *w = static_cast<QWidget *>(obj);
    // The layout node of a widget is the widget's own top layout.
    if (k->isLayout())
        return w->layout() && w->layout()->parent() == w ? w->layout() : nullptr;
    if (auto *stack = qobject_cast<QStackedWidget *>(w)) {
        QWidget *page = stack->widget(place);
        return page && page->parentWidget() == stack ? page : nullptr;
    }
    // The window's only child in the tree is its central widget.
    if (w == m_window)
        return m_window->centralWidget();
    // Other widgets hold their children through their layout, so any other child of a plain widget
    // is not found here.
    return nullptr;
}

void TstMainForm::checkSettings(FormNode *n, QObject *obj)
{
    // Layouts have defaults that hold even when the tree omits them: spacing 6, and margins of 11
    // on each side for a widget's layout or 0 for a nested one.
    if (auto *lay = qobject_cast<QLayout *>(obj)) {
        const bool nested = n->up && n->up->isLayout();
        QMap<QString, QString> want = n->attrs;
        if (!want.contains(QStringLiteral("sp")))
            want[QStringLiteral("sp")] = QStringLiteral("6");
        if (!want.contains(QStringLiteral("m")))
            want[QStringLiteral("m")] = nested ? QStringLiteral("0,0,0,0") : QStringLiteral("11,11,11,11");
        // "d" parts are resolved after the defaults are filled in, so "d,d,d,d" is compared with
        // the style's own margins.
        want[QStringLiteral("m")] = resolveMargins(want[QStringLiteral("m")], lay, nested);
        for (auto it = want.cbegin(); it != want.cend(); ++it) {
            const QString got = layoutValue(lay, it.key());
            QVERIFY2(got != kUnknownKey, qPrintable(n->name + QLatin1String(": unknown key ") + it.key()));
            QVERIFY2(got == it.value(), qPrintable(QStringLiteral("%1 %2: got %3, want %4")
                                                   .arg(n->name, it.key(), got, it.value())));
        }
        return;
    }
    auto *w = static_cast<QWidget *>(obj);
    // Widgets have no defaults: only the attributes listed in the tree are checked.
    for (auto it = n->attrs.cbegin(); it != n->attrs.cend(); ++it) {
        const QString got = widgetValue(w, it.key(), it.value());
        QVERIFY2(got != kUnknownKey, qPrintable(n->name + QLatin1String(": unknown key ") + it.key()));
        QVERIFY2(got == it.value(), qPrintable(QStringLiteral("%1 %2: got \"%3\", want \"%4\"")
                                               .arg(n->name, it.key(), got, it.value())));
    }
}

void TstMainForm::checkNode(FormNode *n, QObject *obj, Counts &counts)
{
    // The expected name is the exact meta-object class, so a subclass does not match.
    QCOMPARE(QString::fromLatin1(obj->metaObject()->className()), n->cls);
    checkSettings(n, obj);
    // QVERIFY inside checkSettings returns only from that function, so the failure is checked here
    // to stop the walk.
    if (QTest::currentTestFailed())
        return;
    if (n->attrs.contains(QStringLiteral("slot")))
        counts.wired << n->name;
    // nothing beside the listed items and pages
    if (auto *stack = qobject_cast<QStackedWidget *>(obj))
        QCOMPARE(size_t(stack->count()), n->kids.size());
    else if (auto *lay = qobject_cast<QLayout *>(obj))
        QCOMPARE(size_t(lay->count()), n->kids.size());

    for (auto &kid : n->kids) {
        FormNode *k = kid.get();
        const QString where = k->name + QLatin1String(" in ") + n->name;
        QSpacerItem *spacer = nullptr;
        QObject *child = childAt(n, obj, k, &spacer);
        if (k->spacer) {
            QVERIFY2(spacer, qPrintable(where + QLatin1String(": no spacer there")));
            // A spacer is checked by its size hint and both policies, and it is counted apart from
            // widgets and layouts.
            QCOMPARE(spacer->sizeHint(), QSize(k->spacerW, k->spacerH));
            QCOMPARE(spacer->sizePolicy().horizontalPolicy(), policyOf(k->hpol));
            QCOMPARE(spacer->sizePolicy().verticalPolicy(), policyOf(k->vpol));
            ++counts.spacers;
            continue;
        }
        // Compared by name so that the message can say what was found instead.
        QVERIFY2(child && child->objectName() == k->name,
                 qPrintable(where + QLatin1String(": found ")
                            + (child ? child->objectName() : QStringLiteral("nothing"))));
        // The root, the window itself, is never counted.
        ++(k->isLayout() ? counts.layouts : counts.widgets);
        checkNode(k, child, counts);
        // Depth-first; a failure anywhere below ends the whole walk.
        if (QTest::currentTestFailed())
            return;
    }
}

void TstMainForm::everyObjectOfTheTree()
{
    Counts counts;
    checkNode(m_tree.root.get(), m_window, counts);
    if (QTest::currentTestFailed())
        return;
    // Every matched widget, layout and spacer counts once, and together they must equal
    // kFormObjects.
    QCOMPARE(counts.widgets + counts.layouts + counts.spacers, kFormObjects);
    // Every push button of the frame and of the pages is wired but for the
    // menu button; each list page wires its check-all box too.
    QVERIFY(!counts.wired.contains(QStringLiteral("btnMenu_More")));
    QVERIFY(counts.wired.contains(QStringLiteral("chkUserManageCheckAll")));
}

void TstMainForm::formClassHoldsOneMemberPerObject()
{
    // The form class must be exactly one pointer per object: 693 pointers make 5544 bytes on a
    // 64-bit build.
    QCOMPARE(int(sizeof(CMainWndForm)), kFormObjects * int(sizeof(void *)));
    // A member points at the one object of that name in the window.
    QCOMPARE(static_cast<QObject *>(m_ui.widVoiceClipWav), unique<QObject *>(QStringLiteral("widVoiceClipWav")));
    QCOMPARE(static_cast<QObject *>(m_ui.levelCanHuiRenRegVoiceRecordLay),
             unique<QObject *>(QStringLiteral("levelCanHuiRenRegVoiceRecordLay")));
    // Spacer members are layout items whose spacerItem is non-null.
    QVERIFY(m_ui.verVoiceClipSpacerBottom->spacerItem());
}

// New widgets join the focus chain in the order they are created, so one round of the chain from
// the window gives the creation order. Each adjacent pair in the tree's orders must appear in that
// sequence.
void TstMainForm::creationOrder()
{
    QStringList chain;
    QWidget *w = m_window;
    do {
        chain << w->objectName();
        // The chain is circular; the loop stops on coming back to the window, or on null.
        w = w->nextInFocusChain();
    } while (w && w != m_window);
    for (const QStringList &order : m_tree.orders) {
        for (int i = 1; i < order.size(); ++i) {
            const int a = chain.indexOf(order[i - 1]), b = chain.indexOf(order[i]);
            // A name missing from the chain fails as well, since its index is -1.
            QVERIFY2(a >= 0 && b >= 0 && a < b,
                     qPrintable(QStringLiteral("%1 before %2").arg(order[i - 1], order[i])));
        }
    }
}

void TstMainForm::windowSizeAndInitialPages()
{
    // The size the form sets; the window is not shown in this test.
    QCOMPARE(m_window->size(), QSize(1480, 850));
    QCOMPARE(m_window->objectName(), QStringLiteral("CMainWnd"));
    QCOMPARE(m_ui.stackedWidget->currentWidget(), m_ui.pageTab);
    QCOMPARE(m_ui.tabContainer->currentWidget(), m_ui.tabVoiceClip);
    QCOMPARE(m_ui.stackedUserManage->currentWidget(), m_ui.listPageUserManage);
    QCOMPARE(m_ui.stackedRealTimeConf->currentWidget(), m_ui.startPageRealTimeConf);
    QCOMPARE(m_ui.tabContainer->count(), 11);
    // nothing starts disabled: the page logic decides that
    const auto widgets = m_window->findChildren<QWidget *>();
    for (QWidget *w : widgets)
        QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));
}

// Sizes as laid out in a shown window.
void TstMainForm::geometry()
{
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    // Switches the tab and, when given, the inner stack's page, then processes pending events so
    // the layouts settle before sizes are read.
    auto page = [&](int tab, QStackedWidget *inner, int index) {
        m_ui.tabContainer->setCurrentIndex(tab);
        if (inner)
            inner->setCurrentIndex(index);
        QApplication::processEvents();
    };
    // at least its 108: the bar also holds the style's bottom margin of
    // titleMoveBar's layout
    QVERIFY(m_ui.titleBar->height() >= 108);
    // The close button keeps its fixed 32 by 40.
    QCOMPARE(m_ui.btnMenu_Close->size(), QSize(32, 40));

    page(0, m_ui.stackedRealTimeConf, 1);
    QCOMPARE(m_ui.txtCanHuiRen->size(), QSize(280, 30));
    // At least 280, because the date field may stretch.
    QVERIFY(m_ui.txtTaskDate->width() >= 280);

    page(0, m_ui.stackedRealTimeConf, 2);
    QVERIFY(m_ui.verStartPageRealTimeConfMrWid->width() >= 280);
    QCOMPARE(m_ui.ververRtcCanHuiRenCheckedWidget->height(), 120);
    // The preview and the side panel share the middle row with no gap between them.
    QCOMPARE(m_ui.txtRealTimeConfStartPreview->width() + m_ui.verStartPageRealTimeConfMrWid->width(),
             m_ui.horStartPageRealTimeConfMidWidget->width());

    page(9, m_ui.stackedCanHuiRen, 1);
    QCOMPARE(m_ui.levelCanHuiRenRegVoiceRecordWid->height(), 34);
    QCOMPARE(m_ui.btnCanHuiRenRegVoiceRecorder->size(), QSize(30, 30));

    page(7, m_ui.stackedConferencePlan, 1);
    QCOMPARE(m_ui.txtConferencePlan_Chuxiren->height(), 80);
    QCOMPARE(m_ui.txtConferencePlan_Contact->width(), 120);

    // Extra height goes to the training text and to the spacer under the
    // clip page's bottom bar only.
    page(6, m_ui.stackedTxtTrain, 1);
    // Heights at the initial 850, taken before the resize.
    const int text = m_ui.editCreateTxtTrainContent->height();
    page(3, nullptr, 0);
    const int plot = m_ui.widVoiceClipWav->height();
    // The window grows by 150. All of it must go to the training text, while the fixed rows keep
    // 35, 25 and 45 and the clip page's plot keeps its 450.
    m_window->resize(1480, 1000);
    page(6, m_ui.stackedTxtTrain, 1);
    QCOMPARE(m_ui.editCreateTxtTrainContent->height(), text + 150);
    QCOMPARE(m_ui.horCreateTxtTrainFirstWidget->height(), 35);
    QCOMPARE(m_ui.labCreateTxtTrainTip_2->height(), 25);
    QCOMPARE(m_ui.horCreateTxtTrainThirdWidget->height(), 45);
    page(3, nullptr, 0);
    QCOMPARE(m_ui.widVoiceClipWav->height(), plot);
    QCOMPARE(plot, 450);

    // Leaves the shared window hidden at 1480 by 850 with the pages chosen here;
    // windowSizeAndInitialPages comes earlier in slot order, so it still sees the initial pages.
    m_window->resize(1480, 850);
    m_window->hide();
    page(3, m_ui.stackedRealTimeConf, 2);
    m_ui.stackedTxtTrain->setCurrentIndex(1);
    m_ui.stackedCanHuiRen->setCurrentIndex(1);
    m_ui.stackedConferencePlan->setCurrentIndex(0);
}

void TstMainForm::behaviour()
{
    // the subtitle modes exclude each other
    m_ui.radRealTimeConfStartFullScreen->click();
    QVERIFY(m_ui.radRealTimeConfStartFullScreen->isChecked());
    QVERIFY(!m_ui.radRealTimeConfStartClose->isChecked());
    QVERIFY(!m_ui.radRealTimeConfStartSubtitle->isChecked());
    m_ui.radRealTimeConfStartClose->click();
    QVERIFY(!m_ui.radRealTimeConfStartFullScreen->isChecked());

    // a long paste is cut to the field's length
    m_ui.txtVoiceFastTaskName->insert(QString(25, QChar(0x97f3)));
    // 25 characters are inserted and 20 are kept, the field's maximum length.
    QCOMPARE(m_ui.txtVoiceFastTaskName->text().size(), 20);
    // Cleared so that later tests and screenshots find the field empty.
    m_ui.txtVoiceFastTaskName->clear();
    // the time edits show hours, minutes and seconds
    m_ui.editVoiceClipEndTime->setTime(QTime(1, 2, 3));
    // The display format gives two digits for each of hours, minutes and seconds.
    QCOMPARE(m_ui.editVoiceClipEndTime->text(), QStringLiteral("01:02:03"));
}

void TstMainForm::wiringByName()
{
    // A fresh form on a probe window: the frame is connected by name before the pages exist, and
    // each later page is connected separately after setupPages.
    ProbeWindow probe;
    CMainWndForm ui;
    ui.setupFrame(&probe);
    UiHelper::connectSlotsByName(&probe, &probe);
    ui.setupPages();
    for (QWidget *page : ui.laterPages())
        UiHelper::connectSlotsByName(&probe, page);
    ui.btnMenu_Min->click();
    ui.chkRealTimeConfCheckAll->setChecked(true);
    ui.radRealTimeConfStartSubtitle->click();
    ui.btnCanHuiRenRegVoiceRecorder->click();
    // The probe has no slot for this button, so the click records nothing and calls holds exactly
    // four entries.
    ui.btnMenu_More->click();
    QCOMPARE(probe.calls, (QStringList{QStringLiteral("min"), QStringLiteral("all2"),
                                       QStringLiteral("sub1"), QStringLiteral("rec")}));
}

// An unnamed window is named CMainWnd by setupFrame, as windowSizeAndInitialPages shows, while a
// window that already has a name keeps it.
void TstMainForm::aNamedWindowKeepsItsName()
{
    QMainWindow named;
    named.setObjectName(QStringLiteral("already"));
    CMainWndForm ui;
    ui.setupFrame(&named);
    QCOMPARE(named.objectName(), QStringLiteral("already"));
}

// Pictures of the home page and of every page of every work page, under
// the application style sheet, for a look by eye.
void TstMainForm::screenshots()
{
    // The style sheet applies to the whole application; this is the last slot, so no later check
    // sees it.
    UiHelper::SetStyle(QStringLiteral("red"));
    // Placed in ../screenshots next to the test binary's directory; mkpath creates it when it is
    // missing.
    QDir dir(QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots"));
    QVERIFY(dir.mkpath(QStringLiteral(".")));
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    auto shoot = [&](const QString &name) {
        QApplication::processEvents();
        QVERIFY(m_window->grab().save(dir.filePath(name + QStringLiteral(".png"))));
    };
    // Page 1 of the outer stack is shot as the home page, and page 0 holds the tab container for
    // the loop below.
    m_ui.stackedWidget->setCurrentIndex(1);
    shoot(QStringLiteral("home"));
    m_ui.stackedWidget->setCurrentIndex(0);
    for (int tab = 0; tab < m_ui.tabContainer->count(); ++tab) {
        m_ui.tabContainer->setCurrentIndex(tab);
        QWidget *page = m_ui.tabContainer->widget(tab);
        // Only a stacked widget directly under the page counts: a page without one gets a single
        // picture, and otherwise each inner page gets its own.
        const auto inner = page->findChildren<QStackedWidget *>(QString(), Qt::FindDirectChildrenOnly);
        // The tab index padded to two digits plus the page's name, so tab 3 gives "03_" followed
        // by the page's object name.
        const QString base = QStringLiteral("%1_%2").arg(tab, 2, 10, QLatin1Char('0')).arg(page->objectName());
        if (inner.isEmpty()) {
            shoot(base);
            continue;
        }
        for (int i = 0; i < inner.first()->count(); ++i) {
            inner.first()->setCurrentIndex(i);
            // Adds the inner index and that page's name, for example "_1_" and the name for inner
            // page 1.
            shoot(base + QStringLiteral("_%1_%2").arg(i).arg(inner.first()->widget(i)->objectName()));
        }
    }
}

int main(int argc, char **argv)
{
    // the form holds web views
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TstMainForm test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_web_mainform.moc"
