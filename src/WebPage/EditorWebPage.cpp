#include "EditorWebPage.h"

#include "PreviewPage.h"

#include <QCoreApplication>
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
    // The web engine releases its profile when the application object goes;
    // a page still alive then is torn down behind its owner's back (and
    // says so in the log). Whoever holds the page, it goes when the event
    // loop has ended, before that.
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] { delete this; });
}

void EditorWebPage::attach(QWebEngineView *view, PreviewPage *bridge)
{
    if (view->findChild<EditorWebPage *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    auto *page = new EditorWebPage(view);
    auto *channel = new QWebChannel(page);
    channel->registerObject(QStringLiteral("webobj"), bridge);
    page->setWebChannel(channel);
    view->setPage(page);
}

QUrl EditorWebPage::pageUrl(const QString &pageFile)
{
    return QUrl(QStringLiteral("qrc:/image/thirdpart/") + pageFile);
}

void EditorWebPage::loadAhead(QWebEngineView *view, const QString &pageFile)
{
    QUrl url = pageUrl(pageFile);
    // The pages' scripts know this mark. A query, not a fragment: going from
    // the page with a fragment to the page without would not load it anew.
    url.setQuery(QStringLiteral("ahead"));
    view->load(url);
}

bool EditorWebPage::acceptNavigationRequest(const QUrl &url, NavigationType, bool)
{
    return url.scheme() == QLatin1String("qrc");
}
