#pragma once

namespace Brush2 {

// Owned byte string of the event classes: a buffer of size()+1 bytes ending in 0, or none when empty.
class EventString {
public:
    EventString() = default;
    EventString(const char* s);  // NOLINT: events take C strings everywhere
    EventString(const EventString& other);
    virtual ~EventString();

    EventString& operator=(const EventString& other);
    EventString& operator=(const char* s);

    void setData(const char* bytes, int length);
    void setData(const char* s);

    const char* data() const;
    const char* c_str() const { return data(); }
    int size() const { return m_length; }
    bool empty() const { return m_data == nullptr || m_length == 0; }
    bool operator==(const EventString& other) const;

private:
    void release();

    char* m_data = nullptr;
    int m_length = 0;
};

}  // namespace Brush2
