/*
 * Keeps the current engine, the class object that makes engines, the main canvas and the
 * display-awake cookie under one mutex. newEngine ends and releases a held engine, makes and
 * stores the next, then requests the display hold; releaseIf takes engine and cookie out together.
 * The mutex is not recursive, so engines are made, ended and destroyed with it free, since they
 * may call back into the manager.
 */
#include "ZUVRTCEngineManager.h"

#include <mutex>
#include <utility>

#include "platform/power/DisplayPower.h"
#include "platform/system/NotificationCenter.h"
#include "rtcadapter/manager/ZUVRTCManager.h"

namespace zuv::rtc::engine {

ZUVRTCEngineManager* ZUVRTCEngineManager::shareInstance()
{
    static ZUVRTCEngineManager* manager = new ZUVRTCEngineManager;  // lives to the end of the process
    return manager;
}

// The observer captures this without ever being removed, which holds because the single instance
// is never destroyed.
ZUVRTCEngineManager::ZUVRTCEngineManager()
{
    // Display removal: the share of a display that is gone cannot go on.
    zuv::platform::NotificationCenter::defaultCenter().addObserver(
        zuv::platform::kDisplayRemovedNotification, [this](const QString& name, const QVariantMap& info) {
            const bool hasEngine = currentEngine() != nullptr;
            zuv::rtc::adapter::rtcLog("[displayChanged] " + info.value("name").toString().toStdString() +
                                      " removed, engine:" + std::to_string(hasEngine));
            (void)name;
            if (!hasEngine) return;
            zuv::rtc::adapter::ZUVRTCManager::shareInstance()->engineWorkingQueue().post([this] {
                // Asked again on the queue: the engine seen when the notification came may have
                // been released or replaced by now. The local reference keeps it alive through the
                // call.
                if (auto engine = currentEngine()) engine->stopPublishScreen();
            });
        });
    zuv::platform::DisplayPower::watchDisplays();
}

void ZUVRTCEngineManager::setEngineClass(std::shared_ptr<ZuvRtcEngineClass> engineClass)
{
    std::lock_guard lock(m_mutex);
    m_class = std::move(engineClass);
}

std::shared_ptr<ZuvRtcEngineClass> ZUVRTCEngineManager::engineClass() const
{
    std::lock_guard lock(m_mutex);
    return m_class;
}

void ZUVRTCEngineManager::setIsSinglePc(bool singlePc)
{
    std::lock_guard lock(m_mutex);
    m_singlePc = singlePc;
}

bool ZUVRTCEngineManager::isSinglePc() const
{
    std::lock_guard lock(m_mutex);
    return m_singlePc;
}

void ZUVRTCEngineManager::newEngine()
{
    std::shared_ptr<ZuvRtcEngineClass> cls;
    bool singlePc;
    IMainVideoCanvas* canvas;
    {
        // Copied in one hold, so the engine is made from settings that belong together and the
        // lock is free for the calls below.
        std::lock_guard lock(m_mutex);
        cls = m_class;
        singlePc = m_singlePc;
        canvas = m_mainCanvas;
    }
    zuv::rtc::adapter::rtcLog("[newEngine] in singlePC:" + std::to_string(singlePc));
    // Without a class object a held engine stays current and is not ended.
    if (!cls) return;
    if (auto held = currentEngine()) {
        zuv::rtc::adapter::rtcLog("[newEngine] ending the engine still held");
        held->endEngine();
        // Does nothing if the engine has already dropped itself. The local reference keeps it
        // alive until this block ends.
        releaseEngine(held.get());
    }
    auto engine = cls->makeEngine(singlePc);
    // A held engine is already gone at this point, so a failed creation leaves no current engine
    // and no display hold.
    if (!engine) return;
    engine->setMainCanvas(canvas);
    {
        std::lock_guard lock(m_mutex);
        m_engine = std::move(engine);
    }
    holdDisplayAwake();
}

void ZUVRTCEngineManager::holdDisplayAwake()
{
    std::uint32_t cookie;
    {
        std::lock_guard lock(m_mutex);
        cookie = m_displaySleepAssertionID;
    }
    // A cookie still held is reused, as a second request would overwrite the first and leave it
    // without a release. If the request yields 0, the next newEngine tries again.
    if (cookie == 0) cookie = zuv::platform::DisplayPower::preventDisplaySleep("ZUVMeeting", "In a meeting");
    {
        std::lock_guard lock(m_mutex);
        m_displaySleepAssertionID = cookie;
    }
    zuv::rtc::adapter::rtcLog("start to prevent from going to sleep result " + std::to_string(cookie != 0));
}

std::uint32_t ZUVRTCEngineManager::displaySleepAssertionID() const
{
    std::lock_guard lock(m_mutex);
    return m_displaySleepAssertionID;
}

void ZUVRTCEngineManager::releaseEngine()
{
    releaseIf(nullptr);
}

void ZUVRTCEngineManager::releaseEngine(const ZuvRtcEngine* engine)
{
    // releaseIf takes null as any engine, so a null pointer passed here must not reach it.
    if (!engine) return;
    releaseIf(engine);
}

void ZUVRTCEngineManager::releaseIf(const ZuvRtcEngine* expected)
{
    std::shared_ptr<ZuvRtcEngine> old;
    std::uint32_t cookie;
    {
        // One hold for the check and the release: an engine made in between must not be the one dropped.
        std::lock_guard lock(m_mutex);
        if (expected && m_engine.get() != expected) return;
        old.swap(m_engine);
        // The cookie is taken with its engine and 0 is left behind: with cookie 7 held, the first
        // release hands back 7 and a second one passes 0.
        cookie = std::exchange(m_displaySleepAssertionID, 0);
    }
    const bool released = zuv::platform::DisplayPower::allowDisplaySleep(cookie);
    zuv::rtc::adapter::rtcLog("[releaseEngine] result:" + std::to_string(released));
    // Destroyed outside the lock: an engine's destructor may ask the manager again.
}

std::shared_ptr<ZuvRtcEngine> ZUVRTCEngineManager::currentEngine() const
{
    std::lock_guard lock(m_mutex);
    return m_engine;
}

// Only stores the pointer, without owning it; an engine receives it in newEngine.
void ZUVRTCEngineManager::setMainCanvas(IMainVideoCanvas* canvas)
{
    std::lock_guard lock(m_mutex);
    m_mainCanvas = canvas;
}

IMainVideoCanvas* ZUVRTCEngineManager::mainCanvas() const
{
    std::lock_guard lock(m_mutex);
    return m_mainCanvas;
}

namespace {
std::mutex g_testViewMutex;
CameraTestViewMaker g_testViewMaker;
}  // namespace

void setCameraTestViewMaker(CameraTestViewMaker maker)
{
    std::lock_guard lock(g_testViewMutex);
    g_testViewMaker = std::move(maker);
}

// Returns a copy, so the caller runs the maker without holding the lock; it is empty until one is
// set.
CameraTestViewMaker cameraTestViewMaker()
{
    std::lock_guard lock(g_testViewMutex);
    return g_testViewMaker;
}

}  // namespace zuv::rtc::engine
