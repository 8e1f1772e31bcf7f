#pragma once

#include <string_view>

namespace zuv::rtc::api {

// Well-formed UTF-8 (RFC 3629): no overlong forms, no surrogates, nothing above U+10FFFF.
// Native texts that fail it reach the interface as none.
bool isUtf8(std::string_view text);

}  // namespace zuv::rtc::api
