#pragma once

#include "platform/media/VideoFrame.h"

#include <memory>

namespace zuv::rtc {

// Receives the frames a processor has finished, on the thread that finished them.
class ZUVVideoProcessorDelegate {
public:
    virtual ~ZUVVideoProcessorDelegate() = default;
    virtual void onProcessedVideoFrame(const media::VideoFrame& frame) = 0;
};

// What a video source hands its captured frames to while a processor is installed.
class ZUVVideoProcessorInterface {
public:
    virtual ~ZUVVideoProcessorInterface() = default;
    virtual void setVideoProcessorDelegate(std::weak_ptr<ZUVVideoProcessorDelegate> delegate) = 0;
    virtual void onVideoFrame(const media::VideoFrame& frame) = 0;
};

}  // namespace zuv::rtc
