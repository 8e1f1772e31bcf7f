#pragma once

namespace Brush2 {

// The library's 32-bit checksum: reflected CRC-32 (0xEDB88320) started at 0, not 0xFFFFFFFF,
// then inverted. Gesture ids rely on these exact values.
class CrcUtils {
public:
    static unsigned int getCrc32(const char* data, unsigned int length);
};

}  // namespace Brush2
