#pragma once

#include "Figures.h"

namespace zuv::bench {

// The same stream through libwebrtc: headless Chromium for H.264 (its OpenH264 and FFmpeg),
// the Node libwebrtc binding for VP8 and Opus. Both run as separate processes under node
// (tools/servers/peer), two connections over loopback.
RoundFigures runReference(const StreamSettings& settings);

}  // namespace zuv::bench
