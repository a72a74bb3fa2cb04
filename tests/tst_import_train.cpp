// The training text import worker on its own thread, driven by queued
// requests as the training page drives it, and the RTF reader behind it.
#include "public/ImportTrainThread.h"
#include "public/RtfParser.h"
#include "TestWorkDir.h"
#include "ZipCraft.h"

#include <QBuffer>
#include <QDirIterator>
#include <QFile>
#include <QTextCodec>
#include <QThread>
#include <QtTest>

namespace {

// Tests ImportTrainThread by moving it to m_thread and emitting importFile, which reaches
// slot_import_file as a queued call, while the worker's results come back to ResultSink on the
// test thread. importOnce follows each request with an empty one and waits for both answers, so a
// request that answers twice or never can be told apart from one that answers once. The data rows
// build txt, csv, rtf and docx inputs, including malformed, oversized and misdeclared archives
// made in memory, and check the result code and text. RtfParser::RtfToText is also checked on its
// own, and the fuzz corpus seeds are replayed through both readers.
const QByteArray kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";
const QByteArray kWordBody = "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                             "<w:body>";
// Each docx document part is kWordOpen, then a body, then kWordClose, except in the DTD row, which
// puts a DOCTYPE between the declaration and the document element.
const QByteArray kWordOpen = kXmlDeclaration + kWordBody;
const QByteArray kWordClose = "</w:body></w:document>";

// Turns (name, bytes) pairs into a zip archive of plain file entries, in the given order.
QByteArray zipOf(const QList<QPair<QString, QByteArray>> &entries)
{
    QList<ZipCraftEntry> files;
    for (const auto &entry : entries)
        files.append({ZipCraftEntry::File, entry.first, entry.second});
    return zipBytes(files);
}

// A minimal package: a content types part plus word/document.xml wrapping the given body.
QByteArray docx(const QByteArray &body)
{
    return zipOf({{QStringLiteral("[Content_Types].xml"), "<Types/>"},
                {QStringLiteral("word/document.xml"), kWordOpen + body + kWordClose}});
}

// Sets the entry's size in its central directory record and local header, as
// an archive made to look harmless would.
QByteArray withDeclaredSize(QByteArray archive, quint32 size)
{
    // The size as four little-endian bytes; 100 becomes 0x64 followed by three zero bytes.
    const char little[4] = {char(size), char(size >> 8), char(size >> 16), char(size >> 24)};
    for (const QByteArray &signature : {QByteArray("PK\x01\x02"), QByteArray("PK\x03\x04")}) {
        // By the zip format, the uncompressed size sits 24 bytes into a central directory record
        // ("PK\1\2") and 22 bytes into a local header ("PK\3\4"); the third byte tells the two
        // apart.
        const int sizeOffset = signature.at(2) == 1 ? 24 : 22;
        for (int at = archive.indexOf(signature); at >= 0; at = archive.indexOf(signature, at + 4))
            archive.replace(at + sizeOffset, 4, little, 4);
    }
    return archive;
}

QByteArray gbk(const QString &text)
{
    return QTextCodec::codecForName("GBK")->fromUnicode(text);
}

} // namespace

// Receives the results on the test's thread, as the window's slot does.
class ResultSink : public QObject
{
    Q_OBJECT
public:
    // Filled on the test thread only, since the connection from the worker is queued to this
    // object's thread.
    QList<QPair<uchar, QString>> results;
public slots:
    void onResult(uchar res, QString content) { results.append({res, content}); }
};

class TestImportTrain : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void imports_data();
    void imports();
    void requestsAnsweredInOrder();
    void rtfToText_data();
    void rtfToText();
    void fuzzSeedsReplay();

signals:
    // Connected to the worker on another thread, so each emit queues one request, and requests are
    // handled in emission order.
    void importFile(QString docType, QString srcPath);

private:
    // Sends one request and, behind it, a request that fails at once: when
    // that one's answer arrives, the first request has answered everything it
    // ever will.
    QPair<uchar, QString> importOnce(const QString &docType, const QString &path);
    QString writeFile(const QString &name, const QByteArray &bytes);

    TestWorkDir *m_dir = nullptr;
    QThread m_thread;
    ImportTrainThread *m_worker = nullptr;
    ResultSink m_sink;
};

void TestImportTrain::initTestCase()
{
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("utf-8"));
    m_dir = new TestWorkDir;
    m_worker = new ImportTrainThread;
    // Moved before the thread starts, so the connections made next deliver across threads as
    // queued calls.
    m_worker->moveToThread(&m_thread);
    connect(this, &TestImportTrain::importFile, m_worker, &ImportTrainThread::slot_import_file);
    connect(m_worker, &ImportTrainThread::signal_import_result, &m_sink, &ResultSink::onResult);
    m_thread.start();
}

