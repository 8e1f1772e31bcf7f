/*
 * Stands in for the meeting SDK and the application's hubs, so that conference code can run
 * without a network, devices or dialogs. A test sets public fields to choose the answers and hangs
 * the parts on FakeMeeting, FakeAuth and FakeSettings, which hand them out. Many calls become one
 * text line in a shared CallLog, which keeps their order across objects, while some fakes keep
 * lists of their own. Other methods return a fixed value and leave no trace, so a missing line
 * proves something only for a method that records. The links are raw pointers and references, so
 * the parts must outlive their users.
 */
#pragma once

#include <functional>
#include <optional>

// Fakes of the SDK services for the conference manager's unit tests, and recording hubs.

#include <ApplyJoinService.h>
#include <BreakoutHelper.h>
#include <MenuManager.h>
#include <QMeetingService.h>
#include <QUIService.h>
#include <RecordService.h>
#include <RosterService.h>
#include <ToastManager.h>
#include <participants/Participant.h>

#include <QCoreApplication>
#include <QThread>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ConferenceManager.h"
#include "ConferencePrompts.h"

namespace conference_test {

// What a fake or a hub was asked, in order, with the thread it was asked on.
struct CallLog {
    // Guards the list and the flag, because calls may come from worker threads while the test
    // reads. The methods below take it themselves, and a std::mutex can't be locked twice by one
    // thread, so don't call them while holding it.
    std::mutex lock;
    std::vector<std::string> calls;
    // Turns false at the first call from another thread and stays false: take() empties the list
    // but does not reset this flag.
    bool allOnMainThread = true;

    void add(std::string call)
    {
        std::lock_guard<std::mutex> guard(lock);
        // The main thread is taken to be the one the application object lives in, so a
        // QCoreApplication must exist before anything is logged; instance() would be null
        // otherwise.
        if (QThread::currentThread() != QCoreApplication::instance()->thread()) allOnMainThread = false;
        calls.push_back(std::move(call));
    }
    // Hands over the calls so far and leaves the list empty in one locked step, so a call added
    // meanwhile lands either in this result or in the next one. Use it to split a test into
    // phases, each compared with its own calls.
    std::vector<std::string> take()
    {
        std::lock_guard<std::mutex> guard(lock);
        return std::exchange(calls, {});
    }
    // Returns a copy and keeps the list, for a look at the calls while others may still be
    // arriving.
    std::vector<std::string> snapshot()
    {
        std::lock_guard<std::mutex> guard(lock);
        return calls;
    }
    // Compares whole lines, arguments included: after a mute of user a, has("muteAudio(a)") is
    // true and has("muteAudio") is false.
    bool has(const std::string& call)
    {
        std::lock_guard<std::mutex> guard(lock);
        for (const auto& c : calls)
            if (c == call) return true;
        return false;
    }
};

inline std::string u8(const QString& text)
{
    return text.toStdString();
}
// A null pointer becomes the text (null), so the log tells it apart from an empty string:
// lowerHand() was given an empty id, lowerHand((null)) a null one. The test is needed because
// fromWCharArray() would read through the pointer.
inline std::string u8(const wchar_t* text)
{
    return text ? QString::fromWCharArray(text).toStdString() : "(null)";
}

// Tenant settings as plain fields, to be set before the code under test asks for them. Getters
// without a field give the same answer in each test; add a field when a test needs to vary one.
class FakeTenant : public ZUVSDK::ITenantInfo {
public:
    // The getters return c_str() of these strings, so a pointer handed out earlier is no longer
    // valid once the test assigns a new text.
    std::wstring appName, tenantId = L"t-1", feedbackUrl, videoBackground;
    bool showLiveStatus = false, autoLive = true, linkSupported = true, liveMode = false, invite = false;
    bool windowTitle = false, duration = false, conferenceId = true, authorize = false, multiCamera = false;
    bool d3d = false, liveLayout = true, appModeSwitch = true, publishLive = true;
    int linkReqMax = 7, perPage = 25, inFloat = 6, product = 3;

    const wchar_t* getSDKIdentity() override { return L""; }
    const wchar_t* getProjectName() override { return L""; }
    const wchar_t* getAppName() override { return appName.c_str(); }
    const wchar_t* getTenantId() override { return tenantId.c_str(); }
    const wchar_t* getFeedbackUrl() override { return feedbackUrl.c_str(); }
    int getProductType() override { return product; }
    int getAppMode() override { return 1; }
    bool isAppModeSwitch() override { return appModeSwitch; }
    bool isWindowTitle() override { return windowTitle; }
    bool isDuration() override { return duration; }
    bool isConferenceId() override { return conferenceId; }
    bool isLive() override { return false; }
    std::function<void()> whileAskedAutoLive;  // runs on the asking thread
    bool isAutoLive() override
    {
        // The hook runs before autoLive is read, so it can still change the answer, or hold the
        // asking thread here while the test does something else. The check is needed because
        // calling an empty std::function throws.
        if (whileAskedAutoLive) whileAskedAutoLive();
        return autoLive;
    }
    bool isLinkSupported() override { return linkSupported; }
    bool isCloudRecord() override { return false; }
    bool isLocalRecord() override { return false; }
    bool isInvite() override { return invite; }
    bool isShowLivestatus() override { return showLiveStatus; }
    bool isMultiCamera() override { return multiCamera; }
    bool isAuthorize() override { return authorize; }
    bool isStopLiveBeforeSetHost() override { return true; }
    bool isPublishLiveStream() override { return publishLive; }
    bool isLiveLayoutSwitch3() override { return false; }
    bool isLiveLayoutSwitch1() override { return false; }
    bool isLiveLayoutSwitch2() override { return false; }
    int getLinkReqMax() override { return linkReqMax; }
    bool isFeedback() override { return true; }
    bool isLiveMode() override { return liveMode; }
    bool isAutoAdjustMic() override { return true; }
    int getMaxVideoNumPerPage() override { return perPage; }
    int getMaxVideoNumInFloat() override { return inFloat; }
    bool isFhdVideo() override { return true; }
    bool isFullscreenProjector() override { return true; }
    bool is3d() override { return true; }
    bool isD3drender() override { return d3d; }
    bool isLiveLayout() override { return liveLayout; }
    const wchar_t* getClrVideoBk() override { return videoBackground.c_str(); }
    bool isDeviceTestingOpen() override { return false; }
    bool isShareAudio() override { return false; }
};

// Describes the room the fake meeting is in. Texts that a test may vary are fields, and the
// pointers from their getters last until the field is changed; the remaining getters return
// literals or constants.
class FakeMeetingInfo : public ZUVSDK::IMeetingInfo {
public:
    // The attendee key has a text of its own that no other default here contains, so a test can
    // search for it in FakeLog::all() or compare it with the key that FakeMeeting::join()
    // received.
    std::wstring conferenceId = L"conf-9", name, attendeeKey = L"secret-attendee-key", createTime = L"1000",
                 meetingServer = L"https://meet.example";
    // The default mode of 2 differs from the 1 that FakeTenant::getAppMode() returns, so a test
    // can tell which of the two sources a value came from.
    int appMode = 2, maxNum = 48;
    bool chatWhiteList = false;  // the whole room's chat muted

