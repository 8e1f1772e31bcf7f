#pragma once

// Holder of the one RTC engine that exists at a time and of the queue "webrtc.callback" on which
// RTC events reach the SDK layer. The engine library installs its class object (setEngineClass);
// without one, newEngine makes nothing and every engine-bound operation finds no engine.
// While an engine is held the display is kept awake (DisplayPower); a removed display stops the
// engine's screen share on "engine.working". There is no process activity to begin on this platform:
// nothing naps a running process here, so that step is a no-op.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "ZuvRtcEngine.h"
#include "platform/dispatch/SerialQueue.h"

namespace zuv::rtc::engine {

class ZUVRTCEngineManager {
public:
    static ZUVRTCEngineManager* shareInstance();

    void setEngineClass(std::shared_ptr<ZuvRtcEngineClass> engineClass);
    std::shared_ptr<ZuvRtcEngineClass> engineClass() const;

    void setIsSinglePc(bool singlePc);
    bool isSinglePc() const;
    // Creates an engine of the kind chosen by isSinglePc, hands it the main canvas, makes it current.
    // A held engine is ended first (its endEngine), so no two engines run at once.
    void newEngine();
    void releaseEngine();
    // Releases only while `engine` is still the current one: a late end of a replaced engine must
    // not drop its successor.
    void releaseEngine(const ZuvRtcEngine* engine);
    // The cookie of the display-awake request, 0 while none is held.
    std::uint32_t displaySleepAssertionID() const;
    // A strong reference: the engine stays alive for the caller even if it is released meanwhile.
    std::shared_ptr<ZuvRtcEngine> currentEngine() const;

    void setMainCanvas(IMainVideoCanvas* canvas);
    IMainVideoCanvas* mainCanvas() const;

    zuv::platform::SerialQueue& callbackQueue() { return m_callbackQueue; }

private:
    ZUVRTCEngineManager();
    void holdDisplayAwake();
    // Releases the current engine if it is `expected` (any engine when null), checked and taken in one hold.
    void releaseIf(const ZuvRtcEngine* expected);

    mutable std::mutex m_mutex;
    std::shared_ptr<ZuvRtcEngineClass> m_class;
    std::shared_ptr<ZuvRtcEngine> m_engine;
    IMainVideoCanvas* m_mainCanvas = nullptr;
    bool m_singlePc = false;
    std::uint32_t m_displaySleepAssertionID = 0;
    zuv::platform::SerialQueue m_callbackQueue{"webrtc.callback"};
};

}  // namespace zuv::rtc::engine
