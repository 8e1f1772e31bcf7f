#include "common/CrcUtils.h"

#include <array>

namespace Brush2 {
namespace {
constexpr std::array<unsigned, 256> makeTable() {
    std::array<unsigned, 256> t{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[i] = c;
    }
    return t;
}
constexpr auto kTable = makeTable();
}  // namespace

unsigned int CrcUtils::getCrc32(const char* data, unsigned int length) {
    if (length == 0) return 0xFFFFFFFFu;
    unsigned reg = 0;
    for (unsigned i = 0; i < length; ++i)
        reg = kTable[(reg ^ static_cast<unsigned char>(data[i])) & 0xFF] ^ (reg >> 8);
    return reg ^ 0xFFFFFFFFu;
}

}  // namespace Brush2
