#pragma once

#include "ServerTypes.h"

#include <QJsonObject>
#include <QString>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class ZuvHttpClient;

namespace ZUVSDK {

class IAuthServiceExt;
class MeetingInfo;
struct RestAnswer;
class TenantInfo;
struct CodecConfig;
struct OtherConfig;
enum class ServerKind : int;

// Client of the meeting server's REST API (and of the record, extend and log servers). Every call is
// synchronous on the caller's thread, one fresh HTTP client per attempt, failing over across the
// route's hosts of its server kind on status 0, 429 and 5xx. Configuration may change while calls
// run (a token refresh reports new addresses), so it is kept under a lock and read as copies.
class MeetingServerApiHelper {
public:
    MeetingServerApiHelper();
    virtual ~MeetingServerApiHelper();
    MeetingServerApiHelper(const MeetingServerApiHelper&) = delete;
    MeetingServerApiHelper& operator=(const MeetingServerApiHelper&) = delete;

    virtual void setServerDomain(std::string url, std::string pathPrefix, std::string language);
    virtual void setServerRouteList(std::vector<QJsonObject>& routes);
    virtual void getLastError(std::string& code, std::string& message);
    virtual void setAuthService(IAuthServiceExt* service);
    virtual bool getInviteContent(std::string conferenceId, std::string aid, std::string nickName, MeetingInfo& info,
                                  HttpResult& result);
    virtual bool getConference(std::string conferenceId, MeetingInfo& info, HttpResult& result);
    virtual bool getTenantInfoFromFile(QString appFolder, QString environment, QString uid, TenantInfo& info,
                                       CodecConfig& codec, OtherConfig& other);
    // The two halves of getTenantInfoFromFile: the file's object (empty when it is no JSON object; false when
    // no file can be read), and its overlay onto the records (false when "function_config" is no JSON).
    virtual bool readItemConfigFile(QString appFolder, QString environment, QString uid, QJsonObject& config);
    static bool applyItemConfig(const QJsonObject& config, TenantInfo& info, CodecConfig& codec, OtherConfig& other);
    virtual bool startRecord(std::string conferenceId, std::string roomId, std::string name,
                             std::string participantId, bool cloud, HttpResult& result);
    virtual bool stopRecord(std::string conferenceId, std::string roomId, std::string recordId,
                            std::string participantId, bool cloud, HttpResult& result);
    virtual bool postErrorLog(QString uid, QString tag, QString message, QString extend);

    // Configuration the workflow sets after login.
    void setRoute(MeetingInfo* route);
    void setRecordServerUrl(const std::string& url);
    void setExtendServerUrl(const std::string& url);
    void setLogServerUrl(const std::string& url);
    void setErrorLogUid(const std::wstring& uid);
    std::string meetingServerUrl() const;
    std::string pathPrefix() const;
    std::string recordId() const;

    std::string GetMeetingServerRoute(uint64_t conferenceNumber);

    bool joinConference(std::string conferenceId, JoinConferenceOption& option, Ticket& ticket, MeetingInfo& info,
                        HttpResult& result);
    std::string getTime(HttpResult& result);
    static void parseConferenceInfo(QJsonObject& conference, MeetingInfo& info);

    std::string getPersonalConferenceId(HttpResult& result);
    bool createConference(CreateConferenceOption& option, ConferenceInfo& info, HttpResult& result);
    bool updateConference(std::string conferenceId, UpdateConferenceOption& option, HttpResult& result);
    std::string getMeetingTypes(HttpResult& result);

    bool replyApplyJoin(std::string conferenceId, bool accept, std::string uid, std::string userId,
                        std::string accountType, std::string userName, uint64_t bid);
    bool kickoutParticipant(QString conferenceId, int type, QString uid, HttpResult& result);
    bool getExtendInfo(QString segment1, QString segment2, QString segment3, QString segment4);

    void getResourcesList();
    bool getLogUploadCommand(QString& command);

    bool updateBlackList(ChatroomBlackOption& option);
    bool updateWhiteList(ChatroomBlackOption& option);
    bool sendChatMessage(ChatMessageOption& option, HttpResult& result);

    bool startLive(QString conferenceId, StartLiveOption& option, HttpResult& result);
    bool stopLive(QString conferenceId, StopLiveOption& option, HttpResult& result);

private:
    struct Config {
        std::string meetingServerUrl;
        std::vector<QJsonObject> routeList;
        std::string pathPrefix;
        std::string language;
        IAuthServiceExt* authService = nullptr;
        std::string recordServerUrl;
        std::string extendServerUrl;
        std::string logServerUrl;
        MeetingInfo* route = nullptr;
        std::wstring errorLogUid;
    };
    Config config() const;
    static RestAnswer exchange(const Config& c, const std::string& url, int method, const char* methodText,
                    const std::string* body);
    void errorLogIfCoded(const char* tag, const HttpResult& result);
    bool listChange(ChatroomBlackOption& option, bool white);

    mutable std::mutex m_lock;
    Config m_config;
    std::string m_lastErrorCode;     // never assigned by a call
    std::string m_lastErrorMessage;  // likewise
    std::string m_recordId;          // id of the running local recording
};

}  // namespace ZUVSDK
