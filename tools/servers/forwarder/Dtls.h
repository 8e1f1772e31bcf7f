#pragma once
// DTLS-SRTP as the server side of each session: one certificate for the program's life, one
// OpenSSL session per transport fed datagram by datagram, whose records go out through a send
// callback (no socket of its own, so ICE keeps the one socket).
#include <openssl/ssl.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace zuv::forwarder {

// A self-signed ECDSA P-256 certificate and its key, made once, and the fingerprint an SDP
// names ("sha-256 AB:CD:...").
class DtlsIdentity {
public:
    DtlsIdentity();
    ~DtlsIdentity();
    DtlsIdentity(const DtlsIdentity &) = delete;
    DtlsIdentity &operator=(const DtlsIdentity &) = delete;

    bool valid() const { return m_key && m_certificate; }
    const std::string &fingerprint() const { return m_fingerprint; }
    // A context with this identity for the given side, offering only AES_CM_128_HMAC_SHA1_80.
    SSL_CTX *newContext(bool server) const;

private:
    EVP_PKEY *m_key = nullptr;
    X509 *m_certificate = nullptr;
    std::string m_fingerprint;
};

// "sha-256 AB:CD:..." of a certificate under the named hash; empty for an unknown hash name.
std::string certificateFingerprint(X509 *certificate, const std::string &hashName);
// Whether the certificate matches an SDP fingerprint attribute's value (hash name, colon hex).
bool fingerprintMatches(X509 *certificate, const std::string &sdpFingerprint);

// SRTP master keys and salts as the DTLS exporter gives them.
struct SrtpKeys {
    std::array<uint8_t, 16> clientKey{};
    std::array<uint8_t, 16> serverKey{};
    std::array<uint8_t, 14> clientSalt{};
    std::array<uint8_t, 14> serverSalt{};
};

class DtlsTransport {
public:
    enum class State { Handshaking, Connected, Failed, Closed };
    using Send = std::function<void(const uint8_t *data, std::size_t length)>;

    DtlsTransport(SSL_CTX *context, bool server, Send send);
    ~DtlsTransport();
    DtlsTransport(const DtlsTransport &) = delete;
    DtlsTransport &operator=(const DtlsTransport &) = delete;

    // A client starts its handshake; a server waits for the first datagram.
    void start();
    State receive(const uint8_t *data, std::size_t length);
    // Retransmits a flight whose answer is late; Failed once the peer stays silent too long.
    State onTimer();
    State state() const { return m_state; }
    // After the handshake: the peer's certificate against its fingerprint, and the keys.
    bool peerMatches(const std::string &sdpFingerprint) const;
    X509 *peerCertificate() const;
    bool exportKeys(SrtpKeys &keys) const;
    void shutdown();
    // Why the transport failed or closed, for the log.
    const std::string &error() const { return m_error; }

private:
    State drive();
    void noteError(int sslError);
    std::string m_error;
    friend struct DtlsBio;
    SSL *m_ssl = nullptr;
    Send m_send;
    const uint8_t *m_pending = nullptr;
    std::size_t m_pendingLength = 0;
    State m_state = State::Handshaking;
};

} // namespace zuv::forwarder
