#include "ZUVRTCEngineManager.h"

#include "rtcadapter/manager/ZUVRTCManager.h"

namespace zuv::rtc::engine {

ZUVRTCEngineManager* ZUVRTCEngineManager::shareInstance()
{
    static ZUVRTCEngineManager* manager = new ZUVRTCEngineManager;  // lives to the end of the process
    return manager;
}

ZUVRTCEngineManager::ZUVRTCEngineManager() = default;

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
        std::lock_guard lock(m_mutex);
        cls = m_class;
        singlePc = m_singlePc;
        canvas = m_mainCanvas;
    }
    zuv::rtc::adapter::rtcLog("[newEngine] in singlePC:" + std::to_string(singlePc));
    if (!cls) return;
    auto engine = cls->makeEngine(singlePc);
    if (engine) engine->setMainCanvas(canvas);
    std::lock_guard lock(m_mutex);
    m_engine = std::move(engine);
}

void ZUVRTCEngineManager::releaseEngine()
{
    std::shared_ptr<ZuvRtcEngine> old;
    {
        std::lock_guard lock(m_mutex);
        old.swap(m_engine);
    }
    // Destroyed outside the lock: an engine's destructor may ask the manager again.
}

std::shared_ptr<ZuvRtcEngine> ZUVRTCEngineManager::currentEngine() const
{
    std::lock_guard lock(m_mutex);
    return m_engine;
}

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

ZRTCCommonConfig* ZRTCCommonConfig::shared()
{
    static ZRTCCommonConfig config;
    return &config;
}

}  // namespace zuv::rtc::engine
