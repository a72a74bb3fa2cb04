// The Word export worker on its own thread: the shipped templates filled for
// every document type and read back by python-docx, transcript and summary
// text reduced to safe document text, and every failure answered once
// without leaving a file behind or touching an existing document.
#include "public/ExportDocThread.h"
#include "TestWorkDir.h"
#include "ZipCraft.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>
#include <QtTest>

#include <memory>

namespace {

// One answer from the worker: res 0 for success and 1 for failure, or -1 when exportDoc saw no
// single answer in time.
struct Result {
    int res;
    QString msg;
    QString filePath;
};

// Prints each paragraph's text of the document, one a line, as Word shows it.
const char kReadParagraphs[] =
    "import docx, sys\n"
    "for p in docx.Document(sys.argv[1]).paragraphs: print(p.text)\n";

// Writes a zip with the given entries: "name=content", "name/" a folder,
// "@name" a symbolic link. Names are stored exactly as given.
const char kWriteZip[] =
    "import sys, zipfile\n"
    "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
    "    for spec in sys.argv[2:]:\n"
    "        name, _, data = spec.partition('=')\n"
    "        info = zipfile.ZipInfo(name.lstrip('@'))\n"
    "        if name.startswith('@'):\n"
    "            info.external_attr = 0o120777 << 16\n"
    "            data = '/etc/passwd'\n"
    "        else:\n"
    "            info.external_attr = (0o40755 << 16 | 0x10) if name.endswith('/') else 0o644 << 16\n"
    "        z.writestr(info, data)\n";

// Runs an inline Python script with /usr/bin/python3 and returns its standard output decoded as
// UTF-8.
QString python(const char *script, const QStringList &args)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Forces UTF-8 on the script's output whatever the locale, since the paragraphs carry Chinese
    // text.
    env.insert(QStringLiteral("PYTHONIOENCODING"), QStringLiteral("utf-8"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), QString::fromUtf8(script)} + args);
    // A failure or a 30 s timeout is only logged; whatever output there is still comes back, so
    // the caller's comparison shows the problem.
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        qWarning().noquote() << "python failed:" << process.readAllStandardError();
    return QString::fromUtf8(process.readAllStandardOutput());
}

QStringList paragraphs(const QString &docx)
{
    QString out = python(kReadParagraphs, {docx});
    // Dropping the newline after the last print keeps split from adding a trailing item; empty
    // paragraphs still come back as empty strings.
    out.chop(1);
    return out.split(QLatin1Char('\n'));
}

QString base64Json(const QJsonArray &array)
{
    // Compact JSON, then base64, which is the form the Content and ZhaiYao fields take in these
    // records.
    return QString::fromLatin1(QJsonDocument(array).toJson(QJsonDocument::Compact).toBase64());
}

QString sentences(const QStringList &contents)
{
    // Every sentence gets the same id and timing, so only the content differs.
    QJsonArray array;
    for (const QString &content : contents)
        array.append(QJsonObject{{"result_id", "1"}, {"start_time", 0}, {"end_time", 10}, {"silence", 0},
                                 {"content", content}});
    return base64Json(array);
}

QString compact(const QJsonObject &record)
{
    return QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact));
}

QString localTime(qint64 seconds)
{
    // Formatted in the test process's local time zone, so the expectation follows whatever zone
    // the tests run in.
    return QDateTime::fromSecsSinceEpoch(seconds).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// A working copy of a shipped template, as the window makes it.
QString templateCopy(const QString &name)
{
    QDir().mkpath(QStringLiteral("data/template"));
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("data/template/") + name);
    // QFile::copy refuses to overwrite, so an existing copy at this path is kept and its path
    // returned.
    QFile::copy(QStringLiteral(":/image/template/") + name, path);
    return path;
}

} // namespace

// init and cleanup run around every test function and data row, so each gets a fresh work folder
// and worker.
class TestExportDoc : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void fillsShippedTemplates_data();
    void fillsShippedTemplates();
    void ordinaryTextKeepsTheDocumentBytes();
    void sentenceMarkupBecomesText_data();
    void sentenceMarkupBecomesText();
    void failuresAnswerOnceAndLeaveNothing_data();
    void failuresAnswerOnceAndLeaveNothing();
    void failureKeepsExistingTargetSuccessReplacesIt();
    void entriesInflatingPastTheirSizeAreRefused_data();
    void entriesInflatingPastTheirSizeAreRefused();

