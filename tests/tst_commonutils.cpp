// The shared helpers: ids, hashes, times, folders and text encodings.
#include "CommonUtils.h"
#include "TestWorkDir.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTextCodec>
#include <QtTest>

// Tests share process state: initTestCase sets the locale codec once for all of them, and
// timesAreLocalAndWide leaves TZ set for the rest of the run.
class TestCommonUtils : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void identifiers();
    void newIdIsTheWholeText_data();
    void newIdIsTheWholeText();
    void md5OfUtf8Bytes();
    void timesAreLocalAndWide();
    void serverAddressIsReadAnew();
    void isDirExistCreatesAllLevels();
    void deleteDirRemovesTreeAndEmptyParents();
    void deleteDirNeverFollowsLinks();
    void detectEncode_data();
    void detectEncode();
    void isUtf8File();
    void serverNumbersBecomeInts_data();
    void serverNumbersBecomeInts();
};

void TestCommonUtils::initTestCase()
{
    // As the program does at start-up: local 8-bit text is UTF-8.
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("utf-8"));
}

void TestCommonUtils::identifiers()
{
    // The test expects the serial to read as sixteen zeros here. Ids must be 32 lowercase hex
    // digits, and two calls in a row must differ.
    QCOMPARE(CommonUtils::getCpuSn(), QString("0000000000000000"));
    const QString a = CommonUtils::makeNewId();
    const QString b = CommonUtils::makeNewId();
    QVERIFY(QRegularExpression("^[0-9a-f]{32}$").match(a).hasMatch());
    QVERIFY(a != b);
}

// An id becomes part of file names: nothing may stand before or after it,
// not even a final line feed.
void TestCommonUtils::newIdIsTheWholeText_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("accepted");
    // The accepted id mixes lower and upper case, so isNewId must take either case. Each rejected
    // row changes one thing: a line ending before or after, 31 or 33 digits, a non-hex letter, or
    // empty text.
    const QString id = QStringLiteral("0123456789abcdef0123456789ABCDEF");
    QTest::newRow("id") << id << true;
    QTest::newRow("line feed after") << id + "\n" << false;
    QTest::newRow("line feed before") << "\n" + id << false;
    QTest::newRow("carriage return and line feed after") << id + "\r\n" << false;
    QTest::newRow("one digit short") << id.left(31) << false;
    QTest::newRow("one digit over") << id + "0" << false;
    QTest::newRow("not hex") << id.left(31) + "g" << false;
    QTest::newRow("empty") << QString() << false;
}

void TestCommonUtils::newIdIsTheWholeText()
{
    QFETCH(QString, id);
    QFETCH(bool, accepted);
    // Runs once per row of newIdIsTheWholeText_data.
    QCOMPARE(CommonUtils::isNewId(id), accepted);
}

void TestCommonUtils::md5OfUtf8Bytes()
{
    QCOMPARE(CommonUtils::getMd5("abc"), QString("900150983cd24fb0d6963f7d28e17f72"));
    // "中文" as UTF-8 bytes e4 b8 ad e6 96 87.
    QCOMPARE(CommonUtils::getMd5(QString::fromUtf8("中文")), QString("a7bac2239fcdcb3a067903d8077c4a07"));
}

void TestCommonUtils::timesAreLocalAndWide()
{
    // Setting TZ and calling tzset makes the C library's local time UTC+8, so second 0 prints as
    // 08:00 on 1970-01-01, and 4102444800 (2100-01-01 00:00 UTC) as 08:00 that day.
    qputenv("TZ", "Asia/Shanghai");
    tzset();
    QCOMPARE(CommonUtils::convertUtcTime(0), QString("1970-01-01 08:00:00"));
    // Past 2038 a 32-bit count of seconds would have wrapped.
    QCOMPARE(CommonUtils::convertUtcTime(4102444800LL), QString("2100-01-01 08:00:00"));
    // Milliseconds divided by 1000 may be one second ahead if a second boundary falls between the
    // two calls, hence <= 1.
    QVERIFY(CommonUtils::getUnixMsTime() / 1000 - CommonUtils::getUnixTime() <= 1);
}

void TestCommonUtils::serverAddressIsReadAnew()
{
    TestWorkDir dir;
    // No config yet gives an empty address. After each writeAppConfig the new address comes back,
    // so the value is read again on each call rather than kept from the first.
    QCOMPARE(CommonUtils::getAppConfigSerUrl(), QString());
    dir.writeAppConfig("http://127.0.0.1:1/");
    QCOMPARE(CommonUtils::getAppConfigSerUrl(), QString("http://127.0.0.1:1/"));
    dir.writeAppConfig("http://127.0.0.1:2/");
    QCOMPARE(CommonUtils::getAppConfigSerUrl(), QString("http://127.0.0.1:2/"));
}

