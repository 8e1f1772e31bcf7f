#pragma once

// The privacy permissions the RTC side needs before it captures: screen recording, microphone and
// camera. A missing permission is explained in an alert and the matching settings section is opened.
// The desktop's part sits behind PrivacyPlatform; this platform has no such permissions, so the
// default grants everything (tests put a denying one in place).

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zuv::rtc::adapter {

class PrivacyPlatform {
public:
    enum class Media { Audio, Video };
    struct WindowInfo {
        std::string name;
        int sharingState = 0;
        long ownerPid = 0;
        std::string ownerName;
    };
    virtual ~PrivacyPlatform() = default;
    // False where the system has no screen-recording permission at all.
    virtual bool hasScreenRecordingPermissionModel() { return false; }
    virtual void touchScreen() {}  // the first capture makes the system ask
    virtual std::vector<WindowInfo> onScreenWindows() { return {}; }
    // Answers on any thread.
    virtual void requestAccess(Media, std::function<void(bool)> answer) { answer(true); }
    // Modal; returns once closed.
    virtual void showAlert(const std::string& title, const std::string& detail);
    virtual void openSettings(const std::string& anchor);
};

class ZUVRTCPrivacyManager {
public:
    // Null restores the default.
    static void setPlatform(std::shared_ptr<PrivacyPlatform> platform);

    // Main thread; blocks while its alert is open.
    static bool hasScreenRecordingPrivacy();
    // The completion runs on "engine.working", after any alert has closed.
    static void hasMicrophonePrivacy(std::function<void(bool)> completion);
    static void hasCameraPrivacy(std::function<void(bool)> completion);
};

}  // namespace zuv::rtc::adapter
