#pragma once

#include <string>
#include <vector>

namespace zuv::rtc::base {

// What this client tells the signaling peer about itself (login and user-agent messages).
struct ClientSystemInfo {
    std::string sdkType;
    std::string sdkVersion;
    std::string osName;
    std::string osVersion;  // "major.minor.patch"
    std::string deviceModel;
    std::vector<std::string> resolutions;
    std::string runtimeName;
    std::string runtimeVersion;
    std::string appVersion;
    std::string appPackageName;
};

ClientSystemInfo BuildClientSystemInfo();

namespace detail {
// "major.minor.patch" from a kernel release text such as "6.1.0-18-amd64"; missing parts are 0.
std::string FormatOsVersion(const std::string& release);
// The trimmed model text, "Unknown" when empty.
std::string DeviceModelOrUnknown(const std::string& model);
}  // namespace detail

}  // namespace zuv::rtc::base
