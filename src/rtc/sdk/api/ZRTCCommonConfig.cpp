/*
 * Forwards the process-wide audio switches straight to NativeAudioServices and spreads its howling
 * event to registered observers. The first sharedInstance() call constructs the config, which
 * registers the bridge; the bridge's OnHowling then leads back to notifyHowling. The observer list
 * is the only state kept here, and mutex_ guards each access to it.
 */
#include "ZRTCCommonConfig.h"

#include <algorithm>

#include "NativeAudioServices.h"

namespace zuv::rtc::api {

namespace {

// The one native howling observer of the process; it fans out through the shared config.
class HowlingObserverBridge : public HowlingObserver {
public:
    void OnHowling() override { ZRTCCommonConfig::sharedInstance().notifyHowling(); }
};

// A function-local static gives the bridge a fixed address, which the registration needs because
// it passes a raw pointer.
HowlingObserverBridge& howlingBridge()
{
    static HowlingObserverBridge bridge;
    return bridge;
}

}  // namespace

ZRTCCommonConfig::ZRTCCommonConfig()
{
    NativeAudioServices::Get().RegisterHowlingObserver(&howlingBridge());
}

ZRTCCommonConfig& ZRTCCommonConfig::sharedInstance()
{
    static ZRTCCommonConfig* instance = new ZRTCCommonConfig();  // lives until the process ends
    return *instance;
}

void ZRTCCommonConfig::addObserver(const std::shared_ptr<ZRTCCommonConfigDelegate>& observer)
{
    if (!observer) return;
    std::lock_guard<std::mutex> lock(mutex_);
    // Dead entries are dropped on each add, so observers that vanish without removeObserver don't
    // pile up.
    std::erase_if(observers_, [](const auto& w) { return w.expired(); });
    for (const auto& w : observers_) {
        // Adding the same observer twice keeps one entry, so it hears each event once.
        if (w.lock() == observer) return;
    }
    observers_.push_back(observer);
}

void ZRTCCommonConfig::removeObserver(const std::shared_ptr<ZRTCCommonConfigDelegate>& observer)
{
    if (!observer) return;
    std::lock_guard<std::mutex> lock(mutex_);
    std::erase_if(observers_, [&](const auto& w) { return w.expired() || w.lock() == observer; });
}

std::vector<std::weak_ptr<ZRTCCommonConfigDelegate>> ZRTCCommonConfig::observers() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return observers_;
}

void ZRTCCommonConfig::setObservers(std::vector<std::weak_ptr<ZRTCCommonConfigDelegate>> observers)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Replaces the whole list as given, without the duplicate check that addObserver makes.
    observers_ = std::move(observers);
}

void ZRTCCommonConfig::notifyHowling()
{
    // Working on a copy lets an observer call addObserver or removeObserver from its callback
    // without deadlocking on mutex_. One removed after the copy can still get this event.
    const auto snapshot = observers();
    for (const auto& weak : snapshot) {
        if (auto observer = weak.lock()) observer->onHowlingNotify();
    }
}

void ZRTCCommonConfig::setSinkChecked(bool checked)
{
    NativeAudioServices::Get().SetSinkChecked(checked);
}
bool ZRTCCommonConfig::getSinkChecked() const
{
    return NativeAudioServices::Get().SinkChecked();
}
void ZRTCCommonConfig::setAnalogGainController(bool enabled)
{
    NativeAudioServices::Get().SetAnalogGainController(enabled);
}
void ZRTCCommonConfig::setHowlingDetector(bool enabled)
{
    NativeAudioServices::Get().SetHowlingDetector(enabled);
}
void ZRTCCommonConfig::enableHowlingNotify(bool enabled)
{
    NativeAudioServices::Get().EnableHowlingNotify(enabled);
}
void ZRTCCommonConfig::startAudioDump(const std::string& directory)
{
    NativeAudioServices::Get().StartAudioDump(directory);
}
void ZRTCCommonConfig::stopAudioDump()
{
    NativeAudioServices::Get().StopAudioDump();
}

}  // namespace zuv::rtc::api
