#ifndef QVOICECLIPPLOT_H
#define QVOICECLIPPLOT_H

#include <qcustomplot.h>

// Waveform view of the clip page: a play line, two clip lines that keep at
// least m_VoiceClipOffset ms apart when dragged, a shaded clip rectangle and a
// time label beside the line last moved. Times are milliseconds throughout,
// except setPlayTime, which takes whole seconds.
class QVoiceClipPlot : public QCustomPlot
{
    Q_OBJECT
public:
    explicit QVoiceClipPlot(QWidget *parent = nullptr);

    void setVoiceDuration(qint64 duration);
    void initData();
    void setClipStartTime(qint64 startTime);
    void setClipEndTime(qint64 endTime);
    void setPlayTime(qint64 playTime);
    void setClipVisible(bool visible);
    QString formatTime(qint64 ms) const;

signals:
    void signal_change_clipduration(qint64 startTime, qint64 endTime);
    void signal_change_playtime(qint64 playTime);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void initLook();
    void initItems();
    QCPItemStraightLine *makeLine(const QPen &pen, const QPen &selectedPen);
    void placeLine(QCPItemStraightLine *line, qint64 ms);
    void fitRect();
    void attachLabel(QCPItemStraightLine *line);
    void placeLabel(QCPItemStraightLine *line);
    void moveClipLine(QCPItemStraightLine *line, qint64 *stored, qint64 ms);
    QCPItemStraightLine *labelLine() const;

    qint64 m_VoiceClipDuration = 0;
    qint64 m_VoiceClipLeftTime = 0;
    qint64 m_VoiceClipRightTime = 0;
    QCPItemText *m_VoiceClipTracerLabel = nullptr;
    QCPItemRect *m_VoiceClipRect = nullptr;
    QPen m_VoiceClipSelPen;
    QPen m_VoiceClipSeledPen;
    QPen m_VoiceClipPlaySelPen;
    QPen m_VoiceClipPlaySeledPen;
    QCPItemStraightLine *m_VoiceClipPlayLine = nullptr;
    qint64 m_VoiceClipPlayTime = 0;
    bool m_VoiceClipPlayMove = false;
    QCPItemStraightLine *m_VoiceClipLeftLine = nullptr;
    QCPItemStraightLine *m_VoiceClipRightLine = nullptr;
    qint32 m_VoiceClipOffset = 10000;
};

#endif // QVOICECLIPPLOT_H
