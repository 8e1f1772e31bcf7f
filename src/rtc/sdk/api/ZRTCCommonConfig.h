#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zuv::rtc::api {

class ZRTCCommonConfigDelegate {
public:
    virtual ~ZRTCCommonConfigDelegate() = default;
    // On the audio capture thread; hop before doing work.
    virtual void onHowlingNotify() = 0;
};

// The process-wide audio switches and the howling notification's fan-out to any number of
// weakly held observers. Switches run on the caller's thread; the observer set is guarded.
class ZRTCCommonConfig {
public:
    static ZRTCCommonConfig& sharedInstance();

    void addObserver(const std::shared_ptr<ZRTCCommonConfigDelegate>& observer);
    void removeObserver(const std::shared_ptr<ZRTCCommonConfigDelegate>& observer);
    std::vector<std::weak_ptr<ZRTCCommonConfigDelegate>> observers() const;
    void setObservers(std::vector<std::weak_ptr<ZRTCCommonConfigDelegate>> observers);

    void setSinkChecked(bool checked);
    bool getSinkChecked() const;
    void setAnalogGainController(bool enabled);
    void setHowlingDetector(bool enabled);
    void enableHowlingNotify(bool enabled);
    void startAudioDump(const std::string& directory);
    void stopAudioDump();

    // The native side's notification: each live observer of a snapshot, outside the lock.
    void notifyHowling();

private:
    ZRTCCommonConfig();

    mutable std::mutex mutex_;
    std::vector<std::weak_ptr<ZRTCCommonConfigDelegate>> observers_;
};

}  // namespace zuv::rtc::api
