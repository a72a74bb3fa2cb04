// Every picture that the style sheet, the code and the forms name must be in
// the resources at the size the windows lay out for it, and the sheet must
// parse cleanly: Qt says nothing at all about a missing picture in a sheet.
#include "UiHelper.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Collects messages while recordMessage is installed; cleared at the start of each use.
QStringList g_messages;

void recordMessage(QtMsgType, const QMessageLogContext &, const QString &msg)
{
    g_messages << msg;
}

// An unreadable file gives an empty array, which the size and count checks then fail on.
QByteArray readResource(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The resource paths named by url(...) in a style sheet text.
QStringList sheetUrls(const QString &sheet)
{
    QStringList urls;
    // Captures the path inside url(...), with optional quotes and spaces around it; trimmed()
    // removes any whitespace the capture kept.
    static const QRegularExpression url(QStringLiteral("url\\(\\s*[\"']?([^)\"']+)[\"']?\\s*\\)"));
    auto it = url.globalMatch(sheet);
    while (it.hasNext())
        urls << it.next().captured(1).trimmed();
    // A picture named by several rules is checked once.
    urls.removeDuplicates();
    return urls;
}

// Picture paths of the image resources named in the sources and forms; a
// path without the slash after the colon resolves the same way.
QMap<QString, QString> sourcePictures()
{
    QMap<QString, QString> found; // resource path -> first file naming it
    static const QRegularExpression picture(
        QStringLiteral(":/?image/[A-Za-z0-9_./-]+\\.(?:png|ico|jpg|gif|svg)"));
    // The sources lie two levels above the test data folder.
    const QString srcRoot = QStringLiteral(TEST_DATA_DIR "/../../src");
    QDirIterator it(srcRoot, {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.ui")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString text = QString::fromUtf8(readResource(file));
        auto matches = picture.globalMatch(text);
        while (matches.hasNext()) {
            QString path = matches.next().captured(0);
            // A path such as ":image/x.png" becomes ":/image/x.png" when the slash is inserted at
            // index 1.
            if (!path.startsWith(QLatin1String(":/")))
                path.insert(1, QLatin1Char('/'));
            // Only the first file naming a picture is kept, for the failure message.
            if (!found.contains(path))
                found.insert(path, QDir(srcRoot).relativeFilePath(file));
        }
    }
    return found;
}

} // namespace

class TestResources : public QObject
{
    Q_OBJECT

private slots:
    void sheetIsAscii();
    void sheetPicturesExist();
    void sourcePicturesExist();
    void pictureSizes_data();
    void pictureSizes();
    void sheetParsesWithoutWarnings();
};

// The sheet is read as Latin-1: any byte beyond ASCII would turn into garbage.
void TestResources::sheetIsAscii()
{
    const QByteArray sheet = readResource(QStringLiteral(":/image/red.css"));
    // More than 1000 bytes shows that the sheet was actually read, not an empty array.
    QVERIFY(sheet.size() > 1000);
    for (int i = 0; i < sheet.size(); ++i) {
        if (uchar(sheet.at(i)) >= 0x80)
            QFAIL(qPrintable(QStringLiteral("non-ASCII byte at offset %1").arg(i)));
    }
}

void TestResources::sheetPicturesExist()
{
    const QStringList urls = sheetUrls(QString::fromLatin1(readResource(QStringLiteral(":/image/red.css"))));
    // More than 100 urls shows that the pattern matched, so an empty result cannot pass.
    QVERIFY(urls.size() > 100);
    QStringList missing;
    for (const QString &url : urls) {
        // A url outside :/image/ also counts as a failure.
        if (!url.startsWith(QLatin1String(":/image/")) || !QFile::exists(url))
            missing << url;
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char(' '))));
}

void TestResources::sourcePicturesExist()
{
    const QMap<QString, QString> pictures = sourcePictures();
    // A known picture must be found, or the source scan would pass without checking anything.
    QVERIFY(pictures.contains(QStringLiteral(":/image/title_logo.png")));
    QStringList missing;
    for (auto it = pictures.cbegin(); it != pictures.cend(); ++it) {
        // A picture must both exist and decode into an image.
        if (!QFile::exists(it.key()) || QImage(it.key()).isNull())
            missing << QStringLiteral("%1 (%2)").arg(it.key(), it.value());
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char(' '))));
}

