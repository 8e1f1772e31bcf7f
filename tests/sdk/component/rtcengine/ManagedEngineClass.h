#pragma once

// The engine class the manager makes its engines with in a test: whatever engine the test holds at
// that moment, so the manager's own replace and end paths run on real engines.

#include <functional>
#include <memory>
#include <string>

#include "rtcadapter/engineapi/ZUVRTCEngineManager.h"

namespace zuv::test {

class ManagedEngineClass : public zuv::rtc::engine::ZuvRtcEngineClass {
public:
    std::function<std::shared_ptr<zuv::rtc::engine::ZuvRtcEngine>()> make;
    std::shared_ptr<zuv::rtc::engine::ZuvRtcEngine> makeEngine(bool) override { return make(); }
    void resetRecording() override {}
    void switchSpeaker(const std::string&) override {}
    int currentPlayoutIndex() override { return 0; }
    int currentMicIndex() override { return 0; }
    std::string pickMicrophone(zuv::rtc::engine::ZuvRtcEngine& engine, const std::string& id) override
    {
        engine.setMicDiviceId(id);
        return id;
    }
};

}  // namespace zuv::test
