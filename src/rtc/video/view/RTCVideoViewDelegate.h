#pragma once

#include <QSize>

namespace zuv::rtc {

class RTCVideoView;

// What a video canvas hears from its view, always on the main thread.
class RTCVideoViewDelegate {
public:
    virtual ~RTCVideoViewDelegate() = default;
    virtual void videoViewDidChangeVideoSize(RTCVideoView* view, QSize size) = 0;
    // Every monitor tick: true when no frame arrived during the last interval.
    virtual void frameStucked(bool stuck) = 0;
};

}  // namespace zuv::rtc
