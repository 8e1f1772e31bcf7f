/*
 * Collects the client's self-description from uname, the DMI product name, GStreamer's version and
 * build-time macros. Every source has a fallback or needs none, so a result is always returned;
 * the resolutions list is left empty.
 */
#include "ClientSystemInfo.h"

#include <gst/gst.h>
#include <sys/utsname.h>

#include <cstdio>
#include <fstream>

namespace zuv::rtc::base {
namespace detail {

std::string FormatOsVersion(const std::string& release)
{
    // sscanf stops at the first mismatch and leaves the rest at 0: "5.15-rc1" gives "5.15.0", and
    // text without a leading number gives "0.0.0".
    int major = 0, minor = 0, patch = 0;
    std::sscanf(release.c_str(), "%d.%d.%d", &major, &minor, &patch);
    char text[48];
    std::snprintf(text, sizeof text, "%d.%d.%d", major, minor, patch);
    return text;
}

std::string DeviceModelOrUnknown(const std::string& model)
{
    const auto first = model.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return "Unknown";
    const auto last = model.find_last_not_of(" \t\r\n");
    return model.substr(first, last - first + 1);
}

}  // namespace detail

ClientSystemInfo BuildClientSystemInfo()
{
    ClientSystemInfo info;
    info.sdkType = "C++";
    info.sdkVersion = "4.3";
    utsname names{};
    if (uname(&names) == 0) {
        info.osName = names.sysname;
        info.osVersion = detail::FormatOsVersion(names.release);
    } else {
        info.osName = "Linux";
        info.osVersion = "0.0.0";
    }
    // If the file is missing or unreadable the text stays empty and becomes "Unknown".
    std::string model;
    std::ifstream productName("/sys/class/dmi/id/product_name");
    std::getline(productName, model);
    info.deviceModel = detail::DeviceModelOrUnknown(model);
    // The media runtime is GStreamer's webrtcbin with our own codecs.
    info.runtimeName = "GStreamer webrtcbin";
    // The nano part is fetched because the call takes four outputs, but it is not reported.
    guint major = 0, minor = 0, micro = 0, nano = 0;
    gst_version(&major, &minor, &micro, &nano);
    info.runtimeVersion = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(micro);
    info.appVersion = ZUV_APP_VERSION;
    info.appPackageName = ZUV_APP_NAME;
    return info;
}

}  // namespace zuv::rtc::base
