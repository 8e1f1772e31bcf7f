#pragma once

// The REST call frame shared by the meeting-server and user-server clients.

#include "ServerTypes.h"

#include "ZuvHttpClient.h"

#include <QJsonObject>

#include <string>

namespace ZUVSDK {

class IAuthServiceExt;
class MeetingInfo;
enum class ServerKind : int;

// What one transfer brought back: status and body are read only when curlCode is 0.
struct RestAnswer {
    int curlCode = 0;
    int status = 0;
    std::string body;
};

// Accept, Content-Type, Accept-Language, a 10 s total time-out and, with `auth`, "mox-app-id" and
// "zuv-meeting-token". Always true.
bool MakeHttpRequestHeader(IAuthServiceExt* auth, ZuvHttpClient& client, std::string method, std::string url,
                           std::string language);

// Sends a request whose headers are already set, with `body` when given.
RestAnswer runRequest(ZuvHttpClient& client, const std::string* body);

// One call with the standard headers above.
RestAnswer restExchange(IAuthServiceExt* auth, const std::string& language, const std::string& url,
                        eRequestMethod method, const char* methodText, const std::string* body);

// The host of one attempt: the route's current host of `kind`, else `fallback`.
std::string routeHost(MeetingInfo* route, ServerKind kind, const std::string& fallback);

// The fail-over step on `route` for `kind`: true when the call should try again on the next host.
bool failOverRoute(MeetingInfo* route, ServerKind kind, int status, const char* call);

// A body that is a JSON object; anything else (bad JSON, an array, a bare value) is refused.
bool jsonObjectOf(const std::string& body, QJsonObject& out);

// A string member; a missing member or one of another type reads as empty.
std::string jsonString(const QJsonObject& o, const char* key);
std::wstring jsonWString(const QJsonObject& o, const char* key);
// A number member as int; a missing member or one of another type reads as 0.
int jsonInt(const QJsonObject& o, const char* key);

// Reads a {"code","message"} error body into `result` (texts cut to 255 bytes).
void parseError(std::string body, HttpResult& result);

// Status 0, 429 and 5xx move a call to the next host of its server kind.
bool isFailOverStatus(int status);

// Percent-encoding of one path segment or query value: RFC 3986 unreserved bytes stay.
std::string encodeUrlPart(const std::string& text);

// The authority of an absolute URL ("https://h:1/p" -> "h:1"); empty when there is no "//".
std::string urlHost(const std::string& url);

// Conference numbers are unsigned 64-bit; anything that is not a decimal number in range reads as 0.
uint64_t conferenceNumber(const std::string& text);

}  // namespace ZUVSDK
