#pragma once

// An audio device manager without a sound server, listing microphones and speakers by guid and
// noting the switches; the next switch can run something first (a user's pick racing a
// re-choice). And the scheduler state of a thread, to see one wait on a lock.

#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "rtc/sdk/base/ZuvAdmManager.h"

namespace zuv::test {

class ListedAudioDevices : public zuv::rtc::base::ZuvAdmManager {
public:
    ListedAudioDevices() : ZuvAdmManager(nullptr) {}
    int GetPlayoutDevicesInfo(std::vector<zuv::rtc::base::AudioDeviceInfo>* list) override
    {
        return listed(speakers, list);
    }
    int GetRecordingDevicesInfo(std::vector<zuv::rtc::base::AudioDeviceInfo>* list) override
    {
        return listed(microphones, list);
    }
    int SwitchSpeaker(int index) override { return switched(speakerSwitches, index); }
    int SwitchMicrophone(int index) override { return switched(microphoneSwitches, index); }
    int SetMicrophoneMute(bool) override { return 0; }
    bool IsUsingSameHardware() override { return false; }
    bool Playing() override { return false; }

    // Read or change under the mutex while another thread may switch.
    std::mutex mutex;
    std::vector<std::string> speakers, microphones;
    std::vector<int> speakerSwitches, microphoneSwitches;
    std::function<void()> beforeNextSwitch;

private:
    int listed(const std::vector<std::string>& guids, std::vector<zuv::rtc::base::AudioDeviceInfo>* list)
    {
        std::lock_guard lock(mutex);
        list->clear();
        for (std::size_t i = 0; i < guids.size(); ++i) {
            zuv::rtc::base::AudioDeviceInfo d;
            d.index = int(i);
            std::strncpy(d.guid, guids[i].c_str(), sizeof d.guid - 1);
            list->push_back(d);
        }
        return 0;
    }
    int switched(std::vector<int>& switches, int index)
    {
        std::function<void()> hook;
        {
            std::lock_guard lock(mutex);
            hook = std::exchange(beforeNextSwitch, {});
        }
        if (hook) hook();
        std::lock_guard lock(mutex);
        switches.push_back(index);
        return 0;
    }
};

// The scheduler state of one of this process's threads ('S' while it waits on a lock).
inline char threadState(pid_t tid)
{
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const auto close = line.rfind(')');
    return close == std::string::npos || close + 2 >= line.size() ? '?' : line[close + 2];
}

// Starts `work` on a thread of its own and returns once it is done or waits (on a lock held by the
// caller, say); the caller joins the thread.
inline std::thread startUntilItWaits(std::function<void()> work)
{
    auto tid = std::make_shared<std::atomic<pid_t>>(0);
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([tid, done, work = std::move(work)] {
        *tid = gettid();
        work();
        *done = true;
    });
    for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
         !*done && !(*tid && threadState(*tid) == 'S') && std::chrono::steady_clock::now() < end;)
        std::this_thread::yield();
    return thread;
}

}  // namespace zuv::test
