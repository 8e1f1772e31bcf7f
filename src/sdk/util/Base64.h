#pragma once

#include <string>

namespace zuv::sdkutil {

// Standard alphabet with "=" padding.
std::string base64Encode(const std::string& bytes);

// Standard alphabet; padding optional, ASCII whitespace skipped. False (and `out` empty) for any other
// character, misplaced padding or a length that cannot come from an encoder.
bool base64Decode(const std::string& text, std::string& out);

}  // namespace zuv::sdkutil
