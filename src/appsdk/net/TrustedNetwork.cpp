#include "TrustedNetwork.h"

#include "system/TrustStore.h"

#include <QFile>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>

#include <mutex>

namespace TrustedNetwork {

namespace {

QList<QSslCertificate> extraAuthorities()
{
    QList<QSslCertificate> out;
    // What OpenSSL's tools trust when these are set; Qt's own system store does not read them.
    for (const char* name : {"SSL_CERT_FILE", "SSL_CERT_DIR"}) {
        if (qEnvironmentVariableIsEmpty(name)) {
            continue;
        }
        const zuv::platform::SystemCaLocations system = zuv::platform::systemCaLocations();
        if (!system.file.empty()) {
            out += QSslCertificate::fromPath(QString::fromStdString(system.file), QSsl::Pem);
        }
        for (const std::string& dir : system.dirs) {
            out += QSslCertificate::fromPath(QString::fromStdString(dir) + QStringLiteral("/*"), QSsl::Pem,
                                             QSslCertificate::PatternSyntax::Wildcard);
        }
        break;
    }
    const QString path = QString::fromStdString(zuv::platform::trustedCaFile());
    if (!path.isEmpty()) {
        out += QSslCertificate::fromPath(path, QSsl::Pem);
    }
    return out;
}

QString sourcesKey()
{
    return qEnvironmentVariable("SSL_CERT_FILE") + QLatin1Char('\n') + qEnvironmentVariable("SSL_CERT_DIR")
           + QLatin1Char('\n') + QString::fromStdString(zuv::platform::trustedCaFile());
}

// The whole list, made once per set of sources: reading the system store takes a few hundred
// milliseconds. Empty when nothing is added to Qt's own system store.
std::mutex cacheMutex;
QString cachedKey = QStringLiteral("\n\n");
QList<QSslCertificate> cached;

QList<QSslCertificate> authorities()
{
    const QString key = sourcesKey();
    std::lock_guard lock(cacheMutex);
    if (key != cachedKey) {
        const QList<QSslCertificate> extra = extraAuthorities();
        // Setting a list turns off Qt's on-demand system store, so the list carries it.
        cached = extra.isEmpty() ? QList<QSslCertificate>()
                                 : QSslConfiguration::defaultConfiguration().caCertificates() + extra;
        cachedKey = key;
    }
    return cached;
}

}  // namespace

void applyTo(QNetworkRequest& request)
{
    QSslConfiguration config = request.sslConfiguration();
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    const QList<QSslCertificate> cas = authorities();
    if (!cas.isEmpty()) {
        config.setCaCertificates(cas);
    }
    request.setSslConfiguration(config);
}

}  // namespace TrustedNetwork