    const wchar_t* getConferenceId() override { return conferenceId.c_str(); }
    const wchar_t* getName() override { return name.c_str(); }
    bool isAttendee() override { return false; }
    const wchar_t* getAttendeeKey() override { return attendeeKey.c_str(); }
    const wchar_t* getLoginServer() override { return L""; }
    const wchar_t* getMeetingServer() override { return meetingServer.c_str(); }
    const wchar_t* getUserServer() override { return L""; }
    const wchar_t* getSignServer() override { return L""; }
    const wchar_t* getLogServer() override { return L""; }
    const wchar_t* getFileServer() override { return L""; }
    const wchar_t* getExtendServer() override { return L""; }
    const wchar_t* getRecordServer() override { return L""; }
    const wchar_t* getBroadcastServer() override { return L""; }
    const wchar_t* getUid() override { return L""; }
    const wchar_t* getUserName() override { return L"Creator"; }
    const wchar_t* getHost() override { return L""; }
    const wchar_t* getCreateTime() override { return createTime.c_str(); }
    const wchar_t* getBeginTime() override { return L""; }
    const wchar_t* getJoinUrl() override { return L""; }
    const wchar_t* getInviteCode() override { return L""; }
    const wchar_t* getTelAddConference() override { return L""; }
    int64_t getDuration() override { return 0; }
    bool isCycle() override { return false; }
    const wchar_t* getInviteContent(int) override { return L""; }
    const wchar_t* getRoomId() override { return L"room-9"; }
    const wchar_t* getRtcConferenceId() override { return L""; }
    int getAppMode() override { return appMode; }
    int getMaxNum() override { return maxNum; }
    void setLinkStatus(int) override {}
    int getLinkStatus() override { return 0; }
    int getForceMute() override { return 0; }
    const wchar_t* getLiveUrl() override { return L""; }
    const wchar_t* getLivePassword() override { return L""; }
    int getLinkCount() override { return 0; }
    bool isChatWhiteList() override { return chatWhiteList; }
    bool isLinkCountEmpty() override { return false; }
    bool getCloudRecord() override { return false; }
    int getBoardId() override { return 0; }
    bool is3DMode() override { return false; }
    const wchar_t* getDomainList() override { return L""; }
    bool switchLoginServer() override { return false; }
    // Follows the meetingServer field, so a test that changes the server sees the route change
    // with it.
    const wchar_t* getServerRoute() override { return getMeetingServer(); }
    bool switchServerRoute() override { return false; }
};

// A roster of real Participant objects behind the SDK's controller interface. Lookups work on the
// records; the commands a test may want to check are logged and don't alter the records, so
// lowerHand(), for example, leaves the participant as it was.
class FakeParticipants : public ZUVSDK::IMeetingParticipantsController {
public:
    explicit FakeParticipants(CallLog& log) : m_log(log) {}
    // Owned through unique_ptr so that a record keeps its address when the vector grows; the raw
    // pointers and references given out by add() and the lookups stay valid until the record is
    // removed.
    std::vector<std::unique_ptr<Participant>> records;
    // Set this before calling add(). Each record is told the value it has at that moment, while
    // getMyself() reads the current one, so a later change reaches the lookup but not the records
    // already added.
    std::wstring selfId;

    Participant& add(const std::wstring& id, const std::wstring& name, bool host = false)
    {
        records.push_back(std::make_unique<Participant>(id, L"m-" + id, name, L"http://a/" + id));
        records.back()->setHost(host);
        records.back()->setOnStage(true);
        records.back()->setMyselfUid(selfId.c_str());
        return *records.back();
    }
    ZUVSDK::SDKError setEvent(ZUVSDK::IMeetingParticipantsCtrlEvent*) override
    {
        return ZUVSDK::SDKERR_SUCCESS;
    }
    ZUVSDK::IParticipantInfo* getByUserID(const wchar_t* id) override
    {
        // The null test comes first in the condition because comparing a std::wstring with a null
        // pointer is not allowed; a null id thus matches no record and gives nullptr.
        for (auto& r : records)
            if (id && r->userIdCopy() == id) return r.get();
        return nullptr;
    }
    ZUVSDK::IParticipantInfo* getByIndex(int i) override
    {
        // The range is checked before the cast, since -1 as size_t would be a huge index. With two
        // records, 0 and 1 give a record, while -1 and 2 give nullptr.
        return i >= 0 && i < size() ? records[static_cast<size_t>(i)].get() : nullptr;
    }
    ZUVSDK::IParticipantInfo* getMyself() override
    {
        // Null in two cases: no own id has been set, or one is set but no record with it was
        // added. Both let a test play the time before the own user is known.
        return selfId.empty() ? nullptr : getByUserID(selfId.c_str());
    }
    const wchar_t* getAttendeeUserName(const wchar_t*) override { return L""; }
    // Ignores the two page arguments and appends all records without clearing the vector, so a
    // caller that passes the same vector twice gets each record twice.
    ZUVSDK::SDKError getPage(std::vector<ZUVSDK::IParticipantInfo*>& out, int, int) override
    {
        for (auto& r : records) out.push_back(r.get());
        return ZUVSDK::SDKERR_SUCCESS;
    }
    int size() override { return static_cast<int>(records.size()); }
    ZUVSDK::SDKError lowerAllHands() override { return log("lowerAllHands"); }
    ZUVSDK::SDKError changeUserName(const wchar_t*, const wchar_t*, bool) override
    {
        return ZUVSDK::SDKERR_SUCCESS;
    }
    ZUVSDK::SDKError lowerHand(const wchar_t* id) override { return log("lowerHand(" + u8(id) + ")"); }
    ZUVSDK::SDKError raiseHand() override { return log("raiseHand"); }
    ZUVSDK::SDKError makeHost(const wchar_t*) override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::SDKError reclaimHost() override { return ZUVSDK::SDKERR_SUCCESS; }
    // The type is logged as its number and the last argument is left out, so an expected line has
    // the form expelUser(id,number).
    ZUVSDK::SDKError expelUser(const wchar_t* id, ZUVSDK::ExpelType type, const wchar_t*) override
    {
        return log("expelUser(" + u8(id) + "," + std::to_string(int(type)) + ")");
    }
    // From here on the commands report success without logging. A test that wants to check one of
    // them has to route it through log() first.
    ZUVSDK::SDKError downstage(const wchar_t*, bool) override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::SDKError downstageAll() override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::SDKError authorize(const wchar_t*, bool) override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::SDKError reward(const wchar_t*, int) override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::SDKError getParticipantsData(const wchar_t*) override { return ZUVSDK::SDKERR_SUCCESS; }
    // These three answers are fixed and don't look at the records: a participant added with host
    // set to true is still not reported as host here, only through its own record.
    bool amITheHost() override { return false; }
    bool isMeetingHost(const wchar_t*) override { return false; }
    bool isMeetingCreator(const wchar_t*) override { return false; }

private:
    // Records the call and reports success, so that a logged command stays a single line above.
    ZUVSDK::SDKError log(std::string call)
    {
        m_log.add(std::move(call));
        return ZUVSDK::SDKERR_SUCCESS;
    }
    CallLog& m_log;
};

class FakeAudio : public ZUVSDK::IMeetingAudioController {
public:
    explicit FakeAudio(CallLog& log) : m_log(log) {}
    // The result for muting and unmuting a single user; the calls for all users succeed whatever
    // is set here. Set an error to test how the caller deals with a refusal.
    ZUVSDK::SDKError answer = ZUVSDK::SDKERR_SUCCESS;

