#pragma once

#include <QTextEdit>

// The text of the subtitle strip: read-only and disabled (presses pass up to
// the strip, which drags its window), no scroll bars, always showing the end
// of its text with 15 px between lines.
class LabelSubtitle : public QTextEdit
{
    Q_OBJECT
public:
    explicit LabelSubtitle(QWidget *parent = nullptr);

    // Shows the text as written: engine text may hold anything that looks
    // like mark-up. Only the program's own marker "<br>" breaks the line.
    void showText(const QString &text);
};
