#pragma once

#include <QObject>
#include <QString>

// The object an editor page sees as "webobj" over its web channel. The
// window fills it with the record before the page loads; the page reads the
// properties once, then talks to the window only through the slots below,
// each of which is re-emitted at once as a sign_* signal for the window.
// The signals without the sign_ prefix go the other way, to the page.
class PreviewPage : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(QString newid READ newid WRITE setNewid NOTIFY newidChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QString path READ path WRITE setPath NOTIFY pathChanged)
    Q_PROPERTY(QString content READ content WRITE setContent NOTIFY contentChanged)
    Q_PROPERTY(QString zhaiyao READ zhaiyao WRITE setZhaiyao NOTIFY zhaiyaoChanged)
    Q_PROPERTY(QString savecontent READ savecontent WRITE setSavecontent NOTIFY saveContented)
    Q_PROPERTY(QString closepage READ closepage WRITE setClosepage NOTIFY closePaged)

public:
    explicit PreviewPage(QObject *parent = nullptr);

    // Fills the record for the next page load. The fields are set before
    // their properties, so no change signal reaches a page still loaded.
    void initPreviewData(const QString &model, const QString &newid, const QString &title, const QString &path,
                         const QString &content, const QString &zhaiyao);
    // Asks the page for its content; it answers through saveContent.
    void savePreviewContent();

    QString model() const { return m_model; }
    QString newid() const { return m_newid; }
    QString title() const { return m_title; }
    QString path() const { return m_path; }
    QString content() const { return m_content; }
    QString zhaiyao() const { return m_zhaiyao; }
    QString savecontent() const { return m_savecontent; }
    QString closepage() const { return m_closepage; }

    void setModel(const QString &value);
    void setNewid(const QString &value);
    void setTitle(const QString &value);
    void setPath(const QString &value);
    void setContent(const QString &value);
    void setZhaiyao(const QString &value);
    void setSavecontent(const QString &value);
    void setClosepage(const QString &value);

public slots:
    // Called by the page.
    void jsMessage(const QString &type, const QString &msg);
    void saveContent(const QString &model, const QString &newid, const QString &text, const QString &zhaiyao);
    // Seconds: the record editors choose whole seconds, the live page gives
    // its sentences' milliseconds as fractions.
    void setEditIndex(const QString &model, int index, double startTime, double endTime);
    void saveEditTitle(const QString &model, const QString &newid, const QString &title);
    void setEditChange(const QString &model, bool isChange);
    void setEditPlay(const QString &model, int startTime);

signals:
    void modelChanged(QString model);
    void newidChanged(QString newid);
    void titleChanged(QString title);
    void pathChanged(QString path);
    void contentChanged(QString content);
    void zhaiyaoChanged(QString zhaiyao);
    void closePaged();

    // Towards the page.
    void saveContented();
    void setPlayCurrented(int ms);
    void setDurationed(int durations);
    void playBeforeed();
    void playNexted();
    void setWebEdited(bool isEdit);
    void appendContented(QString result_id, int start_time, int end_time, QString content, int type);
    void setContentSpeakered(QString speaker);

    // Towards the window.
    void sign_jsmessage(QString type, QString msg);
    void sign_jssavecontent(QString model, QString newid, QString text, QString zhaiyao);
    void sign_jsSetEditIndex(QString model, int index, double startTime, double endTime);
    void sign_jsSaveEditTitle(QString model, QString newid, QString title);
    void sign_jsSetEditChange(QString model, bool isChange);
    void sign_jsSetEditPlay(QString model, int startTime);

private:
    QString m_model;
    QString m_newid;
    QString m_title;
    QString m_path;
    QString m_content;
    QString m_zhaiyao;
    QString m_savecontent;
    QString m_closepage;
};
