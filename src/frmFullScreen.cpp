/*
 * The full-screen subtitle window. At construction it reads its colour, text size, art and
 * background options from the login store's ini file and applies them; each later change is
 * written back through writeOption. Final sentences from showMessage are appended to a disabled
 * plain text edit. slot_textchanged recomputes that edit's height from the running single-line
 * width m_TextWidth. Interim sentences replace the label's text. The window's own events pass
 * through eventFilter to a FramelessHelper that it owns. showOn records m_home; showEvent and the
 * move-back button return the window there, and every show empties the text.
 */
#include "frmFullScreen.h"

#include "ui_frmFullScreen.h"

#include "LoginStore.h"
#include "framelesscore/FramelessHelper.h"
#include "frmSubtitle.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QScreen>
#include <QSettings>
#include <QTextBlock>
#include <QtMath>

namespace {

const QString kLineBreak = QStringLiteral("<br>");

// Each call opens a fresh QSettings on the config file and reads it as UTF-8; a missing key yields
// fallback.
QVariant readOption(const QString &key, const QVariant &fallback)
{
    QSettings settings(LoginStore::configPath(), QSettings::IniFormat);
    settings.setIniCodec("utf-8");
    return settings.value(key, fallback);
}

// Options are stored only where the file may be written; the same file holds
// the stored login, so it stays owner-only.
void writeOption(const QString &key, const QVariant &value)
{
    // When the store cannot be written, the option is dropped: the in-memory value still changes,
    // but only for this session.
    if (!LoginStore::isWritable())
        return;
    {
        // Scoped so that the QSettings is destroyed, and its change written to the file, before
        // restrictToOwner runs on that file.
        QSettings settings(LoginStore::configPath(), QSettings::IniFormat);
        settings.setIniCodec("utf-8");
        settings.setValue(key, value);
    }
    LoginStore::restrictToOwner();
}

} // namespace

frmFullScreen::frmFullScreen(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui_frmFullScreen)
    , m_frame(new FramelessHelper(this))
{
    ui->setupUi(this);
    // The name window lists and switchers show, in the user's language.
    setWindowTitle(tr("FULLSCREEN_SUBTITLE_TITLE"));

    // Any index outside 0..3, such as a hand-edited 7, falls back to 0, the orange default of
    // getColor.
    m_FullScreenColor = readOption(QStringLiteral("FullScreenColor"), 0).toInt();
    if (m_FullScreenColor < 0 || m_FullScreenColor > 3)
        m_FullScreenColor = 0;
    m_bArt = readOption(QStringLiteral("FullScreenArt"), false).toBool();
    // The size is not range-checked. m_SizeIndex is set only if the size matches one of the five
    // steps. For the default 30, which matches none, the index stays 0, so the first size click
    // moves to 35.
    m_TextSize = readOption(QStringLiteral("FullScreenTextSize"), 30).toInt();
    m_bDisableBg = readOption(QStringLiteral("FullScreenDisableBg"), false).toBool();
    setFullScreenArt(m_bArt);
    setButtonColor(m_FullScreenColor);
    setFullScreenDisableBg(m_bDisableBg);

    // The window drags itself.
    setMouseTracking(true);
    // The window filters its own events so that eventFilter can hand them to m_frame.
    installEventFilter(this);
    setAttribute(Qt::WA_Hover, true);

    const auto step = std::find(std::begin(m_SizeArr), std::end(m_SizeArr), m_TextSize);
    if (step != std::end(m_SizeArr))
        m_SizeIndex = int(step - std::begin(m_SizeArr));

    connect(ui->btnSubTitleLock, &QPushButton::clicked, this, &frmFullScreen::slot_fullscreenlock);
    connect(ui->btnSubTitleDisableBg, &QPushButton::clicked, this, &frmFullScreen::slot_fullscreendisablebg);
    connect(ui->btnSubTitleMove, &QPushButton::clicked, this, &frmFullScreen::slot_fullscreenmove);
    connect(ui->btnSubTitleClose, &QPushButton::clicked, this, &frmFullScreen::slot_fullscreenclose);

    // Disabled so the subtitles cannot be typed into or selected; the height starts small and
    // slot_textchanged grows it.
    ui->plainSubtilteMsg->setEnabled(false);
    ui->plainSubtilteMsg->setContextMenuPolicy(Qt::NoContextMenu);
    connect(ui->plainSubtilteMsg, &QPlainTextEdit::textChanged, this, &frmFullScreen::slot_textchanged);
    ui->plainSubtilteMsg->setFixedHeight(10);
    ui->labelSubtilteMsg->setWordWrap(true);

    changeFontColor(m_FullScreenColor);
    changeFontSize(m_TextSize);

    for (QPushButton *button : ui->fullscreen_Widget->findChildren<QPushButton *>())
        button->setCursor(Qt::PointingHandCursor);
    ui->btnSubTitleArt->hide();
    ui->btnSubTitleMove->setEnabled(false);

    // The button bar is drawn at 80% opacity.
    auto *opacity = new QGraphicsOpacityEffect(ui->fullscreen_Widget);
    opacity->setOpacity(0.8);
    ui->fullscreen_Widget->setGraphicsEffect(opacity);
}