void TestImportTrain::cleanupTestCase()
{
    // The thread is stopped before the worker is deleted, so no queued request runs on a deleted
    // object.
    m_thread.quit();
    m_thread.wait();
    delete m_worker;
    delete m_dir;
}

QString TestImportTrain::writeFile(const QString &name, const QByteArray &bytes)
{
    QFile file(m_dir->filePath(name));
    // A fixture that cannot be written stops the whole run rather than making later rows fail for
    // an unrelated reason.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the fixture %s", qPrintable(name));
    return file.fileName();
}

QPair<uchar, QString> TestImportTrain::importOnce(const QString &docType, const QString &path)
{
    m_sink.results.clear();
    emit importFile(docType, path);
    emit importFile(QString(), QString());
    // Codes 255 and 254 appear in no data row, so a timeout or an extra answer fails the
    // comparisons with a readable message.
    if (!QTest::qWaitFor([this] { return m_sink.results.size() >= 2; }, 30000))
        return {uchar(255), QStringLiteral("no answer")};
    // The second answer must be the one the empty request gets; any other pattern means the first
    // request answered more or less than once.
    if (m_sink.results.size() != 2 || m_sink.results.last().second != QStringLiteral("参数错误或路径为空！"))
        return {uchar(254), QStringLiteral("more than one answer")};
    return m_sink.results.first();
}

