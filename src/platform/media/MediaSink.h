#pragma once

#include "AudioFrame.h"
#include "VideoFrame.h"

namespace zuv::media {

// Receives frames on the thread that produced them (capture, decode); must not block long.
class VideoSinkInterface {
public:
    virtual ~VideoSinkInterface() = default;
    virtual void onFrame(const VideoFrame& frame) = 0;
};

class AudioSinkInterface {
public:
    virtual ~AudioSinkInterface() = default;
    virtual void onAudioFrame(const AudioFrame& frame) = 0;
};

// What a sink would like to receive; a source may scale or drop to honour it.
struct VideoSinkWants {
    int maxPixelCount = 0;  // 0: no limit
    int maxFramerate = 0;   // 0: no limit
};

}  // namespace zuv::media
