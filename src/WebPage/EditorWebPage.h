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
    // "webobj". Done once per view, before any page is loaded into it.
    static void attach(QWebEngineView *view, PreviewPage *bridge);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
};
