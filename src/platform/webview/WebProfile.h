#pragma once

#include <QString>

class QObject;
class QWebEngineProfile;

namespace zuv::platform {

// Dedicated web profiles: one storage folder per name, autoplay without a gesture, no access
// from remote pages to local files, and certificate errors accepted only for chains that verify
// against the system store as OpenSSL finds it (SSL_CERT_FILE, SSL_CERT_DIR) or the configured
// extra CA (trustedCaFile()).
class WebProfile
{
public:
    // Returns the profile with that storage name, creating it on first use (parent: the
    // application). Main thread only.
    static QWebEngineProfile* create(const QString& storageName);

    // Makes the web engine itself trust the extra CA (trustedCaFile()), so that no connection to
    // its servers is refused before the engine asks; create() does it at each call, and a
    // certificate the file holds is added once. Main thread only.
    static void trustExtraCaInEngine();

    // Must run before the QApplication is created: as root the web engine runs without its
    // sandbox (and without GPU); as a normal user nothing changes.
    static void prepareEnvironment();

    // True when the chain (leaf first, DER or PEM certificates) verifies for host against the
    // system store (SSL_CERT_FILE / SSL_CERT_DIR honoured) plus caFile (may be empty).
    static bool chainVerifies(const QList<QByteArray>& pemOrDerChain, const QString& host,
                              const QString& caFile);
};

} // namespace zuv::platform
