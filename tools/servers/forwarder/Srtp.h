#pragma once
// SRTP and SRTCP with AES_CM_128_HMAC_SHA1_80: session keys derived once from the master key and
// salt, then each packet protected or checked in place with no allocation. One context holds one
// direction's keys; the per-ssrc packet index lives with whoever owns the stream.
#include <openssl/evp.h>

#include <array>
#include <cstddef>
#include <cstdint>

namespace zuv::forwarder {

constexpr std::size_t kSrtpMasterKeyLength = 16;
constexpr std::size_t kSrtpMasterSaltLength = 14;
constexpr std::size_t kSrtpTagLength = 10;
constexpr std::size_t kSrtcpTrailerLength = 4 + kSrtpTagLength;

// One stream's packet index as a sender keeps it (rollover counter and last sequence number).
struct SrtpSendIndex {
    uint32_t roc = 0;
    uint16_t lastSeq = 0;
    bool started = false;
};

// One stream's packet index as a receiver estimates it, with a 64-packet replay window.
struct SrtpReceiveIndex {
    uint32_t roc = 0;
    uint16_t highestSeq = 0;
    bool started = false;
    uint64_t window = 0; // bit n: highest index - n was seen
};

// The session key of one label (RFC 3711's key derivation at rate 0): AES-CM of the master key
// from the master salt with the label in its eighth byte.
void deriveSrtpKey(const uint8_t *masterKey, const uint8_t *masterSalt, uint8_t label, uint8_t *out,
                   std::size_t length);

enum class SrtpResult { Ok, Malformed, AuthFailed, Replayed };

class SrtpContext {
public:
    SrtpContext();
    ~SrtpContext();
    SrtpContext(const SrtpContext &) = delete;
    SrtpContext &operator=(const SrtpContext &) = delete;

    void setMasterKey(const uint8_t *key, const uint8_t *salt);
    bool hasKeys() const { return m_hasKeys; }

    // Encrypts the payload of the RTP packet in buf[0, length) and appends the tag; `capacity`
    // must leave room for it. Returns the new length, or 0 when the packet does not parse.
    std::size_t protectRtp(uint8_t *buf, std::size_t length, std::size_t capacity, SrtpSendIndex &index);
    // Checks and decrypts in place; `length` becomes the plain packet's.
    SrtpResult unprotectRtp(uint8_t *buf, std::size_t &length, SrtpReceiveIndex &index);

    // SRTCP: the context numbers its own packets (one sender per context).
    std::size_t protectRtcp(uint8_t *buf, std::size_t length, std::size_t capacity);
    SrtpResult unprotectRtcp(uint8_t *buf, std::size_t &length);

private:
    struct Keys;
    void crypt(const Keys &keys, uint32_t ssrc, uint64_t index, uint8_t *data, std::size_t length);
    void tag(const Keys &keys, const uint8_t *data, std::size_t length, const uint8_t *extra,
             std::size_t extraLength, uint8_t out[20]);

    struct Keys {
        std::array<uint8_t, 14> salt{};
        std::array<uint8_t, 20> authKey{};
        alignas(8) uint8_t innerState[128]{}; // SHA-1 states after the HMAC pads
        alignas(8) uint8_t outerState[128]{};
        EVP_CIPHER_CTX *cipher = nullptr;
    };
    Keys m_rtp;
    Keys m_rtcp;
    bool m_hasKeys = false;
    uint32_t m_rtcpIndex = 0;
    uint32_t m_rtcpHighest = 0;
    uint64_t m_rtcpWindow = 0;
    bool m_rtcpStarted = false;
};

} // namespace zuv::forwarder
