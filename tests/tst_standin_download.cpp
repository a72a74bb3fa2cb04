// The stand-in's audio download, which the editors use when a recording is
// missing locally: whole files, "Range: bytes=N-", and nothing outside its folder.
#include "StandIn.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QtTest>

// Writes a known byte pattern into the data folder of one StandIn, then fetches it over HTTP in
// each data row, with or without a Range header. Every row checks the status; rows that expect a
// body also check the bytes and, for 206, the Content-Range header.
class TestStandInDownload : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void download_data();
    void download();

private:
    StandIn m_standIn;
    // The exact contents of a.wav. Each accepted row compares the reply body with the suffix of
    // these bytes that starts at the row's offset.
    QByteArray m_audio;
};

void TestStandInDownload::initTestCase()
{
    QVERIFY(m_standIn.isReady());
    // Each byte's value depends on its position, so a body that starts at the wrong offset would
    // not equal m_audio.mid(from).
    for (int i = 0; i < 5000; ++i)
        m_audio.append(char(i % 251));
    QVERIFY(QDir().mkpath(m_standIn.dataDir() + "/Attachment/demouser/offlineconf"));
    QFile file(m_standIn.dataDir() + "/Attachment/demouser/offlineconf/a.wav");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(m_audio);
}

void TestStandInDownload::download_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("range");
    QTest::addColumn<int>("status");
    // The offset the body should start at, or -1 when the reply is a refusal and its body is not
    // compared.
    QTest::addColumn<int>("from");
    QTest::newRow("whole file") << "Attachment/demouser/offlineconf/a.wav" << QByteArray() << 200 << 0;
    QTest::newRow("from zero") << "Attachment/demouser/offlineconf/a.wav" << QByteArray("bytes=0-") << 206 << 0;
    QTest::newRow("resumed") << "Attachment/demouser/offlineconf/a.wav" << QByteArray("bytes=4000-") << 206 << 4000;
    // The start, 9000, lies beyond the last byte, 4999, so no partial content exists and the reply
    // is 416.
    QTest::newRow("past the end") << "Attachment/demouser/offlineconf/a.wav" << QByteArray("bytes=9000-") << 416 << -1;
    QTest::newRow("missing") << "Attachment/demouser/offlineconf/b.wav" << QByteArray() << 404 << -1;
    // Percent-encoded dots must not take the path out of the data folder. The reply is 404, the
    // same as for a missing file, rather than the database's bytes.
    QTest::newRow("climbing out") << "Attachment/demouser/%2E%2E/%2E%2E/standin.sqlite" << QByteArray() << 404 << -1;
}

void TestStandInDownload::download()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, range);
    QFETCH(int, status);
    QFETCH(int, from);
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(m_standIn.baseUrl() + path, QUrl::StrictMode));
    if (!range.isEmpty())
        request.setRawHeader("Range", range);
    QNetworkReply *reply = manager.get(request);
    QEventLoop loop;
    // The connection is made before exec(), so a finish that happens while the loop runs is caught
    // and ends the loop.
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), status);
    if (from >= 0) {
        QCOMPARE(reply->readAll(), m_audio.mid(from));
        // For the rows starting at 0 and 4000 this expects "bytes 0-4999/5000" and "bytes
        // 4000-4999/5000".
        if (status == 206)
            QCOMPARE(reply->rawHeader("Content-Range"),
                     QStringLiteral("bytes %1-%2/%3").arg(from).arg(m_audio.size() - 1).arg(m_audio.size()).toLatin1());
    }
    delete reply;
}

QTEST_GUILESS_MAIN(TestStandInDownload)
#include "tst_standin_download.moc"