    ZUVSDK::SDKError setEvent(ZUVSDK::IMeetingAudioCtrlEvent*) override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::SDKError muteAudio(const wchar_t* id, bool) override
    {
        // The call is logged even when the answer is an error, so a test can see that the attempt
        // was made and then check what followed. The flag argument is not part of the line.
        return log("muteAudio(" + u8(id) + ")", answer);
    }
    ZUVSDK::SDKError unMuteAudio(const wchar_t* id, bool) override
    {
        return log("unMuteAudio(" + u8(id) + ")", answer);
    }
    bool canUnMuteBySelf() override { return true; }
    ZUVSDK::SDKError muteSpeaker(bool) override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::SDKError muteAllAudio(bool) override { return log("muteAllAudio", ZUVSDK::SDKERR_SUCCESS); }
    ZUVSDK::SDKError unMuteAllAudio(bool) override { return log("unMuteAllAudio", ZUVSDK::SDKERR_SUCCESS); }
    ZUVSDK::SDKError muteAllWhenJoined(bool) override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::SDKError connectComputerAudio() override
    {
        return log("connectComputerAudio", ZUVSDK::SDKERR_SUCCESS);
    }
    ZUVSDK::SDKError disconnectComputerAudio(bool) override { return ZUVSDK::SDKERR_SUCCESS; }

private:
    // Takes the result from the caller, unlike the helper in FakeParticipants, because the audio
    // commands don't all answer with the same value.
    ZUVSDK::SDKError log(std::string call, ZUVSDK::SDKError result)
    {
        m_log.add(std::move(call));
        return result;
    }
    CallLog& m_log;
};

// Reports a sharing state that the test sets and logs the commands for stopping a share and for
// starting a screen capture. The commands don't touch that state: after stopUserSharing() the
// status and sharer are as before until the test changes them.
class FakeShare : public ZUVSDK::IMeetingShareController {
public:
    explicit FakeShare(CallLog& log) : m_log(log) {}
    // Kept as an int and cast on the way out, so a test can set the state by number.
    int status = 0;
    std::wstring sharer;

    ZUVSDK::SDKError setEvent(ZUVSDK::IMeetingShareCtrlEvent*) override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::SDKError startAppShare(void*) override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::SDKError startMonitorShare(int, const wchar_t*) override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::SDKError startWhiteBoardShare(void*) override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::SDKError startShareFrame() override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::SDKError startSharePureComputerAudio() override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::SDKError stopShare() override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::SDKError blockWindowFromScreenshare(bool, void*, bool) override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::SDKError lockShare() override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::SDKError unlockShare() override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::SDKError pauseCurrentSharing() override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::SDKError resumeCurrentSharing() override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::SDKError getViewableShareSourceList() override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::SDKError canStartShare() override { return ZUVSDK::SDKERR_SUCCESS; }
    // Reports success but doesn't write to the reference, so the caller reads back whatever it had
    // put there.
    ZUVSDK::SDKError isShareLocked(bool&) override { return ZUVSDK::SDKERR_SUCCESS; }
    bool isSupportEnableShareComputerSound(bool&) override { return false; }
    ZUVSDK::SDKError enableShareComputerSound(bool) override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::SharingStatus getSharingStatus() override { return static_cast<ZUVSDK::SharingStatus>(status); }
    const wchar_t* getSharingUserID() override { return sharer.c_str(); }
    ZUVSDK::SDKError stopUserSharing(const wchar_t* id) override
    {
        m_log.add("stopUserSharing(" + u8(id) + ")");
        return ZUVSDK::SDKERR_SUCCESS;
    }
    ZUVSDK::SDKError zoomSharedVideo(ZUVSDK::SharedZoomScale) override { return ZUVSDK::SDKERR_SUCCESS; }
    void startCustomizedShare(void*) override {}
    ZUVSDK::SDKError stopCustomizedShare() override
    {
        m_log.add("stopCustomizedShare");
        return ZUVSDK::SDKERR_SUCCESS;
    }
    ZUVSDK::SDKError pauseCustomizedShare() override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::SDKError resumeCustomizedShare() override { return ZUVSDK::SDKERR_SUCCESS; }
    // Logs the first argument and drops the rectangle, so a capture of 3 shows up as
    // startCapture(3) whatever its region.
    ZUVSDK::SDKError startScreenCaptureByScreenRect(int window, const ZUVSDK::tagRectangle&) override
    {
        m_log.add("startCapture(" + std::to_string(window) + ")");
        return ZUVSDK::SDKERR_SUCCESS;
    }
    ZUVSDK::SDKError updateScreenCaptureRegion(int, const ZUVSDK::tagRectangle&) override
    {
        return ZUVSDK::SDKERR_SUCCESS;
    }

private:
    CallLog& m_log;
};

// Answers with a live state chosen by the test and logs start and stop. Neither command moves the
// state; the test plays the server by assigning status itself.
class FakeLive : public ZUVSDK::IMeetingLiveStreamController {
public:
    explicit FakeLive(CallLog& log) : m_log(log) {}
    int status = 7;
    // Affects only the question, not the command: startLiveStream() still logs and succeeds when
    // this is false. A start line in the log then shows that the caller went ahead without heeding
    // the answer.
    bool canStart = true;

