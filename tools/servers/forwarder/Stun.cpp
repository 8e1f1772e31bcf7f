/*
 * Reads and writes STUN messages directly in the caller's buffer. parseStun walks the attributes
 * once and notes where MESSAGE-INTEGRITY starts; stunIntegrityMatches uses that offset to check
 * the HMAC over the same bytes, so the buffer must stay alive and unchanged in between. StunWriter
 * appends attributes and keeps the header's length field current. Integrity goes after the
 * attributes it is to cover and the fingerprint goes last, since each covers what precedes it.
 * Once a write fails, later ones do nothing and length() reports 0.
 */
#include "Stun.h"

#include "NetworkOrder.h"

#include <netinet/in.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <array>
#include <cstring>

namespace zuv::forwarder {

namespace {


// Each entry is the result of shifting one byte out, low bit first, so crc32 needs one lookup per
// byte instead of eight steps.
std::array<uint32_t, 256> makeCrcTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}

constexpr uint32_t kFingerprintXor = 0x5354554e;

// HMAC-SHA1 of the message up to `end` with its length field counting `lengthField` bytes.
void integrity(const uint8_t *buf, std::size_t end, std::size_t lengthField, std::string_view key, uint8_t out[20]) {
    // The length to be hashed can differ from the one in the buffer, for instance when FINGERPRINT
    // follows, so the first four bytes are hashed from a corrected copy.
    uint8_t header[4];
    std::memcpy(header, buf, 2);
    writeU16(header + 2, uint16_t(lengthField));
    EVP_MAC *mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    EVP_MAC_CTX *ctx = EVP_MAC_CTX_new(mac);
    OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string("digest", const_cast<char *>("SHA1"), 0),
                           OSSL_PARAM_construct_end()};
    std::size_t written = 0;
    EVP_MAC_init(ctx, reinterpret_cast<const unsigned char *>(key.data()), key.size(), params);
    EVP_MAC_update(ctx, header, 4);
    EVP_MAC_update(ctx, buf + 4, end - 4);
    EVP_MAC_final(ctx, out, &written, 20);
    EVP_MAC_CTX_free(ctx);
    EVP_MAC_free(mac);
}

} // namespace

