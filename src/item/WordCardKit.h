#pragma once

#include <QString>

class QLabel;
class QWidget;

// What the replacement-word and common-word cards share: the large label of
// the word itself and the label telling whether the word is in use.
class WordCardKit
{
public:
    static constexpr int WordFontSize = 16;

    // The application's default font at 16 points, smoothed, centred; shows
    // its text as plain text.
    static QLabel *makeWordLabel(QWidget *card, const QString &objectName);
    // "labWordState": "Times" 12 points, wrapped, centred.
    static QLabel *makeStateLabel(QWidget *card);
    // 1 is enabled (blue "启用"); any other value is disabled (red "停用").
    static void showState(QLabel *label, int wordState);
};
