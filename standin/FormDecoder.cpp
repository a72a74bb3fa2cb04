/*
 * Decodes a form post's body into the request's ordered fields, picking the decoder by the content
 * type's prefix; any other type leaves the request untouched. URL-encoded bodies are split on '&'
 * and '=' and percent-decoded. Multipart bodies are cut at the boundary delimiter into parts, and
 * each part's headers give its field name, its content type and, when a filename is declared, a
 * file name entry. Fields are appended in the order they were sent.
 */
#include "FormDecoder.h"

#include <QRegularExpression>

namespace {

QByteArray percentDecode(QByteArray text)
{
    // '+' is turned into a space before percent-decoding, so an encoded "%2B" still comes out as a
    // literal '+'.
    text.replace('+', ' ');
    return QByteArray::fromPercentEncoding(text);
}

void decodeUrlEncoded(const QByteArray &body, StandInRequest *request)
{
    if (body.isEmpty())
        return;
    // A pair without '=' becomes a field with an empty value, and an empty pair becomes a field
    // with an empty name: "a=1&&b" gives ("a","1"), ("",""), ("b","").
    for (const QByteArray &pair : body.split('&')) {
        const int eq = pair.indexOf('=');
        const QByteArray name = eq < 0 ? pair : pair.left(eq);
        const QByteArray value = eq < 0 ? QByteArray() : pair.mid(eq + 1);
        request->fields.append({QString::fromUtf8(percentDecode(name)), percentDecode(value)});
    }
}

// The expressions are made once: the server decodes every upload part with them.
QString dispositionName(const QString &disposition)
{
    // "(?:^|;)\s*" makes the name start the parameter, so "filename=" is not mistaken for "name=".
    static const QRegularExpression re(QStringLiteral("(?:^|;)\\s*name=\"([^\"]*)\""));
    return re.match(disposition).captured(1);
}

QString dispositionFileName(const QString &disposition)
{
    static const QRegularExpression re(QStringLiteral("(?:^|;)\\s*filename=\"([^\"]*)\""));
    return re.match(disposition).captured(1);
}

// Adds one part: its headers up to the blank line, then its content.
void decodePart(const QByteArray &part, StandInRequest *request)
{
    // A part with no blank line after its headers is dropped.
    const int headerEnd = part.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;
    QString disposition, contentType;
    for (const QByteArray &line : part.left(headerEnd).split('\n')) {
        const QString l = QString::fromUtf8(line).trimmed();
        // 20 and 13 are the lengths of "content-disposition:" and "content-type:".
        if (l.startsWith(QLatin1String("content-disposition:"), Qt::CaseInsensitive))
            disposition = l.mid(20).trimmed();
        else if (l.startsWith(QLatin1String("content-type:"), Qt::CaseInsensitive))
            contentType = l.mid(13).trimmed();
    }
    const QString name = dispositionName(disposition);
    request->fields.append({name, part.mid(headerEnd + 4)});
    request->partContentTypes.append(contentType);
    // The test is on the raw text, so filename="" still adds a file name entry, an empty one.
    if (disposition.contains(QLatin1String("filename=")))
        request->fileNames.append({name, dispositionFileName(disposition)});
}

void decodeMultipart(const QString &contentType, const QByteArray &body, StandInRequest *request)
{
    // The boundary may be quoted; the capture stops at a quote or ';'.
    static const QRegularExpression boundary(QStringLiteral("boundary=\"?([^\";]+)\"?"));
    const auto m = boundary.match(contentType);
    if (!m.hasMatch())
        return;
    const QByteArray delimiter = "--" + m.captured(1).toUtf8();
    int pos = body.indexOf(delimiter);
    while (pos >= 0) {
        pos += delimiter.size();
        // "--" right after the delimiter marks the closing delimiter.
        if (body.mid(pos, 2) == "--")
            break;
        pos += 2; // the line break after the delimiter
        // The CRLF before the next delimiter belongs to the delimiter, not the content; a part
        // with no delimiter after it is dropped, and pos then lands on that delimiter.
        const int next = body.indexOf("\r\n" + delimiter, pos);
        if (next < 0)
            break;
        decodePart(body.mid(pos, next - pos), request);
        pos = next + 2;
    }
}

} // namespace

void FormDecoder::decode(const QString &contentType, const QByteArray &body, StandInRequest *request)
{
    if (contentType.startsWith(QLatin1String("multipart/form-data"), Qt::CaseInsensitive))
        decodeMultipart(contentType, body, request);
    else if (contentType.startsWith(QLatin1String("application/x-www-form-urlencoded"), Qt::CaseInsensitive))
        decodeUrlEncoded(body, request);
}
