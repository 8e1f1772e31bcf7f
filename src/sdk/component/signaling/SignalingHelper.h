#pragma once

// Builders of the in-meeting signaling messages the workflow sends point to point through the RTC
// adapter: compact JSON objects with an "action" and its own "data".

#include <string>

// {"action":"request_record","data":{}}: asks a host to start a cloud recording.
std::string requestCloudRecord();
// {"action":"deny_request_record","data":{}}: a host refuses such a request.
std::string refuseCloudRecord();
