#pragma once

// Plain value records that cross the RTC event interface. Texts are zero-terminated UTF-8 in fixed fields.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace zuv::rtc {

// Copies a UTF-8 text into a fixed field: a longer text is cut to fit with its terminator, never in the
// middle of a character. A null text gives an empty field.
inline void copyText(char* field, std::size_t width, const char* text)
{
    if (width == 0)
        return;
    if (!text) {
        field[0] = '\0';
        return;
    }
    std::size_t n = std::strlen(text);
    if (n > width - 1) {
        n = width - 1;
        // Step back over continuation bytes so a multi-byte character is dropped whole.
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
            --n;
    }
    std::memcpy(field, text, n);
    field[n] = '\0';
}

template <std::size_t N>
inline void copyText(char (&field)[N], const char* text)
{
    copyText(field, N, text);
}

template <std::size_t N>
inline void copyText(char (&field)[N], std::string_view text)
{
    // string_view may lack a terminator: go through a bounded copy.
    std::size_t n = text.size() < N - 1 ? text.size() : N - 1;
    if (text.size() > N - 1) {
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
            --n;
    }
    if (n > 0)  // an empty view may carry no buffer at all
        std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

// The joined channel.
struct ChannelInfo {
    char channelId[65] = {};
    char conferenceId[65] = {};
    bool forceAudioMuted = false;
    bool allowUnmuteBySelf = false;
    char owner[64] = {};
    bool isRecording = false;
    bool isCloudRecording = false;
    bool isLocalRecording = false;
    char cloudRecordingId[64] = {};
    char localRecordPermission[64] = {};  // "all", "assign" or another value
    bool isLiveCasting = false;
    bool isLocked = false;
    char createTime[64] = {};
    char extension[2048] = {};  // JSON text
    char roomMode[64] = {};     // "class", "meeting"
    bool isStage = false;
    int32_t linkNum = 0;
    bool isMulticamera = false;
    int32_t discussionBoardId = 1;
    int32_t iGroupId = -1;
    int32_t discussionStatus = 0;  // 1 started, 2 exited, 3 finished, 0 other
    uint64_t joinId = 0;           // the JoinParams::joinId of the join this channel answers
};

// One RTC participant.
struct UserInfo {
    char userId[128] = {};
    char participantId[128] = {};
    char reserved[128] = {};  // kept empty; holds the record's layout for the engine library
    char role[16] = {};  // "presenter", "guest", "viewer", "sip"
    char nickName[128] = {};
    char handUp[8] = {};
    char deviceType[8] = {};
    bool audioPermission = false;
    bool videoPermission = false;
    char extension[1536] = {};  // JSON text
    bool freeLayoutPermission = false;
    char extraInfo[512] = {};  // JSON text
    bool localRecordPermission = false;
    bool cloudRecordPermission = false;
    uint64_t joinTime = 0;
    int32_t networkQuality = 0;
    bool onStage = false;
};

// Statistics records: nothing in the system fills or reads their content yet.
struct LocalVideoStats {
    int32_t sentBitrate = 0;
    int32_t sentFrameRate = 0;
};
struct RemoteVideoStats {
    int32_t receivedBitrate = 0;
    int32_t receivedFrameRate = 0;
};
struct LocalAudioStats {
    int32_t sentBitrate = 0;
};
struct RemoteAudioStats {
    int32_t receivedBitrate = 0;
};

enum VIDEO_SOURCE_TYPE : int { VIDEO_SOURCE_CAMERA = 0, VIDEO_SOURCE_SCREEN = 1 };

struct VideoFrame {
    int32_t width = 0;
    int32_t height = 0;
    const uint8_t* data = nullptr;
};

enum INTERFACE_ID_TYPE : int { INTERFACE_ID_NONE = 0 };

struct LogConfig {
    int32_t level = 0;
};

class IVideoFrameGenerator {
public:
    virtual ~IVideoFrameGenerator() = default;
};

}  // namespace zuv::rtc
