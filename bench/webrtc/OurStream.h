#pragma once

#include "Figures.h"

namespace zuv::bench {

// The stream through our layer: two connections of this process over loopback, the
// measured window after a warm-up, then a halved target to see the wire follow.
RoundFigures runOurs(const StreamSettings& settings);

// CPU time of this process so far, all threads.
double processCpuMs();

}  // namespace zuv::bench
