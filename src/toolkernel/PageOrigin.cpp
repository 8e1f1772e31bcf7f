/*
 * Builds comparable origin text from page URLs and from configured server addresses; the latter
 * are first completed by Qt's user-input parsing, then take the same path.
 */
#include "PageOrigin.h"

namespace PageOrigin {

QString of(const QUrl& url)
{
    if (url.isLocalFile()) return QStringLiteral("file://");
    if (!url.isValid() || url.host().isEmpty()) return {};
    const QString scheme = url.scheme().toLower();
    const int defaultPort = scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : -1;
    QString origin = scheme + QStringLiteral("://") + url.host().toLower();
    // For https, port 443 adds nothing, while 8443 ends the origin in ":8443".
    const int port = url.port(defaultPort);
    if (port != defaultPort) origin += QLatin1Char(':') + QString::number(port);
    return origin;
}

QString ofAddress(const QString& address)
{
    if (address.trimmed().isEmpty()) return {};
    const QUrl url = QUrl::fromUserInput(address.trimmed());
    return url.isLocalFile() ? QString() : of(url);
}

}  // namespace PageOrigin