frmFullScreen::~frmFullScreen() = default;

void frmFullScreen::showOn(QScreen *screen)
{
    // A window manager leaves a frameless tool window at its own size (and
    // without one nothing makes it full screen), so the window takes the
    // screen's size itself; the form's minimum must not push it past a
    // small screen's edge.
    const QRect area = screen->geometry();
    // Kept so that showEvent and slot_fullscreenmove can put the window back at this screen's top
    // left.
    m_home = area.topLeft();
    // boundedTo keeps the smaller value in each dimension, e.g. a 1920x1080 minimum on a 1366x768
    // screen becomes 1366x768.
    setMinimumSize(minimumSize().boundedTo(area.size()));
    setGeometry(area);
    showFullScreen();
}

void frmFullScreen::setMoveEnable(bool enable)
{
    // Mirrors the helper's move flag so that the lock button can toggle it and pick its style.
    moveEnable = enable;
    m_frame->setMoveEnable(enable);
}

void frmFullScreen::setResizeEnable(bool enable)
{
    m_frame->setResizeEnable(enable);
}

// Index 0 and any value outside 1..3 give orange. This matches the button order used in
// setButtonColor.
QColor frmFullScreen::getColor(int index)
{
    switch (index) {
    case 1:
        return QColor(QStringLiteral("#FFFFFF"));
    case 2:
        return QColor(QStringLiteral("#445cec"));
    case 3:
        return QColor(QStringLiteral("#0063b1"));
    default:
        return QColor(QStringLiteral("#FF6600"));
    }
}

void frmFullScreen::showMessage(const QString &text, bool bChange)
{
    // Engine text is shown as written; only the program's own "<br>" marker
    // ends a line.
    if (bChange) {
        // Interim text replaces the label's text outright. The edit's height is then recomputed
        // because its height is capped by the label's height.
        ui->labelSubtilteMsg->setText(QString(text).replace(kLineBreak, QStringLiteral("\n")));
        slot_textchanged();
        return;
    }
    // A final sentence clears the interim label. Its width is added to m_TextWidth before
    // insertText, so the textChanged-driven slot_textchanged already sees the new total.
    ui->labelSubtilteMsg->clear();
    // Every "<br>" in the text is removed before measuring; its presence alone decides whether the
    // paragraph ends.
    const bool endsParagraph = text.contains(kLineBreak);
    const QString sentence = QString(text).remove(kLineBreak);
    m_TextWidth += ui->plainSubtilteMsg->fontMetrics().horizontalAdvance(sentence);
    QTextCursor cursor(ui->plainSubtilteMsg->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(sentence);
    // A new block adds one to blockCount, and slot_textchanged counts each block as one extra row.
    if (endsParagraph)
        cursor.insertBlock();
}

void frmFullScreen::slot_textchanged()
{
    QPlainTextEdit *edit = ui->plainSubtilteMsg;
    const int width = qMax(1, edit->width());
    // The row count is the single-line width divided by the edit's width, rounded up, plus the
    // block count. E.g. 2500 px of text in a 1000 px edit with 2 blocks gives 3 + 2 = 5 rows times
    // lineSpacing. qMax avoids dividing by zero before layout.
    const int rows = int(qCeil(float(m_TextWidth) / float(width))) + edit->document()->blockCount();
    int height = rows * edit->fontMetrics().lineSpacing();
    const int room = ui->fullscreen_wrapwidget->height() - ui->labelSubtilteMsg->height();
    // The edit may not grow past the room the label leaves in the wrap widget.
    if (ui->labelSubtilteMsg->height() + height >= ui->fullscreen_wrapwidget->height())
        height = room;
    edit->moveCursor(QTextCursor::End);
    edit->setFixedHeight(height);
}

// Keeps the field, the stored option, the button frames and the text palette in step for one
// choice.
void frmFullScreen::chooseColor(int index)
{
    m_FullScreenColor = index;
    writeOption(QStringLiteral("FullScreenColor"), index);
    setButtonColor(index);
    changeFontColor(index);
}

void frmFullScreen::on_btnSubTitleOrange_clicked()
{
    chooseColor(0);
}

void frmFullScreen::on_btnSubTitleWhite_clicked()
{
    chooseColor(1);
}

void frmFullScreen::on_btnSubTitleBlack_clicked()
{
    chooseColor(2);
}

void frmFullScreen::on_btnSubTitleBlue_clicked()
{
    chooseColor(3);
}

void frmFullScreen::on_btnSubTitleSize_clicked()
{
    // Steps through the five sizes; after 50 it wraps back to 28.
    m_SizeIndex = (m_SizeIndex + 1) % 5;
    m_TextSize = m_SizeArr[m_SizeIndex];
    writeOption(QStringLiteral("FullScreenTextSize"), m_TextSize);
    changeFontSize(m_TextSize);
}

void frmFullScreen::changeFontColor(int index)
{
    // The edit is disabled, so its disabled colours are the ones shown.
    QPalette palette = ui->plainSubtilteMsg->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Text, getColor(index));
    ui->plainSubtilteMsg->setPalette(palette);
}

