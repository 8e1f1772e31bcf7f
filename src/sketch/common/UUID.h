#pragma once

#include <string>

namespace utils {

// Random 36-character ids laid out like a UUID ("-" at 8, 13, 18, 23), the other characters
// drawn from 62 letters and digits. Every character comes from the kernel's random source.
class UUID {
public:
    static std::string randomStr();
    static std::wstring randomWStr();
};

}  // namespace utils
