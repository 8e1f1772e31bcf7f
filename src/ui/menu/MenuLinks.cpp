#include "MenuLinks.h"

#include <QDir>
#include <QFileInfo>

QUrl feedbackUrl(const QString& address, const QList<QPair<QString, QString>>& items)
{
    if (address.isEmpty()) return {};
    QUrl url(address, QUrl::TolerantMode);
    if (!url.isValid()) return {};
    QUrlQuery query;
    for (const auto& [key, value] : items)
        query.addQueryItem(QString::fromLatin1(QUrl::toPercentEncoding(key)),
                           QString::fromLatin1(QUrl::toPercentEncoding(value)));
    url.setQuery(query);
    return url;
}

QList<QPair<QString, QString>> feedbackQuery(const QString& userId, const QString& meetingUid, const QString& appId,
                                             const QString& platform, const QString& conferenceId,
                                             const QString& version, const QString& environment)
{
    return {{"user_id", userId},
            {"uid", meetingUid},
            {"mox-app-id", appId},
            {"platform", platform},
            {"conference_id", conferenceId},
            {"version", version},
            {"from", "0"},
            {"env", environment == QLatin1String("pre") ? QStringLiteral("preproduction") : QStringLiteral("product")}};
}

QString cachedToolIcon(const QString& url, const QString& iconsFolder)
{
    if (url.isEmpty()) return url;
    // Split at the address's own separators first, then decode: an encoded "/" stays in the name.
    const QString name =
        QUrl::fromPercentEncoding(QUrl(url, QUrl::TolerantMode).fileName(QUrl::FullyEncoded).toUtf8());
    if (name.isEmpty()) return url;
    // An encoded separator or a parent step would name a file outside the icons folder.
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name == QLatin1String("..") ||
        name == QLatin1String("."))
        return url;
    const QString candidate = QDir::cleanPath(iconsFolder + QLatin1Char('/') + name);
    return QFileInfo(candidate).isFile() ? candidate : url;
}
