#pragma once

#include <string>

#include "platform/webrtc/StatsReport.h"

namespace zuv::rtc::conference {

// The statistics lines written to the log for one sent or received media stream, from the
// session's report: each value after its label, absent values as 0.
std::string PublishStatsLine(const zuv::webrtc::RtcStatsReport& report, const zuv::webrtc::RtcStats& rtp,
                             const std::string& session_id, const std::string& stream_id);
std::string SubscribeStatsLine(const zuv::webrtc::RtcStatsReport& report, const zuv::webrtc::RtcStats& rtp,
                               const std::string& session_id);

}  // namespace zuv::rtc::conference
