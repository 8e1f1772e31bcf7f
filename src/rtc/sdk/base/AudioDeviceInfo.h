/*
 * Plain records that describe one audio device and pair a playout index with a recording index.
 */
#pragma once

#include <cstdint>

namespace zuv::rtc::base {

struct AudioDeviceInfo {
    std::int32_t index = 0;
    char name[128] = {};
    char guid[128] = {};
};

struct AudioDeviceParam {
    std::int32_t playoutIndex = 0;
    std::int32_t recordingIndex = 0;
};

}  // namespace zuv::rtc::base
