#pragma once

#include <string>

#include "rtc/sioclient/sio_message.h"

namespace zuv::rtc::conference {

// Whether a request still pending when the link was lost is sent again after a relogin.
// Offers ("soac" whose "signaling" has "type" "offer"), "publish" and "subscribe" belong to
// the lost link's negotiations and are dropped; everything else is re-sent.
bool IsResentAfterRelogin(const std::string& name, const sio::message::list& arguments);

}  // namespace zuv::rtc::conference