void TestResources::pictureSizes_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    const QList<QPair<const char *, QSize>> rows = {
        {"main/menu/realtime_conf_nor.png", {180, 45}},
        {"main/menu/system_set_sel.png", {180, 45}},
        {"main/RealTimeConf.png", {226, 620}},
        {"main/ConfPlan.png", {226, 620}},
        {"system_title.png", {280, 60}},
        {"title_logo.png", {200, 108}},
        {"main/menu_more_ico.png", {25, 25}},
        {"main/home_ico.png", {25, 25}},
        {"public/btn_backhome_normal.png", {19, 16}},
        {"public/btn_wnd_white_close_pushed.png", {30, 30}},
        {"public/btn_wnd_white_restore.png", {30, 30}},
        {"checkbox_discheck.png", {18, 18}},
        {"radio_selected.png", {18, 18}},
        {"array_down.png", {10, 9}},
        {"sub-line_vertical.png", {10, 9}},
        {"add-line_horizontal.png", {9, 10}},
        {"public/icon_nodata.png", {49, 44}},
        {"public/btn_chanage_file.png", {20, 62}},
        {"public/button/btn_ico_gray_del_disabled_bg.png", {30, 30}},
        {"play/record_down.png", {30, 30}},
        {"play/pause_normal.png", {30, 30}},
        {"public/btn_subtitle_locked_hovered.png", {32, 32}},
        {"datetime/calendar_selected.png", {200, 200}},
        {"datetime/left_pressed.png", {200, 200}},
        {"login/login_bg.png", {1209, 680}},
        {"login/login_panel_bg.png", {500, 365}},
        {"login/login_title.png", {500, 50}},
        {"msg_logo.png", {25, 32}},
        {"imageswitch/btncheckon2.png", {87, 28}},
        {"imageswitch/btncheckoff3.png", {96, 38}},
    };
    for (const auto &row : rows)
        QTest::newRow(row.first) << QStringLiteral(":/image/") + QLatin1String(row.first) << row.second;
}

void TestResources::pictureSizes()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    const QImage image(path);
    QVERIFY2(!image.isNull(), qPrintable(path));
    QCOMPARE(image.size(), size);
}

// Qt reports a sheet it cannot parse only through a warning, and then drops
// the whole sheet; styling a few widgets makes every rule go through the engine.
void TestResources::sheetParsesWithoutWarnings()
{
    g_messages.clear();
    // Installed before the sheet is applied, so warnings raised while styling are caught.
    const QtMessageHandler previous = qInstallMessageHandler(recordMessage);
    UiHelper::SetStyle(QStringLiteral("red"));
    QWidget window;
    window.setObjectName(QStringLiteral("centralwidget"));
    auto *layout = new QVBoxLayout(&window);
    auto *nav = new QPushButton(&window);
    nav->setObjectName(QStringLiteral("btnTabRealTimeConf"));
    nav->setFocusPolicy(Qt::NoFocus);
    auto *password = new QLineEdit(&window);
    password->setEchoMode(QLineEdit::Password);
    auto *combo = new QComboBox(&window);
    combo->setProperty("type", QStringLiteral("datetime"));
    auto *list = new QListWidget(&window);
    list->addItems({QStringLiteral("a"), QStringLiteral("b")});
    for (QWidget *w : std::initializer_list<QWidget *>{nav, password, combo, list, new QCheckBox(&window),
                                                      new QScrollBar(Qt::Vertical, &window)})
        layout->addWidget(w);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Grabbing paints the window, so the styled rules are applied during the test.
    window.grab();
    // The previous handler comes back before any check, so test output is not caught by
    // recordMessage.
    qInstallMessageHandler(previous);
    QVERIFY(!qApp->styleSheet().isEmpty());
    // Any message mentioning parsing, in either case, fails the test.
    QVERIFY2(g_messages.filter(QStringLiteral("parse"), Qt::CaseInsensitive).isEmpty(),
             qPrintable(g_messages.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestResources)
#include "tst_resources.moc"
