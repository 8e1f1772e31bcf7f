#include "RestFrame.h"

#include "DbgPrint.h"
#include "ZuvUtil.h"
#include "records/MeetingInfo.h"

#include <zuvsdk/IAuthService.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QtDebug>

#include <cstring>

namespace ZUVSDK {

namespace {

void copyCut(char (&dst)[256], const std::string& text)
{
    const size_t n = text.size() < 255 ? text.size() : 255;
    std::memcpy(dst, text.data(), n);
    dst[n] = '\0';
}

}  // namespace

RestAnswer runRequest(ZuvHttpClient& client, const std::string* body)
{
    if (body)
        client.SetPostFileds(*body);
    RestAnswer a;
    a.curlCode = client.ExecRequest();
    if (a.curlCode == 0) {
        a.status = client.GetResponseCode();
        a.body = client.GetResponseContent();
    }
    return a;
}

RestAnswer restExchange(IAuthServiceExt* auth, const std::string& language, const std::string& url,
                        eRequestMethod method, const char* methodText, const std::string* body)
{
    ZuvHttpClient client;
    client.SetRequestUrl(url);
    client.SetRequestMethod(method);
    MakeHttpRequestHeader(auth, client, methodText, url, language);
    return runRequest(client, body);
}

std::string routeHost(MeetingInfo* route, ServerKind kind, const std::string& fallback)
{
    if (route) {
        const std::wstring host = route->currentHost(kind);
        if (!host.empty())
            return util::unicode_to_utf8(host.c_str());
    }
    return fallback;
}

bool failOverRoute(MeetingInfo* route, ServerKind kind, int status, const char* call)
{
    if (!route || !isFailOverStatus(status) || !route->switchServer(kind))
        return false;
    const char* server = "";
    switch (kind) {
    case ServerKind::Meeting: server = ",setMeetingServerFailedOverHost!"; break;
    case ServerKind::User: server = ",setMeetingUserServerFailedOverHost!"; break;
    case ServerKind::Extend: server = ",setMeetingExtendServerFailedOverHost!"; break;
    case ServerKind::Record: server = ",setMeetingRecordServerFailedOverHost!"; break;
    case ServerKind::Log: server = ",setMeetingLogServerFailedOverHost!"; break;
    default: server = ",setServerFailedOverHost!"; break;
    }
    qInfo() << call << "ret:" << status << server;
    return true;
}

bool jsonObjectOf(const std::string& body, QJsonObject& out)
{
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(body), &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    out = doc.object();
    return true;
}

std::string jsonString(const QJsonObject& o, const char* key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString().toStdString() : std::string();
}

std::wstring jsonWString(const QJsonObject& o, const char* key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString().toStdWString() : std::wstring();
}

int jsonInt(const QJsonObject& o, const char* key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isDouble() ? v.toInt(0) : 0;
}

bool MakeHttpRequestHeader(IAuthServiceExt* auth, ZuvHttpClient& client, std::string method, std::string url,
                           std::string language)
{
    qInfo() << "MakeHttpRequestHeader" << ",url:" << url.c_str() << ",method:" << method.c_str()
            << ",language:" << language.c_str();
    client.AddRequestHeader("Accept", "application/json");
    client.AddRequestHeader("Content-Type", "application/json");
    client.AddRequestHeader("Accept-Language", language);
    client.SetTimeout(10);
    if (auth) {
        const std::string appId = auth->getMoxAppID();
        if (!appId.empty())
            client.AddRequestHeader("mox-app-id", appId);
        qInfo() << "MakeHttpRequestHeader" << ",mox-app-id:" << appId.c_str();
        const std::string authorization = auth->getAuthorization(method, url);
        if (!authorization.empty())
            client.AddRequestHeader("zuv-meeting-token", authorization);
    }
    return true;
}

void parseError(std::string body, HttpResult& result)
{
    // Error bodies are the server's own text; they carry no credentials of ours.
    qInfo() << "[MeetingServerApi::parseError]:str=" << body.c_str();
    DbgPrint("[MeetingServerApi::parseError]:str=" + body.substr(0, 500));
    copyCut(result.message, "Network error, please retry later");
    if (body.empty())
        return;
    QJsonObject o;
    if (!jsonObjectOf(body, o))
        return;
    std::string code = jsonString(o, "code").substr(0, 255);
    std::string message = jsonString(o, "message").substr(0, 255);
    if (code.empty())
        message = "Internal server error";
    copyCut(result.code, code);
    copyCut(result.message, message);
    DbgPrint("[MeetingServerApi::parseError] content=" + message);
}

bool isFailOverStatus(int status)
{
    return status == 0 || status == 429 || (status >= 500 && status <= 599);
}

std::string encodeUrlPart(const std::string& text)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                          c == '.' || c == '_' || c == '~';
        if (keep) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string urlHost(const std::string& url)
{
    const size_t start = url.find("//");
    if (start == std::string::npos)
        return {};
    const size_t end = url.find_first_of("/?#", start + 2);
    return url.substr(start + 2, end == std::string::npos ? std::string::npos : end - start - 2);
}

uint64_t conferenceNumber(const std::string& text)
{
    if (text.empty() || text.size() > 20)
        return 0;
    uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return 0;
        const uint64_t digit = static_cast<uint64_t>(c - '0');
        if (v > (UINT64_MAX - digit) / 10)
            return 0;
        v = v * 10 + digit;
    }
    return v;
}

}  // namespace ZUVSDK
