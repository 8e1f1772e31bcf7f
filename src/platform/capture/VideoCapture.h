#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/media/MediaSink.h"

namespace zuv::capture {

struct CaptureCapability {
    int width = 0;
    int height = 0;
    int maxFps = 0;  // the mode's shortest frame interval, as a rate
    int minFps = 0;  // its longest one
    bool operator==(const CaptureCapability&) const = default;
};

struct CaptureDevice {
    std::string uniqueId;  // stable: the device node's path, or the synthetic camera's id
    std::string name;      // what users read
    std::vector<CaptureCapability> capabilities;
};

// The unique id of the synthetic camera that stands in when the machine has none.
inline constexpr const char* kTestPatternCameraId = "zuv-test-pattern";
// A second synthetic camera, whose room is blue: offered beside the first only inside the test
// environment (ZUV_TEST_ENV_ROOT set) and only when ZUV_TEST_CAMERAS asks for 2, so a change of
// camera can be seen in a picture. Never in a user's own start.
inline constexpr const char* kSecondTestPatternCameraId = "zuv-test-pattern-2";

inline bool isTestPatternCamera(const std::string& uniqueId)
{
    return uniqueId == kTestPatternCameraId || uniqueId == kSecondTestPatternCameraId;
}

// Cameras of the machine (V4L2, listed through GStreamer), in a stable order. Without any,
// the list holds the synthetic test-pattern camera (and the second one, as told above).
std::vector<CaptureDevice> listCaptureDevices();

// One opened camera delivering I420 frames to a sink on its own thread.
class VideoCapturer {
public:
    // Null when no device has that unique id.
    static std::unique_ptr<VideoCapturer> open(const std::string& uniqueId);
    virtual ~VideoCapturer() = default;
    // The camera scales to the size asked for when it offers no exact mode and delivers at
    // capability.maxFps. The sink is not owned and must outlive stop().
    virtual bool start(const CaptureCapability& capability, media::VideoSinkInterface* sink) = 0;
    virtual void stop() = 0;
    virtual bool capturing() const = 0;
};

}  // namespace zuv::capture