void TestImportTrain::imports_data()
{
    QTest::addColumn<QString>("docType");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("res");
    QTest::addColumn<QString>("content");

    const QString chinese = QStringLiteral("会议纪要：第一项");
    QTest::newRow("txt utf-8") << "txt" << "a.txt" << chinese.toUtf8() << 0 << chinese;
    QTest::newRow("txt ascii") << "txt" << "b.txt" << QByteArray("plain words\nline two") << 0
                               << "plain words\nline two";
    // The bytes are given with an explicit size of 7 so the NUL is kept in the file; the text ends
    // before it.
    QTest::newRow("txt up to NUL") << "txt" << "c.txt" << QByteArray("abc\0def", 7) << 0 << "abc";
    // Only UTF-8 (and ASCII) is taken: a GBK file arrives empty, and the page
    // then asks for a text.
    QTest::newRow("txt gbk") << "txt" << "d.txt" << gbk(chinese) << 0 << "";
    QTest::newRow("csv whole") << "csv" << "e.csv" << QStringLiteral("词,权重\n会议,1\n").toUtf8() << 0
                               << QStringLiteral("词,权重\n会议,1\n");

    QTest::newRow("rtf ascii") << "rtf" << "f.rtf"
                               << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0 Times;}}\\f0\\fs24 Hello\\par World}")
                               << 0 << "Hello\nWorld";
    // As a Chinese word processor saves it: \uN with the code page's bytes as
    // stand-ins, and plain \'hh runs.
    QTest::newRow("rtf chinese") << "rtf" << "g.rtf"
                                 << QByteArray("{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fnil\\fcharset134 "
                                               "\\'cb\\'ce\\'cc\\'e5;}}{\\*\\generator Riched20;}\\uc2"
                                               "\\f0\\u20250\\'bb\\'e1\\u35758\\'d2\\'e9\\par\\'bc\\'c7\\'c2\\'bc}")
                                 << 0 << QStringLiteral("会议\n记录");
    // Both this row and the empty-file row get the same invalid-RTF message and code 1.
    QTest::newRow("rtf not rtf") << "rtf" << "h.rtf" << QByteArray("plain text") << 1 << "无效的RTF文件！";
    QTest::newRow("rtf empty") << "rtf" << "i.rtf" << QByteArray() << 1 << "无效的RTF文件！";
    // 100000 unclosed groups must be refused, not followed.
    QTest::newRow("rtf nested too deep") << "rtf" << "j.rtf" << "{\\rtf1" + QByteArray(100000, '{') << 1
                                         << "无效的RTF文件！";

    // Entities are decoded and runs joined, but paragraphs get no separator between them.
    QTest::newRow("docx runs and entities")
        << "docx" << "k.docx"
        << docx("<w:p><w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">A &amp; </w:t></w:r>"
                "<w:r><w:t>B&lt;C</w:t></w:r></w:p><w:p><w:r><w:t>第二段</w:t></w:r></w:p>")
        << 0 << QStringLiteral("A & B<C第二段");
    QTest::newRow("docx without text") << "docx" << "l.docx" << docx("<w:p/>") << 0 << "";
    // Text that compresses far: the input ends long before the output does.
    const QByteArray longRun(300000, 'a');
    // 300000 bytes of one letter compress to far less, so reading has to continue past the end of
    // the input to finish the output.
    QTest::newRow("docx highly compressed") << "docx" << "l2.docx"
                                            << docx("<w:p><w:r><w:t>" + longRun + "</w:t></w:r></w:p>") << 0
                                            << QString::fromLatin1(longRun);
    // Starts like a zip signature but is not an archive.
    QTest::newRow("docx not a zip") << "docx" << "m.docx" << QByteArray("PK not really") << 1 << "无效的Word文件！";
    QTest::newRow("docx without document")
        << "docx" << "n.docx" << zipOf({{QStringLiteral("word/styles.xml"), "<x/>"}}) << 1 << "无效的Word文件！";
    QTest::newRow("docx document elsewhere")
        << "docx" << "o.docx" << zipOf({{QStringLiteral("other/document.xml"), kWordOpen + kWordClose}}) << 1
        << "无效的Word文件！";
    QTest::newRow("docx malformed xml") << "docx" << "p.docx" << docx("<w:p><w:t>cut") << 1 << "无效的Word文件！";
    // Refused because of the DOCTYPE itself, even though the entity it declares is small.
    QTest::newRow("docx with dtd")
        << "docx" << "q.docx"
        << zipOf({{QStringLiteral("word/document.xml"),
                 kXmlDeclaration + "<!DOCTYPE d [<!ENTITY a \"aaaa\">]>" + kWordBody + "<w:p><w:r><w:t>&a;</w:t></w:r></w:p>"
                     + kWordClose}})
        << 1 << "无效的Word文件！";
    // A document part that inflates past its cap, whether the archive admits
    // its size or claims a small one.
    const QByteArray inflatesLarge =
        docx(QByteArray(int(ImportTrainThread::kMaxDocumentXmlSize) + 1024, ' '));
    QTest::newRow("docx too large") << "docx" << "r.docx" << inflatesLarge << 1 << "Word文件内容过大！";
    // Data that inflates past the size its entry states is a broken archive.
    QTest::newRow("docx lying size") << "docx" << "s.docx" << withDeclaredSize(inflatesLarge, 100) << 1
                                     << "无效的Word文件！";
    // A central directory far beyond any document's (20 MB of long names)
    // is refused before it is read into memory.
    QList<QPair<QString, QByteArray>> crowded{{QStringLiteral("word/document.xml"), kWordOpen + kWordClose}};
    // Each name is "pad/" plus 276 digits, 280 bytes. With the 46 fixed bytes of a central
    // directory record, 64000 entries make about 20.9 million bytes.
    for (int i = 0; i < 64000; ++i)
        crowded.append({QStringLiteral("pad/%1").arg(i, 276, 10, QLatin1Char('0')), QByteArray()});
    QTest::newRow("docx with a huge directory") << "docx" << "s2.docx" << zipOf(crowded) << 1 << "无效的Word文件！";

    // An empty file name means the path names a file that was never written.
    QTest::newRow("missing file") << "txt" << "" << QByteArray() << 1 << "无效的文件！";
    // An empty type gets the same reply as importOnce's empty follow-up request.
    QTest::newRow("empty type") << "" << "t.txt" << QByteArray("text") << 1 << "参数错误或路径为空！";
    QTest::newRow("type without reader") << "pdf" << "u.pdf" << QByteArray("%PDF-1.4") << 1
                                         << "参数错误或路径为空！";
}

void TestImportTrain::imports()
{
    QFETCH(QString, docType);
    QFETCH(QString, fileName);
    QFETCH(QByteArray, bytes);
    QFETCH(int, res);
    QFETCH(QString, content);
    // Files are written into the shared work directory, so each row uses its own file name.
    const QString path = fileName.isEmpty() ? m_dir->filePath(QStringLiteral("missing")) : writeFile(fileName, bytes);
    const auto result = importOnce(docType, path);
    QCOMPARE(result.second, content);
    QCOMPARE(int(result.first), res);
}

