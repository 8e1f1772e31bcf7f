#pragma once

// Result codes, enums and small records shared by every SDK interface.

#include <cstdint>

namespace ZUVSDK {

enum SDKError : int {
    SDKERR_SUCCESS = 0,
    SDKERR_REFUSED = 1,               // RTC adapter or participants controller missing
    SDKERR_CANNOT_BE_HOST = 2,
    SDKERR_INVALID_PARAMETER = 3,     // needed argument null/empty, or nothing to act on
    SDKERR_NO_SERVER_HELPER = 4,
    SDKERR_REQUEST_FAILED = 6,        // meeting-server request failed or cannot be made
    SDKERR_UNKNOWN_PARTICIPANT = 7,   // or a needed collaborator is missing
    SDKERR_NO_CAMERA = 11,
    SDKERR_NO_PERMISSION = 12,        // host rights needed, or the meeting has ended
    SDKERR_UNKNOWN = 13,
    SDKERR_NOT_INITIALIZED = 15,      // setting service or RTC adapter missing at start/join
    SDKERR_NO_RECORDING_DEVICE = 16,
    SDKERR_NO_CAMERA2 = 17,
    SDKERR_LOGIN_TYPE4 = 27,
    SDKERR_MUTED_BY_HOST = 26,
    SDKERR_OFF_STAGE = 28,
    SDKERR_WHITEBOARD_PUBLISHED = 29,
    SDKERR_TIMEOUT = 30,
};

enum LOGINSTATUS : int {
    LOGIN_IDLE = 0,
    LOGIN_SUCCESS = 2,
    LOGIN_FAILED = 3,
};

enum MeetingStatus : int {
    MEETING_STATUS_IDLE = 0,
    MEETING_STATUS_CONNECTING = 1,
    MEETING_STATUS_WAITINGFORHOST = 2,  // counts as in meeting; set by nothing
    MEETING_STATUS_INMEETING = 3,
    MEETING_STATUS_DISCONNECTING = 4,
    MEETING_STATUS_RECONNECTING = 5,
    MEETING_STATUS_FAILED = 6,
    MEETING_STATUS_ENDED = 7,
    MEETING_STATUS_LOCKED = 9,
    MEETING_STATUS_UNLOCKED = 10,
};

enum MeetingFailCode : int {
    MEETING_FAIL_NONE = 0,
    MEETING_FAIL_NETWORK_ERR = 1,
    MEETING_FAIL_PASSWORD_ERR = 4,
    MEETING_FAIL_SESSION_ERR = 5,
    MEETING_FAIL_MEETING_NOT_START = 7,
    MEETING_FAIL_MEETING_NOT_EXIST = 8,
    MEETING_FAIL_MEETING_USER_FULL = 9,
    MEETING_FAIL_MEETING_LOCKED = 12,
    MEETING_FAIL_SAME_DEVICE_TYPE = 13,
    MEETING_FAIL_WEB_REQUEST = 15,
    MEETING_FAIL_TOKEN_EXPIRED = 16,
    MEETING_FAIL_HUNG_UP_BY_HOST = 61,
    MEETING_FAIL_ACCOUNT = 100,
    MEETING_FAIL_AUTHORIZATION = 101,
    MEETING_FAIL_CAMERA_PUBLISH = 102,
    MEETING_FAIL_KICKED_OUT = 103,
    MEETING_FAIL_JOIN_FAILED = 104,
};

enum ServerDomainType : int {
    SERVER_DOMAIN_LOG = 1,
    SERVER_DOMAIN_MEETING = 2,
    SERVER_DOMAIN_RECORD = 3,
    SERVER_DOMAIN_NONE = 4,
    SERVER_DOMAIN_USER = 5,
    SERVER_DOMAIN_EXTEND = 6,
};

using StartType = int;    // 1 live viewing, 2 and 3 no device test
using DisplayMode = int;  // 1 the 2-D client runs the meeting, 0 the 3-D client

enum RoomMode : int { ROOM_MODE_MEETING = 1, ROOM_MODE_CLASS = 2 };

enum LeaveMeetingCmd : int { LEAVE_MEETING = 0, END_MEETING = 1 };

enum SharingStatus : int {
    Sharing_None = 0,
    Sharing_Self_Send_Begin = 2,
    Sharing_Self_Send_End = 3,
    Sharing_Other_Share_Begin = 4,
    Sharing_Other_Share_End = 5,
    Sharing_Pause = 7,
    Sharing_Resume = 8,
};

// Input of every video status report.
struct DeviceStatus {
    bool deviceError = false;
    bool muted = false;
    bool force = false;
    bool hostControl = false;
};

enum TrackType : int { TRACK_AUDIO = 0, TRACK_CAMERA = 1, TRACK_OTHER = 2 };

enum RecordingStatus : int { Recording_Start = 0, Recording_Stop = 1 };
using RecordingPrivilege = int;

enum LiveStatus : int {
    LIVE_STATUS_UNKNOWN = 0,
    LIVE_STATUS_LIVE = 1,
    LIVE_STATUS_BANNED = 5,
    LIVE_STATUS_BAN_LIFTED = 6,
    LIVE_STATUS_NOT_LIVE = 7,
};
using LiveStreamStatus = int;
using LinkStatus = int;

enum BREAKOUT_ROOM_STATUS : int {
    BREAKOUT_ROOM_STATUS_NONE = 0,
    BREAKOUT_ROOM_STATUS_STARTED = 1,
    BREAKOUT_ROOM_STATUS_EXITED = 2,
    BREAKOUT_ROOM_STATUS_FINISHED = 4,
};

enum BREAKOUT_ROOM_OPERATION : int { BREAKOUT_ROOM_INVITE = 0, BREAKOUT_ROOM_DISINVITE = 1 };

enum ExpelType : int { EXPEL_THIS_MEETING = 0, EXPEL_FOREVER = 1 };

enum LOG_LEVEL : int { LOG_LEVEL_DEBUG = 1, LOG_LEVEL_WARNING = 2, LOG_LEVEL_INFO = 3, LOG_LEVEL_ERROR = 5 };

enum SDK_LANGUAGE_ID : int { LANGUAGE_English = 1, LANGUAGE_Chinese_Simplified = 2 };

// Zoom of the shared screen in percent: 0, 50, 100, 150, 200 or 300.
using SharedZoomScale = int;
using VideoRenderType = int;
using REMOTE_VIDEO_STREAM_TYPE = int;
using VideoRenderElementType = int;  // 1, 2 (main canvas), 3
using SuppressBackgroundNoiseLevel = int;
using VirtualBGError = int;
using InviteStatus = int;

struct tagRectangle {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

struct tagVideoViewRect {
    const wchar_t* userId = nullptr;
    void* view = nullptr;
    tagRectangle rect;
};

// Chat room state handed to the chat listeners.
struct tagChatStatus {
    bool isAllMuted = false;
};

}  // namespace ZUVSDK
