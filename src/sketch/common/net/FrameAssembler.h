#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace Brush2::net {

// Reassembles the messages of one connection from its byte stream: a 4-byte big-endian length,
// then that many bytes. The buffer grows up to a cap; a larger length, or one with the top bit
// set, is refused so the connection can be closed.
class FrameAssembler {
public:
    static constexpr uint32_t kDefaultMaxMessage = 16u * 1024 * 1024;

    explicit FrameAssembler(uint32_t maxMessage = kDefaultMaxMessage) : m_maxMessage(maxMessage) {}

    // Calls onMessage(data, length) for every complete message, the pointer valid during the
    // call only. Returns false when a length prefix is refused; nothing more is delivered then.
    bool feed(const char* data, int length, const std::function<void(const char*, int)>& onMessage);

    size_t buffered() const { return m_held; }
    uint32_t refusedLength() const { return m_refusedLength; }

    static void writePrefix(uint32_t length, char out[4]);

private:
    std::vector<char> m_buffer;
    size_t m_held = 0;
    uint32_t m_maxMessage;
    uint32_t m_refusedLength = 0;
    bool m_failed = false;
};

}  // namespace Brush2::net
