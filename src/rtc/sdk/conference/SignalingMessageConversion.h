#pragma once

#include <json/json.h>

#include <string>
#include <vector>

#include "rtc/sioclient/sio_message.h"

namespace zuv::rtc::conference {

// JSON values and socket.io messages, both ways. JSON null (at any depth) becomes no message;
// integers keep their exact value both ways.
sio::message::ptr JsonValueToSioMessage(const Json::Value& value);
Json::Value SioMessageToJsonValue(const sio::message::ptr& message);
Json::Value SioArrayToJsonValue(const sio::message::ptr& message);
std::string MergeJsonObjectKeys(const std::string& first, const std::string& second);
std::string StringListToJsonText(const std::vector<std::string>& texts);

// jsoncpp's reader with comments collected: the parse every JSON text of this layer uses.
bool ParseJsonText(const std::string& text, Json::Value& out);
// The styled JSON text (tab indentation, closing line feed) handed to the conference client.
std::string StyledJsonText(const Json::Value& value);

}  // namespace zuv::rtc::conference
