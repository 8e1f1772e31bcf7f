#pragma once

#include <string_view>

namespace zuv::json {

// Deepest nesting of arrays and objects any outside text may have. Readers recurse (or throw)
// per level, so deeper text is refused before it reaches one.
inline constexpr int kMaxJsonDepth = 256;

// Whether the arrays and objects of text nest no deeper than maxDepth. Brackets inside strings
// do not count; the text need not be valid JSON (the reader judges that).
inline bool NestsWithin(std::string_view text, int maxDepth = kMaxJsonDepth)
{
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) return false;
        } else if (c == ']' || c == '}') {
            if (depth > 0) --depth;
        }
    }
    return true;
}

}  // namespace zuv::json
