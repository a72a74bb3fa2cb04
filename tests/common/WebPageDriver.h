#pragma once

#include "WebPage/EditorWebPage.h"
#include "WebPage/PreviewPage.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPair>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>
#include <functional>

// Drives an editor page in a real web view as the window would: fills the
// bridge, loads the page, runs scripts in it and waits until the page has
// handled what came before. The page's bridge calls travel in the order it
// makes them, and the bridge's signals reach it in the order they are
// emitted, so a probe call answered after them marks that point.
class WebPageDriver
{
public:
    using Message = QPair<QString, QString>; // jsMessage's type and text

    // prelude: script put before every script run in the page, after the
    // helpers below.
    WebPageDriver(QWebEngineView *view, PreviewPage *bridge, const QString &prelude = QString())
        : m_view(view)
        , m_bridge(bridge)
        , m_prelude(QLatin1String(kHelpers) + prelude)
    {
        m_listening = QObject::connect(bridge, &PreviewPage::sign_jsmessage,
                                       [this](const QString &type, const QString &msg) { m_messages.append({type, msg}); });
    }
    ~WebPageDriver() { QObject::disconnect(m_listening); }
    WebPageDriver(const WebPageDriver &) = delete;
    WebPageDriver &operator=(const WebPageDriver &) = delete;

    // A view on the locked-down editor page with bridge, shown and active
    // (focus and blur reach a page only while it has the keyboard), with
    // whatever its security policy refuses recorded; null when it never
    // became active.
    static QWebEngineView *openView(PreviewPage *bridge)
    {
        auto *view = new QWebEngineView;
        EditorWebPage::attach(view, bridge);
        recordRefusals(view);
        view->resize(900, 600);
        view->show();
        view->activateWindow();
        QElapsedTimer clock;
        clock.start();
        while (!view->isActiveWindow() && clock.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (view->isActiveWindow())
            return view;
        delete view;
        return nullptr;
    }

    // Records in the page's global "refused" whatever its security policy
    // refuses, in every page later loaded into view.
    static void recordRefusals(QWebEngineView *view)
    {
        QWebEngineScript watch;
        watch.setInjectionPoint(QWebEngineScript::DocumentCreation);
        watch.setWorldId(QWebEngineScript::MainWorld);
        watch.setSourceCode(QStringLiteral(
            "window.refused = [];"
            "document.addEventListener('securitypolicyviolation', function (e) {"
            "  refused.push(e.violatedDirective + ' ' + e.blockedURI); });"));
        view->page()->scripts().insert(watch);
    }

    // The page's jsMessage calls since the last open.
    const QList<Message> &messages() const { return m_messages; }

    // Fills the bridge, loads url and waits for the page's "loaded".
    bool open(const QUrl &url, const QString &model, const QString &newid, const QString &title,
              const QString &content, const QString &zhaiyao = QString())
    {
        m_messages.clear();
        m_bridge->initPreviewData(model, newid, title, QStringLiteral("/data/voice.wav"), content, zhaiyao);
        m_view->load(url);
        return waitFor(QStringLiteral("loaded"));
    }

    // Waits for a jsMessage of type (and msg, unless null) since the last open.
    bool waitFor(const QString &type, const QString &msg = QString(), int timeoutMs = 15000)
    {
        auto seen = [&] {
            for (const Message &m : qAsConst(m_messages)) {
                if (m.first == type && (msg.isNull() || m.second == msg))
                    return true;
            }
            return false;
        };
        QElapsedTimer clock;
        clock.start();
        while (!seen() && clock.elapsed() < timeoutMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return seen();
    }

    // Runs a script in the view's page and waits for its value (invalid when
    // none came within timeoutMs).
    static QVariant evaluate(QWebEngineView *view, const QString &script, int timeoutMs = 15000)
    {
        QVariant result;
        bool done = false;
        view->page()->runJavaScript(script, [&](const QVariant &v) {
            result = v;
            done = true;
        });
        QElapsedTimer clock;
        clock.start();
        while (!done && clock.elapsed() < timeoutMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return result;
    }

    // Runs body (statements with a return) in the page and gives its result.
    QVariant js(const QString &body)
    {
        return evaluate(m_view, m_prelude + QStringLiteral("(function(){") + body + QStringLiteral("})()"));
    }

    // Runs body, then waits until the page has handled it.
    bool settle(const QString &body = QString())
    {
        const QString tag = QString::number(++m_probes);
        js(body + QStringLiteral(";probe('") + tag + QStringLiteral("');"));
        return waitFor(QStringLiteral("probe"), tag);
    }

    // Waits until the page has handled every bridge signal emitted so far:
    // emitIt emits the bridge's signal named signal, after which the page
    // answers; the page itself must leave that signal alone.
    bool settleSignals(const QString &signal, const std::function<void()> &emitIt)
    {
        const QString tag = QStringLiteral("signals") + QString::number(++m_probes);
        js(QStringLiteral("webobj.%1.connect(function once(){ webobj.%1.disconnect(once); probe('%2'); });")
               .arg(signal, tag));
        emitIt();
        return waitFor(QStringLiteral("probe"), tag);
    }

private:
    // Helpers every script run in the page may use.
    static constexpr const char kHelpers[] = R"(
// Reports tag back through the bridge.
function probe(tag) { webobj.jsMessage('probe', tag); }
// The text an element shows, line breaks as "\n".
function shown(el) {
  return Array.prototype.map.call(el.childNodes, function (n) { return n.nodeName === 'BR' ? '\n' : n.textContent; }).join('');
}
function click(el) { el.dispatchEvent(new MouseEvent('click', {bubbles: true, cancelable: true})); }
// Replaces an editable element's text as typing would; "\n" presses Enter.
function typeInto(el, typed) {
  el.focus();
  window.getSelection().selectAllChildren(el);
  typed.split('\n').forEach(function (part, i) {
    if (i > 0) document.execCommand('insertLineBreak');
    if (part !== '') document.execCommand('insertText', false, part);
  });
}
// The texts of the Element UI messages shown.
function toasts() {
  return Array.prototype.map.call(document.querySelectorAll('.el-message__content'), function (e) { return e.textContent; });
}
)";

    QWebEngineView *m_view;
    PreviewPage *m_bridge;
    QString m_prelude;
    QMetaObject::Connection m_listening;
    QList<Message> m_messages;
    int m_probes = 0;
};