uint32_t crc32(const uint8_t *data, std::size_t length) {
    static const std::array<uint32_t, 256> table = makeCrcTable();
    uint32_t c = 0xffffffffu;
    for (std::size_t i = 0; i < length; ++i) c = table[(c ^ data[i]) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

bool parseStun(const uint8_t *buf, std::size_t length, StunMessage &out) {
    out = StunMessage{};
    if (length < 20 || (buf[0] & 0xc0) != 0) return false;
    std::size_t body = readU16(buf + 2);
    // The length field leaves out the 20-byte header, so a field of 8 needs a datagram of exactly
    // 28 bytes.
    if (body % 4 != 0 || body + 20 != length) return false;
    if (readU16(buf + 4) != (stun::kMagicCookie >> 16) || readU16(buf + 6) != (stun::kMagicCookie & 0xffff))
        return false;
    out.type = readU16(buf);
    out.transactionId = buf + 8;
    std::size_t at = 20;
    while (at < length) {
        if (length - at < 4) return false;
        uint16_t type = readU16(buf + at);
        std::size_t valueLength = readU16(buf + at + 2);
        // The attribute's length excludes its padding: a value of 5 bytes takes 8, and the next
        // attribute starts 12 bytes after this one.
        std::size_t padded = (valueLength + 3) & ~std::size_t(3);
        if (length - at - 4 < padded) return false;
        const uint8_t *value = buf + at + 4;
        if (type == stun::kFingerprint) {
            // The last attribute when present; its CRC covers everything before it.
            if (valueLength != 4 || at + 8 != length) return false;
            uint32_t expected = crc32(buf, at) ^ kFingerprintXor;
            uint8_t want[4];
            writeU32(want, expected);
            if (std::memcmp(want, value, 4) != 0) return false;
            out.hasFingerprint = true;
        } else if (out.integrityOffset) {
            // Attributes after MESSAGE-INTEGRITY, other than FINGERPRINT, are not covered: ignored.
        } else if (type == stun::kMessageIntegrity) {
            if (valueLength != 20) return false;
            // Attributes start at byte 20, so a real offset is never 0 and 0 can mean none.
            out.integrityOffset = at;
        } else if (type == stun::kUsername) {
            if (valueLength > 513) return false;
            // A view into buf, valid only as long as the datagram is.
            out.username = std::string_view(reinterpret_cast<const char *>(value), valueLength);
        } else if (type == stun::kUseCandidate) {
            out.useCandidate = true;
        } else if (type == stun::kIceControlling) {
            out.controlling = true;
        }
        at += 4 + padded;
    }
    return true;
}

bool stunIntegrityMatches(const uint8_t *buf, const StunMessage &message, std::string_view key) {
    if (!message.integrityOffset) return false;
    std::size_t end = message.integrityOffset;
    uint8_t mac[20];
    // The length hashed ends with this attribute, which is 4 bytes of header and 20 of MAC, less
    // the message header. With end at 60 it is 60 + 24 - 20 = 64, whatever follows.
    integrity(buf, end, end + 24 - 20, key, mac);
    return CRYPTO_memcmp(mac, buf + end + 4, 20) == 0;
}

StunWriter::StunWriter(uint8_t *buf, std::size_t capacity, uint16_t type, const uint8_t transactionId[12])
    : m_buf(buf), m_capacity(capacity) {
    if (capacity < 20) {
        m_failed = true;
        return;
    }
    writeU16(buf, type);
    writeU16(buf + 2, 0);
    writeU32(buf + 4, stun::kMagicCookie);
    std::memcpy(buf + 8, transactionId, 12);
}

void StunWriter::setLengthField(std::size_t bodyEnd) { writeU16(m_buf + 2, uint16_t(bodyEnd - 20)); }

void StunWriter::add(uint16_t type, const void *value, std::size_t length) {
    std::size_t padded = (length + 3) & ~std::size_t(3);
    // m_failed is tested first: after a failed constructor m_capacity is below m_length, and the
    // subtraction would wrap.
    if (m_failed || length > 0xffff || m_capacity - m_length < 4 + padded) {
        m_failed = true;
        return;
    }
    writeU16(m_buf + m_length, type);
    writeU16(m_buf + m_length + 2, uint16_t(length));
    if (length) std::memcpy(m_buf + m_length + 4, value, length);
    std::memset(m_buf + m_length + 4 + length, 0, padded - length);
    m_length += 4 + padded;
    setLengthField(m_length);
}

void StunWriter::addXorAddress(uint16_t type, const sockaddr *address) {
    uint8_t value[20] = {};
    if (address->sa_family == AF_INET) {
        const auto *in = reinterpret_cast<const sockaddr_in *>(address);
        value[1] = 0x01;
        uint16_t port = ntohs(in->sin_port) ^ uint16_t(stun::kMagicCookie >> 16);
        writeU16(value + 2, port);
        uint32_t ip = ntohl(in->sin_addr.s_addr) ^ stun::kMagicCookie;
        writeU32(value + 4, ip);
        add(type, value, 8);
    } else if (address->sa_family == AF_INET6) {
        const auto *in6 = reinterpret_cast<const sockaddr_in6 *>(address);
        value[1] = 0x02;
        writeU16(value + 2, ntohs(in6->sin6_port) ^ uint16_t(stun::kMagicCookie >> 16));
        uint8_t mask[16];
        writeU32(mask, stun::kMagicCookie);
        // The IPv6 mask is the cookie followed by the transaction ID, read back from the header
        // that the constructor wrote.
        std::memcpy(mask + 4, m_buf + 8, 12);
        for (int i = 0; i < 16; ++i) value[4 + i] = in6->sin6_addr.s6_addr[i] ^ mask[i];
        add(type, value, 20);
    } else {
        m_failed = true;
    }
}

void StunWriter::addErrorCode(int code, std::string_view reason) {
    uint8_t value[4 + 128] = {};
    std::size_t n = reason.size() < 128 ? reason.size() : 128;
    // Hundreds and remainder go in separate bytes, so 401 becomes 4 and 1. A reason longer than
    // 128 bytes is cut.
    value[2] = uint8_t(code / 100);
    value[3] = uint8_t(code % 100);
    std::memcpy(value + 4, reason.data(), n);
    add(stun::kErrorCode, value, 4 + n);
}

void StunWriter::addIntegrity(std::string_view key) {
    if (m_failed || m_capacity - m_length < 24) {
        m_failed = true;
        return;
    }
    uint8_t mac[20];
    // The HMAC must count this attribute before it is written, so the final length is passed in;
    // add then stores that same length in the header.
    integrity(m_buf, m_length, m_length + 24 - 20, key, mac);
    add(stun::kMessageIntegrity, mac, 20);
}

void StunWriter::addFingerprint() {
    if (m_failed || m_capacity - m_length < 8) {
        m_failed = true;
        return;
    }
    // The CRC covers the length field, which must already include these 8 bytes. add later sets
    // the same value again.
    setLengthField(m_length + 8);
    uint8_t value[4];
    writeU32(value, crc32(m_buf, m_length) ^ kFingerprintXor);
    add(stun::kFingerprint, value, 4);
}

} // namespace zuv::forwarder
