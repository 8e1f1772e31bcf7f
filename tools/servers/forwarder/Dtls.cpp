/*
 * Carries DTLS associations over datagrams the caller brings, and derives SRTP keys from them.
 * receive() lends one datagram to a custom BIO, drive() advances the handshake or reads alerts,
 * and what OpenSSL writes leaves through the send callback within the same call. The handshake
 * itself accepts whatever certificate the peer presents, so a caller waits for Connected, compares
 * the signalled fingerprint with peerMatches() and only then uses exportKeys(). onTimer() has to
 * run regularly while handshaking, because a lost flight brings no datagram that would wake the
 * handshake.
 */
#include "Dtls.h"

#include <openssl/err.h>
#include <openssl/rand.h>
#include <openssl/x509.h>

#include <cctype>
#include <cstring>

namespace zuv::forwarder {

namespace {

constexpr const char *kSrtpProfile = "SRTP_AES128_CM_SHA1_80";
constexpr long kMtu = 1200;

// Lowercasing first makes "SHA-256" and "sha-256" equal. An unlisted name gives null, which
// certificateFingerprint turns into an empty string and fingerprintMatches into a mismatch.
const EVP_MD *digestByName(std::string name) {
    for (auto &c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (name == "sha-1") return EVP_sha1();
    if (name == "sha-224") return EVP_sha224();
    if (name == "sha-256") return EVP_sha256();
    if (name == "sha-384") return EVP_sha384();
    if (name == "sha-512") return EVP_sha512();
    return nullptr;
}

int acceptAnyCertificate(int, X509_STORE_CTX *) { return 1; } // checked by fingerprint after the handshake

} // namespace

// The BIO between OpenSSL and the shared socket: a read hands over the one datagram being fed, a
// write is one datagram out.
struct DtlsBio {
    static BIO_METHOD *method() {
        // Built once on first use and shared by all transports; the state of a single transport
        // sits in the BIO's data pointer.
        static BIO_METHOD *m = [] {
            BIO_METHOD *b = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "zuv-dtls");
            BIO_meth_set_write(b, write);
            BIO_meth_set_read(b, read);
            BIO_meth_set_ctrl(b, ctrl);
            BIO_meth_set_create(b, [](BIO *bio) {
                // OpenSSL refuses reads and writes on a BIO whose init flag is not set.
                BIO_set_init(bio, 1);
                return 1;
            });
            return b;
        }();
        return m;
    }
    static int write(BIO *bio, const char *data, int length) {
        auto *self = static_cast<DtlsTransport *>(BIO_get_data(bio));
        if (self && length > 0) self->m_send(reinterpret_cast<const uint8_t *>(data), std::size_t(length));
        // The full length is reported whatever became of the datagram; a lost one is DTLS's to
        // retransmit.
        return length;
    }
    static int read(BIO *bio, char *out, int capacity) {
        auto *self = static_cast<DtlsTransport *>(BIO_get_data(bio));
        BIO_clear_retry_flags(bio);
        if (!self || !self->m_pending) {
            // The retry flag makes SSL_get_error answer WANT_READ. Without it, an empty inbox
            // would look like a broken transport and drive() would fail the session.
            BIO_set_retry_read(bio);
            return -1;
        }
        int n = int(self->m_pendingLength) < capacity ? int(self->m_pendingLength) : capacity;
        std::memcpy(out, self->m_pending, std::size_t(n));
        // A datagram is handed over once; the next read in the same call finds nothing and asks
        // for a retry.
        self->m_pending = nullptr;
        return n;
    }
    static long ctrl(BIO *, int command, long, void *) {
        switch (command) {
        case BIO_CTRL_FLUSH:
        case BIO_CTRL_DGRAM_SET_CONNECTED:
        case BIO_CTRL_DGRAM_SET_PEER:
            // OpenSSL flushes after writing a handshake flight and treats a result below 1 as an
            // error.
            return 1;
        case BIO_CTRL_DGRAM_QUERY_MTU:
        case BIO_CTRL_DGRAM_GET_FALLBACK_MTU:
            return kMtu;
        default:
            return 0;
        }
    }
};

DtlsIdentity::DtlsIdentity() {
    m_key = EVP_EC_gen("P-256");
    m_certificate = X509_new();
    if (!m_key || !m_certificate) return;
    // X.509 counts versions from zero, so 2 means version 3.
    X509_set_version(m_certificate, 2);
    uint64_t serial = 0;
    RAND_bytes(reinterpret_cast<unsigned char *>(&serial), sizeof serial);
    ASN1_INTEGER_set_uint64(X509_get_serialNumber(m_certificate), serial >> 1);
    // Starting a day back keeps the certificate valid for a peer whose clock runs behind.
    X509_gmtime_adj(X509_getm_notBefore(m_certificate), -24 * 3600);
    X509_gmtime_adj(X509_getm_notAfter(m_certificate), 30L * 24 * 3600);
    X509_set_pubkey(m_certificate, m_key);
    X509_NAME *name = X509_get_subject_name(m_certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("zuv-media-forwarder"),
                               -1, -1, 0);
    // Issuer equal to subject, signed with its own key: self-signed.
    X509_set_issuer_name(m_certificate, name);
    if (!X509_sign(m_certificate, m_key, EVP_sha256())) {
        X509_free(m_certificate);
        // A null certificate makes valid() false and keeps the destructor from freeing it twice.
        m_certificate = nullptr;
        return;
    }
    m_fingerprint = certificateFingerprint(m_certificate, "sha-256");
}

DtlsIdentity::~DtlsIdentity() {
    X509_free(m_certificate);
    EVP_PKEY_free(m_key);
}

SSL_CTX *DtlsIdentity::newContext(bool server) const {
    SSL_CTX *ctx = SSL_CTX_new(server ? DTLS_server_method() : DTLS_client_method());
    if (!ctx) return nullptr;
    // The SRTP call returns 0 on success, unlike the two before it.
    if (SSL_CTX_use_certificate(ctx, m_certificate) != 1 || SSL_CTX_use_PrivateKey(ctx, m_key) != 1 ||
        SSL_CTX_set_tlsext_use_srtp(ctx, kSrtpProfile) != 0) {
        SSL_CTX_free(ctx);
        return nullptr;
    }
    // A server requests a client certificate only with SSL_VERIFY_PEER; without one there would be
    // nothing to hold against the fingerprint.
    SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, acceptAnyCertificate);
    SSL_CTX_set_options(ctx, SSL_OP_NO_QUERY_MTU);
    return ctx;
}