private:
    Result exportDoc(const QString &docType, const QString &json, const QString &src, const QString &dest);

    std::unique_ptr<TestWorkDir> m_work;
    QThread m_thread;
    ExportDocThread *m_worker = nullptr;
    // Answers in arrival order, filled by the lambda connected in init; exportDoc compares its
    // size before and after each request.
    QList<Result> m_results;
};

void TestExportDoc::init()
{
    // A new TestWorkDir for each test, released in cleanup.
    m_work = std::make_unique<TestWorkDir>();
    m_results.clear();
    // A new worker each time: cleanup's thread stop deleted the previous one through deleteLater,
    // and the same QThread is started again.
    m_worker = new ExportDocThread;
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    // With this object as context, the lambda runs queued on the test thread, so m_results is only
    // touched there; res arrives as uchar and is stored as int.
    connect(m_worker, &ExportDocThread::signal_export_result, this,
            [this](uchar res, const QString &msg, const QString &filePath) {
                m_results.append({res, msg, filePath});
            });
    m_thread.start();
}

void TestExportDoc::cleanup()
{
    // The thread is stopped and joined before the work folder is released, so no export is still
    // running while the folder goes.
    m_thread.quit();
    m_thread.wait();
    m_work.reset();
}

// Sends one request through the queue as the window does and waits until
// the worker has finished with it, so an extra or missing answer shows.
Result TestExportDoc::exportDoc(const QString &docType, const QString &json, const QString &src,
                                const QString &dest)
{
    // Counts the answers already recorded, so that exactly one new answer can be checked for.
    const int before = m_results.size();
    // Invoked by name, so slot_export_docx must be a slot or invokable method taking four
    // QStrings; it runs on the worker thread.
    QMetaObject::invokeMethod(m_worker, "slot_export_docx", Qt::QueuedConnection, Q_ARG(QString, docType),
                              Q_ARG(QString, json), Q_ARG(QString, src), Q_ARG(QString, dest));
    bool drained = false;
    // The second queued call lands behind the export in the worker's queue. When it runs, it posts
    // drained back to this thread behind any answer the export already queued, so once drained is
    // true every answer has arrived.
    QMetaObject::invokeMethod(
        m_worker, [this, &drained] { QMetaObject::invokeMethod(this, [&drained] { drained = true; }); },
        Qt::QueuedConnection);
    // No drain within 20 s, or any count of answers other than one, gives res -1 and logs how many
    // answers came.
    if (!QTest::qWaitFor([&drained] { return drained; }, 20000) || m_results.size() != before + 1) {
        qWarning() << "answers to one request:" << m_results.size() - before;
        return {-1, QString(), QString()};
    }
    return m_results.last();
}

