#include "icore/EventString.h"

#include <cstring>

namespace Brush2 {

EventString::EventString(const char* s) { setData(s); }

EventString::EventString(const EventString& other) { setData(other.m_data, other.m_length); }

EventString::~EventString() { release(); }

EventString& EventString::operator=(const EventString& other) {
    if (this != &other) setData(other.m_data, other.m_length);
    return *this;
}

EventString& EventString::operator=(const char* s) {
    if (s != m_data) setData(s);
    return *this;
}

void EventString::release() {
    delete[] m_data;
    m_data = nullptr;
    m_length = 0;
}

void EventString::setData(const char* bytes, int length) {
    if (bytes != nullptr && bytes == m_data && length == m_length) return;
    // The same length again (a context id copied with every received event): the room stays.
    if (bytes != nullptr && length > 0 && m_data != nullptr && length == m_length) {
        std::memmove(m_data, bytes, static_cast<size_t>(length));
        return;
    }
    char* copy = nullptr;
    if (bytes != nullptr && length > 0) {
        copy = new char[length + 1];
        std::memcpy(copy, bytes, static_cast<size_t>(length));
        copy[length] = 0;
    }
    release();
    m_data = copy;
    m_length = copy ? length : 0;
}

void EventString::setData(const char* s) { setData(s, s ? static_cast<int>(std::strlen(s)) : 0); }

const char* EventString::data() const { return m_data ? m_data : ""; }

bool EventString::operator==(const EventString& other) const {
    if (m_length != other.m_length) return false;
    if (empty() && other.empty()) return true;
    return std::memcmp(data(), other.data(), static_cast<size_t>(m_length)) == 0;
}

}  // namespace Brush2
