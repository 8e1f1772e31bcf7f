#pragma once

// Process-wide device choice of the RTC engine: microphones and speakers through the audio device
// manager, cameras through the camera capturer's device list. Until the first successful join the
// microphone and speaker switches do nothing (`canManipulateAdm`).

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "rtc/video/CameraBackend.h"

namespace zuv::rtc {
class RTCCameraVideoCapturer;
}
namespace zuv::rtc::base {
class ZuvAdmManager;
}

namespace zuv::rtc::engine {

class ZuvRtcEngine;

// The format a camera capture starts with and the frame rate asked for.
struct CaptureChoice {
    CameraFormat format;
    int fps = 0;
};

class ZuvRtcEngineDeviceDetect {
public:
    // The audio device manager used; the process's own unless set (tests).
    static void setAdmManager(base::ZuvAdmManager* manager);
    static base::ZuvAdmManager* admManager();

    static void setCanManipulateAdm(bool can);
    static bool canManipulateAdm();

    static bool shouldShowNoCamera();
    static bool shouldShowNoMicrophone();
    static bool shouldShowNoSpeaker();
    static bool containsCamera(const std::string& uniqueId);
    // By the device's index written as a decimal number.
    static bool containsMic(const std::string& index);
    static bool containsSpeaker(const std::string& index);
    static bool containsMicGuid(const std::string& guid);

    // Selects the microphone with that guid (the first one for empty text) and returns the guid in
    // use; empty text before the first join, without microphones or for an unknown guid.
    static std::string doCaptureAudio(const std::string& guid);
    // The user's pick: in a meeting whose join has selected its microphone, selects the microphone
    // with that guid and keeps the guid then in use as the engine's microphone; before that only
    // keeps the guid for the join to select. Whole under the microphone choice; returns the guid kept.
    static std::string pickMicrophone(ZuvRtcEngine& engine, const std::string& guid);
    // Test hook: runs inside pickMicrophone between deciding how to pick and keeping the pick.
    static inline std::function<void()> betweenMicrophoneReadAndKeep;
    // Held across reading the engine's microphone, selecting and keeping it (the join, the
    // re-choice after a device change, the user's pick), so that the later choice wins. Taken
    // before the engine's own device lock; never taken while the sound module's locks are held.
    static std::unique_lock<std::mutex> holdMicrophoneChoice();
    static int currentMicIndex();
    static void switchSpeaker(const std::string& guid);
    static int currentPlayoutIndex();

    static std::string getDefautlCamera();
    static std::string getDefautlMicrophone();
    static std::string getDefautlSpeaker();

    // The microphone to use after a device change: the user's choice while it is still listed,
    // else the first one.
    static std::string microphoneAfterChange(const std::string& current);
    // The same for the speaker after speakers come or go: the one chosen last while it is listed,
    // wherever it now stands, else the first one until it comes back. Returns the position in use.
    static int speakerAfterChange();

    // The format for a capture: the first accepted format of the wanted size (1280 wide or 720 high
    // in HD, else 640 or 360), else the first format; the rate is the selected format's slowest.
    static std::optional<CaptureChoice> chooseCaptureFormat(const std::vector<CameraFormat>& formats,
                                                            bool hdMode);
    // Starts the capturer on the camera with that unique id (the first camera for empty or unknown
    // text) and returns the id used; empty text when there is no camera.
    static std::string doCaptureVideo(RTCCameraVideoCapturer* capturer, const std::string& uniqueId,
                                      bool hdMode);
};

class ZUVRTCDeviceManager {
public:
    // Playout re-initialised on the first speaker.
    static void resetPlayout();
    // Playout re-initialised on the speaker chosen last (the first one while none is, or it is
    // not listed): the join's.
    static void openPlayoutOnChosenSpeaker();
};

}  // namespace zuv::rtc::engine