void TestCommonUtils::isDirExistCreatesAllLevels()
{
    TestWorkDir dir;
    // The first call creates a, b and c in one go; the second, on an existing folder, must also
    // return true.
    QVERIFY(CommonUtils::isDirExist(dir.filePath("a/b/c")));
    QVERIFY(QDir(dir.filePath("a/b/c")).exists());
    QVERIFY(CommonUtils::isDirExist(dir.filePath("a/b/c")));
}

void TestCommonUtils::deleteDirRemovesTreeAndEmptyParents()
{
    TestWorkDir dir;
    QVERIFY(QDir().mkpath(dir.filePath("keep/parent/victim/sub")));
    // Each QFile temporary creates an empty file when opened and closes it at the end of the
    // statement.
    QFile(dir.filePath("keep/marker")).open(QIODevice::WriteOnly);
    QFile(dir.filePath("keep/parent/victim/f.txt")).open(QIODevice::WriteOnly);
    QFile(dir.filePath("keep/parent/victim/sub/g.txt")).open(QIODevice::WriteOnly);
    // Removing victim leaves parent empty, so it must go too; keep holds marker, so removal stops
    // there.
    QVERIFY(CommonUtils::deleteDir(dir.filePath("keep/parent/victim")));
    QVERIFY(!QDir(dir.filePath("keep/parent")).exists());
    QVERIFY(QFile::exists(dir.filePath("keep/marker")));
    // A path that does not exist counts as already deleted and returns true, while an empty path
    // returns false.
    QVERIFY(CommonUtils::deleteDir(dir.filePath("does/not/exist")));
    QVERIFY(!CommonUtils::deleteDir(QString()));
}

void TestCommonUtils::deleteDirNeverFollowsLinks()
{
    TestWorkDir dir;
    QVERIFY(QDir().mkpath(dir.filePath("outside")));
    QFile(dir.filePath("outside/precious")).open(QIODevice::WriteOnly);
    QVERIFY(QDir().mkpath(dir.filePath("x/victim")));
    QFile(dir.filePath("x/stay")).open(QIODevice::WriteOnly);
    // The link inside victim points at a folder outside it. After deleteDir the file behind the
    // link must still exist, so the link itself is removed, not its target's contents. x/stay
    // keeps x from becoming an empty parent.
    QVERIFY(QFile::link(dir.filePath("outside"), dir.filePath("x/victim/link")));
    QVERIFY(CommonUtils::deleteDir(dir.filePath("x/victim")));
    QVERIFY(QFile::exists(dir.filePath("outside/precious")));
}

void TestCommonUtils::detectEncode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("code");
    // Expected codes: a BOM gives UTF8, valid multibyte UTF-8 without a BOM gives UTF8_NOBOM, and
    // pure ASCII gives ANSI, not a UTF-8 code. Bytes that are not valid UTF-8, a multibyte
    // sequence cut off at the end, and empty input all fall back to ANSI.
    QTest::newRow("utf8 bom") << QByteArray("\xEF\xBB\xBFhi") << int(CommonUtils::UTF8);
    QTest::newRow("utf8 chinese") << QString::fromUtf8("会议纪要").toUtf8() << int(CommonUtils::UTF8_NOBOM);
    QTest::newRow("ascii") << QByteArray("plain text") << int(CommonUtils::ANSI);
    QTest::newRow("gbk chinese") << QByteArray("\xBB\xE1\xD2\xE9") << int(CommonUtils::ANSI);
    // The UTF-16 rows pass length 4 because the embedded zero byte would end a plain char* copy
    // early.
    QTest::newRow("utf16le") << QByteArray("\xFF\xFEh\0", 4) << int(CommonUtils::UNICODE_LE);
    QTest::newRow("utf16be") << QByteArray("\xFE\xFF\0h", 4) << int(CommonUtils::UNICODE_BE);
    QTest::newRow("cut off sequence") << QByteArray("ab\xE4\xB8") << int(CommonUtils::ANSI);
    QTest::newRow("empty") << QByteArray() << int(CommonUtils::ANSI);
}

void TestCommonUtils::detectEncode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, code);
    // The length is passed separately, so the zero bytes of the UTF-16 rows are included.
    QCOMPARE(CommonUtils::DetectEncode(bytes, bytes.size()), code);
}

