/*
 * Gives meeting tests a way to wait for asynchronous results and two recorders to inspect
 * afterwards. A test hands a recorder to the service, drives the action, and pumps the Qt event
 * loop through waitUntil until the recorded data shows what it expects. Callbacks append to plain
 * vectors under each recorder's mutex, and the copy methods return snapshots taken under that same
 * mutex, so a test thread can read while another thread still reports.
 */
#pragma once

#include <zuvsdk/IMeetingService.h>

#include <QCoreApplication>
#include <QThread>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zuv::test {

// Runs the Qt event loop until the condition holds or the time is up.
inline bool waitUntil(const std::function<bool()>& condition, int ms = 60000)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Checked after the events of this round have run, so a condition set by a posted event is
        // seen without another sleep.
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // One last look after the deadline: it catches a condition that came true during the final
    // sleep, and with ms = 0 it is the only check made.
    return condition();
}

struct StatusReport {
    int status;
    std::string text;
    int code;
};

class RecordingMeetingListener : public ZUVSDK::IMeetingServiceEvent {
public:
    void onMeetingStatusChanged(ZUVSDK::MeetingStatus status, const char* text, int code) override
    {
        std::lock_guard<std::mutex> guard(lock);
        statuses.push_back({status, text ? text : "", code});
    }
    void onMeetingError(int code, const char* message) override
    {
        std::lock_guard<std::mutex> guard(lock);
        errors.push_back({code, message ? message : "", 0});
    }
    void onRoomModeChanged(const char* mode, bool force) override
    {
        std::lock_guard<std::mutex> guard(lock);
        // The force flag is folded into the text, so mode "x" is stored as "x" or, when forced, as
        // "x:force".
        roomModes.push_back(std::string(mode) + (force ? ":force" : ""));
    }
    void onDisplayModeChanged(ZUVSDK::DisplayMode mode) override
    {
        std::lock_guard<std::mutex> guard(lock);
        displayModes.push_back(mode);
    }
    std::vector<StatusReport> statusesCopy()
    {
        std::lock_guard<std::mutex> guard(lock);
        return statuses;
    }
    std::vector<StatusReport> errorsCopy()
    {
        std::lock_guard<std::mutex> guard(lock);
        return errors;
    }
    void clear()
    {
        std::lock_guard<std::mutex> guard(lock);
        statuses.clear();
        errors.clear();
    }
    bool sawStatus(int status)
    {
        // Walks a snapshot and must not take the lock itself: statusesCopy() locks the same
        // non-recursive mutex.
        for (const auto& s : statusesCopy())
            if (s.status == status)
                return true;
        return false;
    }

    std::mutex lock;
    std::vector<StatusReport> statuses;
    std::vector<StatusReport> errors;
    std::vector<std::string> roomModes;
    std::vector<int> displayModes;
};

class RecordingCallback : public ZUVSDK::IMeetingServiceCallback {
public:
    void onJoinMeetingBegin() override { record("begin"); }
    void onJoinMeetingResult(bool success, int code) override
    {
        // The bool prints as a digit, so success with code 0 is recorded as "result(1,0)".
        record("result(" + std::to_string(success) + "," + std::to_string(code) + ")");
    }
    void onLeaveMeeting(const wchar_t* reason) override
    {
        std::lock_guard<std::mutex> guard(lock);
        leaveReasons.push_back(reason ? reason : L"");
        // Compares the delivering thread with the one that owns the application object, which
        // therefore has to exist before a leave is reported.
        leaveOnMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
    }
    void onUserNameChanged(const wchar_t* name) override { record("name:" + std::string(name, name + wcslen(name))); }
    void onUserJoined(const wchar_t*) override { record("joined"); }
    void onUserOffline(const wchar_t*) override { record("offline"); }
    void onMeetingWindowShow() override { record("window"); }

    void record(std::string event)
    {
        std::lock_guard<std::mutex> guard(lock);
        events.push_back(std::move(event));
    }
    std::vector<std::string> eventsCopy()
    {
        std::lock_guard<std::mutex> guard(lock);
        return events;
    }
    void clear()
    {
        std::lock_guard<std::mutex> guard(lock);
        events.clear();
        leaveReasons.clear();
    }
    size_t leaveCount()
    {
        std::lock_guard<std::mutex> guard(lock);
        return leaveReasons.size();
    }

    std::mutex lock;
    std::vector<std::string> events;
    std::vector<std::wstring> leaveReasons;
    bool leaveOnMainThread = false;
};

}  // namespace zuv::test
