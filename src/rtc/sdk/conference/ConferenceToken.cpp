/*
 * Reads the two base64 JSON texts a conference login depends on. A token is decoded, checked step
 * by step and turned into host, portal and query, with the first failed check reported through the
 * error argument. A ticket yields its expiry time, from which TicketRefreshDelayMs works out how
 * long to wait before refreshing. The functions keep no state between calls.
 */
#include "ConferenceToken.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "SignalingMessageConversion.h"

namespace zuv::rtc::conference {

namespace {

int base64Value(char c)
{
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    // '=' ends up here too; the decoder handles padding before it asks for a value.
    return -1;
}

std::string queryValueText(const Json::Value& v)
{
    switch (v.type()) {
        case Json::stringValue:
            return v.asString();
        case Json::booleanValue:
            return v.asBool() ? "true" : "false";
        case Json::intValue:
        case Json::uintValue:
        case Json::realValue: {
            // isInt also accepts a real number without a fraction, so 3.0 becomes "3", while 2.5
            // goes on to the formatting below.
            if (v.isInt()) return std::to_string(v.asInt());
            if (v.isUInt()) return std::to_string(v.asUInt());
            // "%g" in the C locale: the user's locale may write a decimal comma.
            char buf[64];
            const auto written =
                std::to_chars(buf, buf + sizeof buf, v.asDouble(), std::chars_format::general, 6);
            // to_chars writes no terminating zero, so the length must come from the returned
            // pointer.
            return std::string(buf, written.ptr);
        }
        default:
            // Null, arrays and objects become empty text; the caller still keeps the name in the
            // query.
            return {};
    }
}

bool isDigits(const std::string& s)
{
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

std::optional<std::string> DecodeBase64Strict(const std::string& text)
{
    // Unpadded text is refused. Empty text passes and decodes to an empty string.
    if (text.size() % 4 != 0) return std::nullopt;
    std::string out;
    for (std::size_t i = 0; i < text.size(); i += 4) {
        int v[4];
        int pad = 0;
        for (int k = 0; k < 4; ++k) {
            char c = text[i + k];
            if (c == '=') {
                // Padding only at the very end, at most two.
                if (i + 4 != text.size() || k < 2) return std::nullopt;
                ++pad;
                v[k] = 0;
            } else {
                // Once padding has begun, only more padding may follow: "TQ=x" is refused.
                if (pad) return std::nullopt;
                v[k] = base64Value(c);
                if (v[k] < 0) return std::nullopt;
            }
        }
        // Four 6-bit values make 24 bits, and each '=' takes one byte off the end. "TWFu" gives
        // 19, 22, 5, 46, which is 0x4D616E or "Man"; "TQ==" gives only "M".
        const unsigned bits = unsigned(v[0] << 18 | v[1] << 12 | v[2] << 6 | v[3]);
        out += char(bits >> 16);
        if (pad < 2) out += char((bits >> 8) & 0xFF);
        if (pad < 1) out += char(bits & 0xFF);
    }
    return out;
}

bool IsHostAndPort(const std::string& text)
{
    std::string host = text, port;
    if (!text.empty() && text.front() == '[') {
        auto close = text.find(']');
        // The second test refuses empty brackets, "[]".
        if (close == std::string::npos || close == 1) return false;
        host = text.substr(1, close - 1);
        if (host.find_first_not_of("0123456789abcdefABCDEF:.") != std::string::npos) return false;
        if (close + 1 < text.size()) {
            if (text[close + 1] != ':') return false;
            port = text.substr(close + 2);
            if (!isDigits(port)) return false;
        }
    } else {
        // Splitting at the first colon means an IPv6 address needs brackets: "fe80::1" leaves ":1"
        // as its port, which is not all digits.
        auto colon = text.find(':');
        if (colon != std::string::npos) {
            host = text.substr(0, colon);
            port = text.substr(colon + 1);
            if (!isDigits(port)) return false;
        }
        if (host.empty() ||
            host.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-") !=
                std::string::npos)
            return false;
    }
    // An empty port here means none was given. The length test comes first so that stoi never sees
    // a number too large for it; "65535" passes, "0" and "65536" do not.
    if (!port.empty() && (port.size() > 5 || std::stoi(port) < 1 || std::stoi(port) > 65535)) return false;
    return true;
}

std::optional<ConferenceToken> ParseConferenceToken(const std::string& token, TokenError& error)
{
    error = TokenError::None;
    if (!IsBase64(token)) {
        error = TokenError::NotBase64;
        return std::nullopt;
    }
    auto decoded = DecodeBase64Strict(token);
    if (!decoded) {
        error = TokenError::NotBase64;
        return std::nullopt;
    }
    Json::Value json;
    if (!ParseJsonText(*decoded, json) || !json.isObject()) {
        error = TokenError::NotJson;
        return std::nullopt;
    }
    ConferenceToken result;
    const Json::Value& secure = json["secure"];
    // A boolean counts as it is, and of the texts only "false" is recognised. Anything else, a
    // missing member included, leaves the default of ConferenceToken.
    if (secure.isBool())
        result.secure = secure.asBool();
    else if (secure.isString() && secure.asString() == "false")
        result.secure = false;
    if (!result.secure) {
        error = TokenError::Insecure;
        return std::nullopt;
    }
    result.host = json["host"].isString() ? json["host"].asString() : std::string();
    if (!IsHostAndPort(result.host)) {
        error = TokenError::BadHost;
        return std::nullopt;
    }
    if (json["portal"].isString()) result.portal = json["portal"].asString();
    const Json::Value& query = json["query"];
    // The portal is only a fallback: a token with a non-empty query gets exactly those members,
    // and portal is not added to them.
    if (query.isObject() && !query.empty()) {
        for (const auto& name : query.getMemberNames()) result.query[name] = queryValueText(query[name]);
    } else if (!result.portal.empty()) {
        result.query["portal"] = result.portal;
    }
    return result;
}

// not_after_ms is written only when the result is Ok; otherwise the caller's value stays
// untouched.
TicketReadResult ReadTicketExpiry(const std::string& ticket, std::int64_t& not_after_ms)
{
    auto decoded = IsBase64(ticket) ? DecodeBase64Strict(ticket) : std::nullopt;
    Json::Value json;
    if (!decoded || !ParseJsonText(*decoded, json) || !json.isObject()) return TicketReadResult::Unreadable;
    if (!json.isMember("notAfter")) return TicketReadResult::NoExpiry;
    const Json::Value& v = json["notAfter"];
    if (v.isInt64()) {
        not_after_ms = v.asInt64();
        return TicketReadResult::Ok;
    }
    // The bounds keep the cast within 64 bits, where it would otherwise be undefined, and NaN
    // fails both comparisons.
    if (v.isDouble() && v.asDouble() > -9.2e18 && v.asDouble() < 9.2e18) {
        not_after_ms = std::int64_t(v.asDouble());
        return TicketReadResult::Ok;
    }
    if (v.isString()) {
        std::string s = v.asString();
        const std::string digits = !s.empty() && s[0] == '-' ? s.substr(1) : s;
        // Any 18 digits fit in 64 bits, so stoll cannot throw. One leading minus is allowed.
        if (isDigits(digits) && digits.size() <= 18) {
            not_after_ms = std::stoll(s);
            return TicketReadResult::Ok;
        }
    }
    return TicketReadResult::NoExpiry;
}

std::int64_t TicketRefreshDelayMs(std::int64_t not_after_ms, std::int64_t now_ms)
{
    std::int64_t remaining = 0;
    // An expiry already past, or a difference that overflows, counts as 300000 ms left, giving a
    // wait of 90000 ms. Otherwise the wait is three tenths of the time left: one hour gives
    // 1080000 ms.
    if (__builtin_sub_overflow(not_after_ms, now_ms, &remaining) || remaining < 0) remaining = 300000;
    // A far-off expiry (a server's "never") must not overflow the timer into the past, which
    // would refresh at once, again and again: the wait is at most a 32-bit count of milliseconds.
    return std::min<std::int64_t>(std::int64_t(double(remaining) * 0.3), INT32_MAX);
}

}  // namespace zuv::rtc::conference
