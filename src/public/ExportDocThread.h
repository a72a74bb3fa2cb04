#pragma once

#include "public/WorkerResult.h"

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QString>

class ZipArchiveWriter;
class ZipEntryReader;

// Fills a Word template with one record and packs it into a document. Lives
// on a thread of its own: unpacking and packing never block the window. Every
// request is answered with exactly one signal_export_result.
class ExportDocThread : public QObject
{
    Q_OBJECT
public:
    explicit ExportDocThread(QObject *parent = nullptr);
    ~ExportDocThread() override;

    // The text that replaces a content placeholder: the Base64 JSON array of
    // sentences reduced to text, each "<br>" a new paragraph.
    static QByteArray transcriptText(const QJsonObject &record);
    // The summary sentences (Base64 JSON array) in `index` order, one
    // paragraph each.
    static QByteArray summaryText(const QJsonObject &record);

public slots:
    void slot_export_docx(QString docType, QString repJson, QString srcPath, QString destPath);

signals:
    void signal_export_result(uchar res, QString msg, QString filePath);

private:
    // Returns the failure text, empty on success.
    QString exportDocument(const QString &docType, const QString &repJson, const QString &srcPath,
                           const QString &destPath);
    QString extractTemplate(const QString &srcPath, const QString &stagingPath);
    QString packDocument(const QString &stagingPath, const QString &destPath);
    // Adds the folder filePath and everything below it, named relative to
    // rootPath. False when a file cannot be read.
    bool ergodic_compression_file(ZipArchiveWriter *writer, const QString &rootPath, const QString &filePath);

    ZipArchiveWriter *m_ZipWriter = nullptr;
    ZipEntryReader *m_ZipReader = nullptr;
};
