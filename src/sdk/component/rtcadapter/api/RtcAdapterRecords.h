#pragma once

// Parameter records the workflow fills for the RTC adapter.

#include <cstdint>
#include <string>

namespace ZUVSDK {

// Start-up record of a meeting; the adapter reads only isSinglePc.
struct RtcContext {
    bool isSinglePc = false;
};

// Join record; the adapter reads only the display name.
struct JoinParams {
    std::string nickName;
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

struct ZuvScreenCaptureParameters {
    int32_t width = 0;
    int32_t height = 0;
    int32_t frameRate = 0;
    int32_t bitrate = 0;
};

struct ZuvRectangle {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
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
