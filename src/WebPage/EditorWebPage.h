#pragma once

#include <QWebEnginePage>

class PreviewPage;
class QWebEngineView;

// The page of an editor view. The editor pages hold the bridge to the
// window, so they may show only the program's own resources: navigation
// anywhere else is refused and local content cannot reach remote addresses.
class EditorWebPage : public QWebEnginePage
{
    Q_OBJECT
public:
    explicit EditorWebPage(QObject *parent = nullptr);

    // Gives view an editor page whose web channel publishes bridge as
    // "webobj", unless it has one. Done before any page is loaded into it.
    static void attach(QWebEngineView *view, PreviewPage *bridge);
    // Loads the page file of the editor pages into view ahead of its first
    // use: the page then waits without talking to the program, and its web
    // engine process is up (and has read the libraries) for the real load.
    static void loadAhead(QWebEngineView *view, const QString &pageFile);
    // The address of a page file of the editor pages.
    static QUrl pageUrl(const QString &pageFile);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
};