    ZUVSDK::SDKError setEvent(ZUVSDK::IMeetingLiveStreamCtrlEvent*) override
    {
        return ZUVSDK::SDKERR_SUCCESS;
    }
    bool canStartLiveStream() override { return canStart; }
    ZUVSDK::SDKError startLiveStream(ZUVSDK::IMeetingLiveStreamInfo* info) override
    {
        // Needs a real info object, since it is read without a null check. Its name and banner id
        // may be null and then appear as (null), as in startLiveStream(Talk,(null)).
        m_log.add("startLiveStream(" + u8(info->getName()) + "," + u8(info->getBannerId()) + ")");
        return ZUVSDK::SDKERR_SUCCESS;
    }
    ZUVSDK::SDKError stopLiveStream() override
    {
        m_log.add("stopLiveStream");
        return ZUVSDK::SDKERR_SUCCESS;
    }
    ZUVSDK::LiveStatus getCurrentLiveStatus() override { return static_cast<ZUVSDK::LiveStatus>(status); }
    ZUVSDK::SDKError enableLiveLink(bool) override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::SDKError replyAppliedLinkUser(bool, const char*, const char*, const char*, const char*,
                                          unsigned long long) override
    {
        return ZUVSDK::SDKERR_SUCCESS;
    }
    ZUVSDK::SDKError playBackgroundMusic(const wchar_t*) override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::SDKError stopPlayBackgroundMusic() override { return ZUVSDK::SDKERR_SUCCESS; }

private:
    CallLog& m_log;
};

// Logs the two commands that disable chat and refuses both, so a test can follow the caller's
// error path. The other commands succeed and leave no line.
class FakeChat : public ZUVSDK::IMeetingChatController {
public:
    explicit FakeChat(CallLog& log) : m_log(log) {}
    ZUVSDK::SDKError setEvent(ZUVSDK::IMeetingChatCtrlEvent*) override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::SDKError sendChatTo(const wchar_t*, const wchar_t*, const wchar_t*) override
    {
        return ZUVSDK::SDKERR_SUCCESS;
    }
    ZUVSDK::SDKError disableAttendeeChat(bool disable, const wchar_t* id, const wchar_t*,
                                         const wchar_t* group) override
    {
        // The bool prints as 1 or 0, so disabling user a in group g gives
        // disableAttendeeChat(1,a,g) and enabling gives a 0 instead. The third argument is not
        // logged.
        m_log.add("disableAttendeeChat(" + std::to_string(disable) + "," + u8(id) + "," + u8(group) + ")");
        return ZUVSDK::SDKERR_REFUSED;
    }
    ZUVSDK::SDKError disableAllChat(bool disable, const wchar_t* group) override
    {
        m_log.add("disableAllChat(" + std::to_string(disable) + "," + u8(group) + ")");
        return ZUVSDK::SDKERR_REFUSED;
    }
    ZUVSDK::SDKError muteAllChat(std::string) override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::SDKError unmuteAllChat(std::string) override { return ZUVSDK::SDKERR_SUCCESS; }

private:
    CallLog& m_log;
};

// Keeps the cloud recording flag that it is given and answers with it, so code that sets it and
// later asks sees its own value. Local recording and the layout notices are ignored.
class RecordingRecords : public RecordService {
public:
    bool cloud = false;
    void setIsLocalRecording(bool, int) override {}
    void setIsCloudRecording(bool recording) override { cloud = recording; }
    bool isCloudRecording() override { return cloud; }
    // Holds each notice in order, repeats included, so a test can check that a change was
    // announced once and not twice.
    std::vector<bool> privileges;
    void onRecordPrivilegeChanged(bool allowed) override { privileges.push_back(allowed); }
    void videoStreamChanged() override {}
    void participantChanged() override {}
    void layoutChanged(int) override {}
};

// Keeps the messages sent to the groups as (target, text) and the assignments as (room or none, participant).
class FakeBreakoutRooms : public ZUVSDK::IMeetingBreakoutRoomsController {
public:
    std::vector<std::pair<std::wstring, std::wstring>> messages;
    // The optional keeps a null room apart from an empty one: a null pointer is stored as nullopt,
    // an empty text as an engaged optional with an empty string.
    std::vector<std::pair<std::optional<std::wstring>, std::wstring>> assigned;
    ZUVSDK::SDKError setEvent(ZUVSDK::IMeetingBreakoutRoomsEvent*) override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::SDKError updateBreakoutRooms(const wchar_t*) override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::SDKError startBreakoutRoom(const wchar_t*) override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::SDKError finishBreakoutRoom() override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::SDKError delayBreakoutRoom(int) override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::SDKError inviteBreakoutRoom(ZUVSDK::BREAKOUT_ROOM_OPERATION) override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::SDKError assignBreakoutRoom(const wchar_t* room, const wchar_t* participant) override
    {
        // A null participant is stored as an empty string, because building a std::wstring from a
        // null pointer is undefined; a test can't tell the two apart here.
        assigned.emplace_back(room ? std::optional<std::wstring>(room) : std::nullopt, participant ? participant : L"");
        return ZUVSDK::SDKERR_SUCCESS;
    }
    ZUVSDK::SDKError continueBreakoutRoom() override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::SDKError joinBreakoutRoom(int) override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::SDKError leaveBreakoutRoom() override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::SDKError getBreakoutRoomsInfoList() override { return ZUVSDK::SDKERR_SUCCESS; }
    const wchar_t* getBreakoutRoomName() override { return L""; }
    ZUVSDK::SDKError sendMessage(const wchar_t* target, const wchar_t* text) override
    {
        messages.emplace_back(target ? target : L"", text ? text : L"");
        return ZUVSDK::SDKERR_SUCCESS;
    }
};

// The root object from which the code under test reaches the other SDK parts. It owns none of
// them: a test creates the fakes it needs and stores their addresses here, and they must live as
// long as this object is used. A part left unset is returned as nullptr, which is also how a test
// checks that a missing controller is handled.
class FakeMeeting : public ZUVSDK::IMeetingService {
public:
    ZUVSDK::MeetingStatus status = ZUVSDK::MEETING_STATUS_INMEETING;
    ZUVSDK::IMeetingInfo* info = nullptr;
    ZUVSDK::ITenantInfo* tenantInfo = nullptr;
    ZUVSDK::IMeetingParticipantsController* participants = nullptr;
    ZUVSDK::IMeetingAudioController* audio = nullptr;
    ZUVSDK::IMeetingShareController* share = nullptr;
    ZUVSDK::IMeetingLiveStreamController* live = nullptr;
    ZUVSDK::IMeetingChatController* chat = nullptr;
    ZUVSDK::IMeetingBreakoutRoomsController* breakoutRooms = nullptr;
    // Shared by lockMeeting() and unlockMeeting(). isMeetingLocked() doesn't follow it and stays
    // false even after a successful lock.
    ZUVSDK::SDKError lockResult = ZUVSDK::SDKERR_SUCCESS;
    std::vector<std::string> sent;  // room-mode changes and joins
    // Kept apart from the join line in sent, which shows just the meeting id and user name. A null
    // key ends up as an empty string.
    std::wstring joinedAttendeeKey;

