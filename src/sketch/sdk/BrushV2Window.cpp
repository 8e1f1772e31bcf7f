#include "sdk/BrushV2Window.h"

#include <QDir>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPlatformSurfaceEvent>
#include <QScreen>
#include <QTouchEvent>
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "dispatch/MainQueue.h"
#include "brush2/IBrushView.h"
#include "brush2/render/RenderThread.h"
#include "graphics/engine/gfx/Gctx.h"
#include "icore/BrushLog.h"
#include "sdk/BrushEvent.h"
#include "sdk/BrushV2RichEditBridge.h"
#include "sdk/BrushV2RichEditImpl.h"
#include "sdk/BrushV2View.h"
#include "sdk/CursorFile.h"
#include "sdk/DisplayLink.h"
#include "sdk/ScreenUtil.h"
#include "sdk/SketchSdk.h"

namespace {
constexpr const char* kTag = "BrushV2Window";
constexpr const char* kAlreadyBound = "当前窗口已经绑定 view 对象";
constexpr const char* kNoParent = "当前窗未添加到视图树";
constexpr const char* kOtherBound = "另一个窗口已经绑定 view 对象";
// Shared by every window, so with several display links the cursor checks spread over them.
std::atomic<int> g_cursorCountdown{3};
}  // namespace

// The core-facing half.

WindowImpl::WindowImpl(BrushV2Window* owner, void* windowId, float scale)
    : m_owner(owner),
      m_windowId(windowId),
      m_scale(scale),
      m_bridge(std::make_shared<MacRichEditBridge>(owner, false))
{
    m_viewBuilder = std::make_unique<Brush2::RichEditViewBuilder>(owner, m_bridge.get());
}

WindowImpl::~WindowImpl()
{
    // The pool frees its editors through the bridge, so it goes first.
    m_viewBuilder.reset();
    m_bridge.reset();
}

float WindowImpl::getHiDpiRatio()
{
    // The scale the pixel size was made with; asking Qt for a screen's would be a GUI call on the
    // render thread, and another screen's ratio draws the board at the wrong size.
    return m_scale;
}

bool WindowImpl::getVisible()
{
    // Read on the render thread; a stale answer only delays a frame.
    return m_owner && !m_owner->isHidden();
}

void WindowImpl::setVisible(bool visible)
{
    QPointer<BrushV2Window> owner = m_owner;
    zuv::platform::MainQueue::post([owner, visible] {
        if (owner) owner->setVisible(visible);
    });
}

Brush2::AbsRichEdit* WindowImpl::getAbsRichEdit()
{
    return m_bridge ? m_bridge->getCurrentAbsRichEdit() : nullptr;
}

void WindowImpl::setRichEditDelegate(std::shared_ptr<BrushV2RichEditDelegate> delegate)
{
    m_richEditDelegate = delegate;
    if (m_bridge) m_bridge->setDelegrate(std::move(delegate));
}

// The window.

BrushV2Window::BrushV2Window(const QRect& frame, QWidget* parent) : QWidget(parent)
{
    setGeometry(frame);
    setAttribute(Qt::WA_TranslucentBackground, true);
    setMouseTracking(true);
    setAttribute(Qt::WA_AcceptTouchEvents, true);
    void* windowId = nullptr;
    // Only a native window gives the engine a surface; elsewhere the render kit draws offscreen.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        setAttribute(Qt::WA_NativeWindow, true);
        windowId = reinterpret_cast<void*>(winId());
    }
    for (QCursor& cursor : m_cursors) cursor = QCursor(Qt::ArrowCursor);
    m_cursors[5] = QCursor(Qt::CrossCursor);
    m_cursors[6] = QCursor(Qt::ClosedHandCursor);
    m_cursors[9] = QCursor(Qt::OpenHandCursor);
    m_cursors[10] = QCursor(Qt::ForbiddenCursor);
    for (int i = 1; i <= 4; ++i) m_cursors[static_cast<size_t>(i)] = QCursor(Qt::PointingHandCursor);
    m_cursors[7] = loadCursor(QStringLiteral("texture/win32_mouse/in_rotate_anchor.cur"));
    m_cursors[8] = loadCursor(QStringLiteral("texture/win32_mouse/move_rotate_anchor.cur"));
    m_cursors[11] = loadCursor(QStringLiteral("texture/win32_mouse/pen.cur"));
    setCursor(m_cursors[0]);

    m_scale = ScreenUtil::getScreenScaleFactor();
    m_defaultRichEdit = std::make_shared<BrushV2RichEditImpl>(QRect(), nullptr);
    m_impl = std::make_unique<WindowImpl>(this, windowId, m_scale);
    m_impl->setRichEditDelegate(m_defaultRichEdit);
    // The overlay is attached here, on the main thread, so the render thread never waits for it.
    m_impl->bridge()->attachOverlay();
    storePixelSize();

    m_displayLink = std::make_unique<DisplayLink>([this] { displayLinkOutputCallback(this); });
    if (QScreen* s = screen(); s && s->refreshRate() > 1.0) m_displayLink->setRefreshRate(s->refreshRate());

    m_resizeEnd.setSingleShot(true);
    m_resizeEnd.setInterval(100);
    connect(&m_resizeEnd, &QTimer::timeout, this, [this] { viewDidEndLiveResize(); });
}

