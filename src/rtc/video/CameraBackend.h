#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/media/VideoFrame.h"

namespace zuv::rtc {

struct CameraDevice {
    std::string uniqueId;
    std::string name;
};

struct CameraFormat {
    int width = 0;
    int height = 0;
    std::string pixelFormat;  // FourCC as text, e.g. "420v", "yuvs", "I420"
    double minFps = 0;        // the format's slowest and fastest rates
    double maxFps = 0;
};

// Where camera pictures come from: the devices, their formats, one running capture at a time.
// Frames arrive on the back end's own delivery thread.
class CameraBackend {
public:
    using FrameHandler = std::function<void(const media::VideoFrame&)>;
    virtual ~CameraBackend() = default;
    virtual std::vector<CameraDevice> devices() = 0;
    virtual std::vector<CameraFormat> formats(const std::string& uniqueId) = 0;
    // fps is a lower bound: the device may deliver faster, as the format allows, never slower.
    virtual bool start(const std::string& uniqueId, const CameraFormat& format, int fps,
                       FrameHandler handler) = 0;
    virtual void stop() = 0;
};

// The rate a camera runs at for a format when asked for at least fps: the format's own
// fastest, unless that is slower than asked.
int cameraDeliveryRate(const CameraFormat& format, int fps);

// A back end over the machine's cameras (src/platform/capture: V4L2, or its synthetic
// test-pattern camera where none exists). Each capturer takes its own.
std::shared_ptr<CameraBackend> makePlatformCameraBackend();

}  // namespace zuv::rtc
