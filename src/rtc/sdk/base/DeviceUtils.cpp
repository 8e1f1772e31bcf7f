/*
 * Answers camera questions from the platform's capture device list and picks the format nearest to
 * a requested size. Each query fetches the list anew, so nothing is cached or shared between
 * calls. GetBestCameraFormat works only on the resolutions passed in, such as those from
 * VideoCapturerSupportedResolutions.
 */
#include "DeviceUtils.h"

#include <cstdlib>

#include "platform/capture/VideoCapture.h"
#include "platform/webrtc/WebRtcLog.h"

namespace zuv::rtc::base {

namespace {

// Tells whether value should replace best. While best is below the target, anything higher wins,
// however far above it lands; once best reaches the target, only a smaller value still at or above
// the target wins. For target 720, the sequence 480, 720, 1080 starting from 0 takes 480, then
// 720, and refuses 1080. Equal values never win, which lets the caller compare widths instead.
bool wins(long long value, long long best, long long target)
{
    const long long d = value - target;
    const long long db = best - target;
    return value != best && ((d >= 0 && d <= std::llabs(db)) || (db < 0 && d >= db));
}

}  // namespace

std::vector<std::string> DeviceUtils::VideoCapturerIds()
{
    std::vector<std::string> ids;
    for (const auto& device : zuv::capture::listCaptureDevices()) ids.push_back(device.uniqueId);
    return ids;
}

// The index is a position in the list as it is now, the same numbering VideoCapturerList uses; it
// may no longer fit after cameras are plugged in or removed.
int DeviceUtils::GetVideoCaptureDeviceIndex(const std::string& uniqueId)
{
    const auto devices = zuv::capture::listCaptureDevices();
    for (std::size_t i = 0; i < devices.size(); ++i) {
        if (devices[i].uniqueId == uniqueId) return static_cast<int>(i);
    }
    return -1;
}

std::vector<Resolution> DeviceUtils::VideoCapturerSupportedResolutions(const std::string& cameraId)
{
    std::vector<Resolution> resolutions;
    const auto devices = zuv::capture::listCaptureDevices();
    auto add = [&](const zuv::capture::CaptureDevice& device) {
        for (const auto& c : device.capabilities) {
            // The sizes become unsigned below, where a negative one would turn into a huge value.
            if (c.width <= 0 || c.height <= 0) {
                ZUV_RTC_LOG(Warning, "VideoCapturerSupportedResolutions: Failed to get capability.");
                continue;
            }
            resolutions.push_back(
                {static_cast<std::uint64_t>(c.width), static_cast<std::uint64_t>(c.height)});
        }
    };
    for (const auto& device : devices) {
        if (device.uniqueId == cameraId) add(device);
    }
    // Also reached when the id matched but gave no usable size. Only the first device with that
    // name is used.
    if (resolutions.empty()) {
        for (const auto& device : devices) {
            if (device.name == cameraId) {
                add(device);
                break;
            }
        }
    }
    return resolutions;
}

// Height decides first, and a winning height brings its own width along. For target 960x720, the
// list 640x480, 1280x720, 960x720 moves through each entry and ends at 960x720. An empty list
// gives 0x0.
std::pair<int, int> DeviceUtils::GetBestCameraFormat(const std::vector<Resolution>& resolutions,
                                                     int targetWidth, int targetHeight)
{
    long long bestWidth = 0, bestHeight = 0;
    for (const auto& r : resolutions) {
        const auto w = static_cast<long long>(r.width);
        const auto h = static_cast<long long>(r.height);
        if (wins(h, bestHeight, targetHeight)) {
            bestWidth = w;
            bestHeight = h;
        } else if (h == bestHeight && wins(w, bestWidth, targetWidth)) {
            bestWidth = w;
        }
    }
    ZUV_RTC_LOG(Info, "GetBestCameraFormat: Best camera format: " << bestWidth << "x" << bestHeight);
    return {static_cast<int>(bestWidth), static_cast<int>(bestHeight)};
}

// Ids and names are cut to 255 bytes; shorter ones are kept whole.
std::vector<CapturerEntry> DeviceUtils::VideoCapturerList()
{
    std::vector<CapturerEntry> entries;
    const auto devices = zuv::capture::listCaptureDevices();
    for (std::size_t i = 0; i < devices.size(); ++i)
        entries.push_back(
            {static_cast<int>(i), devices[i].uniqueId.substr(0, 255), devices[i].name.substr(0, 255)});
    return entries;
}

}  // namespace zuv::rtc::base
