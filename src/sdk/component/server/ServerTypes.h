#pragma once

// Records handed to and filled by the REST clients of the meeting and user servers.

#include <cstdint>
#include <string>
#include <vector>

namespace ZUVSDK {

// Error of one REST call; the caller zero-fills it. A successful call leaves it as it was.
struct HttpResult {
    char code[256] = {};
    char message[256] = {};
};

struct JoinConferenceOption {
    std::string plat;
    std::string from_device_detail;
    int32_t mute = 0;
    int32_t video = 0;
    std::string nick_name;
    std::string attendee_key;
    bool use_v3 = true;
};

// Credentials of an outside meeting service. appSecret and jwtToken live in memory only.
struct ZoomTicket {
    std::string jwtToken;
    std::string webDomain;
    std::string appKey;
    std::string appSecret;
    std::string userId;
    std::string userToken;
    std::string userZakToken;
};

struct Ticket {
    std::string hid;
    std::string join_url;
    std::string conference_name;
    std::string aid;
    std::string room_id;
    std::string token;  // RTC channel token
    ZoomTicket zoom;
};

struct CreateConferenceOption {
    std::string name;
    int conferenceType = 0;
    int ifAppoint = 0;
    int appMode = 1;
    bool ifMultiCameras = false;
    bool ifPublishMultiStream = false;
};

struct ConferenceInfo {
    std::string aid;
    std::string conferenceId;
    std::string joinUrl;
};

// -1 and the empty text mean "leave unchanged".
struct UpdateConferenceOption {
    std::string name;
    std::string host;
    int confLock = -1;
    int type = -1;
    int prompt = -1;
    int forceMute = -1;
    int forceVideo = -1;
    int mute = -1;
    int video = -1;
    int conferenceStatus = -1;
    int ifLink = -1;
    std::string extendJson;  // "extend_json": the text of a JSON object, sent as that object with "if_link"
    std::string rawBody;     // when set, the whole request body
};

struct UpdateUserOption {
    char nickName[256] = {};
};

struct BlackListUser {
    std::wstring uid;
    std::wstring userId;
    std::wstring userName;
};

struct ChatroomBlackOption {
    bool isAdd = true;
    std::string conferenceId;
    std::string roomId;
    std::string conferenceUid;
    std::vector<BlackListUser> users;
    std::string operatorId;
    std::string operatorName;
    bool whole = false;
    bool isGroup = false;
    std::string groupId;
};

struct ChatMessageOption {
    std::string conferenceId;
    std::string roomId;
    std::string conferenceUid;
    std::string platform;
    std::string deviceId;
    std::string pid;
    std::string id;
    std::string uid;
    std::string thirdPartyUid;
    std::string name;
    std::string avatar;
    std::string role;
    std::string ucUid;
    std::string appId;
    std::string tag;
    std::string content;
    std::string type;
    std::string sceneId;
    bool isGroup = false;
    std::string groupId;
};

struct StartLiveOption {
    std::string participantId;
    std::string nickName;
    std::string name;
    std::string summary;
    std::string bannerId;
    bool ifLink = false;
};

struct StopLiveOption {
    std::string participantId;
};

}  // namespace ZUVSDK
