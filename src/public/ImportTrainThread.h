#pragma once

#include "public/WorkerResult.h"

#include <QObject>
#include <QString>

class QIODevice;
class RtfParser;

// Turns a file chosen for text training into plain text, on a thread of its
// own: Word (DOCX), RTF, CSV and plain text files. Every request is answered
// with exactly one signal_import_result: (0, the text) or (1, a message).
class ImportTrainThread : public QObject
{
    Q_OBJECT
public:
    // Files of this size or more are refused ("文件应小于50M").
    static constexpr qint64 kMaxFileSize = 50LL * 1024 * 1024;
    // The inflated text part of a Word file may be at most this large.
    static constexpr qint64 kMaxDocumentXmlSize = 64LL * 1024 * 1024;

    explicit ImportTrainThread(QObject *parent = nullptr);
    ~ImportTrainThread() override;

    enum class WordRead { Ok, Invalid, TooLarge };
    // The text of a Word file read from `docx` (open, seekable): every w:t
    // of its "word/document.xml", entities decoded, joined with nothing
    // between; that part is inflated only up to kMaxDocumentXmlSize. Touches
    // nothing but the device and `text`, so any thread may call it.
    static WordRead wordDocumentText(QIODevice &docx, QString &text);

public slots:
    // docType: "docx", "rtf", "csv" or "txt" (case-sensitive).
    void slot_import_file(QString docType, QString srcPath);

signals:
    void signal_import_result(uchar res, QString content);

private:
    void importDocx(const QString &srcPath);
    void importRtf(const QString &srcPath);
    void importText(const QString &srcPath, bool csv);
    void fail(const QString &message);

    RtfParser *m_RtfParser = nullptr;
};
