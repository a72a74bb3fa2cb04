// The window's background workers. Each lives on a thread of its own that
// runs as long as the window: requests and results cross as queued signals,
// so a slow export never holds the window, and a result is never lost to a
// thread that was quit after an earlier one.
#include "CMainWnd.h"

#include "public/ExportClipVoiceThread.h"
#include "public/ExportDocThread.h"
#include "public/ExportTolviThread.h"
#include "public/ImportTrainThread.h"

#include <QThread>

namespace {

template <class Worker> QThread *startWorker(CMainWnd *window, Worker *worker)
{
    auto *thread = new QThread(window);
    worker->moveToThread(thread);
    // The worker is deleted on its own thread once the thread ends.
    QObject::connect(thread, &QThread::finished, worker, &QObject::deleteLater);
    thread->start();
    return thread;
}

} // namespace

void CMainWnd::initWorkers()
{
    m_ExportDocThread = new ExportDocThread;
    connect(this, &CMainWnd::signal_export_docx, m_ExportDocThread, &ExportDocThread::slot_export_docx);
    connect(m_ExportDocThread, &ExportDocThread::signal_export_result, this, &CMainWnd::slot_export_docx_result);
    m_ExportDocMainThread = startWorker(this, m_ExportDocThread);

    m_ExportTolviThread = new ExportTolviThread;
    connect(this, &CMainWnd::signal_export_tolvi, m_ExportTolviThread, &ExportTolviThread::slot_export_tolvi);
    connect(this, &CMainWnd::signal_import_tolvi, m_ExportTolviThread, &ExportTolviThread::slot_import_tolvi);
    connect(m_ExportTolviThread, &ExportTolviThread::signal_export_result, this,
            &CMainWnd::slot_export_tolvi_result);
    m_ExportTolviMainThread = startWorker(this, m_ExportTolviThread);

    m_ImportTrainThread = new ImportTrainThread;
    connect(this, &CMainWnd::signal_import_train_file, m_ImportTrainThread, &ImportTrainThread::slot_import_file);
    connect(m_ImportTrainThread, &ImportTrainThread::signal_import_result, this,
            &CMainWnd::slot_import_train_file_result);
    m_ImportTrainMainThread = startWorker(this, m_ImportTrainThread);

    m_ExportClipVoiceThread = new ExportClipVoiceThread;
    connect(this, &CMainWnd::signal_export_clipvoice, m_ExportClipVoiceThread,
            &ExportClipVoiceThread::slot_export_clipvoice);
    connect(m_ExportClipVoiceThread, &ExportClipVoiceThread::signal_export_result, this,
            &CMainWnd::slot_export_clipvoice_result);
    m_ExportClipVoiceMainThread = startWorker(this, m_ExportClipVoiceThread);
}

void CMainWnd::stopWorkers()
{
    // A job in progress finishes first; its result finds no window and is
    // dropped with the worker.
    for (QThread *thread : {m_ExportDocMainThread, m_ExportTolviMainThread, m_ImportTrainMainThread,
                            m_ExportClipVoiceMainThread}) {
        thread->quit();
        thread->wait();
    }
}
