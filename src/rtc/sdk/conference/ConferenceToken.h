#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "rtc/sdk/base/CommonTypes.h"

namespace zuv::rtc::conference {

using base::IsBase64;
// Standard alphabet, padding required, the whole text consumed.
std::optional<std::string> DecodeBase64Strict(const std::string& text);

// What the channel reads of a join token.
struct ConferenceToken {
    std::string host;  // host[:port], checked
    bool secure = true;
    std::string portal;
    std::map<std::string, std::string> query;  // the parameters to connect with
    std::string Url() const { return (secure ? "https://" : "http://") + host; }
};

enum class TokenError { None, NotBase64, NotJson, BadHost, Insecure };

// Reads a join token; on failure `error` says why and nothing is returned.
std::optional<ConferenceToken> ParseConferenceToken(const std::string& token, TokenError& error);
// True for "name", "1.2.3.4", "[::1]", each with an optional ":port" (1..65535).
bool IsHostAndPort(const std::string& text);

// The expiry ("notAfter", milliseconds since the epoch) of a reconnection ticket, when it
// decodes and carries one as a number or a decimal text.
enum class TicketReadResult { Ok, Unreadable, NoExpiry };
TicketReadResult ReadTicketExpiry(const std::string& ticket, std::int64_t& not_after_ms);
// When to refresh a ticket: 30 % of its remaining lifetime (at most about 24.8 days); 90 s for
// an expired one.
std::int64_t TicketRefreshDelayMs(std::int64_t not_after_ms, std::int64_t now_ms);

}  // namespace zuv::rtc::conference