void TestExportDoc::fillsShippedTemplates_data()
{
    QTest::addColumn<QString>("docType");
    QTest::addColumn<QString>("templateName");
    QTest::addColumn<QJsonObject>("record");
    QTest::addColumn<QStringList>("expected");

    // The transcript mixes a tag, known entities, an ampersand that starts no entity, a <br> and
    // two &nbsp;.
    const QString transcript = sentences({"第一句。", "R&D <b>x</b> &hellip;", "甲<br>乙&nbsp;&nbsp;丙"});
    // Summary items are listed out of index order; the expected paragraphs show them sorted by
    // index, with entities decoded and tags dropped.
    const QString summary = base64Json({QJsonObject{{"result_id", "2"}, {"content", "后一句"}, {"index", 2}},
                                        QJsonObject{{"result_id", "1"}, {"content", "前一句 &amp; <i>注</i>"}, {"index", 1}}});
    // The task name keeps its ampersand and angle brackets as typed. The sentences run together in
    // one paragraph, and <br> starts the next. The tabs after the attendees and the trailing empty
    // strings are not in the record, so they come from the template.
    QTest::newRow("realtimeconf")
        << "realtimeconf" << "ConfTemplate.docx"
        << QJsonObject{{"TaskName", "周会 A&B <C>"}, {"Speaker", "张三"}, {"CanHuiRen", "李四,王五"},
                       {"Address", "一号会议室"}, {"TaskDate", 1700000000}, {"ZhaiYao", summary},
                       {"Content", transcript}}
        << QStringList{"周会 A&B <C>", "主讲人：张三", "参会人：李四,王五\t\t\t\t", "会议地址：一号会议室",
                       "会议日期：" + localTime(1700000000), "", "前一句 & 注", "后一句", "",
                       "第一句。R&D x …甲", "乙  丙", "", ""};
    // Missing fields read as empty, a date that is no whole number as second 0.
    QTest::newRow("offlineconf, sparse record")
        << "offlineconf" << "ConfTemplate.docx"
        << QJsonObject{{"TaskName", "离线"}, {"TaskDate", "soon"}, {"ZhaiYao", "not base64!"}}
        << QStringList{"离线", "主讲人：", "参会人：\t\t\t\t", "会议地址：", "会议日期：" + localTime(0), "", "",
                       "", "", "", ""};
    // voicefast fills only a title and the transcript.
    QTest::newRow("voicefast")
        << "voicefast" << "VoiceFastTemplate.docx"
        << QJsonObject{{"TaskName", "快转"}, {"Content", transcript}}
        << QStringList{"快转", "第一句。R&D x …甲", "乙  丙", "", ""};
    // The agenda value is written as a placeholder, and the expected agenda line carries the
    // contact value, so text put in by one field is itself filled by a later one.
    QTest::newRow("confplan")
        << "confplan" << "PlanTemplate.docx"
        << QJsonObject{{"ConferencePlan_Name", "年会"}, {"ConferencePlan_Topic", "总结"},
                       {"ConferencePlan_Guimo", "50人"}, {"ConferencePlan_Huiqi", "一天"},
                       {"ConferencePlan_Zhubanfang", "总部"}, {"ConferencePlan_Chuxiren", "全体"},
                       {"ConferencePlan_YiCheng", "{{联系人}}"}, {"ConferencePlan_Contact", "赵六"},
                       {"ConferencePlan_Telephone", "123"}}
        << QStringList{"年会", "会议主题：总结", "会议规模：50人\t\t\t\t", "会议会期：一天", "主 办 方：总部",
                       "出席人员：全体", "会议议程：赵六", "联 系 人：赵六", "联系电话：123", "", "", ""};
    // An unknown type still succeeds and leaves the template's placeholders as they were.
    QTest::newRow("unknown type gives the template")
        << "minutes" << "VoiceFastTemplate.docx" << QJsonObject{{"TaskName", "x"}}
        << QStringList{"{{标题}}", "{{内容}}", "", ""};
}

void TestExportDoc::fillsShippedTemplates()
{
    QFETCH(QString, docType);
    QFETCH(QString, templateName);
    QFETCH(QJsonObject, record);
    QFETCH(QStringList, expected);

    // A Chinese folder and file name check non-ASCII paths from end to end.
    const QString dest = m_work->filePath(QStringLiteral("导出/文档.docx"));
    QDir().mkpath(QFileInfo(dest).path());
    const Result result = exportDoc(docType, compact(record), templateCopy(templateName), dest);
    QCOMPARE(result.res, 0);
    QCOMPARE(result.msg, QStringLiteral("导出成功！"));
    QCOMPARE(result.filePath, dest);
    QCOMPARE(paragraphs(dest), expected);
    // No data/doctemp work folder may remain, and the target folder must hold only the document,
    // so no temporary file is left beside it.
    QVERIFY(!QFileInfo::exists(QStringLiteral("data/doctemp")));
    QCOMPARE(QDir(QFileInfo(dest).path()).entryList(QDir::Files | QDir::Hidden), QStringList{"文档.docx"});
}

