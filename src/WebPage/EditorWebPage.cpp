#include "EditorWebPage.h"

#include "PreviewPage.h"

#include <QWebChannel>
#include <QWebEngineSettings>
#include <QWebEngineView>

EditorWebPage::EditorWebPage(QObject *parent)
    : QWebEnginePage(parent)
{
    QWebEngineSettings *s = settings();
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
}

void EditorWebPage::attach(QWebEngineView *view, PreviewPage *bridge)
{
    auto *page = new EditorWebPage(view);
    auto *channel = new QWebChannel(page);
    channel->registerObject(QStringLiteral("webobj"), bridge);
    page->setWebChannel(channel);
    view->setPage(page);
}

bool EditorWebPage::acceptNavigationRequest(const QUrl &url, NavigationType, bool)
{
    return url.scheme() == QLatin1String("qrc");
}
