#pragma once

#include <string>
#include <utility>
#include <vector>

#include "CommonTypes.h"

namespace zuv::rtc::base {

struct CapturerEntry {
    int index = 0;
    std::string uniqueId;
    std::string name;
};

// Camera queries of the SDK.
class DeviceUtils {
public:
    static std::vector<std::string> VideoCapturerIds();
    // -1 when no camera has that unique id.
    static int GetVideoCaptureDeviceIndex(const std::string& uniqueId);
    // By unique id, else by device name.
    static std::vector<Resolution> VideoCapturerSupportedResolutions(const std::string& cameraId);
    // The smallest height at or above the target wins; while the best is below the target
    // any height that is not lower does (widths decide between equal heights).
    static std::pair<int, int> GetBestCameraFormat(const std::vector<Resolution>& resolutions,
                                                   int targetWidth, int targetHeight);
    static std::vector<CapturerEntry> VideoCapturerList();
};

}  // namespace zuv::rtc::base
