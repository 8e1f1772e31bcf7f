#include "sio_json.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace sio::json {

namespace {

class Parser {
public:
    explicit Parser(std::string_view text) : m_text(text) {}

    bool parseDocument(message::ptr& out)
    {
        skipSpace();
        if (!parseValue(out, 0)) return false;
        skipSpace();
        if (m_pos != m_text.size()) return fail("trailing characters");
        return true;
    }

    std::string error;

private:
    bool fail(const char* why)
    {
        if (error.empty()) error = std::string(why) + " at offset " + std::to_string(m_pos);
        return false;
    }
    void skipSpace()
    {
        while (m_pos < m_text.size()) {
            char c = m_text[m_pos];
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
            ++m_pos;
        }
    }
    bool literal(std::string_view word)
    {
        if (m_text.substr(m_pos, word.size()) != word) return fail("bad literal");
        m_pos += word.size();
        return true;
    }

    bool parseValue(message::ptr& out, int depth)
    {
        if (depth > kMaxDepth) return fail("nesting too deep");
        if (m_pos >= m_text.size()) return fail("unexpected end");
        switch (m_text[m_pos]) {
            case '{':
                return parseObject(out, depth + 1);
            case '[':
                return parseArray(out, depth + 1);
            case '"': {
                std::string s;
                if (!parseString(s)) return false;
                out = string_message::create(std::move(s));
                return true;
            }
            case 't':
                out = bool_message::create(true);
                return literal("true");
            case 'f':
                out = bool_message::create(false);
                return literal("false");
            case 'n':
                out = null_message::create();
                return literal("null");
            default:
                return parseNumber(out);
        }
    }

    bool parseObject(message::ptr& out, int depth)
    {
        auto object = std::make_shared<object_message>();
        ++m_pos;
        skipSpace();
        if (m_pos < m_text.size() && m_text[m_pos] == '}') {
            ++m_pos;
            out = object;
            return true;
        }
        for (;;) {
            skipSpace();
            if (m_pos >= m_text.size() || m_text[m_pos] != '"') return fail("expected member name");
            std::string key;
            if (!parseString(key)) return false;
            skipSpace();
            if (m_pos >= m_text.size() || m_text[m_pos] != ':') return fail("expected ':'");
            ++m_pos;
            skipSpace();
            message::ptr value;
            if (!parseValue(value, depth)) return false;
            object->get_map()[key] = std::move(value);
            skipSpace();
            if (m_pos >= m_text.size()) return fail("unexpected end");
            if (m_text[m_pos] == ',') {
                ++m_pos;
                continue;
            }
            if (m_text[m_pos] == '}') {
                ++m_pos;
                out = object;
                return true;
            }
            return fail("expected ',' or '}'");
        }
    }

    bool parseArray(message::ptr& out, int depth)
    {
        auto array = std::make_shared<array_message>();
        ++m_pos;
        skipSpace();
        if (m_pos < m_text.size() && m_text[m_pos] == ']') {
            ++m_pos;
            out = array;
            return true;
        }
        for (;;) {
            skipSpace();
            message::ptr value;
            if (!parseValue(value, depth)) return false;
            array->get_vector().push_back(std::move(value));
            skipSpace();
            if (m_pos >= m_text.size()) return fail("unexpected end");
            if (m_text[m_pos] == ',') {
                ++m_pos;
                continue;
            }
            if (m_text[m_pos] == ']') {
                ++m_pos;
                out = array;
                return true;
            }
            return fail("expected ',' or ']'");
        }
    }

    bool hex4(unsigned& value)
    {
        if (m_pos + 4 > m_text.size()) return fail("short unicode escape");
        value = 0;
        for (int i = 0; i < 4; ++i) {
            char c = m_text[m_pos++];
            value <<= 4;
            if (c >= '0' && c <= '9')
                value |= unsigned(c - '0');
            else if (c >= 'a' && c <= 'f')
                value |= unsigned(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                value |= unsigned(c - 'A' + 10);
            else
                return fail("bad unicode escape");
        }
        return true;
    }

    static void appendUtf8(std::string& s, unsigned cp)
    {
        if (cp < 0x80) {
            s += char(cp);
        } else if (cp < 0x800) {
            s += char(0xC0 | (cp >> 6));
            s += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            s += char(0xE0 | (cp >> 12));
            s += char(0x80 | ((cp >> 6) & 0x3F));
            s += char(0x80 | (cp & 0x3F));
        } else {
            s += char(0xF0 | (cp >> 18));
            s += char(0x80 | ((cp >> 12) & 0x3F));
            s += char(0x80 | ((cp >> 6) & 0x3F));
            s += char(0x80 | (cp & 0x3F));
        }
    }

    bool parseString(std::string& s)
    {
        ++m_pos;  // opening quote
        while (m_pos < m_text.size()) {
            char c = m_text[m_pos++];
            if (c == '"') return true;
            if (static_cast<unsigned char>(c) < 0x20) return fail("control character in string");
            if (c != '\\') {
                s += c;
                continue;
            }
            if (m_pos >= m_text.size()) break;
            char e = m_text[m_pos++];
            switch (e) {
                case '"':
                    s += '"';
                    break;
                case '\\':
                    s += '\\';
                    break;
                case '/':
                    s += '/';
                    break;
                case 'b':
                    s += '\b';
                    break;
                case 'f':
                    s += '\f';
                    break;
                case 'n':
                    s += '\n';
                    break;
                case 'r':
                    s += '\r';
                    break;
                case 't':
                    s += '\t';
                    break;
                case 'u': {
                    unsigned cp = 0;
                    if (!hex4(cp)) return false;
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        unsigned low = 0;
                        if (m_text.substr(m_pos, 2) != "\\u") return fail("lone surrogate");
                        m_pos += 2;
                        if (!hex4(low)) return false;
                        if (low < 0xDC00 || low > 0xDFFF) return fail("bad surrogate pair");
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                        return fail("lone surrogate");
                    }
                    appendUtf8(s, cp);
                    break;
                }
                default:
                    return fail("bad escape");
            }
        }
        return fail("unterminated string");
    }