BrushV2Window::~BrushV2Window()
{
    destory();
}

void BrushV2Window::destory(std::function<void()>)
{
    // A view still bound draws from the render thread through the half deleted below.
    unbindView();
    // A tick after this point would touch a half-torn window.
    if (m_displayLink) m_displayLink->stop();
    m_displayLink.reset();
    m_running = false;
    if (m_defaultRichEdit) m_defaultRichEdit->destroy();
    m_impl.reset();
}

void BrushV2Window::displayLinkOutputCallback(BrushV2Window* window)
{
    Brush2::RenderThread::get()->requestRender();
    if (window) window->m_frameRequests.fetch_add(1);
    if (g_cursorCountdown.fetch_sub(1) - 1 <= 0) {
        g_cursorCountdown.store(3);
        QPointer<BrushV2Window> guard(window);
        zuv::platform::MainQueue::post([guard] {
            if (guard) guard->updateCursor();
        });
    }
}

QCursor BrushV2Window::loadCursor(const QString& relativePath)
{
    std::shared_ptr<SdkConfig> config = SketchSdk::get()->getConfig();
    if (!config || !config->rootResDir) {
        std::fputs("Image source is NULL.", stderr);
        return QCursor(Qt::ArrowCursor);
    }
    const QString path = QDir(QString::fromStdString(*config->rootResDir)).filePath(relativePath);
    QString error;
    std::optional<QCursor> cursor = readCursorFile(path, &error);
    if (!cursor) {
        std::fputs(error.toUtf8().constData(), stderr);
        return QCursor(Qt::ArrowCursor);
    }
    return *cursor;
}

void BrushV2Window::setRichEditDelegate(std::shared_ptr<BrushV2RichEditDelegate> delegate)
{
    if (!m_impl) return;
    m_impl->setRichEditDelegate(std::move(delegate));
    m_impl->bridge()->attachOverlay();
}

std::shared_ptr<BrushV2RichEditDelegate> BrushV2Window::getRichEditDelegate() const
{
    return m_impl ? m_impl->richEditDelegate() : nullptr;
}

void BrushV2Window::storePixelSize()
{
    if (!m_impl) return;
    m_impl->setFrame(static_cast<int>(width() * static_cast<double>(m_scale)),
                     static_cast<int>(height() * static_cast<double>(m_scale)));
}

