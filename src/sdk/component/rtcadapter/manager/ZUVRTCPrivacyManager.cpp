/*
 * Asks the desktop, through a replaceable PrivacyPlatform, whether RTC may capture, and explains a
 * refusal. Microphone and camera go through check(): the platform's answer hops to the main queue,
 * where a refusal shows the alert, and then to "engine.working", where the completion runs. Screen
 * recording is judged synchronously from the window list instead. g_mutex guards g_platform, and
 * callers work on their own shared_ptr copy.
 */
#include "ZUVRTCPrivacyManager.h"

#include <QCoreApplication>
#include <chrono>
#include <mutex>

#include "ZUVRTCManager.h"
#include "appsdk/util/BundleInfo.h"
#include "platform/dispatch/MainQueue.h"

namespace zuv::rtc::adapter {

namespace {
std::mutex g_mutex;
std::shared_ptr<PrivacyPlatform> g_platform;

// Creates the default on first use and again after setPlatform(nullptr). The returned copy stays
// valid if setPlatform() swaps the platform during a call.
std::shared_ptr<PrivacyPlatform> platform()
{
    std::lock_guard lock(g_mutex);
    if (!g_platform) g_platform = std::make_shared<PrivacyPlatform>();
    return g_platform;
}

std::string text(const char* key)
{
    return QCoreApplication::translate("Meeting", key).toStdString();
}

std::string detail(const char* key)
{
    return QCoreApplication::translate("Meeting", key)
        .replace(QStringLiteral("%@"), BundleInfo::name())
        .toStdString();
}

void check(PrivacyPlatform::Media media, std::function<void(bool)> completion)
{
    bool audio = media == PrivacyPlatform::Media::Audio;
    platform()->requestAccess(media, [audio, completion = std::move(completion)](bool granted) {
        zuv::platform::MainQueue::post([audio, granted, completion] {
            if (!granted) {
                auto p = platform();
                p->showAlert(text(audio ? "RequestMicrophoneTitle" : "RequestCameraTitle"),
                             detail(audio ? "RequestMicrophoneDetail" : "RequestCameraDetail"));
                std::string anchor = audio ? "Privacy_Microphone" : "Privacy_Camera";
                static zuv::platform::SerialQueue later("privacy.settings");
                // The settings open one second after the alert returns. Capturing p keeps the
                // platform alive until then, and the completion posted below does not wait for it.
                later.postDelayed(std::chrono::seconds(1), [p, anchor] { p->openSettings(anchor); });
            }
            if (completion)
                ZUVRTCManager::shareInstance()->engineWorkingQueue().post(
                    [completion, granted] { completion(granted); });
        });
    });
}
}  // namespace

void PrivacyPlatform::showAlert(const std::string& title, const std::string& detail)
{
    rtcLog("privacy alert: " + title + " " + detail);
}

void PrivacyPlatform::openSettings(const std::string& anchor)
{
    rtcLog("open privacy settings: " + anchor);
}

void ZUVRTCPrivacyManager::setPlatform(std::shared_ptr<PrivacyPlatform> next)
{
    std::lock_guard lock(g_mutex);
    g_platform = std::move(next);
}

bool ZUVRTCPrivacyManager::hasScreenRecordingPrivacy()
{
    auto p = platform();
    if (!p->hasScreenRecordingPermissionModel()) return true;
    rtcLog("os version greater than 10.14");
    p->touchScreen();
    bool permitted = true;
    for (const auto& w : p->onScreenWindows()) {
        rtcLog("windowname:" + w.name + " sharetype:" + std::to_string(w.sharingState));
        // One window with an empty name and state 0 is enough for a refusal; an empty name with
        // state 1 passes. An empty window list counts as permitted.
        if (w.name.empty() && w.sharingState == 0) {
            rtcLog("windowInfo get Fail pid:" + std::to_string(w.ownerPid) + " appName:" + w.ownerName);
            permitted = false;
        }
    }
    rtcLog("has permission: " + std::to_string(permitted));
    if (permitted) return true;
    p->showAlert(text("RequestScreenRecordingTitle"), detail("RequestScreenRecordingDetail"));
    p->openSettings("Privacy_ScreenCapture");
    return false;
}

void ZUVRTCPrivacyManager::hasMicrophonePrivacy(std::function<void(bool)> completion)
{
    check(PrivacyPlatform::Media::Audio, std::move(completion));
}

void ZUVRTCPrivacyManager::hasCameraPrivacy(std::function<void(bool)> completion)
{
    check(PrivacyPlatform::Media::Video, std::move(completion));
}

}  // namespace zuv::rtc::adapter
