/*
 * Turns lists of byte values into binary strings, and binary strings into spaced hex so that a
 * failed comparison can be read.
 */
#pragma once

#include <string>
#include <vector>

// Bytes written out by hand in the tests.
inline std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out.push_back(static_cast<char>(v));
    return out;
}

inline std::string hex(const std::string& data) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    // Unsigned, so that 0xFF gives the indexes 15 and 15; a signed char could shift to a negative
    // index.
    for (unsigned char c : data) {
        out += digits[c >> 4];
        out += digits[c & 0xF];
        out += ' ';
    }
    return out;
}
