#pragma once

// A second destination for the application log's error, warning and info lines: the RTC log
// takes them too, so one file tells a join's whole story. The destination is installed by the
// layer that owns it; until then, and after it is cleared, the lines go to the application log only.

#include <functional>
#include <string>

namespace LogMirror {

// Level flags as both logs count them.
enum Flag : unsigned { kError = 1, kWarning = 2, kInfo = 4 };

using Sink = std::function<void(unsigned flags, const std::string& text)>;

// Replaces the destination; an empty sink clears it. Any thread.
void setSink(Sink sink);
// Hands one application line on. The destination writes its own file only: none of its lines
// comes back into the application log.
void write(unsigned flags, const std::string& text);

}  // namespace LogMirror
