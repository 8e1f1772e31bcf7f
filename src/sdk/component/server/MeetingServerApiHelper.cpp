/*
 * Talks to the meeting, record, extend and log servers over REST. A request first copies the
 * settings with config(), so m_lock is not held during network traffic, then builds a URL and a
 * JSON body and passes them to exchange(). Calls with a loop ask failOverRoute() after a failed
 * answer, fetch the host again through routeHost() if it agrees, and give up if it declines. A
 * running request keeps its copy, so a setter affects later requests. The last methods read the
 * item configuration from disk and report an unparsable part through postErrorLog().
 */
#include "MeetingServerApiHelper.h"

#include "RestFrame.h"
#include "ServerSettings.h"
#include "TenantInfo.h"
#include "TenantJsonParser.h"

#include "DbgPrint.h"
#include "Info.h"
#include "ZuvHttpClient.h"
#include "ZuvUtil.h"
#include "records/MeetingInfo.h"

#include <zuvsdk/IAuthService.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QtDebug>

#include <cmath>
#include <limits>

namespace ZUVSDK {

namespace {

// Reads a JSON number as a 32-bit integer, with 0 for whatever does not fit: 3.0 gives 3, while
// 2.5, the string "3", true and a missing key give 0. The range is tested before the cast because
// converting an out-of-range double to int is undefined behaviour.
int num32(const QJsonValue& v)
{
    if (!v.isDouble())
        return 0;
    const double d = v.toDouble();
    if (std::floor(d) != d || d < std::numeric_limits<int32_t>::min() || d > std::numeric_limits<int32_t>::max())
        return 0;
    return static_cast<int>(d);
}

// One line without spaces. QJsonObject keeps its keys sorted, so the text does not depend on the
// order in which they were inserted.
std::string compact(const QJsonObject& o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString();
}

QString q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

MeetingServerApiHelper::MeetingServerApiHelper()
{
    // Gives calls made before setServerDomain() a meeting server to talk to. No lock is needed, as
    // no other thread can know the object yet.
    m_config.meetingServerUrl = ServerSettings::meetingServer();
    ZuvHttpClient::GlobalInit();
}

MeetingServerApiHelper::~MeetingServerApiHelper() = default;

void MeetingServerApiHelper::setServerDomain(std::string url, std::string pathPrefix, std::string language)
{
    qInfo() << "meeting url:" << url.c_str();
    // The three values change under one lock, so a copy taken by config() has either the old set
    // or the new one, never a mixture.
    std::lock_guard lock(m_lock);
    m_config.meetingServerUrl = std::move(url);
    m_config.pathPrefix = std::move(pathPrefix);
    m_config.language = std::move(language);
}

// Replaces the whole list that GetMeetingServerRoute() searches, in the given order. An empty list
// turns the lookup by conference number off, and the general meeting server is used.
void MeetingServerApiHelper::setServerRouteList(std::vector<QJsonObject>& routes)
{
    qInfo() << "setServerRouteList,size:" << routes.size();
    std::lock_guard lock(m_lock);
    m_config.routeList = routes;
}

void MeetingServerApiHelper::getLastError(std::string& code, std::string& message)
{
    std::lock_guard lock(m_lock);
    code = m_lastErrorCode;
    message = m_lastErrorMessage;
}

// The pointer alone is stored, and each config() copy carries it on, so the service has to stay
// alive until the last request that copied it has ended.
void MeetingServerApiHelper::setAuthService(IAuthServiceExt* service)
{
    std::lock_guard lock(m_lock);
    m_config.authService = service;
}

// As with the auth service, the object must outlive the requests that use it. m_lock covers the
// pointer, not the MeetingInfo behind it, which all config copies share. Null is possible;
// startLive() tests for it.
void MeetingServerApiHelper::setRoute(MeetingInfo* route)
{
    std::lock_guard lock(m_lock);
    m_config.route = route;
}

void MeetingServerApiHelper::setRecordServerUrl(const std::string& url)
{
    std::lock_guard lock(m_lock);
    m_config.recordServerUrl = url;
}

void MeetingServerApiHelper::setExtendServerUrl(const std::string& url)
{
    std::lock_guard lock(m_lock);
    m_config.extendServerUrl = url;
}

void MeetingServerApiHelper::setLogServerUrl(const std::string& url)
{
    std::lock_guard lock(m_lock);
    m_config.logServerUrl = url;
}

// Fallback user id for error reports: postErrorLog() uses it when its own uid argument is empty,
// as it is in the calls made from this class.
void MeetingServerApiHelper::setErrorLogUid(const std::wstring& uid)
{
    std::lock_guard lock(m_lock);
    m_config.errorLogUid = uid;
}

std::string MeetingServerApiHelper::meetingServerUrl() const
{
    std::lock_guard lock(m_lock);
    return m_config.meetingServerUrl;
}

std::string MeetingServerApiHelper::pathPrefix() const
{
    std::lock_guard lock(m_lock);
    return m_config.pathPrefix;
}

std::string MeetingServerApiHelper::recordId() const
{
    std::lock_guard lock(m_lock);
    return m_recordId;
}

// Returns a copy so that the lock is released before any request starts. Setters therefore don't
// wait for a slow server, and the values stay the same through all attempts of one call.
MeetingServerApiHelper::Config MeetingServerApiHelper::config() const
{
    std::lock_guard lock(m_lock);
    return m_config;
}

// Adds the auth service and language of the copied settings to the request. Pass a null body for a
// request without one. Callers look at curlCode first: when it is not 0 the transfer itself
// failed, and otherwise status holds the HTTP answer.
RestAnswer MeetingServerApiHelper::exchange(const Config& c, const std::string& url, int method,
                                            const char* methodText, const std::string* body)
{
    return restExchange(c.authService, c.language, url, static_cast<eRequestMethod>(method), methodText,
                        body);
}

// Reports a failure if the server's answer left an error code in result; an empty code sends
// nothing. The report is itself a request made before this method returns, so the failing call
// takes that much longer.
void MeetingServerApiHelper::errorLogIfCoded(const char* tag, const HttpResult& result)
{
    if (result.code[0] != '\0')
        postErrorLog(QString(), QString::fromLatin1(tag), QString::fromUtf8(result.message), QString());
}

// Picks the host for a conference number from the route list, falling back to the general meeting
// server. The result is empty if no entry matches and no meeting server is set; callers then turn
// to routeHost().
std::string MeetingServerApiHelper::GetMeetingServerRoute(uint64_t number)
{
    const Config c = config();
    std::string answer = c.meetingServerUrl;
    for (const QJsonObject& entry : c.routeList) {
        bool okStart = false;
        bool okEnd = false;
        // Both limits must be JSON strings. A plain JSON number gives an empty string here, which
        // does not convert, so its entry is skipped.
        const qlonglong start = entry.value("start").toString().toLongLong(&okStart);
        const qlonglong end = entry.value("end").toString().toLongLong(&okEnd);
        // An entry whose range is not decimal numbers serves nothing.
        if (!okStart || !okEnd || start < 0 || end < 0)
            continue;
        const std::string domain = entry.value("domain").toString().toStdString();
        // Both ends belong to the range, and the first matching entry wins. With start "1000" and
        // end "1999", the numbers 1000 and 1999 match and 2000 does not. The casts are sound
        // because negative limits were skipped above. An entry with an empty domain is passed over
        // and the search goes on.
        if (static_cast<uint64_t>(start) <= number && number <= static_cast<uint64_t>(end) && !domain.empty()) {
            qInfo() << "GetMeetingServerRoute" << "joinConference use domain:" << domain.c_str();
            answer = domain;
            break;
        }
    }
    return answer;
}

// Sends one log entry to the log server and waits for the answer. It makes a single attempt at the
// configured log server, without routeHost() or failOverRoute(), and does not report its own
// failure through errorLogIfCoded(), so an unreachable log server cannot start a chain of reports.
bool MeetingServerApiHelper::postErrorLog(QString uid, QString tag, QString message, QString extend)
{
    const Config c = config();
    const std::string url = QString("%1%2/api/errorlogs/gzip").arg(q(c.logServerUrl), q(c.pathPrefix)).toStdString();
    ZuvHttpClient client;
    client.SetRequestUrl(url);
    client.SetRequestMethod(HTTP_POST);
    MakeHttpRequestHeader(c.authService, client, "POST", url, c.language);
    client.EnabelGZip();
    QJsonObject entry{{"tag", tag}, {"message", message},
                      {"time", QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss")}};
    // An empty extend leaves the key out instead of sending an empty text.
    if (!extend.isEmpty())
        entry.insert("extend", extend);
    // The server takes a list of entries; this call fills it with one. The user id belongs to the
    // whole body, not to the entry.
    QJsonObject body{{"uid", uid.isEmpty() ? QString::fromStdWString(c.errorLogUid) : uid},
                     {"os_name", "mac"},
                     {"os_version", Info().osVersion()},
                     {"app_version", util::getAppVersion()},
                     {"logs", QJsonArray{entry}}};
    // The body goes out compressed, which matches the gzip path in the URL and the gzip setting
    // made on the client above.
    client.SetPostFileds(util::gzipData(compact(body)));
    const int ret = client.ExecRequest();
    if (ret != 0) {
        DbgPrint("[%s] ret=%d.", "postErrorLog", ret);
        return false;
    }
    (void)client.GetResponseContent();
    return client.GetResponseCode() == 200;
}

// Joins a conference and fills the ticket. The host goes through up to three stages: the one from
// GetMeetingServerRoute(), then the route host of info, then whatever failOverRoute() moves on to.
// info is thus both the source of the route and, with a path prefix set, a target for the answer.
// A transport failure ends the call at once and leaves result as it was.
bool MeetingServerApiHelper::joinConference(std::string conferenceId, JoinConferenceOption& option, Ticket& ticket,
                                            MeetingInfo& info, HttpResult& result)
{
    const Config c = config();
    std::string host = GetMeetingServerRoute(conferenceNumber(conferenceId));
    bool extraAttempt = true;
    // Without a host from the list or the settings, the first attempt already uses the route of
    // info, so there is no extra attempt to spend.
    if (host.empty()) {
        extraAttempt = false;
        host = routeHost(&info, ServerKind::Meeting, std::string());
    }
    QJsonObject body{{"plat", q(option.plat)},
                     {"from_device_detail", q(option.from_device_detail)},
                     {"mute", option.mute},
                     {"video", option.video},
                     {"if_v4", 1}};
    if (!option.nick_name.empty())
        body.insert("nick_name", q(option.nick_name));
    const std::string logged = compact(body);  // without the attendee key
    // Inserted after the text for the log was made, so the key is sent but not logged. Keep this
    // order when adding fields.
    if (!option.attendee_key.empty())
        body.insert("attendee_key", q(option.attendee_key));
    const std::string text = compact(body);
    // The version is part of this path, so c.pathPrefix does not enter the URL. The prefix matters
    // further down, where it decides whether the conference fields are read.
    const char* version = option.use_v3 ? "/v3/api/conferences/" : "/v2/api/conferences/";
    for (;;) {
        const std::string url = host + version + encodeUrlPart(conferenceId) + "/adds";
        DbgPrint("[%s]:url=%s.", "joinConference", url.c_str());
        DbgPrint("[%s]:post filed=%s.", "joinConference", logged.c_str());
        const RestAnswer a = exchange(c, url, HTTP_POST, "POST", &text);
        if (a.curlCode != 0) {
            DbgPrint("[%s] ret=%d.", "joinConference", a.curlCode);
            return false;
        }
        qInfo() << "joinConference" << "ret:" << a.status;
        if (a.status == 200) {
            QJsonObject o;
            if (!jsonObjectOf(a.body, o))
                return false;
            // These three are overwritten in any case. The optional fields that follow are touched
            // when their key is present, so a value already in the ticket survives an answer that
            // lacks it.
            ticket.hid = jsonString(o, "hid");
            ticket.room_id = jsonString(o, "room_id");
            ticket.token = jsonString(o, "token");
            if (o.contains("aid"))
                ticket.aid = jsonString(o, "aid");
            if (o.contains("join_url"))
                ticket.join_url = jsonString(o, "join_url");
            if (o.contains("conference_name"))
                ticket.conference_name = jsonString(o, "conference_name");
            if (o.contains("zoom")) {
                const QJsonObject z = o.value("zoom").toObject();
                // The values are matched by position, so their order has to follow ZoomTicket. The
                // whole zoom part is replaced at once.
                ticket.zoom = ZoomTicket{jsonString(z, "jwtToken"), jsonString(z, "webDomain"),
                                         jsonString(z, "appKey"), jsonString(z, "appSecret"),
                                         jsonString(z, "userId"), jsonString(z, "userToken"),
                                         jsonString(z, "userZakToken")};
            }
            // With an empty path prefix the conference fields of the answer are ignored and info
            // is left as it is.
            if (!c.pathPrefix.empty())
                parseConferenceInfo(o, info);
            return true;
        }
        // Runs after each refused attempt, so result describes the latest one. It is not cleared
        // by a later success: judge the outcome by the return value.
        parseError(a.body, result);
        // The first refusal switches to the route host without asking failOverRoute(). For
        // example, a 500 from the list's host leads to one try on the route host; if that answers
        // 500 too, failOverRoute() decides about the next.
        if (extraAttempt) {
            qInfo() << "joinConference" << "ret:" << a.status << ",try next ,goto label_retry!";
            extraAttempt = false;
            host = routeHost(&info, ServerKind::Meeting, std::string());
            continue;
        }
        if (failOverRoute(&info, ServerKind::Meeting, a.status, "joinConference")) {
            host = routeHost(&info, ServerKind::Meeting, std::string());
            continue;
        }
        errorLogIfCoded("ERROR-JOIN-FAIL", result);
        return false;
    }
}

// Loads the conference into info. Success needs three things: status 200, a JSON object as the
// body, and the same conference_id as the one asked for.
bool MeetingServerApiHelper::getConference(std::string conferenceId, MeetingInfo& info, HttpResult& result)
{
    const Config c = config();
    for (;;) {
        // Built anew on each pass, because the host can differ after failOverRoute() has agreed to
        // another try.
        const std::string url = routeHost(c.route, ServerKind::Meeting, c.meetingServerUrl) + c.pathPrefix +
                                "/api/conferences/" + encodeUrlPart(conferenceId);
        DbgPrint("[%s] url=%s.", "getConference", url.c_str());
        const RestAnswer a = exchange(c, url, HTTP_GET, "GET", nullptr);
        if (a.curlCode != 0) {
            DbgPrint("[%s] ret=%d.", "getConference", a.curlCode);
            return false;
        }
        qInfo() << "getConference" << "ret:" << a.status;
        if (a.status == 200) {
            QJsonObject o;
            if (!jsonObjectOf(a.body, o))
                return false;
            info.id = jsonString(o, "id");
            // An answer about another conference counts as a failure in spite of status 200, and
            // its fields don't reach parseConferenceInfo().
            if (jsonString(o, "conference_id") != conferenceId)
                return false;
            parseConferenceInfo(o, info);
            return true;
        }
        parseError(a.body, result);
        if (!failOverRoute(c.route, ServerKind::Meeting, a.status, "getConference"))
            return false;
    }
}

// Returns the server's cur_time as the text it sent, without converting it. An empty string stands
// for failure; after a refusal result holds the details, whereas a transport failure leaves result
// untouched.
std::string MeetingServerApiHelper::getTime(HttpResult& result)
{
    const Config c = config();
    for (;;) {
        const std::string url =
            routeHost(c.route, ServerKind::Meeting, c.meetingServerUrl) + c.pathPrefix + "/api/time";
        const RestAnswer a = exchange(c, url, HTTP_GET, "GET", nullptr);
        if (a.curlCode != 0)
            return {};
        if (a.status == 200) {
            QJsonObject o;
            if (!jsonObjectOf(a.body, o)) {
                qCritical() << "failed to parse the result of get zuv meeting token";
                return {};
            }
            return jsonString(o, "cur_time");
        }
        parseError(a.body, result);
        if (failOverRoute(c.route, ServerKind::Meeting, a.status, "getTime"))
            continue;
        // Reached when no further host is left, so a refusal that failover gets round is not
        // reported.
        errorLogIfCoded("ERROR-GET-SERVER-TIME-FAIL", result);
        return {};
    }
}

// Copies a conference object into info under two rules. The fields up to add_status are
// overwritten in any case, so a missing "mute" becomes 0. From if_replay on, a field changes when
// its key is present, so a missing "max_num" keeps the earlier value. Choose the group with care
// when adding a field.
void MeetingServerApiHelper::parseConferenceInfo(QJsonObject& o, MeetingInfo& info)
{
    info.tenant_id = jsonString(o, "tenant_id");
    info.conference_id = jsonWString(o, "conference_id");
    info.name = jsonWString(o, "name");
    info.uid = jsonWString(o, "uid");
    info.user_name = jsonWString(o, "user_name");
    info.room_id = jsonWString(o, "room_id");
    info.cloud_id = jsonString(o, "cloud_id");
    info.handle_uid = jsonString(o, "handle_uid");
    info.room_uri = jsonString(o, "room_uri");
    info.cloud_room_id = jsonString(o, "cloud_room_id");
    info.host = jsonWString(o, "host");
    info.type = num32(o.value("type"));
    info.prompt = num32(o.value("prompt"));
    info.conference_type = num32(o.value("conference_type"));
    info.conference_status = num32(o.value("conference_status"));
    info.mute = num32(o.value("mute"));
    info.video = num32(o.value("video"));
    info.force_mute = num32(o.value("force_mute"));
    info.force_video = num32(o.value("force_video"));
    info.share_host_id = jsonString(o, "share_host_id");
    info.share_room_id = jsonString(o, "share_room_id");
    info.window_host_id = jsonString(o, "window_host_id");
    info.window_room_id = jsonString(o, "window_room_id");
    info.remark = jsonString(o, "remark");
    info.tenant_content = jsonString(o, "tenant_content");
    info.extend_json = jsonString(o, "extend_json");
    info.create_time = jsonWString(o, "create_time");
    info.begin_time = jsonWString(o, "begin_time");
    // The duration arrives as a string or as a number. "3600" and 3600 both give 3600; "1h" and
    // "4294967296" give 0, the first for not being a number and the second for exceeding 32 bits.
    const QJsonValue duration = o.value("duration");
    if (duration.isString()) {
        bool ok = false;
        const qlonglong v = duration.toString().toLongLong(&ok, 10);
        info.duration = ok && v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max()
                            ? v
                            : 0;
    } else {
        info.duration = num32(duration);
    }
    info.end_time = jsonWString(o, "end_time");
    info.add_status = num32(o.value("add_status"));
    // "extend_json" is a text on the wire; an object there carries the live-link flag.
    const QJsonValue extend = o.value("extend_json");
    if (extend.isObject()) {
        const QJsonObject e = extend.toObject();
        if (e.contains("if_link")) {
            const QJsonValue link = e.value("if_link");
            // A string is reduced to 0 or 1, while a number is taken as it is: "1" gives 1, "2"
            // gives 0, and the number 2 gives 2. Without the key the link status stays unchanged.
            info.setLinkStatus(link.isString() ? (link.toString() == "1" ? 1 : 0) : num32(link));
        }
    }
    if (o.contains("if_replay"))
        info.if_replay = num32(o.value("if_replay")) == 1;
    if (o.contains("if_attendee"))
        info.if_attendee = num32(o.value("if_attendee")) == 1;
    if (o.contains("attendee_key"))
        info.attendee_key = jsonWString(o, "attendee_key");
    if (o.contains("max_num"))
        info.max_num = num32(o.value("max_num"));
    if (o.contains("app_mode")) {
        const int mode = num32(o.value("app_mode"));
        // Values other than 1 and 2 are ignored, so info keeps the mode it had. A malformed value
        // reads as 0 and is ignored in the same way.
        if (mode == 1 || mode == 2)
            info.app_mode = mode;
    }
    if (o.contains("cycle"))
        info.cycle = num32(o.value("cycle"));
    if (o.contains("cloud_record"))
        info.cloud_record = num32(o.value("cloud_record")) != 0;
}

// Fetches the user's personal conference number. An empty string is returned after a transport
// failure, an unreadable body, or a refusal for which failOverRoute() offers no other host.
std::string MeetingServerApiHelper::getPersonalConferenceId(HttpResult& result)
{
    const Config c = config();
    for (;;) {
        const std::string url = routeHost(c.route, ServerKind::Meeting, c.meetingServerUrl) + c.pathPrefix +
                                "/api/conferences/personal_conference_id";
        const RestAnswer a = exchange(c, url, HTTP_GET, "GET", nullptr);
        if (a.curlCode != 0)
            return {};
        if (a.status == 200) {
            qInfo() << "\r\n==[MeetingServerApi::getPersonalConferenceId]:content=" << a.body.c_str();
            QJsonObject o;
            if (!jsonObjectOf(a.body, o))
                return {};
            const std::string id = jsonString(o, "conference_id");
            qDebug() << "\r\n==[MeetingServerApi::getPersonalConferenceId]:id=" << id.c_str();
            return id;
        }
        parseError(a.body, result);
        if (!failOverRoute(c.route, ServerKind::Meeting, a.status, "getPersonalConferenceId"))
            return {};
    }
}

// Creates a conference and returns its identifiers in info. The body is built once and sent
// unchanged on each attempt. Fields missing from the answer leave the members of info as they
// were, and still count as success.
bool MeetingServerApiHelper::createConference(CreateConferenceOption& option, ConferenceInfo& info,
                                              HttpResult& result)
{
    const Config c = config();
    // The conference type travels as decimal text, so 2 is sent as "2", while the two camera and
    // stream switches travel as the numbers 1 and 0. Keep these forms when changing the body.
    const QJsonObject body{{"name", q(option.name)},
                           {"conference_type", QString::number(option.conferenceType)},
                           {"if_appoint", option.ifAppoint},
                           {"if_multi_cameras", option.ifMultiCameras ? 1 : 0},
                           {"if_publish_multi_stream", option.ifPublishMultiStream ? 1 : 0},
                           {"app_mode", option.appMode}};
    const std::string text = compact(body);
    for (;;) {
        const std::string url =
            routeHost(c.route, ServerKind::Meeting, c.meetingServerUrl) + c.pathPrefix + "/api/conferences";
        const RestAnswer a = exchange(c, url, HTTP_POST, "POST", &text);
        if (a.curlCode != 0)
            return false;
        if (a.status == 200) {
            QJsonObject o;
            if (!jsonObjectOf(a.body, o))
                return false;
            if (o.contains("aid"))
                info.aid = jsonString(o, "aid");
            if (o.contains("conference_id"))
                info.conferenceId = jsonString(o, "conference_id");
            if (o.contains("join_url"))
                info.joinUrl = jsonString(o, "join_url");
            return true;
        }
        parseError(a.body, result);
        if (!failOverRoute(c.route, ServerKind::Meeting, a.status, "createConference"))
            return false;
    }
}

// Sends a partial change: what the caller leaves at its neutral value is left out of the body.
// That value is an empty string for texts and -1 for numbers, so this body cannot be used to set a
// name to empty.
bool MeetingServerApiHelper::updateConference(std::string conferenceId, UpdateConferenceOption& option,
                                              HttpResult& result)
{
    const Config c = config();
    QJsonObject body;
    if (!option.name.empty())
        body.insert("name", q(option.name));
    if (!option.host.empty())
        body.insert("host", q(option.host));
    const std::pair<const char*, int> ints[] = {
        {"conf_lock", option.confLock}, {"type", option.type},          {"prompt", option.prompt},
        {"force_mute", option.forceMute}, {"force_video", option.forceVideo}, {"mute", option.mute},
        {"video", option.video},        {"conference_status", option.conferenceStatus}};
    for (const auto& [key, value] : ints) {
        // 0 is a real value and is sent: confLock 0 gives "conf_lock":0, and confLock -1 gives no
        // key at all.
        if (value != -1)
            body.insert(key, value);
    }
    QJsonObject extend;
    // A text that is no JSON object stops the call before anything is sent. This check also runs
    // when rawBody is set, although the raw body then replaces the result.
    if (!option.extendJson.empty() && !jsonObjectOf(option.extendJson, extend)) {
        DbgPrint("[%s] extend_json is not a JSON object, nothing sent", "updateConference");
        return false;
    }
    // Merged into the caller's object and overriding a key of the same name: extendJson {"a":1}
    // with ifLink 1 becomes {"a":1,"if_link":1}.
    if (option.ifLink != -1)
        extend.insert("if_link", option.ifLink);
    if (!option.extendJson.empty() || option.ifLink != -1)
        body.insert("extend_json", extend);
    // A raw body replaces the assembled one completely; nothing from the other options is merged
    // into it.
    const std::string text = option.rawBody.empty() ? compact(body) : option.rawBody;
    for (;;) {
        const std::string url = routeHost(c.route, ServerKind::Meeting, c.meetingServerUrl) + c.pathPrefix +
                                "/api/conferences/" + encodeUrlPart(conferenceId);
        const RestAnswer a = exchange(c, url, HTTP_PATCH, "PATCH", &text);
        if (a.curlCode != 0)
            return false;
        if (a.status == 200) {
            QJsonObject o;
            // A 200 whose body is not a JSON object is reported as failure. The parsed content
            // itself is not used.
            return jsonObjectOf(a.body, o);
        }
        parseError(a.body, result);
        if (failOverRoute(c.route, ServerKind::Meeting, a.status, "updateConference"))
            continue;
        // Only a request that meant to change the live link is reported to the log server; other
        // refused updates are described in result alone.
        if (option.ifLink != -1)
            errorLogIfCoded("ERROR-LIVE-LINK-FAIL", result);
        return false;
    }
}

// Hands back the body exactly as received, so the caller has to parse it. An empty string means
// failure, or a 200 with an empty body.
std::string MeetingServerApiHelper::getMeetingTypes(HttpResult& result)
{
    const Config c = config();
    for (;;) {
        const std::string url =
            routeHost(c.route, ServerKind::Meeting, c.meetingServerUrl) + c.pathPrefix + "/api/meeting_types";
        const RestAnswer a = exchange(c, url, HTTP_GET, "GET", nullptr);
        if (a.curlCode != 0)
            return {};
        if (a.status == 200)
            return a.body;
        parseError(a.body, result);
        if (!failOverRoute(c.route, ServerKind::Meeting, a.status, "getMeetingTypes"))
            return {};
    }
}

// Fetches the invitation texts for a conference into info. The hosts are tried in the order
// joinConference() uses: the one from GetMeetingServerRoute(), the route host of info, then
// failover. Unlike that method, it puts c.pathPrefix into the URL.
bool MeetingServerApiHelper::getInviteContent(std::string conferenceId, std::string aid, std::string nickName,
                                              MeetingInfo& info, HttpResult& result)
{
    if (conferenceId.empty()) {
        DbgPrint("[%s] conferenceId is empty!", "getInviteContent");
        return false;
    }
    const Config c = config();
    std::string host = GetMeetingServerRoute(conferenceNumber(conferenceId));
    bool onRouteHost = true;
    // The flag records that the first host did not come from the route of info, which earns one
    // switch to that route without asking failOverRoute().
    if (host.empty()) {
        onRouteHost = false;
        host = routeHost(&info, ServerKind::Meeting, std::string());
    }
    std::string query = "/invite?format=2";
    // Optional parts are left out when empty. With aid "7" and no nick name the query is
    // "/invite?format=2&aid=7".
    if (!aid.empty())
        query += "&aid=" + encodeUrlPart(aid);
    if (!nickName.empty())
        query += "&nick_name=" + encodeUrlPart(nickName);
    for (;;) {
        const std::string url = host + c.pathPrefix + "/api/conferences/" + encodeUrlPart(conferenceId) + query;
        const RestAnswer a = exchange(c, url, HTTP_GET, "GET", nullptr);
        if (a.curlCode != 0) {
            DbgPrint("[%s] ret=%d.", "getInviteContent", a.curlCode);
            return false;
        }
        QJsonObject o;
        // Parsed before the status is looked at, because the log line below needs the object for
        // refused answers too. The flag is tested again once the status is known to be 200.
        const bool isObject = jsonObjectOf(a.body, o);
        {
            // Works on a copy, so that the live password stays out of the log but remains in o for
            // the caller. toObject() returns a copy as well, which is why the reduced object has
            // to be inserted again.
            QJsonObject shown = o;
            QJsonObject extend = shown.value("extend_json").toObject();
            if (extend.contains("live_password")) {
                extend.remove("live_password");
                shown.insert("extend_json", extend);
            }
            qInfo() << "getInviteContent" << "content:" << (isObject ? compact(shown).c_str() : "<not an object>");
        }
        if (a.status != 200) {
            parseError(a.body, result);
            if (onRouteHost) {
                qInfo() << "getInviteContent" << "ret:" << a.status << ",try next ,goto label_retry!";
                onRouteHost = false;
                host = routeHost(&info, ServerKind::Meeting, std::string());
                continue;
            }
            if (failOverRoute(&info, ServerKind::Meeting, a.status, "getInviteContent")) {
                host = routeHost(&info, ServerKind::Meeting, std::string());
                continue;
            }
            return false;
        }
        // The answer must name the conference that was asked for; otherwise info is left
        // untouched.
        if (!isObject || jsonString(o, "conference_id") != conferenceId)
            return false;
        if (o.contains("join_url"))
            info.join_url = jsonWString(o, "join_url");
        if (o.contains("invite_html"))
            info.invite_html = jsonWString(o, "invite_html");
        if (o.contains("invite_string"))
            info.invite_string = jsonWString(o, "invite_string");
        if (o.contains("code"))
            info.invite_code = jsonWString(o, "code");
        if (o.contains("tel_add_conference"))
            info.tel_add_conference = jsonWString(o, "tel_add_conference");
        if (o.contains("extend_json")) {
            const QJsonObject e = o.value("extend_json").toObject();
            // With extend_json present, a missing live_url clears the old address, whereas a
            // missing live_password keeps the old password. If extend_json is not an object,
            // toObject() gives an empty one, and the address is cleared too.
            info.live_url = e.contains("live_url") ? jsonWString(e, "live_url") : std::wstring();
            if (e.contains("live_password"))
                info.live_password = jsonWString(e, "live_password");
        }
        return true;
    }
}

// Answers a request to join by posting an accept or reject command for that user. There is no
// result parameter: a refused command shows up in the log and in the return value.
bool MeetingServerApiHelper::replyApplyJoin(std::string conferenceId, bool accept, std::string uid,
                                            std::string userId, std::string accountType, std::string userName,
                                            uint64_t bid)
{
    const Config c = config();
    const QJsonObject data{{"uid", q(uid)},
                           {"user_id", q(userId)},
                           {"account_type", q(accountType)},
                           {"user_name", q(userName)},
                           {"extend", QJsonObject{{"bid", static_cast<qint64>(bid)}}}};
    // QJsonValue holds doubles; write the bid as an exact integer by hand.
    std::string text = compact(QJsonObject{{"cmd", accept ? "accept" : "reject"}, {"data", data}});
    // Quotes inside a string value are escaped in the JSON text, so a user name containing this
    // marker cannot match it; the search finds the real key.
    const std::string marker = "\"bid\":";
    const size_t at = text.find(marker);
    if (at != std::string::npos) {
        // bid is the sole member of its object, so the next closing brace ends the number. For
        // 18446744073709551615 the cast above leaves "bid":-1}, and the replacement restores the
        // full unsigned value.
        const size_t end = text.find('}', at);
        text.replace(at + marker.size(), end - at - marker.size(), std::to_string(bid));
    }
    qInfo() << "replyApplyJoin" << "json:" << QString::fromStdString(text);
    qInfo() << "replyApplyJoin" << "bid:" << bid;
    for (;;) {
        const std::string url = routeHost(c.route, ServerKind::Meeting, c.meetingServerUrl) + c.pathPrefix +
                                "/api/conferences/" + encodeUrlPart(conferenceId) + "/commands";
        const RestAnswer a = exchange(c, url, HTTP_POST, "POST", &text);
        if (a.curlCode != 0) {
            qInfo() << "replyApplyJoin" << "retrun:" << a.curlCode;
            return false;
        }
        qInfo() << "replyApplyJoin" << "ret:" << a.status << ",result:" << a.body.c_str();
        if (a.status == 200)
            return true;
        if (!failOverRoute(c.route, ServerKind::Meeting, a.status, "replyApplyJoin"))
            return false;
    }
}

// Removes a participant from the conference; type and uid are passed on unchanged. Any answer
// other than 200 fills result and is retried for as long as failOverRoute() agrees.
bool MeetingServerApiHelper::kickoutParticipant(QString conferenceId, int type, QString uid, HttpResult& result)
{
    const Config c = config();
    const std::string text = compact(QJsonObject{{"type", type}, {"uid", uid}});
    for (;;) {
        const std::string url = routeHost(c.route, ServerKind::Meeting, c.meetingServerUrl) + c.pathPrefix +
                                "/api/conferences/" + encodeUrlPart(conferenceId.toStdString()) + "/actions/kickout";
        qInfo() << "kickoutParticipant" << ",url:" << url.c_str();
        qInfo() << "kickoutParticipant" << "post fileds:" << text.c_str();
        const RestAnswer a = exchange(c, url, HTTP_POST, "POST", &text);
        if (a.curlCode != 0) {
            qInfo("[%s] ret=%d.", "kickoutParticipant", a.curlCode);
            return false;
        }
        DbgPrint("[%s] response code=%d, content=%s.", "kickoutParticipant", a.status, a.body.substr(0, 100).c_str());
        if (a.status == 200)
            return true;
        parseError(a.body, result);
        if (!failOverRoute(c.route, ServerKind::Meeting, a.status, "kickoutParticipant"))
            return false;
    }
}

// Calls an extend-server address made of four caller-supplied parts: "a", "b", "c" and "d" give
// the path "/api/a/b/c/d" after the prefix. The body is logged and not returned, so a caller
// learns just whether the status was 200.
bool MeetingServerApiHelper::getExtendInfo(QString s1, QString s2, QString s3, QString s4)
{
    const Config c = config();
    const std::string path = "/api/" + encodeUrlPart(s1.toStdString()) + "/" + encodeUrlPart(s2.toStdString()) +
                             "/" + encodeUrlPart(s3.toStdString()) + "/" + encodeUrlPart(s4.toStdString());
    for (;;) {
        const std::string url =
            routeHost(c.route, ServerKind::Extend, c.extendServerUrl) + c.pathPrefix + path;
        qInfo() << "getExtendInfo" << ",url:" << url.c_str();
        const RestAnswer a = exchange(c, url, HTTP_GET, "GET", nullptr);
        if (a.curlCode != 0) {
            qInfo("[%s] ret=%d.", "getExtendInfo", a.curlCode);
            return false;
        }
        qInfo() << "getExtendInfo" << "d:" << a.status << ",response:" << a.body.c_str();
        if (a.status == 200)
            return true;
        if (failOverRoute(c.route, ServerKind::Extend, a.status, "getExtendInfo"))
            continue;
        qInfo() << "getExtendInfo" << "ret:" << a.status << ", return false!";
        return false;
    }
}

// Starts a recording on the server or for a local participant. The zrtc object differs between the
// two, and so does the handling of the returned id: a local recording stores it in m_recordId, a
// cloud recording does not.
bool MeetingServerApiHelper::startRecord(std::string conferenceId, std::string roomId, std::string name,
                                         std::string participantId, bool cloud, HttpResult& result)
{
    const Config c = config();
    QJsonObject zrtc;
    if (cloud) {
        zrtc = QJsonObject{{"type", "server"},
                           {"mixStreams", true},
                           {"connection", QJsonObject{{"container", "mp4"}}},
                           {"media", QJsonObject{{"audio", QJsonObject{{"format", QJsonObject{{"codec", "aac"},
                                                                                              {"sampleRate", 48000},
                                                                                              {"channelNum", 2}}}}},
                                                 {"video", QJsonObject{{"format", QJsonObject{{"codec", "h264"},
                                                                                              {"profile", "CB"}}}}}}}};
        // For a cloud recording the participant is optional and is left out when empty. The local
        // form sends the key in any case, even with an empty value.
        if (!participantId.empty())
            zrtc.insert("participantId", q(participantId));
    } else {
        zrtc = QJsonObject{{"type", "local"}, {"participantId", q(participantId)}};
    }
    const std::string text = compact(QJsonObject{{"conference_id", q(conferenceId)},
                                                 {"room_id", q(roomId)},
                                                 {"name", q(name)},
                                                 {"from_id", 0},
                                                 {"zrtc", zrtc}});
    for (;;) {
        const std::string url =
            routeHost(c.route, ServerKind::Record, c.recordServerUrl) + c.pathPrefix +
            "/api/cloud/recording/start";
        DbgPrint("[MeetingServerApiHelper::startRecord] url=" + url);
        DbgPrint("[MeetingServerApiHelper::startRecord] post=" + text);
        const RestAnswer a = exchange(c, url, HTTP_POST, "POST", &text);
        if (a.curlCode != 0) {
            DbgPrint("[%s] exec request=%d.", "startRecord", a.curlCode);
            return false;
        }
        if (a.status == 200) {
            QJsonObject o;
            // An answer without an id of type string is a failure, even with status 200, since a
            // local recording could not be stopped later without it.
            if (!jsonObjectOf(a.body, o) || !o.value("id").isString())
                return false;
            if (!cloud) {
                // The lock is taken for this assignment alone, after the exchange has ended;
                // recordId() reads the value under the same lock.
                std::lock_guard lock(m_lock);
                m_recordId = jsonString(o, "id");
            }
            return true;
        }
        parseError(a.body, result);
        if (failOverRoute(c.route, ServerKind::Record, a.status, "startRecord"))
            continue;
        errorLogIfCoded("ERROR-CLOUDRECORD-START-FAIL", result);
        return false;
    }
}

// Stops a recording. For a cloud recording the caller supplies the id; for a local one the id kept
// by the last successful local startRecord() is used and the recordId argument is ignored.
bool MeetingServerApiHelper::stopRecord(std::string conferenceId, std::string roomId, std::string recordId,
                                        std::string participantId, bool cloud, HttpResult& result)
{
    const Config c = config();
    // this-> is needed because the parameter recordId hides the method of the same name. The id is
    // read once, so a recording started during the retries does not change the one being stopped.
    QJsonObject zrtc{{"id", q(cloud ? recordId : this->recordId())}};
    if (!participantId.empty())
        zrtc.insert("participantId", q(participantId));
    const std::string text =
        compact(QJsonObject{{"conference_id", q(conferenceId)}, {"room_id", q(roomId)}, {"zrtc", zrtc}});
    for (;;) {
        const std::string url =
            routeHost(c.route, ServerKind::Record, c.recordServerUrl) + c.pathPrefix +
            "/api/cloud/recording/stop";
        DbgPrint("[MeetingServerApiHelper::stopRecord] url=" + url);
        DbgPrint("[MeetingServerApiHelper::stopRecord] post=" + text);
        // A transport failure counts as status 0, which moves on to the next record host.
        const RestAnswer a = exchange(c, url, HTTP_POST, "POST", &text);
        // No return here, unlike in startRecord(): the failed transfer runs on to parseError() and
        // failOverRoute() like a refused request.
        if (a.curlCode != 0)
            DbgPrint("[%s] exec request result=%d.", "stopRecord", a.curlCode);
        if (a.status == 200)
            return true;
        parseError(a.body, result);
        if (failOverRoute(c.route, ServerKind::Record, a.status, "stopRecord"))
            continue;
        errorLogIfCoded("ERROR-CLOUDRECORD-STOP-FAIL", result);
        return false;
    }
}

// Makes one GET to the configured meeting server, with a fixed path and no failover, and writes
// the outcome to the debug output. Neither success nor content reaches the caller.
void MeetingServerApiHelper::getResourcesList()
{
    const Config c = config();
    const std::string url = c.meetingServerUrl + "/v2/api/resources";
    DbgPrint("[%s]:url=%s.", "getResourcesList", url.c_str());
    const RestAnswer a = exchange(c, url, HTTP_GET, "GET", nullptr);
    if (a.curlCode != 0)
        DbgPrint("[%s] ret=%d.", "getResourcesList", a.curlCode);
    else
        DbgPrint("[%s] response code=%d, content=%s.", "getResourcesList", a.status, a.body.substr(0, 100).c_str());
}

// Asks the log server for the upload command and hands over the body as received. command is
// assigned on status 200 and keeps its old value in the other cases.
bool MeetingServerApiHelper::getLogUploadCommand(QString& command)
{
    const Config c = config();
    for (;;) {
        const std::string host = routeHost(c.route, ServerKind::Log, c.logServerUrl);
        qInfo("start to get log upload command, domain:%s.", host.c_str());
        // Tested on each pass, since the host is fetched again after a failover. Without one there
        // is no server to ask.
        if (host.empty())
            return false;
        const std::string url = host + "/v2/api/commands?os_name=windows";
        qInfo() << "getLogUploadCommand" << ",url:" << url.c_str();
        const RestAnswer a = exchange(c, url, HTTP_GET, "GET", nullptr);
        if (a.curlCode != 0) {
            qInfo("[%s] ret=%d.", "getLogUploadCommand", a.curlCode);
            return false;
        }
        qInfo() << "getLogUploadCommand" << "d:" << a.status << ",response:" << a.body.c_str();
        if (a.status == 200) {
            qInfo("successful to get the log upload command, data is %s", a.body.c_str());
            command = QString::fromStdString(a.body);
            return true;
        }
        if (!failOverRoute(c.route, ServerKind::Log, a.status, "getLogUploadCommand"))
            return false;
    }
}

// Common part of the black-list and white-list calls. white selects the path ending, the "whole"
// field, the closing line feed and some of the logging; the request and its retries are the same
// for both.
bool MeetingServerApiHelper::listChange(ChatroomBlackOption& option, bool white)
{
    const Config c = config();
    const char* call = white ? "updateWhiteList" : "updateBlackList";
    const std::string tail = white ? "/white" : "/black";
    QJsonObject body;
    // An empty list leaves the "users" key out instead of sending an empty array.
    if (!option.users.empty()) {
        QJsonArray users;
        for (const BlackListUser& u : option.users) {
            users.append(QJsonObject{{"uid", QString::fromStdWString(u.uid)},
                                     {"user_id", QString::fromStdWString(u.userId)},
                                     {"username", QString::fromStdWString(u.userName)}});
        }
        body.insert("users", users);
    }
    body.insert("operator_id", q(option.operatorId));
    body.insert("operator_name", q(option.operatorName));
    if (white)
        body.insert("whole", option.whole);
    std::string text = compact(body);
    if (!white)
        text += '\n';  // the black-list body is written the jsoncpp way, with a closing line feed
    qInfo() << call << "post fileds:" << text.c_str();
    const std::string segments = encodeUrlPart(option.conferenceId) + "/" + encodeUrlPart(option.roomId) + "/" +
                                 encodeUrlPart(option.conferenceUid);
    // The group path needs both the flag and an id. A group option without an id falls back to the
    // plain chatroom path, whereas sendChatMessage() stays on the group path in that case.
    const std::string path = option.isGroup && !option.groupId.empty()
                                 ? "/v2/api/group/chatroom/" + segments + "/" + encodeUrlPart(option.groupId) + tail
                                 : "/v2/api/chatroom/" + segments + tail;
    for (;;) {
        const std::string url = routeHost(c.route, ServerKind::Extend, c.extendServerUrl) + path;
        DbgPrint("[%s] url=%s.", call, url.c_str());
        // Adding is a POST and the other direction a PUT, with the same address and body; the
        // method alone tells the server which is meant.
        const RestAnswer a = option.isAdd ? exchange(c, url, HTTP_POST, "POST", &text)
                                      : exchange(c, url, HTTP_PUT, "PUT", &text);
        if (a.curlCode != 0) {
            DbgPrint("[%s] ret=%d.", call, a.curlCode);
            return false;
        }
        qInfo() << call << "d:" << a.status << ",response:" << a.body.c_str();
        if (white)
            DbgPrint("[%s] response code=%d, content=%s.", call, a.status, a.body.substr(0, 100).c_str());
        if (a.status == 200)
            return true;
        if (failOverRoute(c.route, ServerKind::Extend, a.status, call))
            continue;
        if (!white)
            qInfo() << "updateBlackList" << "ret:" << a.status << ", return false!";
        return false;
    }
}

bool MeetingServerApiHelper::updateBlackList(ChatroomBlackOption& option) { return listChange(option, false); }

bool MeetingServerApiHelper::updateWhiteList(ChatroomBlackOption& option) { return listChange(option, true); }

// Sends one chat message in a single attempt. It uses the configured extend server directly,
// without routeHost() or failOverRoute(), so a refused message is not sent a second time here. The
// HttpResult argument is left untouched; callers have the return value to go by.
bool MeetingServerApiHelper::sendChatMessage(ChatMessageOption& option, HttpResult& /*result*/)
{
    const Config c = config();
    const std::string segments = encodeUrlPart(option.conferenceId) + "/" + encodeUrlPart(option.roomId) + "/" +
                                 encodeUrlPart(option.conferenceUid);
    std::string path;
    // Three addresses are possible: plain chatroom, group with its id as an extra segment, and
    // group without an id. For segments "1/2/3" and group "9", the second is
    // "/v2/api/group/chatroom/1/2/3/9/messages".
    if (!option.isGroup)
        path = "/v2/api/chatroom/" + segments + "/messages";
    else if (!option.groupId.empty())
        path = "/v2/api/group/chatroom/" + segments + "/" + encodeUrlPart(option.groupId) + "/messages";
    else
        path = "/v2/api/group/chatroom/" + segments + "/messages";
    const std::string url = c.extendServerUrl + path;
    DbgPrint("[%s] url=%s.", "sendChatMessage", url.c_str());
    const QJsonObject body{{"platform", q(option.platform)}, {"deviceId", q(option.deviceId)},
                           {"pid", q(option.pid)},           {"id", q(option.id)},
                           {"uid", q(option.uid)},           {"thirdPartyUid", q(option.thirdPartyUid)},
                           {"name", q(option.name)},         {"avatar", q(option.avatar)},
                           {"role", q(option.role)},         {"uc-uid", q(option.ucUid)},
                           {"mox-app-id", q(option.appId)},  {"tag", q(option.tag)},
                           {"content", q(option.content)},   {"type", q(option.type)},
                           {"scene_id", q(option.sceneId)}};
    const std::string text = compact(body);
    // The body carries the message text: it is not logged.
    qInfo() << "sendChatMessage" << "post fileds:" << "<" << text.size() << "bytes>";
    const RestAnswer a = exchange(c, url, HTTP_POST, "POST", &text);
    if (a.curlCode != 0) {
        DbgPrint("[%s] ret=%d.", "sendChatMessage", a.curlCode);
        return false;
    }
    qInfo() << "sendChatMessage" << "d:" << a.status << ",response:" << a.body.c_str();
    return a.status == 200;
}

// Starts the live broadcast of a conference. The host comes from GetMeetingServerRoute() or, when
// that is empty, from the configured route. The first failure on such a host earns one more
// attempt without asking failOverRoute(), which then decides about further ones.
bool MeetingServerApiHelper::startLive(QString conferenceId, StartLiveOption& option, HttpResult& result)
{
    const Config c = config();
    QJsonObject body{{"participantId", q(option.participantId)},
                     {"nick_name", q(option.nickName)},
                     {"name", q(option.name)},
                     {"summary", q(option.summary)},
                     {"business_extension", QJsonObject{{"if_link", option.ifLink ? 1 : 0}}}};
    if (!option.bannerId.empty())
        body.insert("banner_id", q(option.bannerId));
    const std::string text = compact(body);
    std::string host = GetMeetingServerRoute(conferenceNumber(conferenceId.toStdString()));
    bool firstOnRoute = !host.empty();
    if (host.empty())
        host = routeHost(c.route, ServerKind::Meeting, std::string());
    for (;;) {
        const std::string url = QString("%1/v2/api/conferences/%2/start")
                                    .arg(q(host), q(encodeUrlPart(conferenceId.toStdString())))
                                    .toStdString();
        qInfo() << "startLive" << ",url:" << url.c_str();
        qInfo() << "startLive" << "post fileds:" << text.c_str();
        const RestAnswer a = exchange(c, url, HTTP_POST, "POST", &text);
        // A failed transfer is logged and does not end the call; it is treated below like a
        // refused request and can move on to another host.
        if (a.curlCode != 0)
            DbgPrint("[%s] ret=%d.", "startLive", a.curlCode);
        qInfo() << "startLive" << "d:" << a.status << ",response:" << a.body.c_str();
        DbgPrint("[%s] response code=%d, content=%s.", "startLive", a.status, a.body.substr(0, 100).c_str());
        if (a.status == 200)
            return true;
        parseError(a.body, result);
        if (firstOnRoute) {
            qInfo() << "startLive" << "ret:" << a.status << ",try next ,goto label_retry!";
            firstOnRoute = false;
            // Without a route the extra attempt goes to the same host again.
            if (c.route)
                host = routeHost(c.route, ServerKind::Meeting, std::string());
            continue;
        }
        if (failOverRoute(c.route, ServerKind::Meeting, a.status, "startLive")) {
            host = routeHost(c.route, ServerKind::Meeting, std::string());
            continue;
        }
        return false;
    }
}

// Ends the live broadcast. The host is chosen as in startLive(), but there is no extra attempt:
// the first failure already goes to failOverRoute(), and the call ends if that declines.
bool MeetingServerApiHelper::stopLive(QString conferenceId, StopLiveOption& option, HttpResult& result)
{
    const Config c = config();
    const std::string text = compact(QJsonObject{{"participantId", q(option.participantId)}});
    std::string host = GetMeetingServerRoute(conferenceNumber(conferenceId.toStdString()));
    if (host.empty())
        host = routeHost(c.route, ServerKind::Meeting, std::string());
    for (;;) {
        const std::string url = QString("%1/v2/api/conferences/%2/end")
                                    .arg(q(host), q(encodeUrlPart(conferenceId.toStdString())))
                                    .toStdString();
        qInfo() << "stopLive" << ",url:" << url.c_str();
        qInfo() << "stopLive" << "post fileds:" << text.c_str();
        const RestAnswer a = exchange(c, url, HTTP_POST, "POST", &text);
        if (a.curlCode != 0)
            DbgPrint("[%s] ret=%d.", "stopLive", a.curlCode);
        qInfo() << "stopLive" << "d:" << a.status << ",response:" << a.body.c_str();
        DbgPrint("[%s] response code=%d, content=%s.", "stopLive", a.status, a.body.substr(0, 100).c_str());
        if (a.status == 200)
            return true;
        parseError(a.body, result);
        if (failOverRoute(c.route, ServerKind::Meeting, a.status, "stopLive")) {
            // The host is kept outside the loop, so it has to be fetched again after a failover;
            // otherwise the next pass would ask the same server.
            host = routeHost(c.route, ServerKind::Meeting, std::string());
            continue;
        }
        return false;
    }
}

// Loads the tenant settings from disk in two steps: readItemConfigFile() finds and parses the
// file, and applyItemConfig() fills the three targets. true means that the file could be opened; a
// function_config that cannot be parsed is sent to the log server and still gives true.
bool MeetingServerApiHelper::getTenantInfoFromFile(QString appFolder, QString environment, QString uid,
                                                   TenantInfo& info, CodecConfig& codec, OtherConfig& other)
{
    QJsonObject config;
    if (!readItemConfigFile(std::move(appFolder), std::move(environment), std::move(uid), config))
        return false;
    if (!applyItemConfig(config, info, codec, other))
        postErrorLog(QString(), "ERROR-CONFIG-PARSER-FAIL", "function_config is no JSON", QString());
    return true;
}

// Finds the configuration file for a user and parses it into config, which is emptied first. false
// means a refused name or a file that cannot be opened. A file with malformed JSON gives true and
// an empty object, which applyItemConfig() then treats as having no sections.
bool MeetingServerApiHelper::readItemConfigFile(QString appFolder, QString environment, QString uid,
                                                QJsonObject& config)
{
    config = QJsonObject();
    // These two environments use the bare file name. Any other is put in front of it: "test" gives
    // "testitemConfig.json".
    if (environment == "release" || environment == "product")
        environment.clear();
    // absolutePath() drops the last component, so base is the folder that contains this
    // application's data folder, and appFolder selects a folder inside it.
    const QString base =
        QFileInfo(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).absolutePath();
    const QString fileName = environment + "itemConfig.json";
    // Folder names come from the caller; refuse ones that would step out of the DB folder.
    const auto safe = [](const QString& part) {
        // Refuses a name that contains a separator or is exactly "." or "..". The environment is
        // covered as well, being part of fileName. An empty name passes.
        return !part.contains('/') && !part.contains('\\') && part != ".." && part != ".";
    };
    if (!safe(appFolder) || !safe(uid) || !safe(fileName)) {
        qDebug() << "could't open projects json";
        return false;
    }
    // The user's own file comes first, the shared one second. With appFolder "app" and uid "42"
    // that is app/DB/42/itemConfig.json, then app/DB/itemConfig.json. With an empty uid,
    // cleanPath() folds the double slash and both are the same file.
    QString path = QDir::cleanPath(base + "/" + appFolder + "/DB/" + uid + "/" + fileName);
    if (!QFileInfo::exists(path))
        path = QDir::cleanPath(base + "/" + appFolder + "/DB/" + fileName);
    qInfo() << "itemconfig path:" << path;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug() << "could't open projects json";
        return false;
    }
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &err);
    if (err.error == QJsonParseError::NoError && doc.isObject())
        config = doc.object();
    return true;
}

// Passes up to three sections to their parsers. Each section is a string holding JSON of its own,
// not a nested object. A missing section leaves its target unchanged, and the return value
// reflects function_config alone, being true when that section is absent.
bool MeetingServerApiHelper::applyItemConfig(const QJsonObject& o, TenantInfo& info, CodecConfig& codec,
                                             OtherConfig& other)
{
    bool parsed = true;
    if (o.contains("function_config"))
        parsed = TenantJsonParser(info, o.value("function_config").toString());
    if (o.contains("code_config"))
        CodecJsonParser(codec, o.value("code_config").toString());
    if (o.contains("other_config"))
        OtherJsonParser(other, o.value("other_config").toString());
    return parsed;
}

}  // namespace ZUVSDK
