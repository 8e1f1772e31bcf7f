/*
 * Probes the machine for its kernel release and product name and lays the result out as the nested
 * sdk, os and runtime object of the user agent. BuildClientSystemInfo puts a fallback in place of
 * a probe that fails, so UserAgentMessage can copy the fields without checking them.
 */
#include "ClientSystemInfo.h"

#include <sys/utsname.h>

#include <cstdio>
#include <fstream>

#ifndef ZUV_APP_VERSION
#define ZUV_APP_VERSION "1.0.0"
#endif

namespace zuv::rtc::conference {

ClientSystemInfo BuildClientSystemInfo()
{
    ClientSystemInfo info;
    info.os_name = "Linux";
    int major = 0, minor = 0, patch = 0;
    utsname names{};
    // sscanf stops at the first mismatch and leaves the rest at zero: "5.15.0-91-generic" gives
    // 5.15.0, "6.1-rc3" gives 6.1.0, and a failed uname gives 0.0.0.
    if (uname(&names) == 0) std::sscanf(names.release, "%d.%d.%d", &major, &minor, &patch);
    // Three ints of up to 11 characters, two dots and the terminator need 36 bytes, so nothing is
    // cut.
    char version[48];
    std::snprintf(version, sizeof version, "%d.%d.%d", major, minor, patch);
    info.os_version = version;
    // If the file cannot be opened, getline fails and the model becomes "Unknown", as it does for
    // an empty first line.
    std::ifstream model("/sys/devices/virtual/dmi/id/product_name");
    if (!std::getline(model, info.hardware_model) || info.hardware_model.empty())
        info.hardware_model = "Unknown";
    info.app_version = ZUV_APP_VERSION;
    info.app_name = "ZUVMeeting";
    return info;
}

sio::message::ptr UserAgentMessage(const ClientSystemInfo& info)
{
    auto sdk = sio::object_message::create();
    sdk->get_map()["type"] = sio::string_message::create(info.sdk_type);
    sdk->get_map()["version"] = sio::string_message::create(info.sdk_version);
    auto os = sio::object_message::create();
    os->get_map()["name"] = sio::string_message::create(info.os_name);
    os->get_map()["version"] = sio::string_message::create(info.os_version);
    os->get_map()["model"] = sio::string_message::create(info.hardware_model);
    // The key is left out for an empty list, so a reader that finds it has at least one entry.
    if (!info.resolutions.empty()) {
        auto list = sio::array_message::create();
        for (const auto& r : info.resolutions) list->get_vector().push_back(sio::string_message::create(r));
        os->get_map()["resolutions"] = list;
    }
    auto runtime = sio::object_message::create();
    runtime->get_map()["name"] = sio::string_message::create(info.runtime_name);
    runtime->get_map()["version"] = sio::string_message::create(info.runtime_version);
    runtime->get_map()["appVersion"] = sio::string_message::create(info.app_version);
    runtime->get_map()["appPackageName"] = sio::string_message::create(info.app_name);
    auto agent = sio::object_message::create();
    agent->get_map()["sdk"] = sdk;
    agent->get_map()["os"] = os;
    agent->get_map()["runtime"] = runtime;
    return agent;
}

}  // namespace zuv::rtc::conference
