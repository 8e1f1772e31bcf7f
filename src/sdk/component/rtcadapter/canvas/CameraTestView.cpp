// The settings dialog's camera preview view: a video view that fills the parent window it is
// given, fed from "engine.working" through a sink that outlives the view.

#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <mutex>

#include "VideoRenderElement.h"
#include "ViewFrameSink.h"
#include "rtc/video/view/RTCVideoView.h"
#include "rtcadapter/engineapi/ZuvRtcEngine.h"

namespace zuv::rtc::canvas {

namespace {


// Keeps the preview as large as its parent.
class FillParent final : public QObject {
public:
    FillParent(QWidget* parent, QWidget* child) : QObject(child), m_child(child) { parent->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize && m_child)
            m_child->setGeometry(static_cast<QWidget*>(watched)->rect());
        return false;
    }

private:
    QPointer<QWidget> m_child;
};

class CameraTestView final : public engine::ICameraTestView, private RTCVideoViewDelegate {
public:
    explicit CameraTestView(QWidget* parent)
    {
        m_view = new RTCVideoView(parent);
        m_view->setDelegate(this);
        m_view->setGeometry(parent->rect());
        new FillParent(parent, m_view);
        m_view->show();
        m_sink = std::make_shared<ViewFrameSink>(m_view);
    }
    ~CameraTestView() override
    {
        m_sink->clear();
        if (m_view) {
            m_view->setDelegate(nullptr);
            m_view->deleteLater();
        }
    }
    std::shared_ptr<zuv::media::VideoSinkInterface> sink() const override { return m_sink; }

private:
    void videoViewDidChangeVideoSize(RTCVideoView*, QSize) override {}
    void frameStucked(bool) override {}
    // The preview window can go first and take the view along.
    void videoViewWillBeDestroyed(RTCVideoView*) override { m_sink->clear(); }

private:
    QPointer<RTCVideoView> m_view;
    std::shared_ptr<ViewFrameSink> m_sink;
};

}  // namespace

void installCameraTestView()
{
    engine::setCameraTestViewMaker([](void* parent) -> std::unique_ptr<engine::ICameraTestView> {
        // The parent is the preview area's native window id.
        QWidget* widget = QWidget::find(WId(reinterpret_cast<quintptr>(parent)));
        if (!widget) return nullptr;
        return std::make_unique<CameraTestView>(widget);
    });
}

}  // namespace zuv::rtc::canvas