void frmFullScreen::changeFontSize(int size)
{
    // Only the application font's family is kept; weight 75 is bold on Qt 5's weight scale.
    QFont font(QApplication::font().family());
    font.setWeight(75);
    font.setPointSize(size);
    font.setStyleStrategy(QFont::PreferAntialias);
    ui->plainSubtilteMsg->setFont(font);
    ui->labelSubtilteMsg->setFont(font);
    // The whole text is measured again here because every earlier width was taken in the old font;
    // the height then follows.
    m_TextWidth = ui->plainSubtilteMsg->fontMetrics().horizontalAdvance(ui->plainSubtilteMsg->toPlainText());
    slot_textchanged();
}

void frmFullScreen::setButtonColor(int index)
{
    const QList<QPushButton *> buttons = {ui->btnSubTitleOrange, ui->btnSubTitleWhite, ui->btnSubTitleBlack,
                                          ui->btnSubTitleBlue};
    // An out-of-range index frames the orange button, as getColor also falls back to orange.
    const int chosen = (index >= 1 && index <= 3) ? index : 0;
    for (int i = 0; i < buttons.size(); ++i) {
        buttons.at(i)->setStyleSheet(QStringLiteral("QPushButton#%1{border:2px solid %2;}")
                                         .arg(buttons.at(i)->objectName(),
                                              i == chosen ? QStringLiteral("#ff0000") : QStringLiteral("#efefef")));
    }
}

void frmFullScreen::setFullScreenDisableBg(bool shown)
{
    // true means the picture is shown, so the tooltip offers the opposite action.
    const QString image = shown ? QStringLiteral("displaybg") : QStringLiteral("disablebg");
    ui->btnSubTitleDisableBg->setToolTip(shown ? QStringLiteral("隐藏背景") : QStringLiteral("显示背景"));
    ui->btnSubTitleDisableBg->setStyleSheet(
        QStringLiteral("QPushButton#btnSubTitleDisableBg{background-image:url(:/image/public/btn_subtitle_%1_normal.png);}"
                       "QPushButton#btnSubTitleDisableBg:hover{background-image:url(:/image/public/"
                       "btn_subtitle_%1_hovered.png);}")
            .arg(image));
    ui->fullscreen_centralwidget->setStyleSheet(
        shown ? QStringLiteral("QWidget#fullscreen_centralwidget{background-image:url(:/image/screenbg.png);}")
              : QStringLiteral("QWidget#fullscreen_centralwidget{background-image:none;}"));
}

void frmFullScreen::setFullScreenArt(bool art)
{
    const QString image = art ? QStringLiteral("art") : QStringLiteral("unart");
    ui->btnSubTitleArt->setStyleSheet(
        QStringLiteral("QPushButton#btnSubTitleArt{background-image:url(:/image/public/btn_subtitle_%1_normal.png);}"
                       "QPushButton#btnSubTitleArt:hover{background-image:url(:/image/public/"
                       "btn_subtitle_%1_hovered.png);}")
            .arg(image));
}

void frmFullScreen::slot_fullscreendisablebg()
{
    m_bDisableBg = !m_bDisableBg;
    setFullScreenDisableBg(m_bDisableBg);
    // Restyling the window polishes the text anew, which drops its colour.
    changeFontColor(m_FullScreenColor);
    // Written after the change is applied; if writing is not possible, the toggle still holds for
    // this session.
    writeOption(QStringLiteral("FullScreenDisableBg"), m_bDisableBg);
}

void frmFullScreen::slot_fullscreenlock()
{
    setMoveEnable(!moveEnable);
    // The style comes from frmSubtitle, so both windows' lock buttons look the same.
    ui->btnSubTitleLock->setStyleSheet(frmSubtitle::lockStyle(moveEnable));
}

void frmFullScreen::slot_fullscreenmove()
{
    move(m_home);
    // Disabled until the next mouse release on the window enables it again in eventFilter.
    ui->btnSubTitleMove->setEnabled(false);
}

void frmFullScreen::slot_fullscreenclose()
{
    emit signal_parent_close();
}

void frmFullScreen::showEvent(QShowEvent *event)
{
    // Every show sizes the central widget to the window and returns the window home. It also
    // empties the final text and zeroes m_TextWidth, so text from an earlier show does not carry
    // over.
    ui->fullscreen_centralwidget->setFixedSize(size());
    move(m_home);
    ui->btnSubTitleMove->setEnabled(false);
    m_TextWidth = 0;
    ui->plainSubtilteMsg->clear();
    ui->plainSubtilteMsg->setFixedHeight(12);
    QWidget::showEvent(event);
}

bool frmFullScreen::eventFilter(QObject *watched, QEvent *event)
{
    // Every event of the window except WindowStateChange goes to the helper. A mouse release, as
    // at the end of a drag, makes move-back available. The base result is returned, so events are
    // not consumed here.
    if (watched == this && event->type() != QEvent::WindowStateChange) {
        m_frame->handleEvent(event);
        if (event->type() == QEvent::MouseButtonRelease)
            ui->btnSubTitleMove->setEnabled(true);
    }
    return QWidget::eventFilter(watched, event);
}
