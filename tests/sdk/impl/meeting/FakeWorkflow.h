#pragma once

// A scripted workflow for the services' unit tests: records every call, answers from plain fields and,
// when given the scripted RTC adapter, joins and leaves the channel through it as the real one does.

#include <meeting/MeetingWorkflowPort.h>

#include <FakeRtcAdapter.h>

#include <zuvsdk/IMeetingInfo.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zuv::test {

// The wide-string getters backed by a member return a pointer into it, which holds only until that
// member is assigned or the object goes. A test should therefore set the fields before the
// services read them.
class FakeMeetingInfo : public ZUVSDK::IMeetingInfo {
public:
    std::wstring uid, conferenceId = L"conf-1", roomId = L"room-1", name = L"Weekly";
    int appMode = 1;
    bool chatWhiteList = false;

    const wchar_t* getConferenceId() override { return conferenceId.c_str(); }
    const wchar_t* getName() override { return name.c_str(); }
    bool isAttendee() override { return false; }
    const wchar_t* getAttendeeKey() override { return L""; }
    const wchar_t* getLoginServer() override { return L""; }
    const wchar_t* getMeetingServer() override { return L""; }
    const wchar_t* getUserServer() override { return L""; }
    const wchar_t* getSignServer() override { return L""; }
    const wchar_t* getLogServer() override { return L""; }
    const wchar_t* getFileServer() override { return L""; }
    const wchar_t* getExtendServer() override { return L""; }
    const wchar_t* getRecordServer() override { return L""; }
    const wchar_t* getBroadcastServer() override { return L""; }
    const wchar_t* getUid() override { return uid.c_str(); }
    const wchar_t* getUserName() override { return L""; }
    const wchar_t* getHost() override { return L""; }
    const wchar_t* getCreateTime() override { return L""; }
    const wchar_t* getBeginTime() override { return L""; }
    const wchar_t* getJoinUrl() override { return L""; }
    const wchar_t* getInviteCode() override { return L""; }
    const wchar_t* getTelAddConference() override { return L""; }
    int64_t getDuration() override { return 0; }
    bool isCycle() override { return false; }
    const wchar_t* getInviteContent(int) override { return L""; }
    const wchar_t* getRoomId() override { return roomId.c_str(); }
    const wchar_t* getRtcConferenceId() override { return L""; }
    int getAppMode() override { return appMode; }
    int getMaxNum() override { return 16; }
    void setLinkStatus(int) override {}
    int getLinkStatus() override { return 0; }
    int getForceMute() override { return 0; }
    const wchar_t* getLiveUrl() override { return L""; }
    const wchar_t* getLivePassword() override { return L""; }
    int getLinkCount() override { return 0; }
    bool isChatWhiteList() override { return chatWhiteList; }
    bool isLinkCountEmpty() override { return true; }
    bool getCloudRecord() override { return false; }
    int getBoardId() override { return 1; }
    bool is3DMode() override { return false; }
    const wchar_t* getDomainList() override { return L""; }
    bool switchLoginServer() override { return false; }
    // Follows getMeetingServer, so a subclass that overrides that one changes both answers.
    const wchar_t* getServerRoute() override { return getMeetingServer(); }
    bool switchServerRoute() override { return false; }
};

// Instances may nest if they are destroyed in reverse order of creation. In another order, the
// later one would put back a port that no longer exists.
class FakeWorkflow : public MeetingWorkflowPort {
public:
    // The adapter is borrowed, not owned. With null, start and leave are logged and nothing is
    // joined or left.
    explicit FakeWorkflow(FakeRtcAdapter* adapter = nullptr) : m_adapter(adapter) { m_previous = install(this); }
    ~FakeWorkflow() override { install(m_previous); }

    FakeMeetingInfo meeting;
    std::string rtcUserId = "u1-pc";
    // Differs from what makeUser derives: makeUser("u1-pc") gets the participant id "p-u1-pc". A
    // test that needs the two to match has to set one of them.
    std::string participantId = "p-u1";
    std::string displayNameText = "Alice";
    // A value other than 0 makes start return it as the error, without joining.
    std::atomic<int> startResult{0};
    // Takes effect only with an adapter and joinOnStart on: start then drains the adapter's queue
    // before it returns, so the caller meets the join's outcome while still inside its own start.
    std::atomic<bool> reportJoinBeforeStartReturns{false};
    // Off: start returns with the join still under way; the test fires the join's outcome itself.
    std::atomic<bool> joinOnStart{true};
    // Off: the channel-left report of a leave is the test's to send.
    std::atomic<bool> leaveChannelOnLeave{true};
    // Every start and join is a new one, as the workflow's join generations go.
    std::atomic<uint64_t> joinId{0};

