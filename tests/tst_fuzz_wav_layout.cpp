// Replays the checked-in seeds of the WAV chunk reader's fuzz target, and
// anything the fuzzer found and was added to them, under the same checks.
#include "../fuzz/WavLayoutFuzz.h"
#include "FileBytes.h"

#include <QDir>
#include <QtTest>

class TestFuzzWavLayout : public QObject
{
    Q_OBJECT

private slots:
    void corpusHolds_data();
    void corpusHolds();
};

void TestFuzzWavLayout::corpusHolds_data()
{
    QTest::addColumn<QString>("path");
    const QDir corpus(QStringLiteral(TEST_DATA_DIR "/../../fuzz/corpus/wav_layout"));
    const QStringList names = corpus.entryList(QDir::Files, QDir::Name);
    QVERIFY(!names.isEmpty());
    for (const QString &name : names)
        QTest::newRow(qPrintable(name)) << corpus.filePath(name);
}

void TestFuzzWavLayout::corpusHolds()
{
    QFETCH(QString, path);
    QVERIFY(wavLayoutHolds(readFile(path)));
}

QTEST_GUILESS_MAIN(TestFuzzWavLayout)
#include "tst_fuzz_wav_layout.moc"
