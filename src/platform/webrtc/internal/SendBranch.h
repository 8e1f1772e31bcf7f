#pragma once

#include <gst/gst.h>

#include <cstdint>

namespace zuv::webrtc::internal {

// Cuts a send branch (source, payloader, caps filter) off `downstream`, stops it and takes it
// out of `pipeline`. Returns the sequence number a successor on the same ssrc starts at: one
// past every packet that ever left the branch.
std::uint16_t takeOutSendBranch(GstElement* pipeline, GstElement* source, GstElement* payloader, GstElement* filter,
                                GstPad* downstream);

}  // namespace zuv::webrtc::internal