// Text without markup characters is written exactly as the document format
// has always been written, and the package keeps its entry order.
void TestExportDoc::ordinaryTextKeepsTheDocumentBytes()
{
    const QString dest = m_work->filePath(QStringLiteral("plain.docx"));
    const QJsonObject record{{"TaskName", "标题"}, {"Content", sentences({"甲<br>乙&nbsp;丙", "丁"})}};
    QCOMPARE(exportDoc("voicefast", compact(record), templateCopy("VoiceFastTemplate.docx"), dest).res, 0);

    // The package must keep the template's entry order, folder entries included.
    QCOMPARE(zipEntryNames(dest),
             (QStringList{"_rels/", "_rels/.rels", "docProps/", "docProps/app.xml", "docProps/core.xml",
                          "docProps/custom.xml", "word/", "word/_rels/", "word/_rels/document.xml.rels",
                          "word/theme/", "word/theme/theme1.xml", "word/document.xml", "word/fontTable.xml",
                          "word/settings.xml", "word/styles.xml", "[Content_Types].xml"}));
    const ZipCraftRead document = zipEntry(dest, QStringLiteral("word/document.xml"));
    // The document part must stay deflate-compressed.
    QCOMPARE(document.method, int(ZIP_CM_DEFLATE));
    const QByteArray part = document.bytes;
    // The expected XML shows <br> closing the paragraph after 甲 and opening a new run with the
    // template's run properties. &nbsp; is written as a plain space, and the next sentence is
    // appended to the same text run with no separator.
    const QByteArray expected =
        "<w:t>甲</w:t></w:r></w:p><w:p><w:r><w:rPr><w:rFonts w:hint=\"eastAsia\" w:ascii=\"宋体\" "
        "w:hAnsi=\"宋体\" w:eastAsia=\"宋体\" w:cs=\"宋体\"/><w:lang w:val=\"en-US\" "
        "w:eastAsia=\"zh-CN\"/></w:rPr><w:t>乙 丙丁</w:t>";
    QVERIFY2(part.contains(expected), part.constData());
}

// Tags are dropped and entities decoded; whatever only looks like one of
// them is text as typed.
void TestExportDoc::sentenceMarkupBecomesText_data()
{
    QTest::addColumn<QString>("sentence");
    QTest::addColumn<QString>("text");
    QTest::newRow("entities") << "a&amp;b&lt;c&gt;&quot;d&nbsp;e&hellip;" << "a&b<c>\"d e…";
    QTest::newRow("numeric references") << "&#20013;&#x6587;&#X41;" << "中文A";
    QTest::newRow("unknown entity and bare ampersands") << "R&D &foo; &" << "R&D &foo; &";
    // The first ampersand starts no entity; reading resumes at the second, which does.
    QTest::newRow("ampersand before an entity") << "&&amp;" << "&&";
    QTest::newRow("entity without its semicolon") << "&amp x" << "&amp x";
    // The longest reference accepted is this one, 13 characters counting & and ;. One more zero,
    // in the next row, leaves it as text.
    QTest::newRow("longest entity read") << "&#0000000065;" << "A";
    QTest::newRow("one character longer") << "&#00000000065;" << "&#00000000065;";
    QTest::newRow("semicolon far behind") << "&" + QString(20, 'a') + ";" << "&" + QString(20, 'a') + ";";
    QTest::newRow("run of ampersands") << "&&&&&;" << "&&&&&;";
    // Character 0 may not appear in XML, so its reference is dropped rather than kept.
    QTest::newRow("reference to a forbidden character") << "x&#0;y" << "xy";
    // 0x110000 is one above the last Unicode code point, so the reference stays as text.
    QTest::newRow("reference past Unicode") << "&#x110000;" << "&#x110000;";
    QTest::newRow("tags") << "<b>粗</b><i class=\"x\">斜</i>" << "粗斜";
    QTest::newRow("comment and processing instruction") << "<!-- 注 -->甲<?x?>乙" << "甲乙";
    QTest::newRow("less-than as text") << "1<2 and 3>2" << "1<2 and 3>2";
    QTest::newRow("tag never closed") << "甲<b" << "甲<b";
    // Taken together, the tag rows expect a tag to open at a less-than followed by a letter,
    // slash, ! or ?, to run to the next greater-than, and to stay text when no greater-than
    // follows. So <a<b> is one tag, while <1 and the first < of <<b>> are text.
    QTest::newRow("tag running into the next") << "<a<b>c" << "c";
    QTest::newRow("closed tag, then an unclosed one") << "<b>甲</b><i" << "甲<i";
    QTest::newRow("doubled brackets") << "<<b>>" << "<>";
    QTest::newRow("opens around one close") << "<1<a<b>x<c" << "<1x<c";
    QTest::newRow("less-than last") << "甲<" << "甲<";
}

