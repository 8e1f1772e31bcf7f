#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

// Microphone and speaker tests of the settings dialog on the platform's audio devices (PulseAudio):
// capture from a source and meter it, loop a WAV file on a sink and meter what is played.
// Callable from any thread; each test runs on a thread of its own until it is stopped.
class DeviceTestHelper {
public:
    static DeviceTestHelper& instance();

    DeviceTestHelper() = default;
    ~DeviceTestHelper();
    DeviceTestHelper(const DeviceTestHelper&) = delete;
    DeviceTestHelper& operator=(const DeviceTestHelper&) = delete;

    // Ids may carry the "[default]" prefix of the device lists; it is removed. An empty id is the
    // default device. The monitor output plays at volume 0, so it is not opened at all.
    void startRecording(std::string micId, std::string outputId);
    void stopRecording();
    // 0 without a capture; else the average power in dB, clamped below at -60, as 0..100.
    int microphonePowerLevel();

    // The first sound that loads stays the test sound: a later call only moves it to another device.
    void playfile(std::string filePath, std::string speakerId);
    void stopPlay();
    // 0 without a player; else the power of channel 0 of what is playing, as 0..100.
    int speakerPowerLevel();

    // The level mapping of both meters: dB clamped below at -60, then (dB + 60) / 60 * 100, truncated.
    static int levelFromDb(double db);
    static std::string stripDefaultPrefix(std::string id);

private:
    struct Runner {
        std::thread thread;
        std::atomic<bool> stop{false};
        std::atomic<bool> active{false};
        std::atomic<double> db{-100.0};
    };
    static void stopRunner(Runner& runner);

    std::mutex m_lock;
    Runner m_capture;
    Runner m_player;
    struct Sound;
    std::shared_ptr<const Sound> m_sound;  // loaded once
};
