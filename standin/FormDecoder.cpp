#include "FormDecoder.h"

#include <QRegularExpression>
#include <QUrl>

namespace {

QByteArray percentDecode(QByteArray text)
{
    text.replace('+', ' ');
    return QByteArray::fromPercentEncoding(text);
}

void decodeUrlEncoded(const QByteArray &body, StandInRequest *request)
{
    if (body.isEmpty())
        return;
    for (const QByteArray &pair : body.split('&')) {
        const int eq = pair.indexOf('=');
        const QByteArray name = eq < 0 ? pair : pair.left(eq);
        const QByteArray value = eq < 0 ? QByteArray() : pair.mid(eq + 1);
        request->fields.append({QString::fromUtf8(percentDecode(name)), percentDecode(value)});
    }
}

QString dispositionParam(const QByteArray &disposition, const QString &key)
{
    const QRegularExpression re(QStringLiteral("(?:^|;)\\s*%1=\"([^\"]*)\"").arg(key));
    const auto m = re.match(QString::fromUtf8(disposition));
    return m.hasMatch() ? m.captured(1) : QString();
}

void decodeMultipart(const QString &contentType, const QByteArray &body, StandInRequest *request)
{
    const auto m = QRegularExpression(QStringLiteral("boundary=\"?([^\";]+)\"?")).match(contentType);
    if (!m.hasMatch())
        return;
    const QByteArray delimiter = "--" + m.captured(1).toUtf8();
    int pos = body.indexOf(delimiter);
    while (pos >= 0) {
        pos += delimiter.size();
        if (body.mid(pos, 2) == "--")
            break;
        pos += 2; // CR LF after the delimiter
        const int headerEnd = body.indexOf("\r\n\r\n", pos);
        if (headerEnd < 0)
            break;
        const QByteArray headers = body.mid(pos, headerEnd - pos);
        const int next = body.indexOf("\r\n" + delimiter, headerEnd + 4);
        if (next < 0)
            break;
        const QByteArray content = body.mid(headerEnd + 4, next - headerEnd - 4);
        QByteArray disposition;
        for (const QByteArray &line : headers.split('\n')) {
            const QByteArray l = line.trimmed();
            if (l.toLower().startsWith("content-disposition:"))
                disposition = l.mid(20).trimmed();
        }
        const QString name = dispositionParam(disposition, QStringLiteral("name"));
        request->fields.append({name, content});
        if (disposition.contains("filename="))
            request->fileNames.append({name, dispositionParam(disposition, QStringLiteral("filename"))});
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
