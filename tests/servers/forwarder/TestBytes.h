/*
 * Turns hex text into bytes by pairing digits across any separators, so "7c 8" followed by "7"
 * gives 7c 87; a last digit without a partner is dropped.
 */
#pragma once
// Hex text to bytes for the tests' published vectors.
#include <cstdint>
#include <string>
#include <vector>

namespace zuv::forwarder::test {

inline std::vector<uint8_t> hexBytes(const std::string &text) {
    std::vector<uint8_t> out;
    int high = -1;
    for (char c : text) {
        int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (v < 0) continue;
        if (high < 0) {
            high = v;
        } else {
            out.push_back(uint8_t(high << 4 | v));
            high = -1;
        }
    }
    return out;
}

} // namespace zuv::forwarder::test
