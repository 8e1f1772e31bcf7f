#pragma once

#include "DesktopFrame.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zuv::platform::screen {

enum class CaptureResult { Success = 0, ErrorTemporary = 1, ErrorPermanent = 2 };

struct DesktopSource {
    std::uint64_t id = 0;
    std::string title;
};

// Captures one display or one window of the X server, with the pointer drawn in.
// Not thread-safe: the caller serialises every call.
class DesktopCapturer {
public:
    virtual ~DesktopCapturer() = default;
    // Displays in the Qt screens' order, or the managed windows.
    virtual bool getSourceList(std::vector<DesktopSource>& sources) = 0;
    // False when the source does not exist (any more).
    virtual bool selectSource(std::uint64_t id) = 0;
    virtual std::uint64_t selectedSource() const = 0;
    virtual CaptureResult captureFrame(DesktopFrame& out) = 0;
};

// Null display name: $DISPLAY. Without an X server the capturer lists nothing.
std::unique_ptr<DesktopCapturer> createScreenCapturer(const char* displayName = nullptr);
std::unique_ptr<DesktopCapturer> createWindowCapturer(const char* displayName = nullptr);

}  // namespace zuv::platform::screen
