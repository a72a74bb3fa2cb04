#pragma once

#include <QObject>
#include <QString>

// Turns RTF text into the plain text a reader sees: one linear pass over
// groups and control words, so any input, however large or malformed, costs
// time in proportion to its length and memory bounded by it.
class RtfParser : public QObject
{
    Q_OBJECT
public:
    // Groups nested deeper than this are taken as malformed input.
    static constexpr int kMaxDepth = 256;

    explicit RtfParser(QObject *parent = nullptr);

    // Appends the text of pRtfContent to pOutText. False when the input is
    // empty, does not begin with "{\rtf" or nests groups past kMaxDepth; then
    // pOutText is left as it was.
    bool RtfToText(QString pRtfContent, QString &pOutText);
};
