#pragma once

#include <mutex>

#include "rtc/video/view/RTCVideoView.h"

namespace zuv::rtc::canvas {

// Hands frames from a media thread to a view that may go first: `clear` cuts it off.
class ViewFrameSink final : public zuv::media::VideoSinkInterface {
public:
    explicit ViewFrameSink(RTCVideoView* view) : m_view(view) {}
    void onFrame(const zuv::media::VideoFrame& frame) override
    {
        std::lock_guard lock(m_mutex);
        if (m_view) m_view->renderFrame(frame);
    }
    // Waits for a frame being drawn: once it returns no frame reaches the view.
    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_view = nullptr;
    }
    bool hasView()
    {
        std::lock_guard lock(m_mutex);
        return m_view != nullptr;
    }

private:
    std::mutex m_mutex;
    RTCVideoView* m_view;
};

}  // namespace zuv::rtc::canvas