bool BrushV2Window::bindView(const std::shared_ptr<BrushV2View>& view)
{
    if (m_view) {
        m_lastError = kAlreadyBound;
        Brush2::BrushLog::e(kTag, "bindView: %s", kAlreadyBound);
        return false;
    }
    if (!parentWidget()) {
        m_lastError = kNoParent;
        Brush2::BrushLog::e(kTag, "bindView: %s", kNoParent);
        return false;
    }
    if (!view || !m_impl || !view->nativeView()) {
        m_lastError = "no view to bind";
        return false;
    }
    // The render thread draws one binding; a second would change nothing there, and its unbind
    // would end the first window's.
    if (!Brush2::RenderThread::get()->claimBinding(this)) {
        m_lastError = kOtherBound;
        Brush2::BrushLog::e(kTag, "bindView: %s", kOtherBound);
        return false;
    }
    storePixelSize();
    m_view = view;
    view->__linkWindow(this);
    // Closing a top-level destroys the native windows of all its widgets, this one too, while the
    // render thread may still be making the engine on it: the engine must go first.
    m_surfaceWindow = m_impl->getWindowId() ? windowHandle() : nullptr;
    if (m_surfaceWindow) m_surfaceWindow->installEventFilter(this);
    Brush2::RenderThread::get()->createEngine(view->nativeView(), m_impl.get());
    onResume();
    return true;
}

void BrushV2Window::unbindView()
{
    if (!m_view) return;
    std::shared_ptr<BrushV2View> view = std::move(m_view);
    view->__linkWindow(nullptr);
    if (m_surfaceWindow) m_surfaceWindow->removeEventFilter(this);
    m_surfaceWindow = nullptr;
    Brush2::RenderThread* thread = Brush2::RenderThread::get();
    if (!thread->isRunning()) {
        thread->destroyEngineNow();
        thread->releaseBinding(this);
        return;
    }
    thread->destroyEngine();
    // The destroy task reads this window and the core view: neither may go before it has run,
    // however long the task ahead of it takes (a large snapshot opening). The marker behind it
    // tells when it has; a marker dropped unrun means the thread stopped before reaching it.
    if (!thread->runAndWait([] {}, "unbindView: the render thread is busy; waiting for it to release the engine"))
        thread->destroyEngineNow();
    thread->releaseBinding(this);
}

void BrushV2Window::onPause()
{
    if (m_running && m_displayLink) m_displayLink->stop();
    m_running = false;
}

void BrushV2Window::onResume()
{
    if (!m_running && m_view && m_displayLink) {
        m_displayLink->start();
        m_running = true;
    }
}

QPointF BrushV2Window::mapToScene(const QPointF& point) const
{
    return {point.x() * static_cast<double>(m_scale), point.y() * static_cast<double>(m_scale)};
}

void BrushV2Window::updateCursor()
{
    if (!m_impl) return;
    const int type = m_impl->getCursorType();
    if (type == m_activeCursor || type < 0 || type >= kCursorCount) return;
    m_activeCursor = type;
    setCursor(m_cursors[static_cast<size_t>(type)]);
}

void BrushV2Window::postMotion(int type, int pointId, const QPointF& at)
{
    if (!m_view) return;
    BrushMotionEvent event(static_cast<uint64_t>(type));
    event.pointId = pointId;
    event.x = static_cast<float>(at.x());
    event.y = static_cast<float>(at.y());
    event.dt = 0;
    m_view->postMotionEvent(event);
}

namespace {
// A mouse event that the system made from a touch contact the window already takes as touch.
bool fromTouch(const QMouseEvent* event)
{
    const QPointingDevice* device = event->pointingDevice();
    return event->source() != Qt::MouseEventNotSynthesized && device &&
           device->type() == QInputDevice::DeviceType::TouchScreen;
}
}  // namespace

bool BrushV2Window::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_surfaceWindow && event->type() == QEvent::PlatformSurface &&
        static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() ==
            QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed) {
        Brush2::BrushLog::w(kTag, "native window %p goes: unbinding first", m_impl ? m_impl->getWindowId() : nullptr);
        unbindView();
    }
    return QWidget::eventFilter(watched, event);
}

bool BrushV2Window::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        if (auto d = m_touches.lock(); d && d->touched(static_cast<QTouchEvent*>(event)))
            releaseTouches();
        else
            handleTouch(static_cast<QTouchEvent*>(event));
        event->accept();
        return true;
    case QEvent::TouchCancel:
        releaseTouches();
        event->accept();
        return true;
    default:
        return QWidget::event(event);
    }
}

int BrushV2Window::freePointId() const
{
    // The mouse's pointer is 0; 1 stands for "no pointer" in the view's single-pointer gate, so
    // a contact numbered 1 would slip through it without a press.
    for (int id = 0;; id = id == 0 ? 2 : id + 1) {
        const bool used = std::any_of(m_contacts.begin(), m_contacts.end(),
                                      [id](const TouchPoint& t) { return t.pointId == id; });
        if (!used) return id;
    }
}

