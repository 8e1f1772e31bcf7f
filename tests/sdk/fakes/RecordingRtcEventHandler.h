/*
 * Turns each RTC callback into one line of text and appends it to a list that a test can copy,
 * clear or wait on. Callbacks convert their arguments with n() and t() and pass them to note(),
 * which stores the line under the mutex and wakes waiters. Callbacks usually run on the adapter's
 * queue while the test reads from its own thread, so both lists are touched only under that mutex.
 * The onJoined hook is the exception: it has no lock and must be set before events can arrive.
 */
#pragma once

// An RTC event handler for tests: records every event as a line of text ("onUserMuteAudio(u-2,1)"),
// lets a test hook single events, and can wait for an event to arrive.

#include "rtcadapter/api/IRtcSDKEventHandler.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace zuv::test {

// To support another event, override it and pass its arguments to note() in declaration order;
// tests compare the resulting text, so changing the order or number of arguments breaks their
// expectations.
class RecordingRtcEventHandler : public ZUVSDK::IRtcSDKEventHandler {
public:
    // Returns a copy taken under the lock, so the test can walk through it while further events
    // are being added.
    std::vector<std::string> events() const
    {
        std::lock_guard l(m_mutex);
        return m_events;
    }
    // Empties both lists under one lock, so no reader sees one cleared and the other still full.
    // Call it between the phases of a test, because waitFor() also accepts events recorded
    // earlier.
    void clear()
    {
        std::lock_guard l(m_mutex);
        m_events.clear();
        m_authors.clear();
    }
    // Returns true at once if a matching event is already in the list, and false once the timeout
    // has passed without one. Called on the callback queue itself it would hold up the very events
    // it waits for.
    bool waitFor(const std::string& prefix, int timeoutMs = 60000) const
    {
        std::unique_lock l(m_mutex);
        // The condition is checked before the first sleep and again after each wakeup, with the
        // mutex held, so neither an early event nor a spurious wakeup gives a wrong answer.
        return m_changed.wait_for(l, std::chrono::milliseconds(timeoutMs), [&] {
            // rfind with position 0 tests only the start of the line. "onUserMuteAudio(u-2"
            // therefore matches "onUserMuteAudio(u-2,1)" but also "onUserMuteAudio(u-20,1)"; add
            // the comma to pin down the user. An empty prefix matches any event.
            for (const auto& e : m_events)
                if (e.rfind(prefix, 0) == 0)
                    return true;
            return false;
        });
    }
    // Runs on the callback queue with the joined channel, before the event is recorded.
    std::function<void(const zuv::rtc::ChannelInfo&, const zuv::rtc::UserInfo&)> onJoined;