    ZUVSDK::SDKError setEvent(ZUVSDK::IMeetingServiceEvent*) override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::SDKError join(ZUVSDK::tagMeetingJoinParam& p) override
    {
        sent.push_back("join(" + u8(p.meetingId) + "," + u8(p.userName) + ")");
        joinedAttendeeKey = p.attendeeKey ? p.attendeeKey : L"";
        return ZUVSDK::SDKERR_SUCCESS;
    }
    ZUVSDK::SDKError start(ZUVSDK::tagMeetingStartParam&) override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::SDKError leave(ZUVSDK::LeaveMeetingCmd, const wchar_t* reason) override
    {
        // Goes into the same list as the joins and room-mode changes, so a rejoin can be checked
        // as an ordered sequence, for example leave(r) followed by join(m,n). This list is
        // separate from CallLog, so the order between the two is not recorded.
        sent.push_back("leave(" + u8(reason) + ")");
        return ZUVSDK::SDKERR_SUCCESS;
    }
    ZUVSDK::MeetingStatus getMeetingStatus() override { return status; }
    ZUVSDK::SDKError lockMeeting() override { return lockResult; }
    ZUVSDK::SDKError unlockMeeting() override { return lockResult; }
    bool isMeetingLocked() override { return false; }
    ZUVSDK::IMeetingInfo* getMeetingInfo() override { return info; }
    ZUVSDK::ITenantInfo* getTenantInfo() override { return tenantInfo; }
    // The UI, video, recording and sync controllers have no field and are null in all tests, so
    // callers have to cope with their absence.
    ZUVSDK::IMeetingUIController* GetUIController() override { return nullptr; }
    ZUVSDK::IMeetingVideoController* getMeetingVideoController() override { return nullptr; }
    ZUVSDK::IMeetingShareController* getMeetingShareController() override { return share; }
    ZUVSDK::IMeetingAudioController* getMeetingAudioController() override { return audio; }
    ZUVSDK::IMeetingRecordingController* getMeetingRecordingController() override { return nullptr; }
    ZUVSDK::IMeetingChatController* getMeetingChatController() override { return chat; }
    ZUVSDK::IMeetingParticipantsController* getMeetingParticipantsController() override
    {
        return participants;
    }
    ZUVSDK::IMeetingSyncController* getMeetingSyncController() override { return nullptr; }
    ZUVSDK::IMeetingLiveStreamController* getMeetingLiveStreamController() override { return live; }
    ZUVSDK::IMeetingBreakoutRoomsController* GetMeetingBreakoutRoomsController() override { return breakoutRooms; }
    void setInMeetingServiceCallback(ZUVSDK::IMeetingServiceCallback*) override {}
    ZUVSDK::IMeetingServiceCallback* getInMeetingServiceCallback() override { return nullptr; }
    ZUVSDK::SDKError changeRoomMode(ZUVSDK::RoomMode mode, bool) override
    {
        // Logs the mode as its number; the flag is dropped.
        sent.push_back("changeRoomMode(" + std::to_string(mode) + ")");
        return ZUVSDK::SDKERR_SUCCESS;
    }
    const char* getJoinTicket(const char*) override { return ""; }
    ZUVSDK::SDKError switchDisplayMode(ZUVSDK::DisplayMode) override { return ZUVSDK::SDKERR_SUCCESS; }
    std::string getMeetingTypes() override { return {}; }
    bool start3DMeetingClient(std::string, ZUVSDK::StartType) override { return false; }
    ZUVSDK::SDKError updateMeetingInfo(std::string) override { return ZUVSDK::SDKERR_SUCCESS; }
};

// Collects log lines and posted error reports in memory. Both lists are guarded by one mutex
// because logging may come from several threads at once.
class FakeLog : public ZUVSDK::ILogService {
public:
    // Public so that a test can hold it while reading lines or posted directly. Don't call all()
    // or log anything while holding it, because they lock it again.
    std::mutex lock;
    std::vector<std::string> lines;
    std::vector<std::string> posted;
    // The answer of postErrorLog(). The report is stored before the answer is given, so a failed
    // post is in posted too.
    bool postResult = true;
    std::chrono::milliseconds postDelay{0};  // the network's round trip

