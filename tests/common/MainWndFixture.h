#pragma once

#include "CMainWnd.h"
#include "MessageBoxSpy.h"
#include "StandIn.h"
#include "TestWorkDir.h"

#include <QQueue>
#include <QString>
#include <QStringList>

#include <memory>


// The main window as a user meets it: logged in as the stand-in's demo user,
// in a working folder of its own, against a stand-in server started for the
// test. Message boxes are recorded and answered by the spy; file dialogs are
// answered from a queue (an empty answer is a cancelled dialog).
class MainWndFixture
{
public:
    explicit MainWndFixture(const QStringList &standInArgs = {});
    ~MainWndFixture();

    bool isReady() const { return m_standIn.isReady(); }
    StandIn &standIn() { return m_standIn; }
    MessageBoxSpy &boxes() { return m_boxes; }
    TestWorkDir &workDir() { return *m_dir; }

    // Makes and shows the window, then waits for the first list request and
    // for every page to be built.
    CMainWnd *openWindow();
    CMainWnd *window() const { return m_wnd; }
    // A widget of the window's form by object name.
    template <class T> T *find(const QString &name) const;

    void queueFileAnswer(const QString &path) { m_fileAnswers.enqueue(path); }
    // The dialogs asked for, as "caption|start folder|filter".
    const QStringList &fileDialogs() const { return m_fileDialogs; }

    // The stand-in's requests to one endpoint ("realtimeconf") with this action.
    QList<RecordedRequest> requests(const QString &endpoint, const QString &action = QString());
    // Waits until the stand-in has seen `count` requests with this action.
    bool waitForRequests(const QString &endpoint, const QString &action, int count, int timeoutMs = 10000);
    // As a user opens a meeting: the start button of the only card on the
    // real-time list (the test scripts "realtimeconf/getinfo"); true once the
    // live page shows and its editor page has loaded.
    bool startListedMeeting();
    // The same in any main window (a program of a test's own making).
    static bool startListedMeeting(CMainWnd *wnd);

private:
    StandIn m_standIn;
    std::unique_ptr<TestWorkDir> m_dir;
    MessageBoxSpy m_boxes;
    QQueue<QString> m_fileAnswers;
    QStringList m_fileDialogs;
    CMainWnd *m_wnd = nullptr;
};

template <class T> T *MainWndFixture::find(const QString &name) const
{
    return m_wnd ? m_wnd->findChild<T *>(name) : nullptr;
}