void TestCommonUtils::isUtf8File()
{
    TestWorkDir dir;
    QFile ascii(dir.filePath("ascii.txt"));
    ascii.open(QIODevice::WriteOnly);
    ascii.write("only ascii");
    // Closed before the call so the bytes are on disk when IsUTF8File opens the file by name.
    ascii.close();
    std::string content;
    // ASCII is valid UTF-8: an ASCII text file (or an RTF file) hands back its text.
    QVERIFY(CommonUtils::IsUTF8File(QFile::encodeName(ascii.fileName()).constData(), content));
    QCOMPARE(QString::fromStdString(content), QStringLiteral("only ascii"));

    // Text in another encoding is read but not handed back.
    QFile gbk(dir.filePath("gbk.txt"));
    gbk.open(QIODevice::WriteOnly);
    gbk.write("\xBB\xE1\xD2\xE9");
    gbk.close();
    content.clear();
    // A readable file returns true even when its text is not handed back.
    QVERIFY(CommonUtils::IsUTF8File(QFile::encodeName(gbk.fileName()).constData(), content));
    QVERIFY(content.empty());

    // The non-ASCII file name is passed through encodeName, i.e. as local 8-bit bytes, which
    // initTestCase made UTF-8.
    QFile utf8(dir.filePath("中文.txt"));
    utf8.open(QIODevice::WriteOnly);
    // The content is cut at the zero byte: only the text before it comes back, not "tail".
    utf8.write(QString::fromUtf8("会议").toUtf8() + QByteArray("\0tail", 5));
    utf8.close();
    QVERIFY(CommonUtils::IsUTF8File(QFile::encodeName(utf8.fileName()).constData(), content));
    QCOMPARE(QString::fromStdString(content), QString::fromUtf8("会议"));

    // A file that cannot be opened returns false.
    QVERIFY(!CommonUtils::IsUTF8File(QFile::encodeName(dir.filePath("missing")).constData(), content));
}

void TestCommonUtils::serverNumbersBecomeInts_data()
{
    QTest::addColumn<QByteArray>("json");
    // numberText allows a JSON string holding digits to count as a number; asInt and asInt64 are
    // the results expected from the two converters.
    QTest::addColumn<bool>("numberText");
    QTest::addColumn<int>("asInt");
    QTest::addColumn<qint64>("asInt64");
    QTest::newRow("whole") << QByteArray("7") << false << 7 << qint64(7);
    QTest::newRow("huge") << QByteArray("1e300") << false << 0 << qint64(0);
    QTest::newRow("huge negative") << QByteArray("-1e300") << false << 0 << qint64(0);
    // 2147483648 is one past the int maximum, so only the 64-bit converter keeps it, while
    // -2147483648 still fits an int.
    QTest::newRow("past int") << QByteArray("2147483648") << false << 0 << qint64(2147483648LL);
    QTest::newRow("int's lowest") << QByteArray("-2147483648") << false << int(-2147483648LL) << qint64(-2147483648LL);
    QTest::newRow("ms time") << QByteArray("4102444800000") << false << 0 << qint64(4102444800000LL);
    // 9007199254740994 is above 2^53, where a double no longer holds every integer exactly, so
    // both converters give 0 even though it fits in 64 bits.
    QTest::newRow("past 2^53") << QByteArray("9007199254740994") << false << 0 << qint64(0);
    QTest::newRow("fraction") << QByteArray("2.5") << false << 0 << qint64(0);
    // A string is refused unless numberText is set.
    QTest::newRow("text not asked for") << QByteArray("\"12\"") << false << 0 << qint64(0);
    QTest::newRow("text") << QByteArray("\"-12\"") << true << -12 << qint64(-12);
    QTest::newRow("text past int") << QByteArray("\"99999999999\"") << true << 0 << qint64(99999999999LL);
    QTest::newRow("text fraction") << QByteArray("\"2.5\"") << true << 0 << qint64(0);
    // With numberText set the whole string must be digits with an optional sign: blanks, line
    // feeds and fractions give 0, as do bool and null.
    QTest::newRow("text with blank") << QByteArray("\" 4\"") << true << 0 << qint64(0);
    QTest::newRow("text with line feed") << QByteArray("\"12\\n\"") << true << 0 << qint64(0);
    QTest::newRow("bool") << QByteArray("true") << true << 0 << qint64(0);
    QTest::newRow("null") << QByteArray("null") << true << 0 << qint64(0);
}

void TestCommonUtils::serverNumbersBecomeInts()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, numberText);
    QFETCH(int, asInt);
    QFETCH(qint64, asInt64);
    // QJsonDocument::fromJson needs an object or array at the top level, so the bare value is
    // wrapped as "v" and read back out; the QVERIFY catches a row that fails to parse.
    const QJsonValue value = QJsonDocument::fromJson("{\"v\":" + json + "}").object().value("v");
    QVERIFY(!value.isUndefined());
    QCOMPARE(CommonUtils::jsonToInt(value, numberText), asInt);
    QCOMPARE(CommonUtils::jsonToInt64(value, numberText), asInt64);
}

QTEST_MAIN(TestCommonUtils)
#include "tst_commonutils.moc"