void BrushV2Window::handleTouch(QTouchEvent* event)
{
    const QScreen* s = screen();
    const double side = s ? std::max(s->size().width(), s->size().height()) : 0.0;
    for (const QEventPoint& point : event->points()) {
        auto it = std::find_if(m_contacts.begin(), m_contacts.end(),
                               [&point](const TouchPoint& t) { return t.qtId == point.id(); });
        int type = 0;
        switch (point.state()) {
        case QEventPoint::Pressed:
            if (it == m_contacts.end()) {
                m_contacts.push_back(TouchPoint{point.id(), freePointId(), {}});
                it = m_contacts.end() - 1;
            }
            type = 2001;
            break;
        case QEventPoint::Updated:
            type = 2002;
            break;
        case QEventPoint::Released:
            type = 2003;
            break;
        default:  // stationary: nothing new
            continue;
        }
        // A contact that went down before the window took touch is not ours to follow.
        if (it == m_contacts.end()) continue;
        it->at = mapToScene(point.position());
        if (m_view) {
            BrushMotionEvent motion(static_cast<uint64_t>(type));
            motion.pointId = it->pointId;
            motion.x = static_cast<float>(it->at.x());
            motion.y = static_cast<float>(it->at.y());
            motion.pressure = static_cast<int32_t>(point.pressure());
            const QSizeF d = point.ellipseDiameters();
            const double major = std::max(d.width(), d.height());
            if (major > 0) {
                motion.touchMajor = static_cast<float>(major * static_cast<double>(m_scale));
                if (side > 0) motion.size = static_cast<float>(std::min(1.0, major / side));
            }
            m_view->postMotionEvent(motion);
        }
        if (type == 2003) m_contacts.erase(it);
    }
    // The sequence is over: a contact it never released would hold its pointer forever.
    if (event->type() == QEvent::TouchEnd) releaseTouches();
}

void BrushV2Window::releaseTouches()
{
    // Each contact still down is lifted where it was last seen, so no stroke or gesture is left
    // waiting for a release that will never come.
    std::vector<TouchPoint> down = std::move(m_contacts);
    m_contacts.clear();
    for (const TouchPoint& t : down) postMotion(2003, t.pointId, t.at);
}

void BrushV2Window::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    if (event->button() != Qt::LeftButton || fromTouch(event)) return;
    if (auto d = m_touches.lock(); d && d->mouseDown(event)) return;
    postMotion(2001, 0, mapToScene(event->position()));
}

void BrushV2Window::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    if (fromTouch(event)) return;
    if (auto d = m_touches.lock(); d && d->mouseMoved(event)) return;
    const QPointF at = mapToScene(event->position());
    if (event->buttons() == Qt::NoButton)
        postMotion(2004, -1, at);
    else if (event->buttons() & Qt::LeftButton)
        postMotion(2002, 0, at);
}

void BrushV2Window::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || fromTouch(event)) return;
    if (auto d = m_touches.lock(); d && d->mouseUp(event)) return;
    const QPointF at = mapToScene(event->position());
    postMotion(2003, 0, at);
    postMotion(2004, -1, at);
}

void BrushV2Window::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    storePixelSize();
    Brush2::RenderThread::get()->postUpdateSize();
    // Qt has no end-of-live-resize signal: a short quiet time stands for it.
    m_resizeEnd.start();
}

void BrushV2Window::paintEvent(QPaintEvent*)
{
    // Qt paints this see-through window whenever a widget over or under it repaints (a video tile,
    // a clock), which would keep drawing awake for good: no wake-up where the render kit draws into
    // a window of its own and sees that window uncovered itself. Drawn into this one, a paint may be
    // its uncovering, and a resting render thread must draw the picture the X server dropped.
    if (!gfx::Gctx::watchesExposure()) Brush2::RenderThread::get()->wakeUp();
}

void BrushV2Window::viewDidEndLiveResize()
{
    storePixelSize();
    if (m_impl) m_impl->onSizeChange();
}
