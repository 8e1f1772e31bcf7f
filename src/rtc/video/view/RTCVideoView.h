#pragma once

#include "RTCVideoViewDelegate.h"

#include "platform/media/MediaSink.h"

#include <QImage>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace zuv::rtc {

class RTCVideoView;

// The way to a view from a thread that may outlive it. The view closes it first thing in its
// destructor, however it goes (its owner, its parent window, a deleteLater of either), and the
// close waits for a frame being drawn: once the view's memory goes, no frame reaches it.
class RTCVideoViewGate {
public:
    explicit RTCVideoViewGate(RTCVideoView* view) : m_view(view) {}
    void render(const media::VideoFrame& frame);
    bool isOpen();
    // Runs `task` on the view's thread if the view is still there when it runs.
    void post(std::function<void(RTCVideoView&)> task);

private:
    friend class RTCVideoView;
    void close();

    std::mutex m_mutex;
    RTCVideoView* m_view;
};

// Draws the latest frame of one video, redrawn 15 times a second, and tells its delegate every
// 3.0 s whether frames still arrive. Frames come from any thread; everything else is main thread.
class RTCVideoView final : public QWidget, public media::VideoSinkInterface {
    Q_OBJECT
public:
    static constexpr int kRedrawIntervalMs = 1000 / 15;
    static constexpr int kMonitorIntervalMs = 3000;

    explicit RTCVideoView(QWidget* parent = nullptr);
    ~RTCVideoView() override;

    // The delegate must outlive the view or be cleared first.
    void setDelegate(RTCVideoViewDelegate* delegate) { m_delegate = delegate; }
    RTCVideoViewDelegate* delegate() const { return m_delegate; }

    void renderFrame(const media::VideoFrame& frame);
    // For frame paths on other threads: hold this, never the view.
    const std::shared_ptr<RTCVideoViewGate>& gate() const { return m_gate; }
    void onFrame(const media::VideoFrame& frame) override { renderFrame(frame); }
    // Back to an empty picture; the monitor goes on as it was.
    void clear();

    // Size of the picture being drawn: the size of the latest frame.
    QSize drawableSize() const { return m_drawableSize; }
    bool hasFrame() const;
    bool isReceivingFrame() const { return m_isReceivingFrame; }
    // The picture drawn last (for the camera test and screenshots): the latest frame, scaled
    // down to the view when it is larger.
    QImage currentImage() const { return m_image; }
    // The arrival stamp (`VideoFrame::timestampUs`) of the frame the picture was made from; 0
    // while there is none.
    std::int64_t pictureTimestampUs() const { return m_pictureTimestampUs; }
    // Draws the picture flipped left to right (the local camera seen as in a mirror).
    void setMirrored(bool mirrored);
    bool isMirrored() const { return m_mirrored; }

    void monitorFired();
    void setMonitorInterval(int ms) { m_monitorTimer.setInterval(ms); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void drawFrame();
    void setDrawableSize(QSize size);

    std::shared_ptr<RTCVideoViewGate> m_gate = std::make_shared<RTCVideoViewGate>(this);
    RTCVideoViewDelegate* m_delegate = nullptr;
    QTimer m_monitorTimer;
    QTimer m_redrawTimer;
    std::atomic<bool> m_isReceivingFrame{true};

    mutable std::mutex m_frameMutex;  // the latest frame crosses from the delivery thread
    std::optional<media::VideoFrame> m_videoFrame;
    bool m_frameIsNew = false;
    std::atomic<int> m_pendingWidth{0}, m_pendingHeight{0};

    QSize m_drawableSize;
    bool m_converting = false;  // a frame is with the conversion pool: further draws are skipped
    QImage m_image;  // the picture painted; never written while it is
    QImage m_spare;  // the picture painted before, filled by the next conversion
    std::int64_t m_pictureTimestampUs = 0;
    std::uint64_t m_clears = 0;  // a conversion begun before a clear is thrown away
    bool m_mirrored = false;
    bool m_paintedOnce = false;
    std::atomic<bool> m_frameSeen{false};  // for the time marks: a first frame came, was converted
    bool m_convertedOnce = false;
};

}  // namespace zuv::rtc
