/*
 * Hides secrets in SDP text, drops repeated lines and recognises a description by its start. The
 * first two walk the string by newline and copy kept lines with their original ending; a last line
 * without a newline is handled too.
 */
#include "SdpRedaction.h"

#include <array>
#include <set>
#include <string_view>

namespace zuv::rtc::base {

std::string RedactSdp(const std::string& sdp)
{
    static constexpr std::array<std::string_view, 2> kSecret = {"a=ice-pwd:", "a=fingerprint:"};
    std::string out;
    out.reserve(sdp.size());
    std::size_t start = 0;
    while (start < sdp.size()) {
        std::size_t end = sdp.find('\n', start);
        const std::size_t next = end == std::string::npos ? sdp.size() : end + 1;
        const std::string_view line(sdp.data() + start, next - start);
        bool secret = false;
        for (auto prefix : kSecret) {
            if (line.substr(0, prefix.size()) == prefix) {
                out.append(prefix);
                out.append("(hidden)");
                // The line's own ending is put back: "a=ice-pwd:abc\r\n" becomes
                // "a=ice-pwd:(hidden)\r\n", so the line count stays the same.
                if (line.size() >= 2 && line.substr(line.size() - 2) == "\r\n")
                    out.append("\r\n");
                else if (!line.empty() && line.back() == '\n')
                    out.push_back('\n');
                secret = true;
                break;
            }
        }
        if (!secret) out.append(line);
        start = next;
    }
    return out;
}

std::string WithoutRepeatedLines(const std::string& sdp)
{
    std::string out;
    out.reserve(sdp.size());
    std::set<std::string_view> seen;  // the lines of the current section
    std::size_t start = 0;
    while (start < sdp.size()) {
        const std::size_t end = sdp.find('\n', start);
        const std::size_t next = end == std::string::npos ? sdp.size() : end + 1;
        std::string_view line(sdp.data() + start, next - start);
        std::string_view bare = line;
        while (!bare.empty() && (bare.back() == '\n' || bare.back() == '\r')) bare.remove_suffix(1);
        // A media line opens a new section, so the same a=mid line may appear again there.
        // Clearing comes before the insert, which keeps the m= line itself.
        if (bare.substr(0, 2) == "m=") seen.clear();
        // Line endings are ignored in the comparison; blank lines are always kept.
        if (bare.empty() || seen.insert(bare).second) out.append(line);
        start = next;
    }
    return out;
}

bool LooksLikeSdp(const std::string& sdp)
{
    return sdp.rfind("v=0", 0) == 0;
}

}  // namespace zuv::rtc::base