void TestExportDoc::sentenceMarkupBecomesText()
{
    QFETCH(QString, sentence);
    QFETCH(QString, text);
    const QString dest = m_work->filePath(QStringLiteral("text.docx"));
    const QJsonObject record{{"TaskName", "快转"}, {"Content", sentences({sentence})}};
    // The only transcript item is the sentence, so the document holds the title, the reduced text
    // and the template's two trailing empty paragraphs.
    QCOMPARE(exportDoc("voicefast", compact(record), templateCopy("VoiceFastTemplate.docx"), dest).res, 0);
    QCOMPARE(paragraphs(dest), (QStringList{"快转", text, "", ""}));
}

void TestExportDoc::failuresAnswerOnceAndLeaveNothing_data()
{
    QTest::addColumn<QString>("docType");
    QTest::addColumn<QString>("json");
    // Zip entries for the template (see kWriteZip); "not a zip" writes text.
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("dest");
    QTest::addColumn<QString>("msg");

    // The record only needs TaskName, and doc is a minimal document part holding the title
    // placeholder.
    const QString record = QStringLiteral("{\"TaskName\":\"x\"}");
    const QString doc = QStringLiteral("word/document.xml=<w:t>{{标题}}</w:t>");
    const QString target = QStringLiteral("out/result.docx");
    const QString invalid = QStringLiteral("无效的模版文件！");
    // A null type gets the argument error even with a usable template and record.
    QTest::newRow("null argument") << QString() << record << QStringList{doc} << target << "参数错误或路径为空！";
    // The "not a zip" sentinel makes failuresAnswerOnceAndLeaveNothing write plain text that
    // starts with PK instead of a zip.
    QTest::newRow("not a zip") << "voicefast" << record << QStringList{"not a zip"} << target << invalid;
    QTest::newRow("empty zip") << "voicefast" << record << QStringList{} << target << invalid;
    QTest::newRow("no document part") << "voicefast" << record << QStringList{"word/styles.xml=<x/>"} << target
                                      << invalid;
    // A document.xml outside word/ and a missing one are expected to be refused with different
    // messages.
    QTest::newRow("document part elsewhere") << "voicefast" << record << QStringList{"doc/document.xml=<x/>"}
                                             << target << "模版出错！";
    QTest::newRow("empty document part") << "voicefast" << record << QStringList{"word/document.xml="} << target
                                         << "模版文件不能为空！";
    QTest::newRow("record not an object") << "voicefast" << "[1]" << QStringList{doc} << target << "内容不正确！";
    QTest::newRow("record not JSON") << "voicefast" << "{oops" << QStringList{doc} << target << "内容不正确！";
    // These rows add one entry whose name leaves the unpacking folder through .., an absolute
    // path, a backslash, a drive prefix or a symbolic link. Each of them must make the template
    // invalid.
    QTest::newRow("parent entry") << "voicefast" << record << QStringList{doc, "../../escape.txt=x"} << target
                                  << invalid;
    QTest::newRow("inner parent entry") << "voicefast" << record << QStringList{doc, "word/../../escape.txt=x"}
                                        << target << invalid;
    QTest::newRow("absolute entry") << "voicefast" << record << QStringList{doc, "/tmp/escape.txt=x"} << target
                                    << invalid;
    QTest::newRow("backslash entry") << "voicefast" << record << QStringList{doc, "word\\escape.txt=x"} << target
                                     << invalid;
    QTest::newRow("drive entry") << "voicefast" << record << QStringList{doc, "C:escape.txt=x"} << target
                                 << invalid;
    QTest::newRow("link entry") << "voicefast" << record << QStringList{doc, "@word/link"} << target << invalid;
    // Target failures: the parent folder is missing, or the target is itself the folder out.
    QTest::newRow("target folder missing") << "voicefast" << record << QStringList{doc} << "missing/result.docx"
                                           << "导出失败！";
    QTest::newRow("target is a folder") << "voicefast" << record << QStringList{doc} << "out" << "导出失败！";
}

