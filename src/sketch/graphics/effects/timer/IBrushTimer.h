#pragma once

#include <functional>

namespace timer {

// A one-shot delay in rendered time; the callback runs on the render thread. Slot order is fixed.
class IBrushTimer {
public:
    virtual ~IBrushTimer() = default;
    virtual void setTime(float milliseconds) = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual void setTimeOutCallback(std::function<void()> callback) = 0;
};

}  // namespace timer
