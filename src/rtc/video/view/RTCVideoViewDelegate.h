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
    // First thing in the view's destructor (it may go with its parent widget): whatever hands it
    // frames from another thread lets go of it here.
    virtual void videoViewWillBeDestroyed(RTCVideoView* view) { (void)view; }
};

}  // namespace zuv::rtc
