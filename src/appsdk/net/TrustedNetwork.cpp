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
    const QString path = QString::fromStdString(zuv::platform::trustedCaFile());
    if (path.isEmpty()) {
        return {};
    }
    return QSslCertificate::fromPath(path, QSsl::Pem);
}

}  // namespace

void applyTo(QNetworkRequest& request)
{
    const QList<QSslCertificate> extra = extraAuthorities();
    QSslConfiguration config = request.sslConfiguration();
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!extra.isEmpty()) {
        QList<QSslCertificate> cas = config.caCertificates();
        cas.append(extra);
        config.setCaCertificates(cas);
    }
    request.setSslConfiguration(config);
}

}  // namespace TrustedNetwork