    void onConnectionStateChanged(int s, int r) override { note("onConnectionStateChanged", {n(s), n(r)}); }
    void onJoinChannelSuccess(const zuv::rtc::ChannelInfo& c, const zuv::rtc::UserInfo& u, int e) override
    {
        // The hook runs without the mutex held, so it may call events() or clear(). Since the
        // event is recorded afterwards, a test that has waited for "onJoinChannelSuccess" knows
        // that the hook has finished.
        if (onJoined)
            onJoined(c, u);
        note("onJoinChannelSuccess", {c.channelId, u.userId, n(e)});
    }
    void onLeaveChannel() override { note("onLeaveChannel", {}); }
    void onUserJoined(const zuv::rtc::UserInfo& u, int e) override { note("onUserJoined", {u.userId, n(e)}); }
    void onUserOffline(std::string u, int r) override { note("onUserOffline", {u, n(r)}); }
    void onUserMuteAudio(const char* u, bool m) override { note("onUserMuteAudio", {t(u), n(m)}); }
    void onUserMuteVideo(const char* u, const char* d, bool m) override { note("onUserMuteVideo", {t(u), t(d), n(m)}); }
    // The frame's details are left out, so the line is the fixed text "onFirstLocalVideoFrame()"
    // and a test can check only that the event came, and how often.
    void onFirstLocalVideoFrame(std::string, int, int, int) override { note("onFirstLocalVideoFrame", {}); }
    void onLocalAudioStateChanged(int s, int e) override { note("onLocalAudioStateChanged", {n(s), n(e)}); }
    void onLocalVideoStateChanged(std::string d, int s, int e) override { note("onLocalVideoStateChanged", {d, n(s), n(e)}); }
    void onLocalScreenCastStateChanged(int s, int e) override { note("onLocalScreenCastStateChanged", {n(s), n(e)}); }
    void onRemoteScreenCastStateChanged(std::string u, const char* d, int s, int r, int e) override
    {
        note("onRemoteScreenCastStateChanged", {u, t(d), n(s), n(r), n(e)});
    }
    void onRemoteAudioStateChanged(const char* u, const char* st, int s, int r, int e) override
    {
        note("onRemoteAudioStateChanged", {t(u), t(st), n(s), n(r), n(e)});
    }
    // The user and the fourth-from-last text come as std::string and need no null handling; only
    // st goes through t().
    void onRemoteVideoStateChanged(std::string u, const char* st, std::string d, int s, int r, int e) override
    {
        note("onRemoteVideoStateChanged", {u, t(st), d, n(s), n(r), n(e)});
    }
    void onFirstRemoteVideoFrame(std::string, std::string, int, int, int) override { note("onFirstRemoteVideoFrame", {}); }
    void onSignalingMessage(const char* m, const char* s, const char* to) override { note("onSignalingMessage", {t(m), t(s), t(to)}); }
    void onError(int c, const char* m) override { note("onError", {n(c), t(m)}); }
    void onWarning(int c, const char* m) override { note("onWarning", {n(c), t(m)}); }
    // Also reached from onUserInfoUpdatedBy, so a subclass that overrides this one sees updates
    // with an author too.
    void onUserInfoUpdate(std::string u, std::string k, std::string v, bool self) override
    {
        note("onUserInfoUpdate", {u, k, v, n(self)});
    }
    // Recorded as the plain update; the authors are kept in their own list.
    void onUserInfoUpdatedBy(std::string u, std::string k, std::string v, bool self, std::string author) override
    {
        {
            // The author goes in first, so once a test has seen the update event its author is
            // already in the list. The inner block releases the mutex before onUserInfoUpdate is
            // called; note() locks the same non-recursive mutex and would deadlock otherwise.
            std::lock_guard l(m_mutex);
            m_authors.push_back(author);
        }
        onUserInfoUpdate(std::move(u), std::move(k), std::move(v), self);
    }
    // Holds entries only for updates that came with an author. If plain onUserInfoUpdate events
    // are mixed in, positions here do not line up with the update lines in events().
    std::vector<std::string> authors() const
    {
        std::lock_guard l(m_mutex);
        return m_authors;
    }
    void onAudioDeviceStateChanged(const char* id, const char* name, int type, int s) override
    {
        note("onAudioDeviceStateChanged", {t(id), t(name), n(type), n(s)});
    }
    void onVideoDeviceStateChanged(const char* id, const char* name, int type, int s) override
    {
        note("onVideoDeviceStateChanged", {t(id), t(name), n(type), n(s)});
    }
    void onRequestOpenDevice(int d) override { note("onRequestOpenDevice", {n(d)}); }
    void onLocalMutedByHost(int d) override { note("onLocalMutedByHost", {n(d)}); }
    void onActiveSpeaker(const char* u) override { note("onActiveSpeaker", {t(u)}); }
    void onAudioVolumeIndication(const char* u, bool a, int v) override { note("onAudioVolumeIndication", {t(u), n(a), n(v)}); }
    void onLocalTrackAvailable(const char* u, const char* s, const char* d, int k, int src) override
    {
        note("onLocalTrackAvailable", {t(u), t(s), t(d), n(k), n(src)});
    }
    void onLocalTrackRemoved(const char* u, const char* s, const char* d, int k, int src) override
    {
        note("onLocalTrackRemoved", {t(u), t(s), t(d), n(k), n(src)});
    }
    void onLocalRecordingStateChanged(const char* u, const char* r, int s, int e) override
    {
        note("onLocalRecordingStateChanged", {t(u), t(r), n(s), n(e)});
    }
    void onCloudRecordingStateChanged(const char* u, const char* r, int s, int e) override
    {
        note("onCloudRecordingStateChanged", {t(u), t(r), n(s), n(e)});
    }
    void onFreeLayoutDataReceived(const char* u, const char* l) override { note("onFreeLayoutDataReceived", {t(u), t(l)}); }
    void onSnapFileReceived(const char* a, const char* p) override { note("onSnapFileReceived", {t(a), t(p)}); }
    void onLiveStateChanged(int s, int r) override { note("onLiveStateChanged", {n(s), n(r)}); }
    void onLiveEvent(const char* e, int c) override { note("onLiveEvent", {t(e), n(c)}); }
    void onLiveStreamStateChanged(int s, int r) override { note("onLiveStreamStateChanged", {n(s), n(r)}); }
    void onComputerMicDeviceChanged(int c) override { note("onComputerMicDeviceChanged", {n(c)}); }
    void onComputerCameraDeviceChanged(int c) override { note("onComputerCameraDeviceChanged", {n(c)}); }
    void onComputerSpeakerDeviceChanged(int c) override { note("onComputerSpeakerDeviceChanged", {n(c)}); }
    void onChannelLocked(bool l) override { note("onChannelLocked", {n(l)}); }
    void onChannelMode(const char* m, bool f) override { note("onChannelMode", {t(m), n(f)}); }
    void onChannelAudioMuted(bool a, bool b) override { note("onChannelAudioMuted", {n(a), n(b)}); }
    void onChannelExtension(const char* e) override { note("onChannelExtension", {t(e)}); }
    void onChannelInfoUpdate(const char* i) override { note("onChannelInfoUpdate", {t(i)}); }
    void onOtherSignaling(const char* k, const char* p) override { note("onOtherSignaling", {t(k), t(p)}); }
    void onLocalAudioLevelChanged(unsigned l) override { note("onLocalAudioLevelChanged", {n(l)}); }
    void onReceiveP2PMessage(const char* m) override { note("onReceiveP2PMessage", {t(m)}); }
    void onReceiveP2PResponse(int c, const char* a, const char* b) override { note("onReceiveP2PResponse", {n(c), t(a), t(b)}); }
    void onLoopbackCaptureStateChanged(int s) override { note("onLoopbackCaptureStateChanged", {n(s)}); }
    void onNetworkQuality(const char* u, int q, int s) override { note("onNetworkQuality", {t(u), n(q), n(s)}); }
    // The stats events record no figures, so repeated reports give identical lines.
    void onLocalVideoStats(const zuv::rtc::LocalVideoStats&) override { note("onLocalVideoStats", {}); }
    void onRemoteVideoStats(const zuv::rtc::RemoteVideoStats&) override { note("onRemoteVideoStats", {}); }
    void onLocalAudioStats(const zuv::rtc::LocalAudioStats&) override { note("onLocalAudioStats", {}); }
    void onRemoteAudioStats(const zuv::rtc::RemoteAudioStats&) override { note("onRemoteAudioStats", {}); }
    void onCameraStreamStarted() override { note("onCameraStreamStarted", {}); }
    void onChannelRecordPrivilegeChanged(const char* p) override { note("onChannelRecordPrivilegeChanged", {t(p)}); }
    void onExternalVideoCaptureStateChanged(const char* c, int s) override { note("onExternalVideoCaptureStateChanged", {t(c), n(s)}); }
    void onVirtualBackgroundSourceEnabled(bool e, int r) override { note("onVirtualBackgroundSourceEnabled", {n(e), n(r)}); }
    void onGroupDiscussionMessage(const char* k, const char* d) override { note("onGroupDiscussionMessage", {t(k), t(d)}); }
    void onReceiveListParticipantData(const char* r, const char* d) override { note("onReceiveListParticipantData", {t(r), t(d)}); }
    void onSwitchTo2D(bool on) override { note("onSwitchTo2D", {n(on)}); }
    void onMeetingIDUpdated(std::wstring) override { note("onMeetingIDUpdated", {}); }

private:
    // The wide parameter takes int, unsigned and bool alike: true becomes "1", false "0", and
    // large unsigned values stay positive.
    static std::string n(long long v) { return std::to_string(v); }
    // Building a std::string from a null pointer is undefined, so null becomes empty text. Null
    // and "" thus look the same in the log: both give "onActiveSpeaker()".
    static std::string t(const char* s) { return s ? s : ""; }
    // Joins the arguments with commas and does not escape them. Key "k" with value "a,b" for user
    // "u" reads "onUserInfoUpdate(u,k,a,b,0)", which a test should compare as a whole instead of
    // splitting. With no arguments the line is just the name and "()".
    void note(const char* name, std::initializer_list<std::string> args)
    {
        std::string line = name;
        line += '(';
        bool first = true;
        for (const auto& a : args) {
            if (!first)
                line += ',';
            line += a;
            first = false;
        }
        line += ')';
        {
            // The text is built before the lock is taken, so the mutex is held only for the
            // append.
            std::lock_guard l(m_mutex);
            m_events.push_back(std::move(line));
        }
        // Notifies after the lock is released, so a woken waiter can take the mutex straight away.
        // All waiters are woken because each may be looking for a different prefix.
        m_changed.notify_all();
    }

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<std::string> m_events;
    std::vector<std::string> m_authors;
};

}  // namespace zuv::test
