#pragma once

#include <QDialog>
#include <QPoint>

namespace Ui {
class frmMessageBox;
}

// The program's modal message box: a frameless dialog with its own title bar,
// an icon and a title per kind, and OK (plus Cancel for questions).
class frmMessageBox : public QDialog
{
    Q_OBJECT
public:
    explicit frmMessageBox(QWidget *parent = nullptr);
    ~frmMessageBox() override;

    // type: 0 information, 1 question, 2 warning, 3 error, 4 copied.
    // In copy mode OK puts the text on the clipboard instead of closing.
    void SetMessage(const QString &msg, int type, bool copy);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private slots:
    void on_btnOk_clicked();

private:
    Ui::frmMessageBox *ui;
    QPoint mousePoint;
    bool mousePressed = false;
    bool m_Copy = false;
    float m_WinScale = 1.0f;
};
