/*
 * Assembles the login body's user agent as a message tree with three branches: sdk, os and
 * runtime. The sdk branch and the runtime's name and version come from fixed constants, while the
 * os branch and the app's version and package name are copied from the client info passed in.
 */
#include "UserAgent.h"

namespace zuv::rtc::conference {

namespace {
// These go to the server as they stand; changing one to match the real build changes what the
// server sees at login.
constexpr const char* kWireSdkType = "Objective-C";
constexpr const char* kWireSdkVersion = "4.3";
constexpr const char* kWireRuntimeName = "WebRTC";
constexpr const char* kWireRuntimeVersion = "76";
}  // namespace

sio::message::ptr UserAgentMessage(const base::ClientSystemInfo& info)
{
    auto sdk = sio::object_message::create();
    sdk->get_map()["type"] = sio::string_message::create(kWireSdkType);
    sdk->get_map()["version"] = sio::string_message::create(kWireSdkVersion);
    auto os = sio::object_message::create();
    os->get_map()["name"] = sio::string_message::create(info.osName);
    os->get_map()["version"] = sio::string_message::create(info.osVersion);
    os->get_map()["model"] = sio::string_message::create(info.deviceModel);
    // With no resolutions the key is left out altogether, so the receiver sees no empty array.
    if (!info.resolutions.empty()) {
        auto list = sio::array_message::create();
        for (const auto& r : info.resolutions) list->get_vector().push_back(sio::string_message::create(r));
        os->get_map()["resolutions"] = list;
    }
    auto runtime = sio::object_message::create();
    runtime->get_map()["name"] = sio::string_message::create(kWireRuntimeName);
    runtime->get_map()["version"] = sio::string_message::create(kWireRuntimeVersion);
    runtime->get_map()["appVersion"] = sio::string_message::create(info.appVersion);
    runtime->get_map()["appPackageName"] = sio::string_message::create(info.appPackageName);
    auto agent = sio::object_message::create();
    agent->get_map()["sdk"] = sdk;
    agent->get_map()["os"] = os;
    agent->get_map()["runtime"] = runtime;
    return agent;
}

}  // namespace zuv::rtc::conference
