// The file that keeps a live meeting's unsaved sentences: a file it cannot
// read is not taken for an empty one, so neither a save nor an opening
// removes sentences it never saw.
#include "LiveSentenceJournal.h"

#include <QFile>
#include <QLocalServer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

class TestLiveJournal : public QObject
{
    Q_OBJECT

private slots:
    void unreadableFileIsLeftAndLogged_data();
    void unreadableFileIsLeftAndLogged();
};

void TestLiveJournal::unreadableFileIsLeftAndLogged_data()
{
    QTest::addColumn<QString>("kind");
    // Opening a socket fails for every user, root included.
    QTest::newRow("socket in its place") << "socket";
    // A file another user (root, say) left that this one may not read.
    if (geteuid() != 0)
        QTest::newRow("no read permission") << "unreadable";
}

void TestLiveJournal::unreadableFileIsLeftAndLogged()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const LiveSentenceJournal journal(dir.filePath(QStringLiteral("m.wav")));
    QLocalServer socket;
    if (kind == QLatin1String("socket")) {
        QVERIFY(socket.listen(journal.path()));
    } else {
        QVERIFY(journal.append({{"result_id", "a"}, {"content", "不能丢"}}));
        QVERIFY(QFile::setPermissions(journal.path(), QFileDevice::WriteOwner));
    }
    const QRegularExpression logged(QStringLiteral("kept sentences cannot be read.*m\\.wav\\.sentences"));

    QTest::ignoreMessage(QtWarningMsg, logged);
    QCOMPARE(journal.sentences(), QJsonArray());
    // A save that holds none of its sentences, and one that holds all it
    // may hold: the file stays either way.
    for (const QSet<QString> &saved : {QSet<QString>{QStringLiteral("b")}, QSet<QString>{QStringLiteral("a")}}) {
        QTest::ignoreMessage(QtWarningMsg, logged);
        journal.forget(saved);
        QVERIFY(QFileInfo::exists(journal.path()));
    }
    if (kind != QLatin1String("socket")) {
        QVERIFY(QFile::setPermissions(journal.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QCOMPARE(journal.sentences().size(), 1);
    }
}

QTEST_GUILESS_MAIN(TestLiveJournal)
#include "tst_live_journal.moc"
