#include "RTCVideoView.h"

#include "VideoRenderManager.h"

#include "platform/system/TimeMarks.h"

#include <QPainter>
#include <QRegion>
#include <QPointer>

namespace zuv::rtc {

RTCVideoView::RTCVideoView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_monitorTimer.setInterval(kMonitorIntervalMs);
    connect(&m_monitorTimer, &QTimer::timeout, this, &RTCVideoView::monitorFired);
    m_monitorTimer.start();
    m_redrawTimer.setInterval(kRedrawIntervalMs);
    connect(&m_redrawTimer, &QTimer::timeout, this, &RTCVideoView::drawFrame);
    m_redrawTimer.start();
}

void RTCVideoViewGate::render(const media::VideoFrame& frame)
{
    std::lock_guard lock(m_mutex);
    if (m_view) m_view->renderFrame(frame);
}

void RTCVideoViewGate::post(std::function<void(RTCVideoView&)> task)
{
    // Under the lock the view cannot be half destroyed; once queued, Qt drops the call with it.
    std::lock_guard lock(m_mutex);
    if (!m_view) return;
    QPointer<RTCVideoView> view(m_view);
    QMetaObject::invokeMethod(
        m_view, [view, task = std::move(task)] { if (view) task(*view); }, Qt::QueuedConnection);
}

bool RTCVideoViewGate::isOpen()
{
    std::lock_guard lock(m_mutex);
    return m_view != nullptr;
}

void RTCVideoViewGate::close()
{
    std::lock_guard lock(m_mutex);
    m_view = nullptr;
}

RTCVideoView::~RTCVideoView()
{
    m_gate->close();
    if (m_delegate) m_delegate->videoViewWillBeDestroyed(this);
}

bool RTCVideoView::hasFrame() const
{
    std::lock_guard lock(m_frameMutex);
    return m_videoFrame.has_value();
}

void RTCVideoView::renderFrame(const media::VideoFrame& frame)
{
    if (!frame.buffer) return;
    m_isReceivingFrame = true;
    if (!m_frameSeen.exchange(true)) platform::timeMark("view-first-frame");
    {
        std::lock_guard lock(m_frameMutex);
        m_videoFrame = frame;
        m_frameIsNew = true;
    }
    // The size belongs to the main thread: a new size is handed over, not set here.
    const int w = frame.width(), h = frame.height();
    const bool widthChanged = m_pendingWidth.exchange(w) != w;
    const bool heightChanged = m_pendingHeight.exchange(h) != h;
    if (widthChanged || heightChanged) {
        QPointer<RTCVideoView> self(this);
        QMetaObject::invokeMethod(
            this, [self, w, h] { if (self) self->setDrawableSize(QSize(w, h)); }, Qt::QueuedConnection);
    }
}

void RTCVideoView::setDrawableSize(QSize size)
{
    if (size == m_drawableSize) return;
    m_drawableSize = size;
    if (m_delegate) m_delegate->videoViewDidChangeVideoSize(this, size);
}

void RTCVideoView::clear()
{
    {
        std::lock_guard lock(m_frameMutex);
        if (!m_videoFrame) return;
        m_videoFrame.reset();
        m_frameIsNew = false;
    }
    m_image = QImage();
    m_spare = QImage();
    m_pictureTimestampUs = 0;
    ++m_clears;
    update();
}

void RTCVideoView::drawFrame()
{
    if (m_converting) return;
    media::VideoFrame frame;
    {
        std::lock_guard lock(m_frameMutex);
        if (!m_videoFrame || !m_frameIsNew) return;
        frame = *m_videoFrame;
        m_frameIsNew = false;
    }
    m_converting = true;
    // Two images per view take turns: the worker fills the spare while the other is painted,
    // and they change places on this thread, so a paint never sees a half-written picture.
    QImage spare = std::move(m_spare);
    m_spare = QImage();
    // At most the size it is shown at: a gallery tile holds no frame-sized pictures.
    const QSize drawn = (QSizeF(size()) * devicePixelRatioF()).toSize();
    // The result comes back through the gate: the view may go while the worker converts.
    std::weak_ptr<RTCVideoViewGate> gate = m_gate;
    const std::int64_t stamp = frame.timestampUs;
    const std::uint64_t clears = m_clears;
    VideoRenderManager::shareInstance().convert(frame, std::move(spare), drawn, [gate, stamp, clears](QImage image) {
        auto open = gate.lock();
        if (!open) return;
        open->post([image = std::move(image), stamp, clears](RTCVideoView& view) mutable {
            view.m_converting = false;
            // A clear while converting wins, even when a new frame came after it: the picture
            // made before the clear is never shown.
            if (!view.hasFrame() || clears != view.m_clears) return;
            view.m_spare = std::move(view.m_image);
            view.m_image = std::move(image);
            view.m_pictureTimestampUs = stamp;
            if (!view.m_convertedOnce) {
                view.m_convertedOnce = true;
                platform::timeMark("view-first-converted", view.isVisible() ? "visible" : "hidden");
            }
            view.update();
        });
    });
}

void RTCVideoView::monitorFired()
{
    if (!m_delegate) return;
    const bool stuck = !m_isReceivingFrame;
    QPointer<RTCVideoView> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, stuck] {
            if (self && self->m_delegate) self->m_delegate->frameStucked(stuck);
        },
        Qt::QueuedConnection);
    m_isReceivingFrame = false;
}

void RTCVideoView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_image.isNull()) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    QSize fitted = m_image.size().scaled(size(), Qt::KeepAspectRatio);
    QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_mirrored) {
        painter.translate(width(), 0);
        painter.scale(-1, 1);
    }
    // The picture is opaque: only the bars beside it are painted black, not the whole view under it.
    for (const QRect& bar : QRegion(rect()).subtracted(QRegion(target))) painter.fillRect(bar, Qt::black);
    painter.drawImage(target, m_image);
    if (!m_paintedOnce) {
        m_paintedOnce = true;
        platform::timeMark("view-first-picture");
    }
}

void RTCVideoView::setMirrored(bool mirrored)
{
    if (m_mirrored == mirrored) return;
    m_mirrored = mirrored;
    update();
}

}  // namespace zuv::rtc