    // Takes the lock itself, and std::mutex is not recursive, so it must not be called with m_lock
    // held.
    void record(std::string call)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_calls.push_back(std::move(call));
    }
    // Returns a copy, so the caller can walk it without the lock while other threads go on
    // recording.
    std::vector<std::string> calls()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_calls;
    }
    // Counts the calls that begin with the prefix. "setRtcEvent" thus includes
    // "setRtcEvent(null)", and "start" includes "startGroup", while "init" does not match
    // "uninit".
    int count(const std::string& prefix)
    {
        int n = 0;
        for (const auto& c : calls())
            n += c.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }
    // Polls the log every 5 ms until n matching calls are there or the time is up. It counts from
    // the last clear, so calls made before waitFor also satisfy it.
    bool waitFor(const std::string& prefix, int n = 1, int ms = 60000)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            if (count(prefix) >= n)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // One more look after the deadline, for a call recorded during the last sleep.
        return count(prefix) >= n;
    }
    // Empties the log only; joinId, the switches and the adapter's handler stay as they are.
    void clear()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_calls.clear();
    }

    SDKError init(const ZUVSDK::tagInitParam&, ZUVSDK::IRtcSDKEventHandler* handler) override
    {
        record("init");
        if (m_adapter)
            m_adapter->setEvent(handler);
        return kOk;
    }
    void uninit() override { record("uninit"); }
    void setRtcEvent(ZUVSDK::IRtcSDKEventHandler* handler) override
    {
        record(handler ? "setRtcEvent" : "setRtcEvent(null)");
        // A null handler is logged but not passed on. The adapter keeps the former one, so events
        // fired after a shutdown still reach it, which the late-event tests rely on.
        if (m_adapter && handler)
            m_adapter->setEvent(handler);
    }
    void setAuthService(ZUVSDK::IAuthServiceExt* s) override { record(s ? "setAuthService" : "setAuthService(null)"); }
    void setSettingService(ZUVSDK::ISettingService* s) override { record(s ? "setSettingService" : "setSettingService(null)"); }
    SDKError start(ZUVSDK::tagMeetingStartParam&) override
    {
        record("start");
        // Advanced before the result is chosen, so a start that fails also overtakes the join
        // before it: with joinId at 1, this start makes it 2 and joinOvertaken(1) turns true.
        const uint64_t id = ++joinId;
        if (startResult != 0)
            return static_cast<SDKError>(startResult.load());
        if (m_adapter && joinOnStart) {
            ZUVSDK::JoinParams params;
            params.nickName = displayNameText;
            // The id travels with the join so that its outcome can be told from that of a newer
            // one.
            params.joinId = id;
            m_adapter->joinChannel("token", params);
            // The RTC engine may report back before start returns.
            if (reportJoinBeforeStartReturns)
                m_adapter->drain();
        }
        return kOk;
    }
    // Takes a new id and logs the call, but leaves the adapter alone; a test that wants an outcome
    // has to fire it.
    SDKError join(ZUVSDK::tagMeetingJoinParam&) override
    {
        record("join");
        ++joinId;
        return kOk;
    }
    void leave(ZUVSDK::LeaveMeetingCmd, const wchar_t*) override
    {
        record("leave");
        if (m_adapter && leaveChannelOnLeave)
            m_adapter->leaveChannel(false);
    }
    // Does not advance joinId, so the cancelled join does not count as overtaken.
    void cancelJoin() override { record("cancelJoin"); }
    // Any id but the newest is overtaken. Before the first start or join the newest is 0.
    bool joinOvertaken(uint64_t id) override { return id != joinId; }
    ZUVSDK::IMeetingInfo* meetingInfo() override { return &meeting; }
    // Runs inside the join's success, before the meeting is reported.
    std::function<void()> onJoinedHook;
    void onJoined(const zuv::rtc::ChannelInfo&) override
    {
        // Logged before the hook runs and with the lock released again, so the hook may itself
        // read the log or record.
        record("onJoined");
        if (onJoinedHook)
            onJoinedHook();
    }
    void playRing(int kind) override { record("playRing(" + std::to_string(kind) + ")"); }
    std::string displayName() override { return displayNameText; }
    void setDisplayName(const std::string& name) override { record("setDisplayName(" + name + ")"); }
    std::string accountRtcUserId() override { return rtcUserId; }
    std::string accountParticipantId() override { return participantId; }
    // The third argument is left out of the log entry.
    bool postErrorLog(std::string tag, std::string detail, std::string) override
    {
        record("postErrorLog(" + tag + "," + detail + ")");
        return true;
    }
    SDKError makeHost(const wchar_t*) override { record("makeHost"); return kOk; }
    SDKError lowerHand(const wchar_t*) override { record("lowerHand"); return kOk; }
    SDKError modifyUserName(const wchar_t*, const wchar_t*, bool) override { record("modifyUserName"); return kOk; }
    SDKError kickoutUser(const wchar_t*, ZUVSDK::ExpelType, const wchar_t*) override { record("kickoutUser"); return kOk; }
    void offStage(const wchar_t*, bool) override { record("offStage"); }
    void authorize(const wchar_t*, bool) override { record("authorize"); }
    void reward(const wchar_t*, int) override { record("reward"); }
    SDKError unmuteUserChat(const wchar_t*, const wchar_t*, const wchar_t*) override
    {
        // Stands for the blocking REST round trip.
        record(std::string("unmuteUserChat") + (m_adapter && m_adapter->callbackQueue().isCurrent() ? "@callback" : "@worker"));
        return kOk;
    }
    void updateMeetingLinkStatus() override { record("updateMeetingLinkStatus"); }
    // What the workflow's user data answers, by "<user id>/<key>"; nothing set answers "".
    std::map<std::string, std::string> userData;
    // Logged whether or not a value is found. The map is read without the lock, so a test has to
    // fill it before other threads may ask.
    std::string getUserData(const std::string& userId, const std::string& key) override
    {
        record("getUserData(" + userId + "," + key + ")");
        const auto it = userData.find(userId + "/" + key);
        return it == userData.end() ? std::string() : it->second;
    }
    // Answers true even when the workflow was built without an adapter.
    bool hasRtcAdapter() override { return true; }
    void getGroup() override { record("getGroup"); }
    void updateGroup(const std::string& g) override { record("updateGroup(" + g + ")"); }
    void startGroup(const std::string&) override { record("startGroup"); }
    void finishGroup() override { record("finishGroup"); }
    void inviteGroup(const std::string& op) override { record("inviteGroup(" + op + ")"); }
    void sendGroupCommand(const std::string& c, const std::string& d) override { record("sendGroupCommand(" + c + "," + d + ")"); }
    void syncConferenceInfo() override { record("syncConferenceInfo"); }