    void printfLog(ZUVSDK::LOG_LEVEL, const wchar_t* text) override { add(u8(text)); }
    // Stores the format text as it is and ignores the arguments, so a line holds %d rather than
    // the number. A call with just one text goes to the plain overload above, as C++ prefers it to
    // the variadic one.
    void printfLog(ZUVSDK::LOG_LEVEL, const wchar_t* format, ...) override { add(u8(format)); }
    void printfLog(ZUVSDK::LOG_LEVEL, const char* text) override { add(text ? text : ""); }
    bool isLogEnabled() const override { return true; }
    bool postErrorLog(const char* code, const char* message, const char*) override
    {
        // Sleeps before taking the lock, so other threads can go on logging during the delay and
        // two posts overlap instead of queuing. It blocks the calling thread, which lets a test
        // notice a post made on a thread that must not wait.
        std::this_thread::sleep_for(postDelay);
        std::lock_guard<std::mutex> guard(lock);
        // Code and message must not be null here; E1 and lost are stored as E1:lost. The third
        // argument is not kept.
        posted.push_back(std::string(code) + ":" + message);
        return postResult;
    }
    void uploadLog(const char*) override {}
    void enableLog(bool) override {}
    // Joins the lines into one text, each ended by a newline, so a test can search the whole log
    // for a piece of text that must or must not occur.
    std::string all()
    {
        std::lock_guard<std::mutex> guard(lock);
        std::string out;
        for (const auto& l : lines) out += l + "\n";
        return out;
    }

private:
    void add(std::string line)
    {
        std::lock_guard<std::mutex> guard(lock);
        lines.push_back(std::move(line));
    }
};

class FakeAccount : public ZUVSDK::IAccountInfo {
public:
    // Two different ids by default, so code that takes one for the other fails a comparison
    // instead of passing by luck.
    std::wstring uid = L"muid-1", userId = L"ext-1";
    const wchar_t* getUid() override { return uid.c_str(); }
    const wchar_t* getNickName() override { return L""; }
    int getReservedNumber() override { return 0; }
    const wchar_t* getUserId() override { return userId.c_str(); }
    int getAuthEnvironment() override { return 0; }
    const wchar_t* getMeetingToken() override { return L"tok"; }
    const wchar_t* getMeetingTokenJson() override { return L""; }
    uint64_t getTokenExpireTime() override { return 0; }
    uint64_t getBeginTime() override { return 0; }
    uint64_t getServerTick() override { return 0; }
    uint64_t getServerTime() override { return 0; }
    uint64_t getLoginTick() override { return 0; }
    // Does not follow the uid field: it returns an empty string, and the setter below drops its
    // value.
    std::string getUidUtf8() override { return {}; }
    void setUidUtf8(const std::string&) override {}
    uint64_t getChannelJoinValue() override { return 0; }
};

// Reports a logged-in user with a fixed login type. Account details come from a separate
// FakeAccount that the test attaches.
class FakeAuth : public ZUVSDK::IAuthServiceExt {
public:
    // Not owned, and null until a test sets it. The login status is success either way, so leaving
    // it null plays a login without account information.
    FakeAccount* account = nullptr;
    std::string appId = "mox-42";
    ZUVSDK::SDKError setEvent(ZUVSDK::IAuthServiceEvent*) override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::SDKError SDKAuth(ZUVSDK::tagAuthParam&) override { return ZUVSDK::SDKERR_SUCCESS; }
    int getAuthResult() override { return 0; }
    void* getSDKIdentity() override { return nullptr; }
    ZUVSDK::SDKError login(ZUVSDK::tagLoginParam&) override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::SDKError logOut() override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::IAccountInfo* getAccountInfo() override { return account; }
    ZUVSDK::LOGINSTATUS getLoginStatus() override { return ZUVSDK::LOGIN_SUCCESS; }
    const wchar_t* getUCKey() override { return L""; }
    const wchar_t* getUCAuth(const wchar_t*) override { return L""; }
    uint64_t getServerTime() override { return 0; }
    int getLoginType() override { return 3; }
    std::string getMoxAppID() override { return appId; }
    void getLastError(std::string&, std::string&) override {}
    std::string getAuthorization(std::string, std::string) override { return {}; }
};

// Answers the microphone volume from a field and remembers which speakers were selected; the rest
// succeeds without effect. The device lists are null, so callers have to handle that.
class FakeAudioSettings : public ZUVSDK::IAudioSettingContext {
public:
    float micVolume = 0;
    // A list of its own rather than CallLog lines, in the form speaker:id:name, for example
    // speaker:d1:Headset. Microphone selections are not recorded.
    std::vector<std::string> selected;
    ZUVSDK::IList<ZUVSDK::IMicInfo*>* getMicList() override { return nullptr; }
    ZUVSDK::SDKError selectMic(const wchar_t*, const wchar_t*) override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::IList<ZUVSDK::ISpeakerInfo*>* getSpeakerList() override { return nullptr; }
    ZUVSDK::SDKError selectSpeaker(const wchar_t* deviceId, const wchar_t* deviceName) override
    {
        selected.push_back("speaker:" + u8(deviceId) + ":" + u8(deviceName));
        return ZUVSDK::SDKERR_SUCCESS;
    }
    ZUVSDK::SDKError enableAutoJoinAudio(bool) override { return ZUVSDK::SDKERR_SUCCESS; }
    bool isAutoJoinAudioEnabled() override { return false; }
    ZUVSDK::SDKError setMicVol(float&) override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::SDKError getMicVol(float& value) override
    {
        // This is the volume getter that fills its reference. The others report success and leave
        // the caller's variable untouched, so give them a field in the same way before relying on
        // their value.
        value = micVolume;
        return ZUVSDK::SDKERR_SUCCESS;
    }
    ZUVSDK::SDKError getMicMaxVol(float&) override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::SDKError getMicMute(bool*) override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::SDKError setSpeakerVol(float&) override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::SDKError getSpeakerVol(float&) override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::SDKError getSpeakerMaxVol(float&) override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::SDKError getSpeakerMute(bool*) override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::SDKError testMicStartRecording(const wchar_t*, const wchar_t*) override
    {
        return ZUVSDK::SDKERR_SUCCESS;
    }
    ZUVSDK::SDKError testMicPlayRecording() override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::SDKError testMicStopTesting() override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::SDKError testSpeakerStartPlaying(const wchar_t*) override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::SDKError testSpeakerStopPlaying() override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::SDKError setAudioDeviceEvent(ZUVSDK::IAudioSettingContextEvent*) override
    {
        return ZUVSDK::SDKERR_SUCCESS;
    }
    ZUVSDK::SDKError getPlaybackCurVolumeLevel(int&) override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::SDKError getRecordingCurVolumeLevel(int&) override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::SDKError enableAutoAdjustMic(bool) override { return ZUVSDK::SDKERR_SUCCESS; }
    bool isAutoAdjustMicEnabled() override { return false; }
    ZUVSDK::SDKError enableHoldSpaceKeyToSpeak(bool) override { return ZUVSDK::SDKERR_SUCCESS; }
    bool isHoldSpaceKeyToSpeakEnabled() override { return false; }
    ZUVSDK::SDKError enableAudioHowlingNotify(bool) override { return ZUVSDK::SDKERR_SUCCESS; }
    bool isBackgroundNoiseSuppressEnabled() override { return false; }
    ZUVSDK::SuppressBackgroundNoiseLevel getSuppressBackgroundNoiseLevel() override { return {}; }
    ZUVSDK::SDKError setSuppressBackgroundNoiseLevel(ZUVSDK::SuppressBackgroundNoiseLevel) override
    {
        return ZUVSDK::SDKERR_SUCCESS;
    }
    ZUVSDK::SDKError enableJoinWithComputerAudio(bool) override { return ZUVSDK::SDKERR_SUCCESS; }
    bool isJoinWithComputerAudioEnabled() override { return false; }
    ZUVSDK::SDKError enableAutoMuteSelfWhenJoin(bool) override { return ZUVSDK::SDKERR_SUCCESS; }
    bool isAutoMuteSelfWhenJoinEnabled() override { return false; }
};

class FakeAccessibility : public ZUVSDK::IAccessibilitySettingContext {
public:
    // Set by the test alone; turnOnSpeechExcitation() succeeds without changing it.
    bool speech = false;
    ZUVSDK::SDKError enableAlwaysShowMeetingControls(bool) override { return ZUVSDK::SDKERR_SUCCESS; }
    bool isAlwaysShowMeetingControlsEnable() override { return false; }
    ZUVSDK::SDKError turnOnSpeechExcitation(bool) override { return ZUVSDK::SDKERR_SUCCESS; }
    bool isSpeechExcitationTurnOn() override { return speech; }
    ZUVSDK::SDKError enableMultiCameras(bool) override { return ZUVSDK::SDKERR_SUCCESS; }
    bool isMultiCamerasEnabled() override { return false; }
    ZUVSDK::SDKError enableShowMyMeetingElapseTime(bool) override { return ZUVSDK::SDKERR_SUCCESS; }
    bool isShowMyMeetingElapseTimeEnabled() override { return false; }
};

// Hands out the audio and accessibility settings that a test attaches and returns nullptr for the
// other groups. The two pointers are not owned and start as null.
class FakeSettings : public ZUVSDK::ISettingService {
public:
    ZUVSDK::IAudioSettingContext* audio = nullptr;
    ZUVSDK::IAccessibilitySettingContext* accessibility = nullptr;
    ZUVSDK::SDKError showSettingDlg(ZUVSDK::tagShowSettingDlgParam&) override
    {
        return ZUVSDK::SDKERR_SUCCESS;
    }
    ZUVSDK::SDKError hideSettingDlg() override { return ZUVSDK::SDKERR_SUCCESS; }
    ZUVSDK::IGeneralSettingContext* getGeneralSettings() override { return nullptr; }
    ZUVSDK::IParticipantSettingContext* getParticipantSettings() override { return nullptr; }
    ZUVSDK::IAudioSettingContext* getAudioSettings() override { return audio; }
    ZUVSDK::IVideoSettingContext* getVideoSettings() override { return nullptr; }
    ZUVSDK::IRecordingSettingContext* getRecordingSettings() override { return nullptr; }
    ZUVSDK::IAccessibilitySettingContext* getAccessibilitySettings() override { return accessibility; }
    ZUVSDK::IChatSettingContext* getChatSettings() override { return nullptr; }
};

// --- recording hubs ---------------------------------------------------------------------------------

class RecordingRoster : public RosterService {
public:
    explicit RecordingRoster(CallLog& log) : m_log(log) {}
    // The record from the latest join or offline notice, for checks on details the log line leaves
    // out. Sharing ownership keeps it alive after the sender lets go, but it is the same object,
    // so later changes by the sender show up here.
    QSharedPointer<StudentInfo> lastRecord;
    QList<QSharedPointer<StudentInfo>> students;