std::string certificateFingerprint(X509 *certificate, const std::string &hashName) {
    const EVP_MD *md = digestByName(hashName);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!md || !certificate || !X509_digest(certificate, md, digest, &length)) return {};
    static const char hex[] = "0123456789ABCDEF";
    std::string out = hashName + " ";
    for (unsigned int i = 0; i < length; ++i) {
        if (i) out += ':';
        // High half first: byte 0xA7 becomes "A7". A SHA-256 digest gives 32 pairs and 31 colons,
        // 95 characters after the name and space.
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

bool fingerprintMatches(X509 *certificate, const std::string &sdpFingerprint) {
    auto space = sdpFingerprint.find(' ');
    if (space == std::string::npos) return false;
    std::string hashName = sdpFingerprint.substr(0, space);
    std::string ours = certificateFingerprint(certificate, hashName);
    if (ours.empty() || ours.size() != sdpFingerprint.size()) return false;
    // The hash name was copied from the input, so the comparison starts at the space; hex digits
    // match in either case.
    for (std::size_t i = space; i < ours.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(ours[i])) !=
            std::toupper(static_cast<unsigned char>(sdpFingerprint[i])))
            return false;
    return true;
}

DtlsTransport::DtlsTransport(SSL_CTX *context, bool server, Send send) : m_send(std::move(send)) {
    m_ssl = SSL_new(context);
    if (!m_ssl) {
        m_state = State::Failed;
        return;
    }
    BIO *bio = BIO_new(DtlsBio::method());
    BIO_set_data(bio, this);
    // One BIO serves both directions and now belongs to the SSL, so SSL_free releases it too. It
    // holds a plain pointer to this object, which therefore must not move.
    SSL_set_bio(m_ssl, bio, bio);
    SSL_set_mtu(m_ssl, kMtu);
    if (server) SSL_set_accept_state(m_ssl);
    else SSL_set_connect_state(m_ssl);
}

