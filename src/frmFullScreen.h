#pragma once

#include <QWidget>

#include <memory>

class FramelessHelper;
class QScreen;
class Ui_frmFullScreen;

// The full-screen subtitles: the final sentences run on as one large text,
// the sentence still being recognised stands below it. Colour, size and
// background picture are the user's options, kept in data/config.ini.
class frmFullScreen : public QWidget
{
    Q_OBJECT
public:
    explicit frmFullScreen(QWidget *parent = nullptr);
    ~frmFullScreen() override;

    // Shows the window over the whole of the screen.
    void showOn(QScreen *screen);
    void setMoveEnable(bool enable);
    void setResizeEnable(bool enable);
    // Interim sentences (bChange true) replace each other below the text;
    // a final one is appended to it.
    void showMessage(const QString &text, bool bChange);

    static QColor getColor(int index);

signals:
    void signal_parent_close();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private slots:
    void slot_fullscreenlock();
    void slot_fullscreendisablebg();
    void slot_fullscreenmove();
    void slot_fullscreenclose();
    void slot_textchanged();
    void on_btnSubTitleOrange_clicked();
    void on_btnSubTitleWhite_clicked();
    void on_btnSubTitleBlack_clicked();
    void on_btnSubTitleBlue_clicked();
    void on_btnSubTitleSize_clicked();

private:
    void chooseColor(int index);
    void changeFontColor(int index);
    void changeFontSize(int size);
    void setButtonColor(int index);
    void setFullScreenDisableBg(bool shown);
    void setFullScreenArt(bool art);

    bool moveEnable = true;
    // Where the window stands when shown and where "move back" returns it:
    // the top left of the screen it covers.
    QPoint m_home;
    // Drags (and would resize) the window itself.
    std::unique_ptr<FramelessHelper> m_frame;
    std::unique_ptr<Ui_frmFullScreen> ui;
    bool m_bArt = false;
    // True while the background picture is shown.
    bool m_bDisableBg = false;
    int m_FullScreenColor = 0;
    int m_TextSize = 30;
    const int m_SizeArr[5] = {28, 35, 40, 45, 50};
    int m_SizeIndex = 0;
    // Width of the final text laid out in one line, kept up to date as
    // sentences arrive, so a long meeting never measures its whole text again.
    qreal m_TextWidth = 0;
};
