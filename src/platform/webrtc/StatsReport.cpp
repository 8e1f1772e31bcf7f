/*
 * Reads loosely typed statistics values and writes a report out as JSON. Both report styles keep
 * their values in maps of variants, and the getters look a name up, return the stored type
 * directly where it matches, and otherwise convert or fall back to a default. Integer conversion
 * is shared by both styles through one helper. A missing name is not an error, so callers that
 * must tell it from a real zero or empty string have to check for the name themselves.
 */
#include "StatsReport.h"

#include <sstream>

namespace zuv::webrtc {

namespace {

// Accepts any of the variant's types: 3.9 is cut to 3, true becomes 1, and a string is read as
// leading decimal digits, so "12ms" gives 12 and "abc" gives 0.
template <typename Variant>
std::int64_t asInt(const Variant& v)
{
    return std::visit(
        [](const auto& x) -> std::int64_t {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::string>)
                return std::strtoll(x.c_str(), nullptr, 10);
            else
                return static_cast<std::int64_t>(x);
        },
        v);
}

std::string jsonEscape(const std::string& s)
{
    std::string out;
    for (char c : s) {
        // Quotes and backslashes would end or corrupt the JSON string, so they get a backslash in
        // front.
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

const char* StatsReport::typeName(Type type)
{
    switch (type) {
    case Type::Session: return "googLibjingleSession";
    case Type::Transport: return "googTransport";
    case Type::Component: return "googComponent";
    case Type::CandidatePair: return "googCandidatePair";
    case Type::Bwe: return "VideoBwe";
    case Type::Ssrc: return "ssrc";
    case Type::RemoteSsrc: return "remoteSsrc";
    case Type::Track: return "googTrack";
    case Type::IceLocalCandidate: return "localcandidate";
    case Type::IceRemoteCandidate: return "remotecandidate";
    case Type::Certificate: return "googCertificate";
    case Type::DataChannel: return "datachannel";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "";
}

std::int64_t StatsReport::intValue(const std::string& name) const
{
    auto it = values.find(name);
    return it == values.end() ? 0 : asInt(it->second);
}

double StatsReport::doubleValue(const std::string& name) const
{
    auto it = values.find(name);
    if (it == values.end()) return 0.0;
    // Returned directly, since asInt would cut off the fraction.
    if (auto* d = std::get_if<double>(&it->second)) return *d;
    return static_cast<double>(asInt(it->second));
}

bool StatsReport::boolValue(const std::string& name) const
{
    auto it = values.find(name);
    if (it == values.end()) return false;
    if (auto* b = std::get_if<bool>(&it->second)) return *b;
    // Only the exact text "true" counts; "1" as a string is false, while the integer 1 is true.
    if (auto* s = std::get_if<std::string>(&it->second)) return *s == "true";
    return asInt(it->second) != 0;
}

std::string StatsReport::stringValue(const std::string& name) const
{
    auto it = values.find(name);
    if (it == values.end()) return {};
    if (auto* s = std::get_if<std::string>(&it->second)) return *s;
    if (auto* b = std::get_if<bool>(&it->second)) return *b ? "true" : "false";
    if (auto* d = std::get_if<double>(&it->second)) {
        std::ostringstream out;
        // Default stream formatting keeps six significant digits: 0.25 stays "0.25", but 1234567.0
        // becomes "1.23457e+06".
        out << *d;
        return out.str();
    }
    return std::to_string(asInt(it->second));
}

std::int64_t RtcStats::intMember(const std::string& name) const
{
    auto it = members.find(name);
    return it == members.end() ? 0 : asInt(it->second);
}

std::string RtcStats::stringMember(const std::string& name) const
{
    auto it = members.find(name);
    if (it == members.end()) return {};
    if (auto* s = std::get_if<std::string>(&it->second)) return *s;
    // Unlike stringValue, this does not convert: a numeric or boolean member also gives an empty
    // string.
    return {};
}

const RtcStats* RtcStatsReport::get(const std::string& id) const
{
    auto it = m_stats.find(id);
    // Points into the report's own map, so it must not be used after the report is gone.
    return it == m_stats.end() ? nullptr : &it->second;
}

// Scans the whole map and returns matches in id order; the pointers are borrowed from the report
// as in get().
std::vector<const RtcStats*> RtcStatsReport::ofType(const std::string& type) const
{
    std::vector<const RtcStats*> out;
    for (const auto& [id, s] : m_stats)
        if (s.type == type) out.push_back(&s);
    return out;
}

std::string RtcStatsReport::toJson() const
{
    std::ostringstream out;
    out << "{";
    bool first = true;
    for (const auto& [id, s] : m_stats) {
        // The separating comma comes before every entry but the first. The timestamp is divided
        // down to milliseconds: 1500 us is written as 1.5.
        out << (first ? "" : ",") << "\"" << jsonEscape(id) << "\":{\"type\":\"" << jsonEscape(s.type)
            << "\",\"timestamp\":" << s.timestampUs / 1000.0;
        first = false;
        for (const auto& [name, value] : s.members) {
            // A comma is always right here, because type and timestamp have already been written
            // for this object.
            out << ",\"" << jsonEscape(name) << "\":";
            // Strings need quotes and escaping, and booleans need their own branch because the
            // stream would print them as 1 or 0.
            std::visit(
                [&](const auto& v) {
                    using T = std::decay_t<decltype(v)>;
                    if constexpr (std::is_same_v<T, std::string>)
                        out << "\"" << jsonEscape(v) << "\"";
                    else if constexpr (std::is_same_v<T, bool>)
                        out << (v ? "true" : "false");
                    else
                        out << v;
                },
                value);
        }
        out << "}";
    }
    out << "}";
    return out.str();
}

}  // namespace zuv::webrtc