    QList<QSharedPointer<StudentInfo>> getAllStudents() override { return students; }

    void notifyUserJoined(QSharedPointer<StudentInfo> r) override
    {
        lastRecord = r;
        // Reads the id from the record, so a joined notice needs a non-null one. The offline
        // notice logs the id passed beside the record and works with a null record.
        m_log.add("roster.joined(" + u8(r->userId) + ")");
    }
    void notifyUserOffline(const QString& id, QSharedPointer<StudentInfo> r) override
    {
        lastRecord = r;
        m_log.add("roster.offline(" + u8(id) + ")");
    }
    void notifyUserRoleChanged(const QString& id, bool host) override
    {
        m_log.add("roster.role(" + u8(id) + "," + std::to_string(host) + ")");
    }
    void reset() override { m_log.add("roster.reset"); }
    void notifyNameChanged(const QString& id, const QString& name) override
    {
        m_log.add("roster.name(" + u8(id) + "," + u8(name) + ")");
    }
    void notifyUserRaiseHandStatusChanged(const QString& id, bool, bool) override
    {
        // Only the id is logged; raising and lowering a hand give the same line.
        m_log.add("roster.hand(" + u8(id) + ")");
    }
    void notifyOnStageStatusChanged(const QString&, bool) override {}
    void notifyAuthorizedChanged(const QString&, bool) override {}
    void notifyChatMutedStatusChanged(const QString&, bool, bool) override {}
    void notifyRewardChanged(const QString&, int) override {}
    void notifyUserAudioStatusChanged(const QString& id, bool muted, bool, bool) override
    {
        // Holds the id and the muted flag, so muting user a gives roster.audio(a,1). The last two
        // flags are not visible to a test.
        m_log.add("roster.audio(" + u8(id) + "," + std::to_string(muted) + ")");
    }
    void notifyUserVideoStatusChanged(const QString& id, const QString& device, bool off,
                                      bool byHost) override
    {
        // Order is user, device, off, by host: roster.video(a,cam,1,0) says that a's camera cam
        // went off and not through the host.
        m_log.add("roster.video(" + u8(id) + "," + u8(device) + "," + std::to_string(off) + "," +
                  std::to_string(byHost) + ")");
    }
    void notifyNetworkQualityChanged(const QString&, int) override {}
    void notifyPhoneCallStatusChanged(const QString&, bool) override {}
    void notifyClientTypeChanged(const QString& id, bool notPc) override
    {
        m_log.add("roster.client(" + u8(id) + "," + std::to_string(notPc) + ")");
    }
    void notifyListParticipantData(const QString&, const QString&) override {}
    void notifyConferenceAudioMuteUpdate(bool, bool) override {}
    void notifyChatroomMuteStatusChanged(ZUVSDK::tagChatStatus*) override {}

private:
    CallLog& m_log;
};

// Logs how join requests are passed on. Lines for adding and cancelling carry no applicant, so
// they prove that it happened and how often, but not for whom.
class RecordingApplyJoin : public ApplyJoinService {
public:
    explicit RecordingApplyJoin(CallLog& log) : m_log(log) {}
    void addApplier(QSharedPointer<ApplyUserInfo>) override { m_log.add("apply.add"); }
    void notifyApplierCancled(QSharedPointer<ApplyUserInfo>) override { m_log.add("apply.cancel"); }
    QSharedPointer<ApplyUserInfo> convertInfoFromJson(const QString&) override
    {
        // Ignores the text and returns a fresh default object, never null, so a test reaches the
        // code after the conversion without writing valid JSON.
        return QSharedPointer<ApplyUserInfo>::create();
    }
    void notifyUserJoined(const QString& muid, const QString&, const QString&) override
    {
        m_log.add("apply.joined(" + u8(muid) + ")");
    }
    void notifyUserOffline(const QString& muid) override { m_log.add("apply.offline(" + u8(muid) + ")"); }
    void updateLinkSwitcher(int open) override { m_log.add("apply.link(" + std::to_string(open) + ")"); }

private:
    CallLog& m_log;
};

// Records the meeting hub's traffic by two routes: notices by overriding the virtual methods, and
// room mode and text messages by listening to the base class's signals.
class RecordingMeetingHub : public QMeetingService {
public:
    explicit RecordingMeetingHub(CallLog& log) : m_log(log)
    {
        // With this object as context, a signal emitted on another thread is queued to the hub's
        // own thread. Its line then appears only after that thread's event loop has run, and
        // allOnMainThread judges the hub's thread, not the sender's. The overridden methods log at
        // once, on the thread that calls them.
        connect(this, &QMeetingService::sgnRoomModeChanged, this, [this](int mode, bool forced) {
            m_log.add("meeting.roomMode(" + std::to_string(mode) + "," + std::to_string(forced) + ")");
        });
        connect(this, &QMeetingService::textMessageReceived, this,
                [this](const QString& from, const QString& text) {
                    m_log.add("meeting.text(" + u8(from) + "," + u8(text) + ")");
                });
    }
    void notifyMeetingStatusChanged(int status, const QString& message, int) override
    {
        m_log.add("meeting.status(" + std::to_string(status) + "," + u8(message) + ")");
    }
    void notifyMeetingError(int code, const QString&) override
    {
        // Logs the code alone; the message that comes with it is not checked here.
        m_log.add("meeting.error(" + std::to_string(code) + ")");
    }
    void notifySharingStatusChanged(int status, const QString&) override
    {
        m_log.add("meeting.sharing(" + std::to_string(status) + ")");
    }
    void notifyHostRequestStartAudio() override {}
    void notifyHostRequestStartVideo() override {}
    void notifyActiveSpeakerVideoUserChanged(const QString&) override {}
    void notifyCameraDeviceCountChanged(int count) override
    {
        m_log.add("meeting.cameras(" + std::to_string(count) + ")");
    }
    void notifyMicDeviceCountChanged(int) override {}
    void notifySpeakerDeviceCountChanged(int) override {}
    void notifyCameraDeviceChanged(const QString&, const QString&) override {}
    void notifyMicphoneDeviceChanged(const QString&, const QString&) override {}
    void notifySpeakerDeviceChanged(const QString&, const QString&) override {}
    void notifyVirtualBGVideoPlayEvent(int) override {}
    void notifyExternalVideoCaptureStateChanged(const QString&, int) override {}

private:
    CallLog& m_log;
};

// Logs the one notice that computer audio was connected. The signals of QUIService stay usable as
// inherited.
class RecordingUiHub : public QUIService {
public:
    explicit RecordingUiHub(CallLog& log) : m_log(log) {}
    void notifyPCAudioConnected() override { m_log.add("ui.pcAudioConnected"); }

private:
    CallLog& m_log;
};

class RecordingToasts : public ToastManager {
public:
    explicit RecordingToasts(CallLog& log) : m_log(log) {}
    void showToast(int type, const QString& text, QPoint, int) override
    {
        // The type is joined to the word, so a toast of type 2 saying Hi gives toast2(Hi).
        // Position and the last number are dropped, so tests don't depend on them.
        m_log.add("toast" + std::to_string(type) + "(" + u8(text) + ")");
    }

private:
    CallLog& m_log;
};

class FakeBreakout : public BreakoutHelper {
public:
    // The two fields are independent: a test that puts the user in a room should set both, or it
    // gets a user in a room whose id is still -1.
    bool inRoom = false;
    int roomId = -1;
    bool isInBreakoutRoom() override { return inRoom; }
    int currentRoomId() override { return roomId; }
    ZUVSDK::IMeetingBreakoutRoomsEvent* breakoutEvent() override { return nullptr; }
};

// Answers the PC-audio question as told; records every dialog by id. The dialog registry of the
// real prompts shows an open dialog again instead of opening another; this one counts opens per id.
class RecordingPrompts : public ConferencePrompts {
public:
    explicit RecordingPrompts(CallLog& log) : m_log(log) {}
    // The answers given at once to the two yes-or-no questions, in place of a user. The defaults
    // accept computer audio and decline a confirmation, so a test has to set confirm to follow the
    // confirmed path.
    bool usePcAudio = true;
    bool confirm = false;
    // The callback of the latest request to speak; a further request replaces it. It is empty
    // until the first one, and calling it then throws std::bad_function_call.
    std::function<void()> lastAccept;

    bool askUsePcAudio(QWidget*) override
    {
        // Tests compare this text letter by letter, so keep the spelling as it is.
        m_log.add("prompt.UseAduioDevice");
        return usePcAudio;
    }
    void showHandRaisedReminder(QWidget*, const QString&) override { m_log.add("prompt.HandRaisedAlready"); }
    void showRequestToSpeak(QWidget*, const QString& id, const QString&, const QString&,
                            std::function<void()> onAccept) override
    {
        // The callback is stored and not run, so nothing happens until the test calls lastAccept()
        // to play the user's consent. Leaving it uncalled stands for a request not accepted. The
        // dialog's id becomes the log line, while the other texts are dropped.
        lastAccept = std::move(onAccept);
        m_log.add("prompt." + u8(id));
    }
    void showNotice(QWidget*, const QString&, const QString& text) override
    {
        // The title is not logged, just the body; the same holds for askConfirm(), whose lines
        // start with confirm instead.
        m_log.add("notice(" + u8(text) + ")");
    }
    bool askConfirm(QWidget*, const QString&, const QString& text) override
    {
        m_log.add("confirm(" + u8(text) + ")");
        return confirm;
    }

private:
    CallLog& m_log;
};

}  // namespace conference_test
