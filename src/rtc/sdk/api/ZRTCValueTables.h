#pragma once

#include <cstdint>

#include "rtc/sdk/base/CommonTypes.h"
#include "rtc/sdk/base/Stream.h"

namespace zuv::rtc::api {

// Object-level values are plain numbers so that an unset value (0) and values outside the
// tables can be represented; the tables below turn them into native values and back.
using ZRTCAudioCodec = std::int32_t;   // 1 pcmu ... 9 asao, 10 unknown
using ZRTCVideoCodec = std::int32_t;   // 1 vp8, 2 vp9, 3 h264, 4 h265, 5 unknown
using ZRTCAudioSource = std::int32_t;  // 1 mic, 2 screen-cast, 3 file, 4 mcu, 5 unknown
using ZRTCVideoSource = std::int32_t;  // 1 camera, 2 screen-cast, 3 file, 4 mcu, 5 whiteboard, 6 unknown

enum class ZRTCTrackKind : std::int64_t { kUnknown = 0, kAudio = 1, kVideo = 2, kAudioAndVideo = 3 };

// A value outside a table converts to native 0; a native value outside it to the kind's unknown.
std::int32_t NativeAudioCodecValue(ZRTCAudioCodec value);
std::int32_t NativeVideoCodecValue(ZRTCVideoCodec value);
std::int32_t NativeAudioSourceValue(ZRTCAudioSource value);
std::int32_t NativeVideoSourceValue(ZRTCVideoSource value);
ZRTCAudioCodec ObjectAudioCodecValue(std::int32_t native);
ZRTCVideoCodec ObjectVideoCodecValue(std::int32_t native);
ZRTCAudioSource ObjectAudioSourceValue(std::int32_t native);
ZRTCVideoSource ObjectVideoSourceValue(std::int32_t native);

class ZRTCTrackKindConverter {
public:
    static base::TrackKind cppTrackKindForObjcTrackKind(std::int64_t kind);
    static ZRTCTrackKind objcTrackKindForCppTrackKind(base::TrackKind kind);
};

}  // namespace zuv::rtc::api