    bool parseNumber(message::ptr& out)
    {
        const std::size_t start = m_pos;
        bool integral = true;
        if (m_pos < m_text.size() && m_text[m_pos] == '-') ++m_pos;
        auto digits = [&] {
            std::size_t n = 0;
            while (m_pos < m_text.size() && m_text[m_pos] >= '0' && m_text[m_pos] <= '9') ++m_pos, ++n;
            return n;
        };
        if (m_pos < m_text.size() && m_text[m_pos] == '0') {
            ++m_pos;
        } else if (digits() == 0) {
            return fail("bad value");
        }
        if (m_pos < m_text.size() && m_text[m_pos] == '.') {
            integral = false;
            ++m_pos;
            if (digits() == 0) return fail("bad number");
        }
        if (m_pos < m_text.size() && (m_text[m_pos] == 'e' || m_text[m_pos] == 'E')) {
            integral = false;
            ++m_pos;
            if (m_pos < m_text.size() && (m_text[m_pos] == '+' || m_text[m_pos] == '-')) ++m_pos;
            if (digits() == 0) return fail("bad number");
        }
        const std::string number(m_text.substr(start, m_pos - start));
        if (integral) {
            errno = 0;
            char* end = nullptr;
            long long v = std::strtoll(number.c_str(), &end, 10);
            if (errno == 0 && end && *end == '\0') {
                out = int_message::create(v);
                return true;
            }
        }
        // Not strtod: the program runs under the user's numeric locale, whose decimal
        // separator may be a comma.
        double d = 0;
        const auto [end, status] = std::from_chars(number.data(), number.data() + number.size(), d);
        const auto exponent = number.find_first_of("eE");
        const bool tiny = status == std::errc::result_out_of_range && exponent != std::string::npos &&
                          number[exponent + 1] == '-';
        if (tiny)
            d = number[0] == '-' ? -0.0 : 0.0;  // underflow reads as zero, as strtod has it
        else if (status != std::errc() || end != number.data() + number.size() || !std::isfinite(d))
            return fail("number out of range");
        out = double_message::create(d);
        return true;
    }

    std::string_view m_text;
    std::size_t m_pos = 0;
};

void writeString(const std::string& s, std::string& out)
{
    out += '"';
    for (unsigned char c : s) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += char(c);
                }
        }
    }
    out += '"';
}

}  // namespace

bool parse(std::string_view text, message::ptr& out, std::string* error)
{
    Parser parser(text);
    message::ptr result;
    if (!parser.parseDocument(result)) {
        if (error) *error = parser.error;
        return false;
    }
    out = std::move(result);
    return true;
}

void write(const message::ptr& m, std::string& out)
{
    if (!m) {
        out += "null";
        return;
    }
    switch (m->get_flag()) {
        case message::flag_integer:
            out += std::to_string(m->get_int());
            break;
        case message::flag_double: {
            double d = m->get_double();
            if (!std::isfinite(d)) {
                out += "null";
                break;
            }
            // "%.17g" in the C locale whatever the user's locale: JSON wants a point.
            char buf[32];
            const auto written = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::general, 17);
            out.append(buf, written.ptr);
            break;
        }
        case message::flag_string:
            writeString(m->get_string(), out);
            break;
        case message::flag_boolean:
            out += m->get_bool() ? "true" : "false";
            break;
        case message::flag_array: {
            out += '[';
            bool first = true;
            for (const auto& e : m->get_vector()) {
                if (!first) out += ',';
                first = false;
                write(e, out);
            }
            out += ']';
            break;
        }
        case message::flag_object: {
            out += '{';
            bool first = true;
            for (const auto& [k, v] : static_cast<const message&>(*m).get_map()) {
                if (!first) out += ',';
                first = false;
                writeString(k, out);
                out += ':';
                write(v, out);
            }
            out += '}';
            break;
        }
        case message::flag_binary:
        case message::flag_null:
            out += "null";
            break;
    }
}

std::string write(const message::ptr& m)
{
    std::string out;
    write(m, out);
    return out;
}

}  // namespace sio::json