DtlsTransport::~DtlsTransport() { SSL_free(m_ssl); }

void DtlsTransport::start() {
    if (m_state == State::Handshaking) drive();
}

// Takes one step for the current state. WANT_READ and WANT_WRITE leave the state alone, while
// Failed and Closed are final because neither branch handles them.
DtlsTransport::State DtlsTransport::drive() {
    if (m_state == State::Handshaking) {
        int rc = SSL_do_handshake(m_ssl);
        if (rc == 1) {
            m_state = State::Connected;
        } else {
            int error = SSL_get_error(m_ssl, rc);
            if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) {
                m_state = State::Failed;
                noteError(error);
            }
        }
    } else if (m_state == State::Connected) {
        // Nothing is carried over DTLS after the handshake; reading takes alerts and close_notify.
        unsigned char sink[2048];
        int rc = SSL_read(m_ssl, sink, sizeof sink);
        if (rc <= 0) {
            int error = SSL_get_error(m_ssl, rc);
            if (error == SSL_ERROR_ZERO_RETURN) {
                m_state = State::Closed;
                m_error = "the peer's close_notify";
            } else if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) {
                m_state = State::Failed;
                noteError(error);
            }
        }
    }
    // The error queue belongs to the thread, not the session: entries left here could make
    // SSL_get_error misjudge another transport's next call.
    ERR_clear_error();
    return m_state;
}

void DtlsTransport::noteError(int sslError) {
    char text[256] = {};
    unsigned long e = ERR_peek_error();
    if (e) ERR_error_string_n(e, text, sizeof text);
    m_error = "SSL error " + std::to_string(sslError) + (e ? std::string(": ") + text : std::string());
}

DtlsTransport::State DtlsTransport::receive(const uint8_t *data, std::size_t length) {
    if (m_state != State::Handshaking && m_state != State::Connected) return m_state;
    // The buffer is only borrowed; the pointer is cleared again below so that no later read
    // touches it.
    m_pending = data;
    m_pendingLength = length;
    State s = drive();
    m_pending = nullptr;
    return s;
}

DtlsTransport::State DtlsTransport::onTimer() {
    // Zero means no timeout was due and a positive result a resent flight; only a negative one
    // ends the handshake.
    if (m_state == State::Handshaking && DTLSv1_handle_timeout(m_ssl) < 0) {
        m_state = State::Failed;
        m_error = "no answer to the handshake";
    }
    ERR_clear_error();
    return m_state;
}

X509 *DtlsTransport::peerCertificate() const { return m_ssl ? SSL_get0_peer_certificate(m_ssl) : nullptr; }

bool DtlsTransport::peerMatches(const std::string &sdpFingerprint) const {
    return m_state == State::Connected && fingerprintMatches(peerCertificate(), sdpFingerprint);
}

bool DtlsTransport::exportKeys(SrtpKeys &keys) const {
    if (m_state != State::Connected) return false;
    SRTP_PROTECTION_PROFILE *profile = SSL_get_selected_srtp_profile(m_ssl);
    if (!profile || profile->id != SRTP_AES128_CM_SHA1_80) return false;
    uint8_t material[60];
    static const char label[] = "EXTRACTOR-dtls_srtp";
    // The exporter label goes in without its terminating zero. The 60 bytes are two 16-byte keys
    // and then two 14-byte salts, client before server, hence the offsets 0, 16, 32 and 46.
    if (SSL_export_keying_material(m_ssl, material, sizeof material, label, sizeof label - 1, nullptr, 0, 0) != 1)
        return false;
    std::memcpy(keys.clientKey.data(), material, 16);
    std::memcpy(keys.serverKey.data(), material + 16, 16);
    std::memcpy(keys.clientSalt.data(), material + 32, 14);
    std::memcpy(keys.serverSalt.data(), material + 46, 14);
    OPENSSL_cleanse(material, sizeof material);
    return true;
}

void DtlsTransport::shutdown() {
    // The close_notify goes out through the send callback, so whatever that callback uses must
    // still exist here.
    if (m_state == State::Connected) SSL_shutdown(m_ssl);
    ERR_clear_error();
    m_state = State::Closed;
}

} // namespace zuv::forwarder
