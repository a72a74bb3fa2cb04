#ifndef WIDGETFULLSCREEN_H
#define WIDGETFULLSCREEN_H

#include <QColor>
#include <QStringList>
#include <QWidget>

class QFontMetrics;

// Large text, optionally outlined, wrapped to the widget's width.
class WidgetFullScreen : public QWidget
{
    Q_OBJECT
public:
    explicit WidgetFullScreen(QWidget *parent = nullptr);

    void setArtFont(bool artFont);
    void setTxtTransparent(bool transparent);
    void setPointSize(int pointSize);
    void setFullScreenColor(int color);
    void setText(const QString &text, bool bChange);

    // The text cut into the lines painted for a given width.
    static QStringList wrapLines(const QString &text, const QFontMetrics &metrics, int width);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont textFont() const;

    bool m_ArtFont = false;
    bool m_TxtTransparent = true;
    QString m_Text;
    int m_FullScreenColor = 0;
    QColor m_TxtColor = QColor(0xFF, 0x66, 0x00);
    int m_PointSize = 30;
    QStringList m_ResultText;
};

#endif // WIDGETFULLSCREEN_H
