#pragma once

#include <gst/gst.h>

#include <cstdint>
#include <optional>

namespace zuv::webrtc::internal {

// Where a taken-out send branch stopped, so a successor on the same ssrc runs on from there.
struct SendBranchEnd {
    std::uint16_t nextSeqnum = 0;
    // The last packet's RTP timestamp and its running time; unset when nothing was sent.
    std::optional<std::uint32_t> lastTimestamp;
    GstClockTime lastRunningTime = GST_CLOCK_TIME_NONE;
};

// Cuts a send branch (source, payloader, caps filter) off `downstream`, stops it and takes it
// out of `pipeline`. The end's sequence number is one past every packet that ever left the branch.
SendBranchEnd takeOutSendBranch(GstElement* pipeline, GstElement* source, GstElement* payloader, GstElement* filter,
                                GstPad* downstream);

// Sets a successor's payloader (not started yet, same pipeline clock) to go on from `end`: the
// next sequence number, and timestamps that run on from the last one by the running time between.
void continueSendBranch(GstElement* payloader, const SendBranchEnd& end, std::uint32_t clockRate);

}  // namespace zuv::webrtc::internal