// Three requests are queued at once: a file of exactly kMaxFileSize, a directory, and a small csv.
// Each gets one answer, in the order sent: too large, invalid file, then the csv text.
void TestImportTrain::requestsAnsweredInOrder()
{
    const QString folder = m_dir->filePath(QString());
    QFile huge(m_dir->filePath(QStringLiteral("huge.txt")));
    QVERIFY(huge.open(QIODevice::WriteOnly));
    // Resizing an empty file makes it large without writing its bytes.
    QVERIFY(huge.resize(ImportTrainThread::kMaxFileSize)); // sparse: no time, no disk
    huge.close();
    const QString small = writeFile(QStringLiteral("small.csv"), "a,b");

    m_sink.results.clear();
    emit importFile(QStringLiteral("csv"), huge.fileName());
    emit importFile(QStringLiteral("txt"), folder);
    emit importFile(QStringLiteral("csv"), small);
    QTRY_COMPARE(m_sink.results.size(), 3);
    const QList<QPair<uchar, QString>> expected = {{uchar(1), QStringLiteral("文件过大，文件应小于50M！")},
                                                   {uchar(1), QStringLiteral("无效的文件！")},
                                                   {uchar(0), QStringLiteral("a,b")}};
    QCOMPARE(m_sink.results, expected);
}

void TestImportTrain::rtfToText_data()
{
    QTest::addColumn<QString>("rtf");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << "" << false << "";
    // The rtf1 control word is matched case-sensitively, so an upper-case header is refused.
    QTest::newRow("not rtf") << "{\\RTF1 x}" << false << "";
    QTest::newRow("plain") << "{\\rtf1 Hello world}" << true << "Hello world";
    // One space after a control word only ends the word; the second space is text.
    QTest::newRow("delimiting space eaten") << "{\\rtf1\\b bold\\b0  plain}" << true << "bold plain";
    QTest::newRow("raw line breaks ignored") << "{\\rtf1 ab\r\ncd}" << true << "abcd";
    QTest::newRow("par, line, tab") << "{\\rtf1 a\\par b\\line c\\tab d}" << true << "a\nb\nc\td";
    // \~ comes out as a plain space.
    QTest::newRow("escaped symbols") << "{\\rtf1 a\\\\b\\{c\\}d\\~e}" << true << "a\\b{c}d e";
    QTest::newRow("tables skipped")
        << "{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red0\\green0\\blue0;}{\\stylesheet{\\s0 Normal;}}"
           "{\\info{\\title T}}x}"
        << true << "x";
    // A group starting with \* is skipped whole, nested groups included.
    QTest::newRow("ignorable destination") << "{\\rtf1{\\*\\unknownthing skip {me}}kept}" << true << "kept";
    // The field's instruction is skipped, and only its result text is kept.
    QTest::newRow("field result kept")
        << "{\\rtf1{\\field{\\*\\fldinst HYPERLINK \"http://x\"}{\\fldrslt link}}}" << true << "link";
    QTest::newRow("hex default code page") << "{\\rtf1\\ansi caf\\'e9}" << true << QStringLiteral("café");
    // An unknown code page number falls back to the same decoding as the default row above.
    QTest::newRow("unknown code page") << "{\\rtf1\\ansicpg99999 caf\\'e9}" << true << QStringLiteral("café");
    QTest::newRow("hex gbk") << "{\\rtf1\\ansi\\ansicpg936 \\'bb\\'e1\\'d2\\'e9}" << true << QStringLiteral("会议");
    // Hex bytes are decoded in the charset of the current font: f0 for "café ", f1 inside the
    // group, f0 again once that group closes, f1 after \f1, and the default font again after
    // \plain.
    QTest::newRow("hex in the font's charset")
        << "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}{\\f1\\fnil\\fcharset134 "
           "\\'cb\\'ce\\'cc\\'e5;}}\\f0 caf\\'e9 {\\f1\\'bb\\'e1\\'d2\\'e9}\\'e9\\f1\\'bc\\'c7\\plain\\'e9}"
        << true << QStringLiteral("café 会议é记é");
    // \deff1 makes f1 the default font, so its charset applies without any \f word.
    QTest::newRow("default font's charset")
        << "{\\rtf1\\ansi\\deff1{\\fonttbl{\\f1\\fcharset134 SimSun;}}\\'bb\\'e1}" << true << QStringLiteral("会");
    // The second byte of a double-byte character may come as a plain character, here '@', and
    // still pairs with the hex byte before it.
    QTest::newRow("gbk second byte as ascii") << "{\\rtf1\\ansicpg936 \\'81@}" << true << QStringLiteral("丂");
    QTest::newRow("unicode with stand-in") << "{\\rtf1\\u20250?\\u35758?}" << true << QStringLiteral("会议");
    QTest::newRow("unicode, two stand-in bytes")
        << "{\\rtf1\\ansicpg936\\uc2\\u20250\\'bb\\'e1 x}" << true << QStringLiteral("会 x");
    QTest::newRow("stand-in count per group")
        << "{\\rtf1{\\uc0\\u20250}\\u35758??}" << true << QStringLiteral("会议?");
    // A negative value has 65536 added: -10179 gives 0xD83D and -8694 gives 0xDE0A, a surrogate
    // pair forming one character.
    QTest::newRow("negative unicode, surrogates")
        << "{\\rtf1\\u-10179?\\u-8694?}" << true << QString::fromUcs4(U"\U0001F60A");
    // \bin3 consumes the three brace bytes after its delimiting space as data, so they neither
    // open groups nor reach the text.
    QTest::newRow("binary data skipped") << "{\\rtf1 a\\bin3 {{{b}" << true << "ab";
    QTest::newRow("text after the end ignored") << "{\\rtf1 a}b}}" << true << "a";
    QTest::newRow("unclosed groups") << "{\\rtf1 a{\\i b" << true << "ab";
    QTest::newRow("cut escapes") << "{\\rtf1 a\\'" << true << "a";
    QTest::newRow("cut backslash") << "{\\rtf1 a\\" << true << "a";
    // "{\rtf1" opens one group and the braces open kMaxDepth - 1 more, exactly kMaxDepth in all,
    // which is still accepted; one more brace is refused.
    QTest::newRow("depth at the limit")
        << "{\\rtf1" + QString(RtfParser::kMaxDepth - 1, QLatin1Char('{')) + "x" << true << "x";
    QTest::newRow("depth past the limit")
        << "{\\rtf1" + QString(RtfParser::kMaxDepth, QLatin1Char('{')) + "x" << false << "";
    QTest::newRow("unicode out of range") << "{\\rtf1\\u99999999999999999999?x\\u-40000?y}" << true << "xy";
}

