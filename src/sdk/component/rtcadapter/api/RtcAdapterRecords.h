#pragma once

// Parameter records the workflow fills for the RTC adapter.

#include <cstdint>
#include <string>

namespace ZUVSDK {

// Start-up record of a meeting; the adapter reads only isSinglePc.
struct RtcContext {
    bool isSinglePc = false;
    bool logOutput = true;  // the general setting "log output"
};

// Join record; the adapter reads only the display name.
struct JoinParams {
    std::string nickName;
    uint64_t joinId = 0;  // handed back in the channel's success, so a late one is told from the current join
};

struct ZuvVideoEncoderConfiguration {
    int32_t width = 0;
    int32_t height = 0;
    int32_t frameRate = 0;
    int32_t bitrate = -1;
};

struct ZUVLiveStreamInfo {
    std::string appId;
    std::string businessType;
    std::string userId;
    std::string nickName;
    std::string name;
    std::string token;
    std::string bannerId;
};

// Capture request of a share; this engine takes only the window or display and reads none of it.
struct ZuvScreenCaptureParameters {
    int32_t width = 0;
    int32_t height = 0;
    int32_t frameRate = 0;
    int32_t reserved = 0;
    bool captureMouse = false;
    bool directXCapture = false;
    bool aeroModeOff = false;
    bool layeredWindowsCapture = false;
};

// Same four integers as ZUVSDK::tagRectangle.
struct ZuvRectangle {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

struct ZuvVideoCanvas {
    void* view = nullptr;
    int renderMode = 0;
    std::string userId;
    std::string streamId;
    bool flag = false;
};

enum VIDEO_FORMAT : int { VIDEO_FORMAT_I420 = 0 };

}  // namespace ZUVSDK
