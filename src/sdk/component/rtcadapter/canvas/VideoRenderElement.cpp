/*
 * Carries the UI's calls on a video tile to the canvas behind it and keeps a registry of living
 * canvases. installVideoCanvases hands the adapter two hooks: create builds an element with its
 * canvas and registers the canvas, destroy takes it out of the registry and the engine before
 * deleting both. The setters do nothing while an element has no canvas. A change of the mirror
 * setting reaches the canvases through the registry, on the main thread.
 */
#include "VideoRenderElement.h"

#include <QCoreApplication>
#include <algorithm>

#include "MainVideoCanvas.h"
#include "rtcadapter/adapter/ZuvrtcEngineAdapter.h"
#include "rtcadapter/engineapi/ZUVRTCEngineManager.h"

namespace zuv::rtc::canvas {

namespace {
QString fromWide(const wchar_t* text)
{
    return text ? QString::fromWCharArray(text) : QString();
}
}  // namespace

VideoRenderElement::~VideoRenderElement()
{
    // The canvas is still alive here, since members go after this body. An element deleted by the
    // destroy hook has been taken out already, and the second removal finds nothing.
    if (m_canvas) ZUVRTCCanvasManager::shareInstance()->remove(m_canvas.get());
}

const wchar_t* VideoRenderElement::getCurrentRenderUserId()
{
    // The member keeps the text alive after the return: the pointer holds until the next call of
    // this getter or the end of the element.
    m_userIdOut = m_userId.toStdWString();
    return m_userIdOut.c_str();
}

const wchar_t* VideoRenderElement::getCurrentRenderStreamId()
{
    m_streamIdOut = m_streamId.toStdWString();
    return m_streamIdOut.c_str();
}

void VideoRenderElement::setUserName(const wchar_t* name)
{
    if (m_canvas) m_canvas->updateName(fromWide(name));
}

void VideoRenderElement::setIsSelf(bool self)
{
    if (m_canvas) m_canvas->setIsSelf(self);
}

void VideoRenderElement::setMicMute(bool muted)
{
    if (m_canvas) m_canvas->setMicMute(muted);
}

void VideoRenderElement::setAudioVolume(int level)
{
    if (m_canvas) m_canvas->setAudioVolume(level);
}

void VideoRenderElement::setHostIdentify(bool host)
{
    if (m_canvas) m_canvas->setHostIdentify(host);
}

void VideoRenderElement::updateReward(bool show, int count)
{
    if (m_canvas) m_canvas->updateReward(show, count);
}

void VideoRenderElement::setIsSharing(bool sharing, const wchar_t* name)
{
    if (m_canvas) m_canvas->updateIsSharing(sharing, fromWide(name));
}

void VideoRenderElement::showAvatar(bool show)
{
    if (m_canvas) m_canvas->showAvatar(show);
}

void VideoRenderElement::updateShareStatus(bool paused)
{
    if (m_canvas) m_canvas->updateShareStatus(paused);
}

void VideoRenderElement::setHandup(bool raised)
{
    if (m_canvas) m_canvas->setHandup(raised);
}

void VideoRenderElement::subscribe(const wchar_t* userId, const wchar_t* streamId)
{
    // The ids are kept even without a canvas, so the getters report what was last asked for.
    m_userId = fromWide(userId);
    m_streamId = fromWide(streamId);
    if (m_canvas) m_canvas->subscribe(m_userId.toStdString(), m_streamId.toStdString());
}

void VideoRenderElement::unsubscribe(const wchar_t*)
{
    m_type = 0;
    m_userId.clear();
    m_streamId.clear();
    if (m_canvas) m_canvas->unsubscribe();
}

ZUVRTCCanvasManager* ZUVRTCCanvasManager::shareInstance()
{
    static ZUVRTCCanvasManager manager;
    return &manager;
}

void ZUVRTCCanvasManager::add(ZUVRTCVideoCanvas* canvas)
{
    std::lock_guard lock(m_mutex);
    m_canvases.push_back(canvas);
}

void ZUVRTCCanvasManager::remove(ZUVRTCVideoCanvas* canvas)
{
    std::lock_guard lock(m_mutex);
    m_canvases.erase(std::remove(m_canvases.begin(), m_canvases.end(), canvas), m_canvases.end());
}

std::vector<ZUVRTCVideoCanvas*> ZUVRTCCanvasManager::canvasArray() const
{
    std::lock_guard lock(m_mutex);
    // Returns a copy, so callers walk the list without holding the lock. The pointers are not
    // owned and stay good only while no canvas is destroyed.
    return m_canvases;
}

void installVideoCanvases()
{
    installCameraTestView();
    adapter::VideoRenderHooks hooks;
    hooks.create = [](ZUVSDK::VideoRenderElementType type, void* parent,
                      engine::IMainVideoCanvas** main) -> ZUVSDK::IVideoRenderElement* {
        auto* parentWidget = static_cast<QWidget*>(parent);
        auto element = std::make_unique<VideoRenderElement>(type);
        if (type == 2) {
            auto canvas = std::make_unique<ZUVRTCMainVideoCanvas>(parentWidget);
            canvas->setIsMain(true);
            // The raw pointer outlives the move below, which passes on ownership and leaves the
            // canvas where it is.
            if (main) *main = canvas.get();
            element->setCanvas(std::move(canvas));
        } else {
            element->setCanvas(std::make_unique<ZUVRTCVideoCanvas>(parentWidget, false));
        }
        ZUVRTCCanvasManager::shareInstance()->add(element->canvas());
        return element.release();
    };
    // The element goes with its view: nobody else holds it after this.
    hooks.destroy = [](ZUVSDK::IVideoRenderElement* element) {
        auto* owned = static_cast<VideoRenderElement*>(element);
        if (auto* canvas = owned->canvas()) {
            ZUVRTCCanvasManager::shareInstance()->remove(canvas);
            // The canvas's own class tells whether it is the main one; the element's type cannot,
            // because unsubscribe resets it to 0.
            auto* main = dynamic_cast<ZUVRTCMainVideoCanvas*>(canvas);
            auto* manager = engine::ZUVRTCEngineManager::shareInstance();
            // The manager and the current engine hold plain pointers, so both are cleared before
            // the delete. Each is compared first: if another main canvas has taken the place, it
            // stays.
            if (main && manager->mainCanvas() == main) {
                manager->setMainCanvas(nullptr);
                if (auto engine = manager->currentEngine(); engine && engine->mainCanvas() == main)
                    engine->setMainCanvas(nullptr);
            }
        }
        delete owned;
    };
    adapter::setVideoRenderHooks(std::move(hooks));
    // Canvases are made and destroyed on the main thread, so the registry is read there.
    IZuvrtcEngineAdapter::setVideoMirrorObserver([](bool) {
        if (!qApp) return;
        // Queued, so the loop runs later from the event loop even when the observer is called on
        // the main thread.
        QMetaObject::invokeMethod(qApp, [] {
            for (auto* canvas : ZUVRTCCanvasManager::shareInstance()->canvasArray()) canvas->updateMirror();
        }, Qt::QueuedConnection);
    });
}

}  // namespace zuv::rtc::canvas
