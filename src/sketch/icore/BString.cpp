/*
 * Implements two owning strings, of 8-bit and 16-bit units, over shared copy and compare
 * templates. Construction from data, copying and assignment all end in setData, which replaces the
 * buffer. It keeps one invariant: the pointer is null exactly when the size is 0.
 */
#include "icore/BString.h"

#include <cstring>

namespace gfx {
namespace {
// Copies len units into a new buffer with a trailing 0, or returns null for nothing to copy.
template <typename Unit>
Unit* copyUnits(const Unit* src, int len) {
    if (src == nullptr || len <= 0) return nullptr;
    Unit* out = new Unit[len + 1];
    // Lengths count units, not bytes: 3 shorts copy 6 bytes into a buffer of 4 shorts.
    std::memcpy(out, src, sizeof(Unit) * static_cast<size_t>(len));
    out[len] = 0;
    return out;
}

template <typename Unit>
bool sameUnits(const Unit* a, int an, const Unit* b, int bn) {
    if (an != bn) return false;
    // Two empty strings hold null pointers, which must not reach memcmp.
    if (an == 0) return true;
    return std::memcmp(a, b, sizeof(Unit) * static_cast<size_t>(an)) == 0;
}
}  // namespace

// The members already hold null and 0 here, so the assignment has no old buffer to free.
BString::BString(const char* s) { *this = s; }
BString::BString(const BString& other) { setData(other.m_data, other.m_size); }
BString::~BString() { delete[] m_data; }

BString& BString::operator=(const BString& other) {
    if (this != &other) setData(other.m_data, other.m_size);
    return *this;
}

BString& BString::operator=(const char* s) {
    setData(s, s ? static_cast<int>(std::strlen(s)) : 0);
    return *this;
}

void BString::setData(const char* src, int len) {
    // Copied before the old buffer is freed, because src may point into it.
    char* copy = copyUnits(src, len);
    delete[] m_data;
    m_data = copy;
    m_size = copy ? len : 0;
}

// Null is never returned, so callers can treat an empty string as a C string.
const char* BString::data() const { return m_data ? m_data : ""; }

bool BString::operator==(const BString& other) const {
    return sameUnits(m_data, m_size, other.m_data, other.m_size);
}

B16String::B16String(const short* src, int len) { setData(src, len); }
B16String::B16String(const B16String& other) { setData(other.m_data, other.m_size); }
B16String::~B16String() { delete[] m_data; }

B16String& B16String::operator=(const B16String& other) {
    if (this != &other) setData(other.m_data, other.m_size);
    return *this;
}

void B16String::setData(const short* src, int len) {
    short* copy = copyUnits(src, len);
    delete[] m_data;
    m_data = copy;
    m_size = copy ? len : 0;
}

bool B16String::operator==(const B16String& other) const {
    return sameUnits(m_data, m_size, other.m_data, other.m_size);
}

}  // namespace gfx
