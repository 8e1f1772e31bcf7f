#pragma once

#include "rtc/sdk/base/ClientSystemInfo.h"
#include "rtc/sioclient/sio_message.h"

namespace zuv::rtc::conference {

// The "userAgent" object of the login body. The sdk and runtime pairs are the values the
// conference server keys its protocol on, whatever this build reports for itself.
sio::message::ptr UserAgentMessage(const base::ClientSystemInfo& info);

}  // namespace zuv::rtc::conference
