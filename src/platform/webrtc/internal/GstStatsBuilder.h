#pragma once

#include "platform/webrtc/StatsReport.h"
#include "platform/webrtc/MediaStreamTrack.h"

#include <gst/gst.h>

#include <memory>
#include <vector>

namespace zuv::webrtc::internal {

class GstPeerConnection;

// Turns webrtcbin's statistics into our two report forms, completed from our own
// per-transceiver book (frame counts, sizes, rates, levels, codec and kind: webrtcbin's
// own statistics lack the frame counts and mislabel kind and codec across pads).
// Runs on the signaling queue.
class GstStatsBuilder {
public:
    GstStatsBuilder(GstPeerConnection& pc, const GstStructure* reply);
    StatsReports legacy(const std::shared_ptr<MediaStreamTrack>& track);
    std::shared_ptr<const RtcStatsReport> standard();

private:
    const RtcStats* findByTypeAndSsrc(const std::string& type, std::uint32_t ssrc) const;

    GstPeerConnection& m_pc;
    std::vector<RtcStats> m_raw;
    double m_nowMs;
};

}  // namespace zuv::webrtc::internal
