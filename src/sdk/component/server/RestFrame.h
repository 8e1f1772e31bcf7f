#pragma once

// The REST call frame shared by the meeting-server and user-server clients.

#include "ServerTypes.h"

#include <string>

class ZuvHttpClient;

namespace ZUVSDK {

class IAuthServiceExt;

// Accept, Content-Type, Accept-Language, a 10 s total time-out and, with `auth`, "mox-app-id" and
// "zuv-meeting-token". Always true.
bool MakeHttpRequestHeader(IAuthServiceExt* auth, ZuvHttpClient& client, std::string method, std::string url,
                           std::string language);

// Reads a {"code","message"} error body into `result` (texts cut to 255 bytes).
void parseError(std::string body, HttpResult& result);

// Status 0, 429 and 5xx move a call to the next host of its server kind.
bool isFailOverStatus(int status);

// Percent-encoding of one path segment or query value: RFC 3986 unreserved bytes stay.
std::string encodeUrlPart(const std::string& text);

// Conference numbers are unsigned 64-bit; anything that is not a decimal number in range reads as 0.
uint64_t conferenceNumber(const std::string& text);

}  // namespace ZUVSDK
