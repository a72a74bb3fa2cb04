/*
 * Holds the record an editor page reads over the web channel and relays the page's calls. Each
 * setter stores a value and emits its notify signal only when the value actually changed. Each
 * slot passes its arguments unchanged into the matching sign_* signal.
 */
#include "PreviewPage.h"

#include <QVariant>

PreviewPage::PreviewPage(QObject *parent)
    : QObject(parent)
{
}

void PreviewPage::initPreviewData(const QString &model, const QString &newid, const QString &title,
                                  const QString &path, const QString &content, const QString &zhaiyao)
{
    m_model = model;
    m_newid = newid;
    m_title = title;
    m_path = path;
    m_zhaiyao = zhaiyao;
    m_content = content;
    // Each field already holds its value, so these emit nothing.
    setProperty("model", model);
    setProperty("newid", newid);
    setProperty("title", title);
    setProperty("path", path);
    setProperty("zhaiyao", zhaiyao);
    setProperty("content", content);
}

// Emits saveContented directly, unlike setSavecontent, so the request reaches the page even when
// the stored savecontent string has not changed.
void PreviewPage::savePreviewContent()
{
    emit saveContented();
}

namespace {

// Assigns and tells whether the value changed.
bool assign(QString &field, const QString &value)
{
    // Equal strings leave the field untouched, so writing back an unchanged value emits nothing.
    if (field == value)
        return false;
    field = value;
    return true;
}

} // namespace

void PreviewPage::setModel(const QString &value)
{
    if (assign(m_model, value))
        emit modelChanged(value);
}

void PreviewPage::setNewid(const QString &value)
{
    if (assign(m_newid, value))
        emit newidChanged(value);
}

void PreviewPage::setTitle(const QString &value)
{
    if (assign(m_title, value))
        emit titleChanged(value);
}

void PreviewPage::setPath(const QString &value)
{
    if (assign(m_path, value))
        emit pathChanged(value);
}

void PreviewPage::setContent(const QString &value)
{
    if (assign(m_content, value))
        emit contentChanged(value);
}

void PreviewPage::setZhaiyao(const QString &value)
{
    if (assign(m_zhaiyao, value))
        emit zhaiyaoChanged(value);
}

// savecontent and closepage carry nothing to the page but the signal itself: a changed string only
// fires saveContented or closePaged, so writing the same string twice fires once.
void PreviewPage::setSavecontent(const QString &value)
{
    if (assign(m_savecontent, value))
        emit saveContented();
}

void PreviewPage::setClosepage(const QString &value)
{
    if (assign(m_closepage, value))
        emit closePaged();
}

// These slots do no work of their own; whatever happens next depends on the window's connections
// to the sign_* signals.
void PreviewPage::jsMessage(const QString &type, const QString &msg)
{
    emit sign_jsmessage(type, msg);
}

void PreviewPage::saveContent(const QString &model, const QString &newid, const QString &text,
                              const QString &zhaiyao)
{
    emit sign_jssavecontent(model, newid, text, zhaiyao);
}

void PreviewPage::setEditIndex(const QString &model, int index, double startTime, double endTime)
{
    emit sign_jsSetEditIndex(model, index, startTime, endTime);
}

void PreviewPage::saveEditTitle(const QString &model, const QString &newid, const QString &title)
{
    emit sign_jsSaveEditTitle(model, newid, title);
}

void PreviewPage::setEditChange(const QString &model, bool isChange)
{
    emit sign_jsSetEditChange(model, isChange);
}

void PreviewPage::setEditPlay(const QString &model, int startTime)
{
    emit sign_jsSetEditPlay(model, startTime);
}
