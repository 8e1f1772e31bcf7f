#pragma once

#include <string>
#include <string_view>

#include "sio_message.h"

namespace sio::json {

// Parses one JSON text into a message tree. Integers without fraction or exponent that fit
// 64 bits stay exact integers; others become doubles. Nesting deeper than kMaxDepth, bad
// escapes and trailing bytes are refused with a short reason in *error.
constexpr int kMaxDepth = 128;
bool parse(std::string_view text, message::ptr& out, std::string* error = nullptr);

// JSON text of a message tree; binary messages and empty pointers are written as null.
std::string write(const message::ptr& m);
void write(const message::ptr& m, std::string& out);

}  // namespace sio::json
