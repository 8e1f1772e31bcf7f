#include "common/net/FrameAssembler.h"

#include <cstring>

namespace Brush2::net {
namespace {
uint32_t readPrefix(const char* p) {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | uint32_t(b[3]);
}
}  // namespace

void FrameAssembler::writePrefix(uint32_t length, char out[4]) {
    out[0] = static_cast<char>(length >> 24);
    out[1] = static_cast<char>(length >> 16);
    out[2] = static_cast<char>(length >> 8);
    out[3] = static_cast<char>(length);
}

bool FrameAssembler::feed(const char* data, int length, const std::function<void(const char*, int)>& onMessage) {
    if (m_failed) return false;
    if (length <= 0) return true;
    if (m_buffer.size() < m_held + static_cast<size_t>(length)) m_buffer.resize(m_held + static_cast<size_t>(length));
    std::memcpy(m_buffer.data() + m_held, data, static_cast<size_t>(length));
    m_held += static_cast<size_t>(length);

    size_t offset = 0;
    while (m_held - offset >= 4) {
        uint32_t size = readPrefix(m_buffer.data() + offset);
        if ((size & 0x80000000u) || size > m_maxMessage) {
            m_failed = true;
            m_refusedLength = size;
            m_held = 0;
            m_buffer.clear();
            m_buffer.shrink_to_fit();
            return false;
        }
        if (m_held - offset - 4 < size) break;
        onMessage(m_buffer.data() + offset + 4, static_cast<int>(size));
        offset += 4 + size;
    }
    if (offset > 0) {
        std::memmove(m_buffer.data(), m_buffer.data() + offset, m_held - offset);
        m_held -= offset;
    }
    // Give back what a long message took once it is out.
    if (m_held == 0 && m_buffer.size() > 64 * 1024) {
        m_buffer.clear();
        m_buffer.shrink_to_fit();
    }
    return true;
}

}  // namespace Brush2::net