private:
    FakeRtcAdapter* m_adapter;
    MeetingWorkflowPort* m_previous = nullptr;
    // Guards m_calls and nothing else; the fields that tests change during a run are atomics
    // instead.
    std::mutex m_lock;
    std::vector<std::string> m_calls;
};

// A workflow whose recording starts reach the server and the recorder for counting; after holdNext(),
// the next server report of a start waits until the test answers it (asked, then answer).
struct HeldRecordStartWorkflow : FakeWorkflow {
    std::atomic<int> recorderStarts{0};
    std::atomic<int> cloudStarts{0};
    std::atomic<int> localEnds{0};
    std::atomic<bool> hold{false};
    // The worker sets asked when it reaches the server report, and the test sets answer to let it
    // go on. A promise can be fulfilled just once, so holdNext replaces both.
    std::promise<void> asked, answer;
    // Renews the promises before raising the flag, so a report that sees the flag finds fresh
    // ones. Must not be called while a report is waiting, since that would replace the promise it
    // waits on.
    void holdNext()
    {
        asked = std::promise<void>();
        answer = std::promise<void>();
        hold = true;
    }
    bool notifyServerRecordStarted(std::string, std::string, std::string, bool cloud) override
    {
        if (cloud)
            ++cloudStarts;
        // exchange reads and lowers the flag in one step, so of two reports arriving together one
        // waits and the other passes.
        if (hold.exchange(false)) {
            asked.set_value();
            answer.get_future().wait();
        }
        return true;
    }
    // Counts ended local recordings only, the reverse of the start report, which counts the cloud
    // ones.
    bool notifyServerRecordEnded(std::string, std::string, bool cloud) override
    {
        if (!cloud)
            ++localEnds;
        return true;
    }
    SDKError startRecording(bool, std::string, std::string, std::string) override
    {
        ++recorderStarts;
        return kOk;
    }
};

// A roster record of the RTC layer.
inline zuv::rtc::UserInfo makeUser(const char* id, const char* role = "guest", const char* nick = "",
                                   uint64_t joinTime = 100)
{
    zuv::rtc::UserInfo info;
    zuv::rtc::copyText(info.userId, id);
    // "u2" gives "p-u2", which keeps the participant id distinct from the user id.
    zuv::rtc::copyText(info.participantId, (std::string("p-") + id).c_str());
    zuv::rtc::copyText(info.role, role);
    zuv::rtc::copyText(info.nickName, nick);
    // Users made without a join time share the default 100; pass distinct times where the order of
    // joining matters.
    info.joinTime = joinTime;
    info.onStage = true;
    return info;
}

}  // namespace zuv::test
