/*
 * Downloads the update feed, picks the item with the highest version and emits updateAvailable
 * when it is newer than the running application. checkInBackground() drives this: it takes the
 * address from feedUrl(), hands the body to parseNewest() and compares the result through
 * compareVersions(), which parseNewest() also uses to rank items. The checking flag allows one
 * request at a time. Failures and feeds with nothing newer are only logged, so a listener hears
 * nothing in those cases.
 */
#include "UpdateFeed.h"

#include "ApplicationBound.h"
#include "MacHelper.h"
#include "TrustedNetwork.h"
#include "ZUVApp.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QXmlStreamReader>

UpdateFeed::UpdateFeed(QObject* parent)
    : QObject(parent), network(new QNetworkAccessManager(this))
{
    ApplicationBound::endWithApplication(network);
}

QString UpdateFeed::feedUrl()
{
    const QString intel = ZUVApp::getInstance()->getStringForKey(QStringLiteral("UPDATE/INTEL_FEED"));
    const QString arm = ZUVApp::getInstance()->getStringForKey(QStringLiteral("UPDATE/M_FEED"));
    const QString url = MacHelper::isMChip() ? arm : intel;
    qInfo().noquote() << "update url:" << url;
    return url;
}

// Compares part by part as numbers, so "1.10" is above "1.9". Missing parts count as 0, which
// makes "1.2" equal to "1.2.0"; a part that is not a whole number also counts as 0, so "1.2b"
// equals "1.0".
int UpdateFeed::compareVersions(const QString& a, const QString& b)
{
    const QStringList pa = a.split(QLatin1Char('.'));
    const QStringList pb = b.split(QLatin1Char('.'));
    for (qsizetype i = 0; i < std::max(pa.size(), pb.size()); ++i) {
        const qlonglong x = pa.value(i).toLongLong();
        const qlonglong y = pb.value(i).toLongLong();
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

bool UpdateFeed::parseNewest(const QByteArray& xml, Item* out)
{
    QXmlStreamReader reader(xml);
    Item best;
    Item current;
    bool inItem = false;
    bool found = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            const QStringView name = reader.name();
            if (name == QLatin1String("item")) {
                inItem = true;
                // Starts from blank fields, so nothing of the previous item carries over into one
                // that leaves a field out.
                current = Item();
            } else if (inItem && name == QLatin1String("enclosure")) {
                const auto attrs = reader.attributes();
                for (const auto& attr : attrs) {
                    // name() is the local name without its prefix, so sparkle:version arrives here
                    // as "version". An attribute fills the field only while it is empty, whereas
                    // the element branches below overwrite it: where an item has both, a non-empty
                    // element wins in either order.
                    if (attr.name() == QLatin1String("version") && current.version.isEmpty())
                        current.version = attr.value().toString();
                    else if (attr.name() == QLatin1String("shortVersionString") && current.shortVersion.isEmpty())
                        current.shortVersion = attr.value().toString();
                    else if (attr.name() == QLatin1String("url"))
                        current.packageUrl = attr.value().toString().trimmed();
                    else if (attr.name() == QLatin1String("sha256"))
                        current.sha256 = attr.value().toString().trimmed().toLower();
                    else if (attr.name() == QLatin1String("length")) {
                        bool ok = false;
                        const qint64 n = attr.value().toLongLong(&ok);
                        // A negative or unreadable length becomes -1, which UpdatePackage::fetch()
                        // refuses.
                        current.length = ok && n >= 0 ? n : -1;
                    }
                }
            } else if (inItem && name == QLatin1String("version")) {
                current.version = reader.readElementText().trimmed();
            } else if (inItem && name == QLatin1String("shortVersionString")) {
                current.shortVersion = reader.readElementText().trimmed();
            } else if (inItem && name == QLatin1String("link")) {
                current.link = reader.readElementText().trimmed();
            }
        } else if (reader.isEndElement() && reader.name() == QLatin1String("item")) {
            inItem = false;
            // Items without a version are passed over. The comparison is strict, so of two equal
            // versions the first in the feed stays.
            if (!current.version.isEmpty() && (!found || compareVersions(current.version, best.version) > 0)) {
                best = current;
                found = true;
            }
        }
    }
    // A feed that breaks off or is malformed yields nothing, even if complete items came before
    // the error; out is then left untouched.
    if (reader.hasError())
        return false;
    if (found && out)
        *out = best;
    return found;
}

void UpdateFeed::checkInBackground()
{
    const QString url = feedUrl();
    if (url.isEmpty() || checking)
        return;
    QNetworkRequest request{QUrl(url)};
    TrustedNetwork::applyTo(request);
    request.setTransferTimeout(15000);
    // A check asked for while this is set is dropped, not queued. The finished handler clears it
    // before looking at the outcome, so a failed check does not block the next one.
    checking = true;
    QNetworkReply* reply = network->get(request);
    // Passing this as the context drops the connection when the UpdateFeed is destroyed, so the
    // lambda never runs on a dead object.
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        checking = false;
        if (reply->error() != QNetworkReply::NoError) {
            qInfo().noquote() << "update check failed:" << reply->errorString();
            return;
        }
        qInfo() << "in";
        Item item;
        if (!parseNewest(reply->readAll(), &item)) {
            qInfo() << "in: no update in the feed";
            return;
        }
        const QString running = ZUVApp::getInstance()->getAppVersion();
        if (compareVersions(item.version, running) <= 0) {
            qInfo().noquote() << "in:" << running;
            return;
        }
        qInfo().noquote() << "in:" << item.version;
        emit updateAvailable(item);
    });
}
