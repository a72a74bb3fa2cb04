#pragma once

#include "public/WorkerResult.h"

#include <QFileInfoList>
#include <QJsonObject>
#include <QObject>
#include <QString>

class ZipArchiveWriter;
class TolvBase;

// Carries a real-time meeting between installations as a ".tolvi" archive: a
// ZIP holding "tolvicontent.json" (the record as the server describes it) and
// the meeting's recording. The export writes such an archive; the import
// registers its record with the server as a new meeting of the login user and
// puts its recording into data/realtimeconf under the new id.
//
// Meant to live on a thread of its own and be driven through queued signals.
// Every request is answered by exactly one signal_export_result:
//   export: (TOLV_SUCCESS, "导出成功！", archive, "")
//   import: (TOLV_SUCCESS, "ImportRecord", local recording, new id); an EMPTY
//           recording path means the archive carried no usable recording: the
//           meeting is registered and there is nothing to upload
//   failure: (TOLV_FAILED, message, "", "")
class ExportTolviThread : public QObject
{
    Q_OBJECT
public:
    explicit ExportTolviThread(QObject *parent = nullptr);

    // Adds the folder filePath with everything in it to writer. rootPath is
    // that folder's path in the archive led by the staging folder's own name
    // ("tolvaro/"), which the entry names leave out: files directly in the
    // staging folder get their bare names. Links are left out. Returns every
    // file found.
    QFileInfoList ergodic_compression_file(ZipArchiveWriter *writer, const QString &rootPath, const QString &filePath);

public slots:
    // dataJson: the record ("data" of the real-time "getinfo" reply);
    // srcPath: the staging folder, removed afterwards; destPath: the archive.
    void slot_export_tolvi(QJsonObject dataJson, QString srcPath, QString destPath);
    // srcPath: the archive; the login user owns the imported meeting.
    void slot_import_tolvi(QString srcPath, QString loginUserName, int loginUserId);

signals:
    void signal_export_result(uchar res, QString msg, QString filePath, QString newId);

private:
    // Each returns an empty text on success, else the failure message.
    QString writeArchive(const QJsonObject &record, const QString &staging, const QString &destPath);
    QString readRecord(const QString &archivePath, const QString &cache, QJsonObject *record,
                       QString *recording);
    QString registerImport(const QJsonObject &record, const QString &newId, const QString &userName,
                           int userId);
    void fail(const QString &msg);

    // The worker's own request object, made on its thread by the first
    // import that reaches the server.
    TolvBase *m_TolvBase = nullptr;
};
