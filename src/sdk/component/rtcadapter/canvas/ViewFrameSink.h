#pragma once

#include <memory>
#include <mutex>

#include "rtc/video/view/RTCVideoView.h"

namespace zuv::rtc::canvas {

// Hands frames from a media thread to a view that may go first: through the view's gate, so
// whatever deletes the view cuts the frames off; `clear` cuts them off before that.
class ViewFrameSink final : public zuv::media::VideoSinkInterface {
public:
    explicit ViewFrameSink(RTCVideoView* view) : m_gate(view ? view->gate() : nullptr) {}
    void onFrame(const zuv::media::VideoFrame& frame) override
    {
        std::lock_guard lock(m_mutex);
        if (m_gate) m_gate->render(frame);
    }
    // Waits for a frame being drawn: once it returns no frame reaches the view.
    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_gate.reset();
    }
    bool hasView()
    {
        std::lock_guard lock(m_mutex);
        return m_gate && m_gate->isOpen();
    }

private:
    std::mutex m_mutex;
    std::shared_ptr<RTCVideoViewGate> m_gate;
};

}  // namespace zuv::rtc::canvas
