#pragma once

#include "platform/media/VideoFrame.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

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
    virtual bool start(const std::string& uniqueId, const CameraFormat& format, int fps, FrameHandler handler) = 0;
    virtual void stop() = 0;
};

// The process-wide back end the camera capturers use; the synthetic camera until one is set.
std::shared_ptr<CameraBackend> defaultCameraBackend();
void setDefaultCameraBackend(std::shared_ptr<CameraBackend> backend);

}  // namespace zuv::rtc
