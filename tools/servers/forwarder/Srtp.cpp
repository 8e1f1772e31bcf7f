// The block functions of SHA-1 keep an HMAC's padded key states as plain structures, copied per
// packet; the EVP interfaces would make or copy a context on the heap for each one.
#define OPENSSL_SUPPRESS_DEPRECATED
#include "Srtp.h"

#include "NetworkOrder.h"

#include <openssl/crypto.h>
#include <openssl/sha.h>

#include <cstring>

namespace zuv::forwarder {

// Keys holds the SHA-1 states as raw 128-byte arrays, which setMasterKey and tag treat as SHA_CTX.
static_assert(sizeof(SHA_CTX) <= 128, "SHA-1 state buffer too small");

namespace {


// Length of the RTP header (fixed part, CSRCs, extension), or 0 when it does not fit.
std::size_t rtpHeaderLength(const uint8_t *buf, std::size_t length) {
    if (length < 12 || (buf[0] >> 6) != 2) return 0;
    // With two CSRCs and a one-word extension, n is 12 + 8 = 20, then 20 + 4 + 4 = 28.
    std::size_t n = 12 + 4 * std::size_t(buf[0] & 0x0f);
    if (buf[0] & 0x10) {
        if (length < n + 4) return 0;
        n += 4 + 4 * std::size_t(readU16(buf + n + 2));
    }
    return n <= length ? n : 0;
}

// AES in counter mode from `iv`: `out` becomes the key stream XOR what it held.
void keyStream(EVP_CIPHER_CTX *ctx, const uint8_t iv[16], uint8_t *out, std::size_t length) {
    int written = 0;
    EVP_EncryptInit_ex(ctx, nullptr, nullptr, nullptr, iv);
    EVP_EncryptUpdate(ctx, out, &written, out, int(length));
}

// Replay check against the highest index so far; true when the index is new.
bool fresh(uint64_t index, uint64_t highest, uint64_t window, bool started) {
    if (!started || index > highest) return true;
    uint64_t delta = highest - index;
    // Bit delta stands for highest - delta. With highest 100, index 97 tests bit 3, while index 36
    // is 64 behind and counts as replayed, which also keeps the shift below 64.
    return delta < 64 && !(window & (uint64_t(1) << delta));
}

void accept(uint64_t index, uint64_t &highest, uint64_t &window, bool &started) {
    if (!started) {
        highest = index;
        window = 1;
        started = true;
    } else if (index > highest) {
        uint64_t shift = index - highest;
        // Going from 100 to 103 shifts by 3, so 100 moves to bit 3 and bit 0 marks 103. Shifting a
        // 64-bit value by 64 or more is undefined, so a larger jump restarts the window with the
        // new packet alone.
        window = shift >= 64 ? 1 : (window << shift) | 1;
        highest = index;
    } else {
        window |= uint64_t(1) << (highest - index);
    }
}

} // namespace

SrtpContext::SrtpContext() {
    m_rtp.cipher = EVP_CIPHER_CTX_new();
    m_rtcp.cipher = EVP_CIPHER_CTX_new();
}

SrtpContext::~SrtpContext() {
    EVP_CIPHER_CTX_free(m_rtp.cipher);
    EVP_CIPHER_CTX_free(m_rtcp.cipher);
}

void deriveSrtpKey(const uint8_t *masterKey, const uint8_t *masterSalt, uint8_t label, uint8_t *out,
                   std::size_t length) {
    EVP_CIPHER_CTX *prf = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(prf, EVP_aes_128_ctr(), nullptr, masterKey, nullptr);
    // The salt fills 14 bytes and leaves the last two at zero, where counter mode counts the
    // blocks.
    uint8_t iv[16] = {};
    std::memcpy(iv, masterSalt, kSrtpMasterSaltLength);
    iv[7] ^= label; // key id = label || index DIV kdr, and the rate is 0
    // keyStream XORs into out, so zeroed bytes come out as the key stream itself, which is the
    // derived key.
    std::memset(out, 0, length);
    keyStream(prf, iv, out, length);
    EVP_CIPHER_CTX_free(prf);
}

// Labels 0, 1 and 2 give RTP its cipher key, authentication key and salt; 3, 4 and 5 do the same
// for RTCP. Until this has run, protecting returns 0 and unprotecting returns Malformed.
void SrtpContext::setMasterKey(const uint8_t *key, const uint8_t *salt) {
    auto derive = [&](uint8_t label, uint8_t *out, std::size_t length) { deriveSrtpKey(key, salt, label, out, length); };
    auto setUp = [&](Keys &keys, uint8_t firstLabel) {
        uint8_t cipherKey[16];
        derive(firstLabel, cipherKey, sizeof cipherKey);
        derive(firstLabel + 1, keys.authKey.data(), keys.authKey.size());
        derive(firstLabel + 2, keys.salt.data(), keys.salt.size());
        EVP_EncryptInit_ex(keys.cipher, EVP_aes_128_ctr(), nullptr, cipherKey, nullptr);
        uint8_t pad[64];
        for (int round = 0; round < 2; ++round) {
            // HMAC hashes a 64-byte block of key XOR pad ahead of its data. These blocks depend
            // only on the key, so their states are computed once here and tag starts from copies.
            std::memset(pad, round == 0 ? 0x36 : 0x5c, sizeof pad);
            for (std::size_t i = 0; i < keys.authKey.size(); ++i) pad[i] ^= keys.authKey[i];
            auto *state = reinterpret_cast<SHA_CTX *>(round == 0 ? keys.innerState : keys.outerState);
            SHA1_Init(state);
            SHA1_Update(state, pad, sizeof pad);
        }
        OPENSSL_cleanse(cipherKey, sizeof cipherKey);
    };
    setUp(m_rtp, 0x00);
    setUp(m_rtcp, 0x03);
    m_hasKeys = true;
}

// The same XOR encrypts and decrypts. The SSRC goes over salt bytes 4 to 7 and the 48-bit index
// over bytes 8 to 13; the last two bytes stay zero as the block counter. An index used twice with
// the same key and SSRC would repeat the key stream.
void SrtpContext::crypt(const Keys &keys, uint32_t ssrc, uint64_t index, uint8_t *data, std::size_t length) {
    uint8_t iv[16] = {};
    std::memcpy(iv, keys.salt.data(), keys.salt.size());
    for (int i = 0; i < 4; ++i) iv[4 + i] ^= uint8_t(ssrc >> (24 - 8 * i));
    for (int i = 0; i < 6; ++i) iv[8 + i] ^= uint8_t(index >> (40 - 8 * i));
    keyStream(keys.cipher, iv, data, length);
}

// HMAC-SHA1 over data followed by extra. For RTP, extra is the rollover counter, which both sides
// know but the packet does not carry; RTCP passes none. Callers use the first kSrtpTagLength bytes
// of the 20.
void SrtpContext::tag(const Keys &keys, const uint8_t *data, std::size_t length, const uint8_t *extra,
                      std::size_t extraLength, uint8_t out[20]) {
    SHA_CTX inner;
    std::memcpy(&inner, keys.innerState, sizeof inner);
    SHA1_Update(&inner, data, length);
    if (extraLength) SHA1_Update(&inner, extra, extraLength);
    uint8_t innerDigest[20];
    SHA1_Final(innerDigest, &inner);
    SHA_CTX outer;
    std::memcpy(&outer, keys.outerState, sizeof outer);
    SHA1_Update(&outer, innerDigest, sizeof innerDigest);
    SHA1_Final(out, &outer);
}

std::size_t SrtpContext::protectRtp(uint8_t *buf, std::size_t length, std::size_t capacity, SrtpSendIndex &index) {
    std::size_t header = rtpHeaderLength(buf, length);
    if (!m_hasKeys || !header || capacity < length + kSrtpTagLength) return 0;
    uint16_t seq = readU16(buf + 2);
    uint32_t roc = index.roc;
    if (!index.started) {
        index.started = true;
        index.lastSeq = seq;
    } else {
        // The signed 16-bit difference orders numbers across the wrap. After lastSeq 65535, seq 0
        // gives 1 and roc goes up. After lastSeq 2, seq 65534 gives -4 yet is the larger number,
        // so it takes the previous roc and the stored index stays put.
        int16_t ahead = int16_t(uint16_t(seq - index.lastSeq));
        if (ahead > 0) {
            if (seq < index.lastSeq) roc = ++index.roc; // wrapped
            index.lastSeq = seq;
        } else if (seq > index.lastSeq) {
            roc = index.roc - 1; // a late packet from before the wrap
        }
    }
    crypt(m_rtp, readU32(buf + 8), uint64_t(roc) << 16 | seq, buf + header, length - header);
    uint8_t rocBytes[4];
    writeU32(rocBytes, roc);
    uint8_t mac[20];
    // Tagging comes after encryption because the tag covers the ciphertext, which lets the
    // receiver check a packet before decrypting it.
    tag(m_rtp, buf, length, rocBytes, 4, mac);
    std::memcpy(buf + length, mac, kSrtpTagLength);
    return length + kSrtpTagLength;
}

SrtpResult SrtpContext::unprotectRtp(uint8_t *buf, std::size_t &length, SrtpReceiveIndex &index) {
    if (!m_hasKeys || length < 12 + kSrtpTagLength) return SrtpResult::Malformed;
    std::size_t plain = length - kSrtpTagLength;
    std::size_t header = rtpHeaderLength(buf, plain);
    if (!header) return SrtpResult::Malformed;
    uint16_t seq = readU16(buf + 2);
    uint32_t v = index.roc; // the rollover counter this packet was sent under
    if (index.started) {
        // Picks the counter that puts seq closest to the highest index. With roc 5 and highest
        // 65530, seq 3 gives 32762 > 3, so v is 6. With roc 5 and highest 3, seq 65530 is 65527
        // ahead, so v is 4.
        if (index.highestSeq < 32768) {
            if (seq > index.highestSeq && seq - index.highestSeq > 32768) v = index.roc - 1;
        } else if (index.highestSeq - 32768 > seq) {
            v = index.roc + 1;
        }
    }
    uint64_t packetIndex = uint64_t(v) << 16 | seq;
    uint64_t highest = uint64_t(index.roc) << 16 | index.highestSeq;
    if (!fresh(packetIndex, highest, index.window, index.started)) return SrtpResult::Replayed;
    uint8_t rocBytes[4];
    writeU32(rocBytes, v);
    uint8_t mac[20];
    tag(m_rtp, buf, plain, rocBytes, 4, mac);
    if (CRYPTO_memcmp(mac, buf + plain, kSrtpTagLength) != 0) return SrtpResult::AuthFailed;
    crypt(m_rtp, readU32(buf + 8), packetIndex, buf + header, plain - header);
    bool started = index.started;
    // The stream's index moves only after the tag has matched, so a damaged packet cannot shift
    // the rollover counter or the window. A late packet sets its bit and leaves highest alone.
    accept(packetIndex, highest, index.window, started);
    index.started = true;
    index.roc = uint32_t(highest >> 16);
    index.highestSeq = uint16_t(highest);
    length = plain;
    return SrtpResult::Ok;
}

std::size_t SrtpContext::protectRtcp(uint8_t *buf, std::size_t length, std::size_t capacity) {
    if (!m_hasKeys || length < 8 || (buf[0] >> 6) != 2 || capacity < length + kSrtcpTrailerLength) return 0;
    uint32_t index = m_rtcpIndex++ & 0x7fffffff;
    crypt(m_rtcp, readU32(buf + 4), index, buf + 8, length - 8);
    // The top bit marks the body as encrypted and the other 31 bits carry the index; the tag
    // covers this word too.
    writeU32(buf + length, 0x80000000u | index);
    uint8_t mac[20];
    tag(m_rtcp, buf, length + 4, nullptr, 0, mac);
    std::memcpy(buf + length + 4, mac, kSrtpTagLength);
    return length + kSrtcpTrailerLength;
}

SrtpResult SrtpContext::unprotectRtcp(uint8_t *buf, std::size_t &length) {
    if (!m_hasKeys || length < 8 + kSrtcpTrailerLength || (buf[0] >> 6) != 2) return SrtpResult::Malformed;
    std::size_t authenticated = length - kSrtpTagLength;
    uint32_t trailer = readU32(buf + authenticated - 4);
    uint32_t index = trailer & 0x7fffffff;
    uint64_t highest = m_rtcpHighest;
    if (!fresh(index, highest, m_rtcpWindow, m_rtcpStarted)) return SrtpResult::Replayed;
    uint8_t mac[20];
    tag(m_rtcp, buf, authenticated, nullptr, 0, mac);
    if (CRYPTO_memcmp(mac, buf + authenticated, kSrtpTagLength) != 0) return SrtpResult::AuthFailed;
    std::size_t plain = authenticated - 4;
    // With the flag clear the body was authenticated but sent in the clear, so it is left as it
    // is.
    if (trailer & 0x80000000u) crypt(m_rtcp, readU32(buf + 4), index, buf + 8, plain - 8);
    accept(index, highest, m_rtcpWindow, m_rtcpStarted);
    m_rtcpHighest = uint32_t(highest);
    length = plain;
    return SrtpResult::Ok;
}

} // namespace zuv::forwarder
