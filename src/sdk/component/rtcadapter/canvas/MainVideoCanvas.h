#pragma once

// The main (large) tile: the video at a chosen zoom inside a clipping window that the user pans by
// dragging. Scale 0 fits the video to the tile.

#include "VideoCanvas.h"

namespace zuv::rtc::canvas {

class ZUVRTCMainVideoCanvas;

// The zoomed picture's carrier; its top-left offset inside the visible window is the pan.
class FlippedView : public QWidget {
    Q_OBJECT
public:
    explicit FlippedView(QWidget* scrollView);
    ~FlippedView() override;
    QPoint origin() const { return m_origin; }  // the visible window's top left in content coordinates
    void scrollTo(QPoint origin);
    // Where a drag from click (with the pan then at start) to now puts the visible window's top left.
    static QPoint dragTarget(QPoint start, QPoint click, QPoint now, QSize visible, QSize content);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override { event->accept(); }

private:
    QPoint m_clickPoint;
    QPoint m_originalOrigin;
    QPoint m_origin;
    bool m_dragging = false;
};

class ZUVRTCMainVideoCanvas final : public ZUVRTCVideoCanvas, public engine::IMainVideoCanvas {
    Q_OBJECT
public:
    explicit ZUVRTCMainVideoCanvas(QWidget* parentWnd);

    void setScale(double scale) override;
    std::shared_ptr<zuv::media::VideoSinkInterface> renderSink() const override { return sink(); }
    void showUser(const std::string& userId) override;
    double scale() const { return m_scale; }
    void videoViewDidChangeVideoSize(RTCVideoView* view, QSize size) override;
    void showAvatar(bool show) override;

    QWidget* scrollView() const { return m_scrollView; }
    FlippedView* scrollContentContainer() const { return m_content; }

protected:
    void layoutChildren() override;

private:
    void updateZoomLayout();

    double m_scale = 0;
    double m_width = 0;
    double m_height = 0;
    QWidget* m_scrollView = nullptr;
    FlippedView* m_content = nullptr;
};

}  // namespace zuv::rtc::canvas
