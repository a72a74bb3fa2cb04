#include "RtfParser.h"

#include <QDebug>
#include <QHash>
#include <QSet>
#include <QTextCodec>

#include <vector>

namespace {

// Control words that open a group holding no document text: tables, document
// properties, pictures, field instructions, headers and footers.
const QSet<QString> &destinations()
{
    static const QSet<QString> words = {
        QStringLiteral("fonttbl"),     QStringLiteral("colortbl"),   QStringLiteral("stylesheet"),
        QStringLiteral("info"),        QStringLiteral("pict"),       QStringLiteral("object"),
        QStringLiteral("fldinst"),     QStringLiteral("listtable"),  QStringLiteral("listoverridetable"),
        QStringLiteral("revtbl"),      QStringLiteral("rsidtbl"),    QStringLiteral("generator"),
        QStringLiteral("filetbl"),     QStringLiteral("themedata"),  QStringLiteral("colorschememapping"),
        QStringLiteral("latentstyles"), QStringLiteral("datastore"), QStringLiteral("xmlnstbl"),
        QStringLiteral("header"),      QStringLiteral("headerl"),    QStringLiteral("headerr"),
        QStringLiteral("headerf"),     QStringLiteral("footer"),     QStringLiteral("footerl"),
        QStringLiteral("footerr"),     QStringLiteral("footerf"),    QStringLiteral("pntext"),
        QStringLiteral("pntxta"),      QStringLiteral("pntxtb"),     QStringLiteral("nonshppict"),
        QStringLiteral("footnote"),    QStringLiteral("annotation"), QStringLiteral("bkmkstart"),
        QStringLiteral("bkmkend"),
    };
    return words;
}

// Control words that stand for a character of their own.
const QHash<QString, QString> &textWords()
{
    static const QHash<QString, QString> words = {
        {QStringLiteral("par"), QStringLiteral("\n")},        {QStringLiteral("line"), QStringLiteral("\n")},
        {QStringLiteral("sect"), QStringLiteral("\n")},       {QStringLiteral("page"), QStringLiteral("\n")},
        {QStringLiteral("row"), QStringLiteral("\n")},        {QStringLiteral("tab"), QStringLiteral("\t")},
        {QStringLiteral("cell"), QStringLiteral("\t")},       {QStringLiteral("emdash"), QStringLiteral("\u2014")},
        {QStringLiteral("endash"), QStringLiteral("\u2013")}, {QStringLiteral("lquote"), QStringLiteral("\u2018")},
        {QStringLiteral("rquote"), QStringLiteral("\u2019")}, {QStringLiteral("ldblquote"), QStringLiteral("\u201C")},
        {QStringLiteral("rdblquote"), QStringLiteral("\u201D")}, {QStringLiteral("bullet"), QStringLiteral("\u2022")},
        {QStringLiteral("emspace"), QStringLiteral(" ")},     {QStringLiteral("enspace"), QStringLiteral(" ")},
    };
    return words;
}

// Only the code pages documents are written in: a name lookup for any number
// an input brings would cost a converter search each time.
QTextCodec *codecForCodePage(long codePage)
{
    static const QHash<long, QByteArray> names = {
        {437, "IBM437"},          {874, "windows-874"},     {932, "Shift_JIS"},       {936, "GBK"},
        {949, "windows-949"},     {950, "Big5"},            {1250, "windows-1250"},   {1251, "windows-1251"},
        {1252, "windows-1252"},   {1253, "windows-1253"},   {1254, "windows-1254"},   {1255, "windows-1255"},
        {1256, "windows-1256"},   {1257, "windows-1257"},   {1258, "windows-1258"},   {10000, "macintosh"},
        {65001, "UTF-8"},
    };
    QTextCodec *codec = QTextCodec::codecForName(names.value(codePage, QByteArrayLiteral("windows-1252")));
    return codec ? codec : QTextCodec::codecForLocale();
}

// The code page of a font's \fcharset; 0 for charsets that name none (the
// document's code page applies then).
long codePageOfCharset(long charset)
{
    static const QHash<long, long> pages = {
        {0, 1252},   {77, 10000}, {128, 932}, {129, 949}, {134, 936}, {136, 950}, {161, 1253}, {162, 1254},
        {163, 1258}, {177, 1255}, {178, 1256}, {186, 1257}, {204, 1251}, {222, 874}, {238, 1250},
    };
    return pages.value(charset, 0);
}

bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

int hexValue(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// One pass over the input. Every step moves forward, so the pass ends after
// at most one look at each character.
class RtfReader
{
public:
    explicit RtfReader(const QString &in)
        : m_in(in)
        , m_codec(codecForCodePage(1252))
    {
    }

    // False when groups nest past the limit; unbalanced braces are tolerated
    // (text after the last closing brace is ignored, a missing one ends the
    // text where the input ends).
    bool read(QString &out)
    {
        m_out.reserve(m_in.size() / 2);
        while (m_pos < m_in.size()) {
            const QChar c = m_in.at(m_pos++);
            if (c == QLatin1Char('{')) {
                endSpecialText();
                if (int(m_groups.size()) >= RtfParser::kMaxDepth)
                    return false;
                m_groups.push_back(m_groups.empty() ? Group() : m_groups.back());
            } else if (c == QLatin1Char('}')) {
                endSpecialText();
                m_groups.pop_back();
                if (m_groups.empty())
                    break;
            } else if (c == QLatin1Char('\\')) {
                readControl();
            } else if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) {
                plainChar(c);
            }
        }
        flushBytes();
        out += m_out;
        return true;
    }

private:
    struct Group
    {
        bool skip = false;
        bool fontTable = false;
        int fallbackChars = 1; // \ucN: characters that stand in for each \uN
        long font = -1;        // \fN; -1: the default font
    };

    // \'hh bytes are in the code page of the current font's charset when it
    // names one (a word processor may write Chinese text in a font with the
    // GB2312 charset under \ansicpg1252), otherwise in the document's.
    QTextCodec *byteCodec() const
    {
        const long font = m_groups.empty() || m_groups.back().font < 0 ? m_defaultFont : m_groups.back().font;
        return m_fontCodecs.value(font, m_codec);
    }

    bool skipping() const { return m_groups.empty() || m_groups.back().skip; }

    // A control word or brace ends a run of \'hh bytes and the stand-in
    // characters of a \uN.
    void endSpecialText()
    {
        flushBytes();
        m_fallback = 0;
    }

    void flushBytes()
    {
        if (m_bytes.isEmpty())
            return;
        m_out += byteCodec()->toUnicode(m_bytes);
        m_bytes.clear();
    }

    // Drops one character that stands in for the preceding \uN.
    bool dropFallback()
    {
        if (m_fallback <= 0)
            return false;
        --m_fallback;
        return true;
    }

    void plainChar(QChar c)
    {
        if (skipping() || dropFallback())
            return;
        // An ASCII byte may be the second half of a double-byte character
        // whose first half came as \'hh: decode them together.
        if (!m_bytes.isEmpty() && c.unicode() < 0x80) {
            m_bytes.append(char(c.unicode()));
            return;
        }
        flushBytes();
        m_out += c;
    }

    void text(const QString &s)
    {
        if (skipping())
            return;
        flushBytes();
        m_out += s;
    }

    void readControl()
    {
        if (m_pos >= m_in.size())
            return;
        if (isAsciiLetter(m_in.at(m_pos)))
            readControlWord();
        else
            readControlSymbol(m_in.at(m_pos++));
    }

    void readControlSymbol(QChar c)
    {
        switch (c.unicode()) {
        case '\'':
            readHexByte();
            return;
        case '*':
            if (!m_groups.empty())
                m_groups.back().skip = true;
            return;
        case '\\':
        case '{':
        case '}':
            plainChar(c);
            return;
        case '~':
            plainChar(QLatin1Char(' '));
            return;
        case '_':
            plainChar(QLatin1Char('-'));
            return;
        case '\r':
        case '\n':
            endSpecialText();
            text(QStringLiteral("\n"));
            return;
        default: // optional hyphen and symbols without text
            return;
        }
    }

    void readHexByte()
    {
        int value = 0;
        int digits = 0;
        while (digits < 2 && m_pos < m_in.size() && hexValue(m_in.at(m_pos)) >= 0) {
            value = value * 16 + hexValue(m_in.at(m_pos++));
            ++digits;
        }
        if (digits == 0 || skipping() || dropFallback())
            return;
        m_bytes.append(char(value));
    }

    void readControlWord()
    {
        const int start = m_pos;
        while (m_pos < m_in.size() && isAsciiLetter(m_in.at(m_pos)))
            ++m_pos;
        const QString word = m_in.mid(start, qMin(m_pos - start, 32));
        bool negative = false;
        if (m_pos + 1 < m_in.size() && m_in.at(m_pos) == QLatin1Char('-') && isDigit(m_in.at(m_pos + 1))) {
            negative = true;
            ++m_pos;
        }
        bool hasParam = false;
        long param = 0;
        while (m_pos < m_in.size() && isDigit(m_in.at(m_pos))) {
            // Saturate instead of overflowing on absurdly long numbers.
            if (param < 100000000L)
                param = param * 10 + m_in.at(m_pos).digitValue();
            hasParam = true;
            ++m_pos;
        }
        if (negative)
            param = -param;
        if (m_pos < m_in.size() && m_in.at(m_pos) == QLatin1Char(' '))
            ++m_pos;
        controlWord(word, hasParam, param);
    }

    void controlWord(const QString &word, bool hasParam, long param)
    {
        endSpecialText();
        if (m_groups.empty())
            return;
        Group &group = m_groups.back();
        if (group.fontTable) {
            fontTableWord(word, hasParam, param);
        } else if (word == QLatin1String("fonttbl")) {
            group.skip = true;
            group.fontTable = true;
        } else if (destinations().contains(word)) {
            group.skip = true;
        } else if (word == QLatin1String("f") && hasParam) {
            group.font = param;
        } else if (word == QLatin1String("plain")) {
            group.font = -1;
        } else if (word == QLatin1String("deff") && hasParam) {
            m_defaultFont = param;
        } else if (word == QLatin1String("u") && hasParam) {
            // UTF-16 units, the ones above 32767 written as negative numbers.
            if (!group.skip && param >= -32768 && param <= 65535)
                m_out += QChar(ushort(param < 0 ? param + 65536 : param));
            m_fallback = group.fallbackChars;
        } else if (word == QLatin1String("uc") && hasParam) {
            group.fallbackChars = int(qBound(0L, param, 16L));
        } else if (word == QLatin1String("ansicpg") && hasParam) {
            m_codec = codecForCodePage(param);
        } else if (word == QLatin1String("bin") && hasParam && param > 0) {
            // Raw binary data follows; it is never text.
            m_pos += int(qMin<long>(param, m_in.size() - m_pos));
        } else {
            const auto found = textWords().constFind(word);
            if (found != textWords().constEnd())
                text(found.value());
        }
    }

    void fontTableWord(const QString &word, bool hasParam, long param)
    {
        if (!hasParam)
            return;
        if (word == QLatin1String("f")) {
            m_tableFont = param;
        } else if (word == QLatin1String("fcharset")) {
            const long codePage = codePageOfCharset(param);
            if (codePage && m_fontCodecs.size() < kMaxFonts)
                m_fontCodecs.insert(m_tableFont, codecForCodePage(codePage));
        }
    }

    static constexpr int kMaxFonts = 4096; // more than any real font table holds

    const QString &m_in;
    int m_pos = 0;
    std::vector<Group> m_groups;
    QString m_out;
    QByteArray m_bytes; // \'hh bytes not yet decoded
    QTextCodec *m_codec;
    int m_fallback = 0; // characters still to drop after a \uN
    QHash<long, QTextCodec *> m_fontCodecs;
    long m_tableFont = -1; // the font the font table describes at this point
    long m_defaultFont = 0;
};

} // namespace

RtfParser::RtfParser(QObject *parent)
    : QObject(parent)
{
}

bool RtfParser::RtfToText(QString pRtfContent, QString &pOutText)
{
    if (pRtfContent.isEmpty())
        return false;
    if (!pRtfContent.startsWith(QLatin1String("{\\rtf"))) {
        qDebug() << "不是RTF文件。";
        return false;
    }
    RtfReader reader(pRtfContent);
    return reader.read(pOutText);
}