// The output is appended to existing text, and on failure that text must be left as it was.
void TestImportTrain::rtfToText()
{
    QFETCH(QString, rtf);
    QFETCH(bool, ok);
    QFETCH(QString, text);
    RtfParser parser;
    QString out = QStringLiteral("before:");
    QCOMPARE(parser.RtfToText(rtf, out), ok);
    QCOMPARE(out, QStringLiteral("before:") + text);
}

// The seeds the readers' fuzz targets start from (fuzz/corpus): each one
// goes through its reader as the targets feed it, and the reader keeps its
// contract on all of them.
void TestImportTrain::fuzzSeedsReplay()
{
    const QString corpus = QStringLiteral(TEST_DATA_DIR "/../../fuzz/corpus/");
    const QHash<QString, QString> expected{{QStringLiteral("gbk.rtf"), QStringLiteral("中文文本\n")},
                                           {QStringLiteral("runs.docx"), QStringLiteral("A & B中文")}};
    int replayed = 0;
    QDirIterator rtf(corpus + QStringLiteral("rtf"), QDir::Files);
    while (rtf.hasNext()) {
        QFile file(rtf.next());
        QVERIFY(file.open(QIODevice::ReadOnly));
        RtfParser parser;
        QString out = QStringLiteral("before:");
        const bool ok = parser.RtfToText(QString::fromUtf8(file.readAll()), out);
        // Any seed may be refused, but a refusal must leave the output untouched.
        QVERIFY2(ok || out == QStringLiteral("before:"), qPrintable(rtf.fileName()));
        if (expected.contains(rtf.fileName()))
            QCOMPARE(out, QStringLiteral("before:") + expected.value(rtf.fileName()));
        ++replayed;
    }
    QDirIterator docx(corpus + QStringLiteral("docx"), QDir::Files);
    while (docx.hasNext()) {
        QFile file(docx.next());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QString text;
        // The reader is called directly on the open file, without the worker thread; for seeds
        // without an expected text, only the absence of a crash or hang is checked.
        const ImportTrainThread::WordRead read = ImportTrainThread::wordDocumentText(file, text);
        if (expected.contains(docx.fileName())) {
            QCOMPARE(int(read), int(ImportTrainThread::WordRead::Ok));
            QCOMPARE(text, expected.value(docx.fileName()));
        }
        ++replayed;
    }
    // At least two files must have been replayed, so an empty or misplaced corpus fails instead of
    // passing with nothing read.
    QVERIFY(replayed >= 2);
}

QTEST_MAIN(TestImportTrain)
#include "tst_import_train.moc"
