#pragma once

namespace gfx {

// Owned 8-bit string (UTF-8 in practice); an empty string holds no buffer.
class BString {
public:
    BString() = default;
    BString(const char* s);  // NOLINT: used as a value type throughout the text layer
    BString(const BString& other);
    ~BString();
    BString& operator=(const BString& other);
    BString& operator=(const char* s);

    void setData(const char* src, int len);
    const char* data() const;
    const char* c_str() const { return data(); }
    int size() const { return m_size; }
    bool operator==(const BString& other) const;

private:
    char* m_data = nullptr;
    int m_size = 0;
};

// Owned UTF-16 string; data() is null when empty.
class B16String {
public:
    B16String() = default;
    B16String(const short* src, int len);
    B16String(const B16String& other);
    ~B16String();
    B16String& operator=(const B16String& other);

    void setData(const short* src, int len);
    const short* data() const { return m_data; }
    const short* c_str() const { return m_data; }
    int size() const { return m_size; }
    bool operator==(const B16String& other) const;

private:
    short* m_data = nullptr;
    int m_size = 0;
};

}  // namespace gfx
