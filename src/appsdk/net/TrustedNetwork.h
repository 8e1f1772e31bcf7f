#pragma once

// TLS set-up shared by the framework's Qt network clients: the system store (with what
// SSL_CERT_FILE / SSL_CERT_DIR name) plus the extra certificate authority of the trust store;
// verification always on.

class QNetworkRequest;

namespace TrustedNetwork {

void applyTo(QNetworkRequest& request);

}  // namespace TrustedNetwork
