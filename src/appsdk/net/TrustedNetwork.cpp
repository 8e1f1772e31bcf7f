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

}  // namespace

// The whole list, made once per set of sources: reading the system store takes long.
QList<QSslCertificate> authoritiesFor(const QSslConfiguration& base)
{
    static std::mutex mutex;
    static QString cachedKey;
    static QList<QSslCertificate> cached;
    const QString key = qEnvironmentVariable("SSL_CERT_FILE") + QLatin1Char('\n') + qEnvironmentVariable("SSL_CERT_DIR")
                        + QLatin1Char('\n') + QString::fromStdString(zuv::platform::trustedCaFile());
    std::lock_guard lock(mutex);
    if (key != cachedKey || cached.isEmpty()) {
        cached = base.caCertificates() + extraAuthorities();
        cachedKey = key;
    }
    return cached;
}

void applyTo(QNetworkRequest& request)
{
    QSslConfiguration config = request.sslConfiguration();
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    config.setCaCertificates(authoritiesFor(config));
    request.setSslConfiguration(config);
}

}  // namespace TrustedNetwork
