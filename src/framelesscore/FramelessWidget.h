/*
 * Declares a QWidget that holds one FramelessHelper by value and offers its padding, move, resize
 * and title-bar settings as slots. It also overrides event filtering, show and native events, and
 * signals title double-clicks and maximise changes.
 */
#pragma once

#include "FramelessHelper.h"

#include <QWidget>

// The frameless window logic of FramelessMainWindow on a QWidget base.
class FramelessWidget : public QWidget
{
    Q_OBJECT
public:
    explicit FramelessWidget(QWidget *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool nativeEvent(const QByteArray &eventType, void *message, long *result) override;

    void doWindowStateChange(QEvent *event);
    void doResizeEvent(QEvent *event);

signals:
    void titleDblClick();
    void windowStateChange(bool max);

public slots:
    void setPadding(int padding);
    void setMoveEnable(bool moveEnable);
    void setResizeEnable(bool resizeEnable);
    void setTitleBar(QWidget *titleBar);

private:
    // Held by value, so it lives and dies with this widget and needs no separate deletion.
    FramelessHelper m_frameless;
};
