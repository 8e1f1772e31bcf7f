#include "ZUVRTCEngineSPC.h"
#include "ZuvRtcEngineDeviceDetect.h"
#include "rtcadapter/engineapi/ZUVRTCEngineManager.h"

namespace zuv::rtc::native {

namespace {
class EngineClass : public engine::ZuvRtcEngineClass {
public:
    std::shared_ptr<engine::ZuvRtcEngine> makeEngine(bool singlePc) override
    {
        return ZuvRtcEngine::make(singlePc);
    }
    void resetRecording() override { ZuvRtcEngine::resetRecording(); }
    void switchSpeaker(const std::string& id) override
    {
        engine::ZuvRtcEngineDeviceDetect::switchSpeaker(id);
    }
    int currentPlayoutIndex() override { return engine::ZuvRtcEngineDeviceDetect::currentPlayoutIndex(); }
    int currentMicIndex() override { return engine::ZuvRtcEngineDeviceDetect::currentMicIndex(); }
    std::string pickMicrophone(engine::ZuvRtcEngine& engine, const std::string& id) override
    {
        return engine::ZuvRtcEngineDeviceDetect::pickMicrophone(engine, id);
    }
};
}  // namespace

void installRtcEngine()
{
    engine::ZUVRTCEngineManager::shareInstance()->setEngineClass(std::make_shared<EngineClass>());
}

}  // namespace zuv::rtc::native
