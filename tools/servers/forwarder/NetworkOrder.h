#pragma once
// Big-endian fields of the packets the forwarder reads and writes.
#include <cstdint>

namespace zuv::forwarder {

inline uint16_t readU16(const uint8_t *p) { return uint16_t(p[0] << 8 | p[1]); }
inline uint32_t readU32(const uint8_t *p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
inline void writeU16(uint8_t *p, uint16_t v) {
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}
inline void writeU32(uint8_t *p, uint32_t v) {
    writeU16(p, uint16_t(v >> 16));
    writeU16(p + 2, uint16_t(v));
}

} // namespace zuv::forwarder