void TestExportDoc::failuresAnswerOnceAndLeaveNothing()
{
    QFETCH(QString, docType);
    QFETCH(QString, json);
    QFETCH(QStringList, entries);
    QFETCH(QString, dest);
    QFETCH(QString, msg);

    QDir().mkpath(QStringLiteral("fixture"));
    // out exists in every row, so its listing afterwards shows only what the worker left in it.
    QDir().mkpath(QStringLiteral("out"));
    const QString src = m_work->filePath(QStringLiteral("fixture/template.docx"));
    // The sentinel row writes text instead of calling the zip script.
    if (entries == QStringList{"not a zip"}) {
        QFile file(src);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("PK not a zip at all");
    } else {
        // python() only warns when it fails, so the zip's existence is checked here.
        python(kWriteZip, QStringList{src} + entries);
        QVERIFY(QFileInfo::exists(src));
    }

    const Result result = exportDoc(docType, json, src, m_work->filePath(dest));
    // A failure must answer res 1, the reason and an empty path.
    QCOMPARE(result.res, 1);
    QCOMPARE(result.msg, msg);
    QCOMPARE(result.filePath, QString());
    // Nothing written: no document, no half-written file, no work folder, no
    // entry outside it.
    QCOMPARE(QDir(QStringLiteral("out")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
    QVERIFY(!QFileInfo::exists(QStringLiteral("data/doctemp")));
    // Each place a crafted entry could land is checked: the current folder, data, the absolute
    // path and inside the unpacking folder.
    QVERIFY(!QFileInfo::exists(QStringLiteral("escape.txt")));
    QVERIFY(!QFileInfo::exists(QStringLiteral("data/escape.txt")));
    QVERIFY(!QFileInfo::exists(QStringLiteral("/tmp/escape.txt")));
    QVERIFY(!QFileInfo::exists(QStringLiteral("data/doctemp/tmp/escape.txt")));
}

void TestExportDoc::failureKeepsExistingTargetSuccessReplacesIt()
{
    // The target holds earlier bytes first; a failed export must leave them, and a later
    // successful one must replace them.
    const QString dest = m_work->filePath(QStringLiteral("kept.docx"));
    QFile old(dest);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("the user's earlier document");
    old.close();
    const QString notZip = m_work->filePath(QStringLiteral("bad.docx"));
    QFile bad(notZip);
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("plain text");
    bad.close();

    // An empty record with a template that is not a zip fails.
    QCOMPARE(exportDoc("voicefast", "{}", notZip, dest).res, 1);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("the user's earlier document"));
    old.close();

    QCOMPARE(exportDoc("voicefast", "{\"TaskName\":\"新\"}", templateCopy("VoiceFastTemplate.docx"), dest).res, 0);
    // The first paragraph is now the new title.
    QCOMPARE(paragraphs(dest).value(0), QStringLiteral("新"));
}

void TestExportDoc::entriesInflatingPastTheirSizeAreRefused_data()
{
    QTest::addColumn<QByteArray>("entry");
    // Covers both the part that gets filled and one that is only carried over.
    QTest::newRow("document part") << QByteArray("word/document.xml");
    QTest::newRow("style part") << QByteArray("word/styles.xml");
}

// A template whose entries state small sizes over data that inflates beyond
// them is refused as it unpacks, not after.
void TestExportDoc::entriesInflatingPastTheirSizeAreRefused()
{
    QFETCH(QByteArray, entry);
    const QString src = templateCopy(QStringLiteral("VoiceFastTemplate.docx"));
    // The template copy is made owner read-write before claimZipEntrySize works on it.
    QFile::setPermissions(src, QFile::ReadOwner | QFile::WriteOwner);
    QVERIFY(claimZipEntrySize(src, entry, 64));
    QDir().mkpath(QStringLiteral("out"));
    const Result result = exportDoc("voicefast", "{}", src, m_work->filePath(QStringLiteral("out/result.docx")));
    QCOMPARE(result.res, 1);
    // This refusal has its own message, distinct from the invalid-template one.
    QCOMPARE(result.msg, QStringLiteral("模版解压失败！"));
    QCOMPARE(QDir(QStringLiteral("out")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
    // No unpacking folder may remain after the refusal.
    QVERIFY(!QFileInfo::exists(QStringLiteral("data/doctemp")));
}

QTEST_GUILESS_MAIN(TestExportDoc)
#include "tst_export_doc.moc"
