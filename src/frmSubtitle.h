#pragma once

#include <QWidget>

#include <memory>

class FramelessHelper;
class Ui_frmSubtitle;

// The subtitle strip: a dark rounded bar inside a frameless host window at
// the bottom of the screen, showing the one sentence last handed to it. It
// drags its host and asks the main window to turn subtitles off when closed.
class frmSubtitle : public QWidget
{
    Q_OBJECT
public:
    explicit frmSubtitle(QWidget *parent = nullptr);
    ~frmSubtitle() override;

    // Binds the host window; a later call changes nothing.
    void setWidget(QWidget *widget);
    void setMoveEnable(bool enable);
    void setResizeEnable(bool enable);
    // Interim sentences (bChange true) and final ones differ in colour.
    void setMessage(const QString &text, bool bChange);

    // The lock button's look for a movable or a locked window; the
    // full-screen window's lock looks the same.
    static QString lockStyle(bool movable);

signals:
    void signal_parent_close();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void slot_subtitlelock();
    void slot_subtitleclose();

private:
    bool moveEnable = true;
    bool resizeEnable = true;
    // Drags (and would resize) the host; made when the host is bound.
    std::unique_ptr<FramelessHelper> m_frame;
    std::unique_ptr<Ui_frmSubtitle> ui;
    QWidget *m_widget = nullptr;
};
