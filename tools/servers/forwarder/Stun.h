#pragma once
// STUN messages as ICE-lite needs them: a binding request read and checked (short-term
// MESSAGE-INTEGRITY, FINGERPRINT), and a message written with the attributes an answer carries.
#include <sys/socket.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zuv::forwarder {

namespace stun {
constexpr uint16_t kBindingRequest = 0x0001;
constexpr uint16_t kBindingIndication = 0x0011;
constexpr uint16_t kBindingSuccess = 0x0101;
constexpr uint16_t kBindingError = 0x0111;
constexpr uint16_t kUsername = 0x0006;
constexpr uint16_t kMessageIntegrity = 0x0008;
constexpr uint16_t kErrorCode = 0x0009;
constexpr uint16_t kXorMappedAddress = 0x0020;
constexpr uint16_t kPriority = 0x0024;
constexpr uint16_t kUseCandidate = 0x0025;
constexpr uint16_t kFingerprint = 0x8028;
constexpr uint16_t kIceControlled = 0x8029;
constexpr uint16_t kIceControlling = 0x802a;
constexpr uint32_t kMagicCookie = 0x2112a442;
} // namespace stun

struct StunMessage {
    uint16_t type = 0;
    const uint8_t *transactionId = nullptr; // 12 bytes inside the datagram
    std::string_view username;
    bool useCandidate = false;
    bool controlling = false;
    std::size_t integrityOffset = 0; // where MESSAGE-INTEGRITY's header starts; 0: none
    bool hasFingerprint = false;
};

// Reads a STUN message; false when it is not a well-formed one or its FINGERPRINT is wrong.
bool parseStun(const uint8_t *buf, std::size_t length, StunMessage &out);
// The message's MESSAGE-INTEGRITY against the short-term key (the password).
bool stunIntegrityMatches(const uint8_t *buf, const StunMessage &message, std::string_view key);

uint32_t crc32(const uint8_t *data, std::size_t length);

// Writes a STUN message into a caller's buffer; `length()` is 0 once something did not fit.
class StunWriter {
public:
    StunWriter(uint8_t *buf, std::size_t capacity, uint16_t type, const uint8_t transactionId[12]);
    void add(uint16_t type, const void *value, std::size_t length);
    void addXorAddress(uint16_t type, const sockaddr *address);
    void addErrorCode(int code, std::string_view reason);
    void addIntegrity(std::string_view key);
    void addFingerprint();
    std::size_t length() const { return m_failed ? 0 : m_length; }

private:
    void setLengthField(std::size_t bodyEnd);
    uint8_t *m_buf;
    std::size_t m_capacity;
    std::size_t m_length = 20;
    bool m_failed = false;
};

} // namespace zuv::forwarder
