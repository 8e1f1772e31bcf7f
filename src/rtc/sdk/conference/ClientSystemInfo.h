#pragma once

#include <string>
#include <vector>

#include "rtc/sioclient/sio_message.h"

namespace zuv::rtc::conference {

// The system description sent as "userAgent" at login.
struct ClientSystemInfo {
    std::string sdk_type = "Objective-C";  // the server keys its protocol on this pair
    std::string sdk_version = "4.3";
    std::string os_name;
    std::string os_version;  // "%d.%d.%d"
    std::string hardware_model;
    std::vector<std::string> resolutions;
    std::string runtime_name = "WebRTC";
    std::string runtime_version = "76";
    std::string app_version;
    std::string app_name;
};

ClientSystemInfo BuildClientSystemInfo();
sio::message::ptr UserAgentMessage(const ClientSystemInfo& info);

}  // namespace zuv::rtc::conference
