// RTC event handlers of the meeting service. They run on the "webrtc.callback" queue, one at a time;
// a few also run on the service's own workers (the join follow-ups, the display-mode switch).

#include "CMeetingServiceImpl.h"

#include "MeetingWorkflowPort.h"

#include "../controllers/BreakoutRoomsControllerImpl.h"
#include "../controllers/MeetingAudioControllerImpl.h"
#include "../controllers/MeetingChatControllerImpl.h"
#include "../controllers/MeetingLiveStreamControllerImpl.h"
#include "../controllers/MeetingRecordingControllerImpl.h"
#include "../controllers/MeetingShareControllerImpl.h"
#include "../controllers/MeetingSyncControllerImpl.h"
#include "../controllers/MeetingVideoControllerImpl.h"
#include "../participants/MeetingParticipantControllerImpl.h"

#include <DbgPrint.h>
#include <ZuvUtil.h>
#include <json/json.h>
#include <rtcadapter/api/RtcRecords.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QVariant>

#include <cmath>
#include <cstring>
#include <limits>

#include "platform/json/JsonText.h"

namespace ZUVSDK {

namespace {
// Looked up at each use, so no handler or queued worker keeps a pointer to the port.
MeetingWorkflowPort* wf() { return MeetingWorkflowPort::instance(); }
// For C strings from the RTC layer that may be null: building a std::string from null, or printing
// it with %s, is undefined.
const char* nn(const char* text) { return text ? text : ""; }

bool parseJson(const std::string& text, Json::Value& out, std::string* errors = nullptr)
{
    return zuv::json::ParseJson(text, out, errors);
}

// A JSON number as a 32-bit int; anything that is not a whole number in range reads as 0.
int wholeInt(const Json::Value& value)
{
    if (!value.isNumeric())
        return 0;
    double d = value.asDouble();
    // The range is tested before the cast, since converting a double outside the int range is
    // undefined. 7.0 gives 7, 2.5 gives 0 because its floor is 2, and 3000000000 gives 0 as it is
    // above the int maximum. NaN differs from its own floor and also gives 0.
    if (std::floor(d) != d || d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max())
        return 0;
    return static_cast<int>(d);
}
}  // namespace

// What a connection report means for the meeting: status, text and code are the arguments for
// setMeetingStatus, tag and detail those of the error log. A null tag means nothing is uploaded.
// The values are filled by position, so the order of the fields must match the braces in
// connectionOutcome.
struct ConnectionOutcome {
    bool handled = false;
    int status = 0;
    const char* text = "";
    int code = 0;
    const char* tag = nullptr;
    const char* detail = nullptr;
};

// A pure table from state and reason to an outcome, with no side effects. State 5 with reason 8
// gives status 6, code 101 and an upload; state 4 with reason 3 gives an outcome with handled
// false, which the caller ignores.
static ConnectionOutcome connectionOutcome(int state, int reason)
{
    switch (state) {
    case 1:
        if (reason == 12)
            return {true, 7, "need rejoin meeting", 10, "ERROR-PORTAL-DISCONNECTION", "CONNECTION_CHANGED_RENEW_TOKEN"};
        if (reason == 2)
            return {true, 7, "server interrupted", 7, "ERROR-PORTAL-DISCONNECTION", "server interrupted"};
        return {};
    case 4:
        if (reason == 1)
            return {true, 3, "", 0, nullptr, nullptr};
        if (reason == 2)
            return {true, 5, "", 1, nullptr, nullptr};
        return {};
    case 5:
        // State 5 has an outcome for each reason, through the default. States 1 and 4 drop the
        // reasons they do not list.
        switch (reason) {
        case 2: return {true, 7, "server interrupted", 7, "ERROR-PORTAL-JOIN-FAIL", "CONNECTION_CHANGED_INTERRUPTED"};
        case 8: return {true, 6, "", 101, "ERROR-PORTAL-JOIN-FAIL", "CONNECTION_CHANGED_INVALID_TOKEN"};
        case 17: return {true, 6, "", 9, nullptr, nullptr};
        case 18: return {true, 6, "", 12, nullptr, nullptr};
        default: return {true, 6, "", 1, "ERROR-PORTAL-JOIN-FAIL", "MEETING_FAIL_NETWORK_ERR"};
        }
    default:
        return {};
    }
}

// Turns a connection report into a meeting status and, for some failures, an uploaded error.
// Reports during a disconnect are dropped first, before the cancel mark is touched. The mark is
// then read and cleared in one step, and only for state 5, so a report of another state does not
// use it up.
void CMeetingServiceImpl::onConnectionStateChanged(int state, int reason)
{
    DbgPrint("[%s]:state=%d, reason=%d.", "onConnectionStateChanged", state, reason);
    if (m_meetingStatus == MEETING_STATUS_DISCONNECTING)
        return;
    // The failure of a join the user left: nothing failed for him, and a failed status kept would
    // refuse his next start. The engine ends that join itself.
    if (state == 5 && m_joinCancelled.exchange(false)) {
        DbgPrint("[%s]:a left join's failure, dropped.", "onConnectionStateChanged");
        return;
    }
    ConnectionOutcome outcome = connectionOutcome(state, reason);
    if (!outcome.handled)
        return;
    setMeetingStatus(static_cast<MeetingStatus>(outcome.status), outcome.text, outcome.code);
    if (outcome.tag) {
        // The upload is a blocking round trip: keep it off the callback queue.
        std::string tag = outcome.tag, detail = outcome.detail;
        // The strings are captured by value because the task runs after this handler may have
        // returned.
        m_workers.run([tag, detail] { wf()->postErrorLog(tag, detail, ""); });
    }
}

// Finishes a join in a fixed order: drop a channel that is not wanted, store the account and the
// local participant, tell the port, then decide under m_joinLock whether the meeting really
// begins. Listeners are told only after that, and slower follow-ups go to workers. Cancellation is
// tested both before and after the middle part, because a leave can arrive from another thread
// while it runs.
void CMeetingServiceImpl::onJoinChannelSuccess(const zuv::rtc::ChannelInfo& channel, const zuv::rtc::UserInfo& self, int)
{
    DbgPrint("[%s]:roomId=%s, sid=%s.", "onJoinChannelSuccess", channel.channelId, self.userId);
    // Stops a repeated success before it changes anything: it would otherwise add the local user
    // again and start the follow-ups a second time.
    if (isInMeeting()) {
        DbgPrint("[%s]:error: already in meeting.", "onJoinChannelSuccess");
        return;
    }
    auto leaveCancelledJoin = [this] {
        DbgPrint("[%s]:join cancelled, leaving the channel.", "onJoinChannelSuccess");
        // Set before the leave is asked for, so that onLeaveChannel finds the mark however soon it
        // arrives, and reports no ended meeting for a join the user had given up.
        m_cancelledJoinLeaving = true;
        wf()->leave(LEAVE_MEETING, L"");
    };
    // A join cancelled before a new start or join began: the new one cleared the cancel mark, and its
    // own leave must not be spent on this channel. The engine or conference the new join replaces
    // takes this channel with it.
    const uint64_t joinId = channel.joinId;
    // Id 0 means the channel carries no join id; it counts as not overtaken and goes through the
    // normal path.
    auto overtaken = [joinId] { return joinId != 0 && wf()->joinOvertaken(joinId); };
    if (overtaken()) {
        DbgPrint("[%s]:an earlier join's channel, dropped.", "onJoinChannelSuccess");
        return;
    }
    if (m_joinCancelled.exchange(false))
        return leaveCancelledJoin();
    // Copied because the last worker below uses it a fraction of a second later, when the channel
    // reference may no longer be valid.
    std::string extension = channel.extension;
    std::string displayName = wf()->displayName();
    // Stored before the status changes: onUserJoined compares other users' join times with this
    // one as soon as the meeting is on.
    wf()->setAccountJoinInfo(self.userId, displayName, self.joinTime, self.participantId);
    if (m_participants)
        m_participants->addParticipant(self, true);
    wf()->onJoined(channel);
    // A leave meanwhile either came first and cancelled the join, or finds the meeting and leaves it.
    bool cancelled = false;
    bool stale = false;
    {
        // Makes the last check and the status change one step for code that takes the same lock.
        // Staleness is tested first and short-circuits the exchange, so a cancel mark meant for
        // the newer join is not used up by this old channel.
        std::lock_guard<std::mutex> guard(m_joinLock);
        stale = overtaken();
        cancelled = !stale && m_joinCancelled.exchange(false);
        if (!stale && !cancelled) {
            DbgPrint("[%s] new status=%d, fail code=%d", "setMeetingStatus", MEETING_STATUS_INMEETING, 0);
            // Only the field is set here. The listeners are notified after the lock is released,
            // so one that calls back into the service does not run with m_joinLock held.
            m_meetingStatus = MEETING_STATUS_INMEETING;
        }
    }
    // The account and the local participant were already stored above, so both early ends must
    // undo that. Only the cancelled join then also leaves the channel.
    if (stale || cancelled)
        clearMeetingData();
    if (stale)
        return;
    if (cancelled)
        return leaveCancelledJoin();
    // A leave since then is under way: the listeners hear of the meeting only while it holds.
    if (m_meetingStatus == MEETING_STATUS_INMEETING)
        notifyStatus(MEETING_STATUS_INMEETING, channel.channelId, 0);
    // Loaded once into a local, so the null check and the call use the same pointer even if the
    // callback is replaced meanwhile.
    if (auto* callback = m_callback.load())
        callback->onJoinMeetingResult(true, 0);

    // Type 1 selects the audio branch of onLocalMutedByHost, which reports the microphone as muted
    // by the host. Skipped when m_audioOffAtJoin is set.
    if (channel.forceAudioMuted && !m_audioOffAtJoin)
        m_workers.run([this] { onLocalMutedByHost(1); });
    // Either a group id above 0 or a discussion status of 1 means breakout rooms are in use. The
    // notify flag is set before the request goes out, so the first answer already finds it.
    if ((channel.iGroupId > 0 || channel.discussionStatus == 1) && m_breakout) {
        m_breakout->setNotifyWhenFirstGetData(true);
        m_workers.run([this] {
            // sleepFor returning false ends the task without the request. m_breakout is tested
            // again because the controller may have gone during the wait.
            if (m_workers.sleepFor(std::chrono::milliseconds(500)) && m_breakout)
                m_breakout->getBreakoutRoomsInfoList();
        });
    }
    // Copied so that the worker goes by the type of this join, even if m_startType changes while
    // it waits.
    int startType = m_startType;
    // Delayed work after the join. With start type 2 the room mode is announced after at least 700
    // ms (500 before the sync and 200 after it), otherwise after 200 ms. A wait that returns false
    // ends the rest.
    m_workers.run([this, extension, startType] {
        if (startType == 2) {
            if (!m_workers.sleepFor(std::chrono::milliseconds(500)))
                return;
            wf()->syncConferenceInfo();
        }
        if (!m_workers.sleepFor(std::chrono::milliseconds(200)))
            return;
        // Stays 1, and so "meeting", when there is no meeting info; only app mode 2 becomes
        // "class".
        int appMode = 1;
        if (auto* meeting = wf()->meetingInfo())
            appMode = meeting->getAppMode();
        // The mode is announced before the extension is applied, because the extension may then
        // change the display mode through its client type.
        onChannelMode(appMode == 2 ? "class" : "meeting", wf()->forcedMode());
        if (!extension.empty())
            onChannelExtension(extension.c_str());
    });
}

// The data is cleared for both kinds of leave. The mark of a cancelled join is cleared as it is
// read, so it silences this one leave and the next reports MEETING_STATUS_ENDED as usual.
void CMeetingServiceImpl::onLeaveChannel()
{
    DbgPrint("[%s]:in.", "onLeaveChannel");
    clearMeetingData();
    // The user had already left: nothing ended for the listeners.
    if (m_cancelledJoinLeaving.exchange(false))
        return;
    setMeetingStatus(MEETING_STATUS_ENDED, "", 0);
}

void CMeetingServiceImpl::onUserJoined(const zuv::rtc::UserInfo& user, int)
{
    DbgPrint("[%s]:uid=%s.", "onUserJoined", user.userId);
    // The roster hears of the user even before the meeting is on, with the second argument telling
    // it which case this is.
    if (m_participants)
        m_participants->onUserJoin(user, isInMeeting());
    // Users who were there first make no sound: with an own join time of 1000, a user with 900 or
    // 1000 is silent and one with 1100 rings.
    if (wf()->accountJoinTime() < user.joinTime && isInMeeting())
        wf()->playRing(1);
    auto* callback = m_callback.load();
    if (m_startType == 2 && callback && m_participants) {
        // Asked after onUserJoin, since the roster must know the user before it can give his
        // third-party id. Without such an id the callback is not called.
        std::wstring third = m_participants->getUserThirdPartyUid(user.userId);
        if (!third.empty())
            callback->onUserJoined(third.c_str());
    }
}

// Works from the roster while the user is still in it: his audio is reported as inactive and his
// third-party id is looked up before onUserLeave. Moving onUserLeave up would leave both without
// his entry.
void CMeetingServiceImpl::onUserOffline(std::string userId, int reason)
{
    if (!isInMeeting())
        return;
    DbgPrint("[%s]:uid=%s.", "onUserOffline", userId.c_str());
    onAudioVolumeIndication(userId.c_str(), false, 0);
    auto* callback = m_callback.load();
    if (m_startType == 2 && callback && m_participants) {
        std::wstring third = m_participants->getUserThirdPartyUid(userId);
        if (!third.empty())
            callback->onUserOffline(third.c_str());
    }
    if (m_participants)
        m_participants->onUserLeave(userId.c_str(), reason);
    // Asked again, because a leave may have ended the meeting while the calls above ran; then no
    // sound is played.
    if (isInMeeting())
        wf()->playRing(2);
}

// What an RTC error leads to. A meeting error, a status change and a log upload are independent of
// each other, and the defaults mean none of them.
struct ErrorAction {
    int meetingError = -1;             // setMeetingError code, -1 none
    int status = -1, statusCode = 0;  // setMeetingStatus, -1 none
    bool messageAsText = false;
    const char* tag = nullptr;         // error log
    const char* detail = nullptr;      // null: the RTC message
};

// Fills ErrorAction by position: {30} sets just the meeting error, while {-1, 7, 9} sets no
// meeting error but status 7 with code 9. No entry here has both a meeting error and a status. An
// unlisted code gives an action that does nothing.
static ErrorAction errorAction(int code)
{
    switch (code) {
    case 14: return {30};
    case 1003: return {17};
    case 1015: return {4};
    case 1017: return {19};
    case 1359: return {2};
    case 1360: return {1};
    case 1361: return {20};
    case 1362: return {29};
    case 1500: return {3};
    case 1501: return {18};
    case 1800: return {5};
    case 1801: return {6};
    case 1802: return {10};
    case 1803: return {11};
    case 1804: return {7};
    case 1805: return {8};
    case 1806: return {9, -1, 0, false, "ERROR-SCREENSHARE-START-FAIL", nullptr};
    case 1807: return {35, -1, 0, false, "ERROR-ENABLE-AUDIO-FAIL", "ERR_AUDIO_PUBLISH_FAILED"};
    case 1808: return {36, -1, 0, false, "ERROR-ENABLE-VIDEO-FAIL", "ERR_VIDEO_PUBLISH_FAILED"};
    case 1809: return {-1, -1, 0, false, "ERROR-PUBLISH-LIVESTREAM-FAIL", "ERR_LIVE_STREAM_PUBLISH_FAILED"};
    case 1810: return {40, -1, 0, false, "ERROR-SUBSCRIBE-AUDIO-FAIL", "ERR_AUDIO_SUBSCRIBE_FAILED"};
    case 1811: return {39, -1, 0, false, "ERROR-SUBSCRIBE-VIDEO-FAIL", "ERR_VIDEO_SUBSCRIBE_FAILED"};
    case 1812: return {41, -1, 0, false, "ERROR-SUBSCRIBE-SCREENCAST-FAIL", "ERR_SCREENCAST_SUBSCRIBE_FAIL"};
    case 1815: return {12};
    case 1816: return {13};
    case 1825: return {14, -1, 0, false, "ERROR-REQUEST-FREELAYOUTS-FAIL", nullptr};
    case 1826: return {-1, -1, 0, false, "ERROR-REQUEST-SNAPSHOT-FAIL", "ERR_GET_BLACKBOARD_SNAP"};
    case 1827: return {16};
    case 1828: return {15};
    case 1830: return {31};
    case 1832: return {-1, 7, 9};
    case 10011: return {-1, 6, 13};
    case 10012: return {-1, 7, 1};
    case 10013: return {-1, 7, 2};
    case 11013: return {-1, 7, 8, true};
    default:
        // Both ends belong to the range: 200015 and 200050 give meeting error 34, 200051 gives
        // nothing.
        if (code >= 200015 && code <= 200050)
            return {34};
        return {};
    }
}

// Looks up the action for the code, corrects it by the message where one code covers several
// streams, then carries out upload, meeting error and status in that order. Also called directly
// by onLocalVideoStateChanged for capture failures.
void CMeetingServiceImpl::onError(int code, const char* message)
{
    std::string msg = nn(message);
    DbgPrint("[%s]:msg=%s, err=%d", "onError", msg.c_str(), code);
    // Shown only to the host or the creator. The return applies to everybody, so the table is not
    // consulted for this code.
    if (code == 1829) {
        if (m_participants && (m_participants->amITheHost() || m_participants->isMeTheCreator()))
            setMeetingError(26, msg.c_str());
        return;
    }
    // The corrections that follow change only the meeting error; tag and detail stay. Code 1808
    // gives 36 from the table, but 37 with the message "screen" and 38 with "media", and uploads
    // the same error in the three cases.
    ErrorAction action = errorAction(code);
    // A video stream given up says which: the camera, the shared screen, or camera and microphone.
    if (code == 1808 && msg == "screen")
        action.meetingError = 37;
    else if (code == 1808 && msg == "media")
        action.meetingError = 38;
    else if (code == 1811 && msg.empty())
        action.meetingError = 42;  // every remote stream, with the one subscription
    if (action.tag) {
        // Without a fixed detail the RTC message is uploaded, as for 1806 and 1825. Both strings
        // are copies, since the upload outlives this call.
        std::string tag = action.tag, detail = action.detail ? action.detail : msg;
        m_workers.run([tag, detail] { wf()->postErrorLog(tag, detail, ""); });
    }
    if (action.meetingError >= 0)
        setMeetingError(action.meetingError, msg.c_str());
    // The message becomes the status text only when messageAsText is set, as for 11013; the other
    // codes send an empty text.
    if (action.status >= 0)
        setMeetingStatus(static_cast<MeetingStatus>(action.status), action.messageAsText ? msg.c_str() : "",
                         action.statusCode);
}

void CMeetingServiceImpl::onWarning(int code, const char*)
{
    if (code == 1051 && m_audio)
        m_audio->notifyAudioEcho();
}

// Takes the path of the fuller handler below with an author filled in. An empty author stands for
// the conference itself, whose changes authorMayChange accepts.
void CMeetingServiceImpl::onUserInfoUpdate(std::string userId, std::string key, std::string value, bool updatedBySelf)
{
    // Without the author: the local user when it was this client, else the conference.
    onUserInfoUpdatedBy(std::move(userId), std::move(key), std::move(value), updatedBySelf,
                        updatedBySelf ? localUserId() : std::string());
}

// Decides whether a role or hand change may be applied. The caller must have checked that
// m_participants is set. Handing over, for example: host A first takes a lower role himself, which
// stores A; when A's "presenter" for B arrives, A is no longer host in the roster, but the stored
// id lets it through once and is then cleared. A second promotion by A is refused, unless he is
// host or creator again.
bool CMeetingServiceImpl::authorMayChange(const std::string& userId, const std::string& key,
                                          const std::string& value, const std::string& authorId)
{
    if (authorId.empty())
        return true;
    auto* roster = m_participants.get();
    const std::wstring author = util::utf8_to_unicode(authorId.c_str());
    // Taken from the roster as it is now, before the change in question is applied, so the order
    // in which changes arrive matters.
    const bool host = roster->isMeetingHost(author.c_str());
    if (key == "handL")
        return authorId == userId || host;
    // Roles come from the host, or the creator reclaiming it. A host handing the role over may step
    // down before the promotion of the new host arrives: that one promotion is still its own.
    std::lock_guard<std::mutex> guard(m_handOverLock);
    if (host || roster->isMeetingCreator(author.c_str())) {
        // Only a host lowering his own role is remembered. A change to somebody else, or one by a
        // creator who is not host, leaves the stored id as it was.
        if (userId == authorId && value != "presenter" && host)
            m_steppedDownHost = authorId;
        return true;
    }
    if (value == "presenter" && !m_steppedDownHost.empty() && m_steppedDownHost == authorId) {
        m_steppedDownHost.clear();
        return true;
    }
    return false;
}

// Sends a changed user property to the roster, chosen by its key; an unknown key has no effect.
// Role and hand changes first pass authorMayChange, the other keys are applied without it.
void CMeetingServiceImpl::onUserInfoUpdatedBy(std::string userId, std::string key, std::string value,
                                              bool updatedBySelf, std::string authorId)
{
    if (!isInMeeting() || !m_participants)
        return;
    auto* roster = m_participants.get();
    if (key == "nickname") {
        // The test for an empty id keeps it from matching an account id that is itself still
        // empty.
        if (!userId.empty() && userId == wf()->accountRtcUserId())
            wf()->setDisplayName(value);
        roster->notifyUserNameChanged(userId.c_str(), value.c_str());
        notifyMyNameChanged2App(userId, value);
    } else if (key == "role") {
        DbgPrint("[%s]:userId=%s, role=%s.", "onUserInfoUpdate", userId.c_str(), value.c_str());
        if (!authorMayChange(userId, key, value, authorId)) {
            DbgPrint("[%s]:role change without right ignored, userId=%s, by=%s.", "onUserInfoUpdate",
                     userId.c_str(), authorId.c_str());
            return;
        }
        // The presenter is the host, so this value goes through the host change; other values are
        // plain role changes.
        if (value == "presenter")
            roster->notifyHostChanged(userId.c_str(), value.c_str());
        else
            roster->notifyRoleChanged(userId.c_str(), value.c_str());
    } else if (key == "handL") {
        DbgPrint("[%s]:userId=%s, _hand=%s.", "onUserInfoUpdate", userId.c_str(), value.c_str());
        // A hand moves by its user or by the host.
        if (!authorMayChange(userId, key, value, authorId)) {
            DbgPrint("[%s]:hand change without right ignored, userId=%s, by=%s.", "onUserInfoUpdate",
                     userId.c_str(), authorId.c_str());
            return;
        }
        // Only "up" raises the hand; another value lowers it. The last argument is true when the
        // change did not come from this client.
        roster->notifyUserHandRaiseChanged(userId.c_str(), value == "up", !updatedBySelf);
    } else if (key == "freeLayout") {
        DbgPrint("[%s]:userId=%s, freeLayout=%s.", "onUserInfoUpdate", userId.c_str(), value.c_str());
        roster->notifyIsAuthorizedChanged(userId.c_str(), value == "true");
    } else if (key == "extension") {
        DbgPrint("[%s]:userId=%s, extension=%s.", "onUserInfoUpdate", userId.c_str(), value.c_str());
        Json::Value doc;
        // Looking up a member by name is an error in JsonCpp when the value is not an object, so
        // arrays and plain values are turned away here.
        if (!parseJson(value, doc) || !doc.isObject())
            return;
        // One boolean is enough to report both lists, and the missing one counts as false:
        // {"white_mute": true} reports white true and black false. With neither present, the mute
        // state is left alone.
        if (doc["white_mute"].isBool() || doc["black_mute"].isBool()) {
            bool white = doc["white_mute"].isBool() && doc["white_mute"].asBool();
            bool black = doc["black_mute"].isBool() && doc["black_mute"].asBool();
            roster->notifyChatMuteStatusChanged(userId.c_str(), white, black);
        }
        if (doc["reward"].isNumeric())
            roster->notifyRewardChanged(userId.c_str(), wholeInt(doc["reward"]));
        // Presence is tested with isMember because reading doc["phoneCall"] on a non-const value
        // would itself add the member. A value that is present but not a number is reported as 0.
        if (doc.isMember("phoneCall"))
            roster->notifyPhoneCallStatus(userId, wholeInt(doc["phoneCall"]));
    } else if (key == "extraInfo") {
        Json::Value ignored;
        parseJson(value, ignored);
    }
}

// Local and remote media states.

void CMeetingServiceImpl::notifyAudioStatusChanged(const char* userId, bool muted, bool byHost, bool failed)
{
    // A user who is muted is first reported as not speaking, so his speaking mark does not stay
    // on. The roster is told before the audio controller.
    if (m_participants) {
        if (muted)
            onAudioVolumeIndication(userId, false, 0);
        m_participants->notifyUserAudioStatusChanged(userId, muted, byHost, failed);
    }
    if (m_audio)
        m_audio->notifyUserAudioStatusChanged(userId, muted, byHost, failed);
}

// Passes one status to the roster and then to the video controller. The two are independent:
// either may be absent without stopping the other.
void CMeetingServiceImpl::notifyVideoStatusChanged(const char* userId, const char* deviceId, DeviceStatus& status)
{
    if (m_participants)
        m_participants->notifyUserVideoStatusChanged(userId, deviceId, status);
    if (m_video)
        m_video->notifyUserVideoStatusChanged(userId, deviceId, status);
}

// For plain on or off reports: the other fields of DeviceStatus keep their defaults. A mute made
// by the host needs hostControl too and is built in onLocalMutedByHost instead.
void CMeetingServiceImpl::reportVideo(const char* userId, const char* deviceId, bool muted)
{
    DeviceStatus status;
    status.muted = muted;
    notifyVideoStatusChanged(userId, deviceId, status);
}

// Also called by onRemoteTrackRemoved when an audio track goes. It reports the change as the
// user's own, with neither the host nor a failure as the cause.
void CMeetingServiceImpl::onUserMuteAudio(const char* userId, bool muted)
{
    if (!isInMeeting())
        return;
    DbgPrint("[%s]:uid=%s, muted=%d", "onUserMuteAudio", nn(userId), muted ? 1 : 0);
    notifyAudioStatusChanged(userId, muted, false, false);
}

void CMeetingServiceImpl::onUserMuteVideo(const char* userId, const char* deviceId, bool muted)
{
    DbgPrint("[%s]:uid=%s, did=%s, muted=%d", "onUserMuteVideo", nn(userId), nn(deviceId), muted ? 1 : 0);
    if (isInMeeting())
        reportVideo(userId, deviceId, muted);
}

// A first frame shows that the camera works, so the video is reported as on. There is no
// in-meeting check, so frames before the join count too.
void CMeetingServiceImpl::onFirstLocalVideoFrame(std::string deviceId, int width, int height, int)
{
    DbgPrint("[%s]:width=%d, height=%d", "onFirstLocalVideoFrame", width, height);
    reportVideo(localUserId().c_str(), deviceId.c_str(), false);
}

// State 2 reports the video on. State 3 reports it off first and then raises an error, which
// onError turns into a meeting error: error 8 becomes 1500 and so 3, error 2 becomes 1501 and so
// 18, another one becomes 1003 and so 17.
void CMeetingServiceImpl::onLocalVideoStateChanged(std::string deviceId, int state, int error)
{
    DbgPrint("[%s]:state=%d, error=%d.", "onLocalVideoStateChanged", state, error);
    std::string self = localUserId();
    if (state == 0) {
        // State 0 turns the video off only for device "0"; for other devices it is ignored here.
        if (deviceId == "0")
            reportVideo(self.c_str(), deviceId.c_str(), true);
    } else if (state == 2) {
        reportVideo(self.c_str(), deviceId.c_str(), false);
    } else if (state == 3) {
        reportVideo(self.c_str(), deviceId.c_str(), true);
        if (error == 8)
            onError(1500, "no device");
        else if (error == 2)
            onError(1501, "no permission");
        else
            onError(1003, "failed to start capture");
    }
}

void CMeetingServiceImpl::onLocalAudioStateChanged(int state, int error)
{
    DbgPrint("[%s]:state=%d, error=%d", "onLocalAudioStateChanged", state, error);
    if (!m_participants)
        return;
    std::string self = localUserId();
    // States 0 and 2 count only without an error. State 3 counts only with error 4 or 5, and then
    // sets the failed flag besides the mute; other combinations leave the shown state as it is.
    if (state == 0 && error == 0)
        notifyAudioStatusChanged(self.c_str(), true, false, false);
    else if (state == 2 && error == 0)
        notifyAudioStatusChanged(self.c_str(), false, false, false);
    // A failed device (4) and a publish refused for good (5, after the engine muted the
    // microphone again) both leave it off: shown open, it would say others hear the user.
    else if (state == 3 && (error == 4 || error == 5))
        notifyAudioStatusChanged(self.c_str(), true, false, true);
}

void CMeetingServiceImpl::onLocalScreenCastStateChanged(int state, int error)
{
    DbgPrint("[%s]:state=%d, error=%d", "onLocalScreenCastStateChanged", state, error);
    if (!m_share)
        return;
    // Has no initial value: the default branch returns before it could be read. A new case must
    // assign it.
    SharingStatus status;
    switch (state) {
    case 0: status = Sharing_Self_Send_End; break;
    case 2: status = Sharing_Self_Send_Begin; break;
    case 11: status = Sharing_Pause; break;
    case 12: status = Sharing_Resume; break;
    default: return;
    }
    // For the user's own share the last argument depends on the display mode, while the remote
    // reports pass true. The stream id stays empty.
    m_share->setSharingStatus(status, util::utf8_to_unicode(localUserId().c_str()), L"", m_displayMode == 1);
}

// Splits a remote camera report by state and reason. State 0 means a removed track with reason 7
// but just a mute with reason 5. Device kind 5 and type 1 lead the track handlers to their camera
// branch. A pair not listed changes nothing.
void CMeetingServiceImpl::onRemoteVideoStateChanged(std::string userId, const char* streamId, std::string deviceId,
                                                    int state, int reason, int)
{
    if (!isInMeeting())
        return;
    DbgPrint("[%s]:uid=%s, streamid=%s, devid=%s, state=%d, reason=%d.", "onRemoteVideoStateChanged", userId.c_str(),
             nn(streamId), deviceId.c_str(), state, reason);
    if (state == 0 && reason == 7)
        onRemoteTrackRemoved(userId.c_str(), streamId, deviceId.c_str(), 5, 1);
    else if (state == 0 && reason == 5)
        reportVideo(userId.c_str(), deviceId.c_str(), true);
    else if (state == 1) {
        // The stream is registered before its state is reported, so the roster knows it when the
        // status arrives. With reason 5 the new stream begins as muted.
        onRemoteTrackAvailable(userId.c_str(), streamId, deviceId.c_str(), 5, 1);
        reportVideo(userId.c_str(), deviceId.c_str(), reason == 5);
    } else if (state == 2 && reason == 6)
        reportVideo(userId.c_str(), deviceId.c_str(), false);
    else if (state == 4 && reason == 0)
        reportVideo(userId.c_str(), deviceId.c_str(), true);
}

// Maps a remote screen share to sharing states. State 0 pauses the share with reason 3 or 5 and
// ends it with reason 7; state 2 resumes it with reason 4 or 6. Type 2 leads the track handlers to
// their share branch, which reports begin and end.
void CMeetingServiceImpl::onRemoteScreenCastStateChanged(std::string userId, const char* streamId, int state, int reason, int)
{
    if (!isInMeeting() || !m_share || !m_participants)
        return;
    DbgPrint("[%s]:uid=%s, state=%d, reason=%d.", "onRemoteScreenCastStateChanged", userId.c_str(), state, reason);
    std::wstring uid = util::utf8_to_unicode(userId.c_str());
    if (state == 0 && (reason == 3 || reason == 5))
        m_share->setSharingStatus(Sharing_Pause, uid, L"", true);
    else if (state == 0 && reason == 7)
        onRemoteTrackRemoved(userId.c_str(), streamId, "0", 5, 2);
    else if (state == 1)
        onRemoteTrackAvailable(userId.c_str(), streamId, "0", 5, 2);
    else if (state == 2 && (reason == 4 || reason == 6))
        m_share->setSharingStatus(Sharing_Resume, uid, L"", true);
    else if (state == 4) {
        // State 4 does not go through onRemoteTrackRemoved, so the cast participant is taken out
        // here before the end of the share is reported.
        m_participants->removeCastParticipant(userId, "");
        m_share->setSharingStatus(Sharing_Other_Share_End, uid, util::utf8_to_unicode(streamId), true);
    }
}

// Uses kind 1 and type 6, so the track handlers update the roster but enter neither the camera nor
// the share branch. On removal, kind 1 makes onRemoteTrackRemoved report the user as muted.
void CMeetingServiceImpl::onRemoteAudioStateChanged(const char* userId, const char* streamId, int state, int reason, int)
{
    if (!isInMeeting())
        return;
    DbgPrint("[%s]:uid=%s, state=%d, reason=%d.", "onRemoteAudioStateChanged", nn(userId), state, reason);
    if (state == 0 && reason == 7)
        onRemoteTrackRemoved(userId, streamId, "0", 1, 6);
    else if (state == 0 && reason == 5)
        notifyAudioStatusChanged(userId, true, false, false);
    else if (state == 1)
        onRemoteTrackAvailable(userId, streamId, "0", 1, 6);
    else if (state == 2 && (reason == 0 || reason == 6))
        notifyAudioStatusChanged(userId, false, false, false);
    else if (state == 4 && reason == 0)
        notifyAudioStatusChanged(userId, true, false, false);
}

void CMeetingServiceImpl::onFirstRemoteVideoFrame(std::string, std::string, int, int, int) { isInMeeting(); }

// Signaling, devices and tracks.

void CMeetingServiceImpl::onSignalingMessage(const char* data, const char* from, const char* to)
{
    if (!isInMeeting() || !data)
        return;
    std::string text = data, sender = nn(from), target = nn(to);
    // The content is kept out of the log: a fixed word is printed in its place.
    DbgPrint("[%s]:data=%s, from=%s, to=%s.", "onSignalingMessage", "<message>", sender.c_str(), target.c_str());
    if (m_sync)
        m_sync->notifyTextMessageReceived(util::utf8_to_unicode(sender.c_str()), util::utf8_to_unicode(text.c_str()));
}

void CMeetingServiceImpl::onAudioDeviceStateChanged(const char* deviceId, const char* deviceName, int type, int state)
{
    DbgPrint("[%s]:devid=%s, type=%d, state=%d.", "onAudioDeviceStateChanged", nn(deviceId), type, state);
    // Only state 1 is passed on; other states are logged and end here.
    if (state == 1)
        wf()->onAudioDeviceChanged(deviceId, deviceName, type, 1);
}

void CMeetingServiceImpl::onVideoDeviceStateChanged(const char* deviceId, const char*, int type, int state)
{
    DbgPrint("[%s]:devid=%s, type=%d, state=%d.", "onVideoDeviceStateChanged", nn(deviceId), type, state);
    if (type == 3 && state == 1)
        wf()->onVideoDeviceChanged(deviceId, 3, 1);
}

// Type 1 is the microphone and type 2 the camera, numbered as in onLocalMutedByHost. The
// controller is asked to request the device; nothing is switched on here.
void CMeetingServiceImpl::onRequestOpenDevice(int type)
{
    if (type == 2 && m_video)
        m_video->requestLocalVideoEnabled();
    else if (type == 1 && m_audio)
        m_audio->requestLocalAudioEnabled();
}

// Shows the local device as turned off by the host. Besides the RTC event, the join follow-up
// calls it with type 1 for a channel that is muted from the start.
void CMeetingServiceImpl::onLocalMutedByHost(int type)
{
    if (!m_participants)
        return;
    std::string self = localUserId();
    if (type == 2) {
        DeviceStatus status;
        status.muted = true;
        // Tells the receivers that the host did this, which reportVideo could not express.
        status.hostControl = true;
        m_participants->notifyUserVideoStatusChanged(self.c_str(), "0", status);
        if (m_video)
            m_video->notifyUserVideoStatusChanged(self.c_str(), "0", status);
    } else if (type == 1) {
        notifyAudioStatusChanged(self.c_str(), true, true, false);
    }
}

void CMeetingServiceImpl::onActiveSpeaker(const char* userId)
{
    if (isInMeeting() && m_video)
        m_video->notifySpeakerChanged(userId);
}

// Sends a volume report to the roster, which decides whether it is worth showing; only then does
// the audio controller hear of it. Mutes and departures call this with active false and volume 0
// to end the speaking state.
void CMeetingServiceImpl::onAudioVolumeIndication(const char* userId, bool active, int volume)
{
    if (!isInMeeting())
        return;
    if (!m_participants) {
        DbgPrint("[%s]:need report to ui:%d, uid:%s, active:%d, volume:%d.", "onAudioVolumeIndication", 0, nn(userId),
                 active ? 1 : 0, volume);
        return;
    }
    std::wstring uid = util::utf8_to_unicode(userId);
    bool report = m_participants->reportUserAudioActive(uid.c_str(), active, volume);
    DbgPrint("[%s]:need report to ui:%d, uid:%s, active:%d, volume:%d.", "onAudioVolumeIndication", report ? 1 : 0,
             nn(userId), active ? 1 : 0, volume);
    if (report && m_audio)
        m_audio->notifyUserAudioActive(uid.c_str(), active, volume);
}

// Adds a remote stream: type 2 is a shared screen, type 1 a camera. The roster comes first, since
// the video count sent to the video controller is read from it and must include the new stream.
void CMeetingServiceImpl::onRemoteTrackAvailable(const char* userId, const char* streamId, const char* deviceId, int kind, int type)
{
    if (!isInMeeting() || !m_participants)
        return;
    m_participants->notifyStreamAvailable(userId, streamId, deviceId, kind, type);
    if (type == 2 && m_share) {
        m_share->setSharingStatus(Sharing_Other_Share_Begin, util::utf8_to_unicode(userId),
                                  util::utf8_to_unicode(streamId), true);
    } else if (type == 1 && m_video) {
        int count = m_participants->getUserVideoCount(nn(userId));
        m_video->notifyUserVideoAvailable(nn(userId), nn(deviceId), 1, count);
    }
}

// The reverse of onRemoteTrackAvailable, again with the roster first, so that the count no longer
// includes the removed stream. A user with two cameras who loses one has a count of 1 and stays
// on; when the second goes, the count is 0 and his video is reported as muted.
void CMeetingServiceImpl::onRemoteTrackRemoved(const char* userId, const char* streamId, const char* deviceId, int kind, int type)
{
    if (!isInMeeting() || !m_participants)
        return;
    m_participants->notifyStreamRemoved(userId, streamId, deviceId, kind, type);
    if (type == 2 && m_share) {
        m_share->setSharingStatus(Sharing_Other_Share_End, util::utf8_to_unicode(userId),
                                  util::utf8_to_unicode(streamId), true);
    } else if (type == 1 && m_video) {
        int count = m_participants->getUserVideoCount(nn(userId));
        m_video->notifyUserVideoRemoved(nn(userId), nn(deviceId), 1, count);
        if (count <= 0)
            onUserMuteVideo(userId, deviceId, true);
    }
    // Judged by kind rather than type, so it holds for a removed audio track, which arrives here
    // as kind 1 with type 6.
    if (kind == 1)
        onUserMuteAudio(userId, true);
}

// Unlike its remote counterpart it works before the meeting is on, and does not report a share:
// for the local user that comes from onLocalScreenCastStateChanged.
void CMeetingServiceImpl::onLocalTrackAvailable(const char* userId, const char* streamId, const char* deviceId, int kind, int type)
{
    if (!m_participants)
        return;
    m_participants->notifyStreamAvailable(userId, streamId, deviceId, kind, type);
    if (type == 1 && m_video) {
        int count = m_participants->getUserVideoCount(nn(userId));
        m_video->notifyUserVideoAvailable(nn(userId), nn(deviceId), 1, count);
    }
}

void CMeetingServiceImpl::onLocalTrackRemoved(const char* userId, const char* streamId, const char* deviceId, int kind, int type)
{
    if (!isInMeeting())
        return;
    DbgPrint("[%s]uid:%s, streamid:%s, deviceid:%s, videoTrack:%d.", "onLocalTrackRemoved", nn(userId), nn(streamId),
             nn(deviceId), type);
    if (!m_participants || !m_video)
        return;
    m_participants->notifyStreamRemoved(userId, streamId, deviceId, kind, type);
    if (type != 1)
        return;
    // Both values are read after the removal, so they describe the streams that are left.
    int count = m_participants->getUserVideoCount(nn(userId));
    bool videoOn = m_participants->isUserVideoOn(nn(userId));
    m_video->notifyUserVideoRemoved(nn(userId), nn(deviceId), 1, count);
    // Muted is reported when no camera is left, and also when some remain but none counts as on.
    if (count <= 0 || !videoOn)
        onUserMuteVideo(userId, deviceId, true);
}

// Recording, channel and live reports.

void CMeetingServiceImpl::onLocalRecordingStateChanged(const char* userId, const char* recordId, int state, int error)
{
    // State 0 is a started recording and state 1 an ended one. Other states raise no notification,
    // but for the local user they still clear the stored record id.
    if (!isInMeeting() || !m_recording)
        return;
    DbgPrint("[%s]uid:%s, recordId:%s, state:%d, errCode:%d.", "onLocalRecordingStateChanged", nn(userId),
             nn(recordId), state, error);
    bool self = util::compareString(std::string(nn(userId)), localUserId());
    // Only the user's own recording sets or clears this id, so somebody else's recording does not
    // overwrite it.
    if (self)
        wf()->setLocalRecordId(state == 0 ? nn(recordId) : "");
    if (state == 1)
        m_recording->notifyRemoteRecordingEnded(self, nn(userId), "local");
    else if (state == 0)
        m_recording->notifyRemoteRecordingStarted(self, nn(recordId), nn(userId), "local");
}

void CMeetingServiceImpl::onCloudRecordingStateChanged(const char* userId, const char* recordId, int state, int error)
{
    if (!isInMeeting() || !m_recording)
        return;
    DbgPrint("[%s]uid:%s, recordId:%s, state:%d, errCode:%d.", "onCloudRecordingStateChanged", nn(userId),
             nn(recordId), state, error);
    bool self = util::compareString(std::string(nn(userId)), localUserId());
    // Set without looking at self, because a cloud recording belongs to the meeting whoever
    // started it.
    wf()->setCloudRecordId(state == 0 ? nn(recordId) : "");
    if (state == 1)
        m_recording->notifyRemoteRecordingEnded(self, nn(userId), "server");
    else if (state == 0)
        m_recording->notifyRemoteRecordingStarted(self, nn(recordId), nn(userId), "server");
}

void CMeetingServiceImpl::onChannelRecordPrivilegeChanged(const char* privilege)
{
    std::string text = nn(privilege);
    // Stored before canStartRecording is asked below, so the question is put after the new
    // privilege has arrived. Text other than "all" and "assign" counts as 0.
    wf()->setLocalRecordPrivilege(text == "all" ? 1 : text == "assign" ? 2 : 0);
    if (m_participants)
        m_participants->notifyLocalRecordPrivilegeChanged(text);
    if (m_recording) {
        std::string uid = util::unicode_to_utf8(wf()->accountUid().c_str());
        m_recording->notifyRecordPrivilegeChanged(wf()->canStartRecording(false, uid.c_str()) == SDKERR_SUCCESS);
    }
}

void CMeetingServiceImpl::onLiveStateChanged(int state, int)
{
    if (m_liveStream)
        m_liveStream->notifyLiveStatusChanged(state);
    // State 1 also refreshes the invitation; this does not depend on the live stream controller
    // being there.
    if (state == 1)
        wf()->updateInviteTeamplate();
}

void CMeetingServiceImpl::onLiveEvent(const char*, int event)
{
    if (m_liveStream)
        m_liveStream->notifyLiveEvent(event);
}

void CMeetingServiceImpl::onLiveStreamStateChanged(int state, int)
{
    if (m_liveStream)
        m_liveStream->notifyLiveStreamStatusChanged(state);
}

void CMeetingServiceImpl::onChannelLocked(bool locked)
{
    // The port is given the lock before the status goes out, so it already has the new value when
    // the listeners react.
    wf()->setMeetingLocked(locked);
    setMeetingStatus(locked ? MEETING_STATUS_LOCKED : MEETING_STATUS_UNLOCKED, "", 0);
}

// Called for an RTC report and by the join follow-up. An unknown mode leaves the stored room mode
// as it was, but the force flag is still set and the listeners still get the text. Null ends the
// call at once.
void CMeetingServiceImpl::onChannelMode(const char* mode, bool forceMode)
{
    if (!mode)
        return;
    std::string text = mode;
    if (text == "class")
        wf()->setRoomMode(2);
    else if (text == "meeting")
        wf()->setRoomMode(1);
    wf()->setForceModeFlag(forceMode);
    DbgPrint("[%s] in, mode:%s.", "onChannelMode", text.c_str());
    notifyListeners([&](IMeetingServiceEvent* l) { l->onRoomModeChanged(text.c_str(), forceMode); });
}

void CMeetingServiceImpl::onChannelAudioMuted(bool audioMuted, bool allowUnmuteBySelf)
{
    wf()->setChannelAudioMuted(audioMuted, allowUnmuteBySelf);
    if (m_audio)
        m_audio->notifyHostMuteAllAudio(audioMuted, allowUnmuteBySelf);
}

// Stores the inverted 3D flag. "3D" gives 0 and also sets display mode 0; another type gives 1 and
// leaves the display mode alone.
void CMeetingServiceImpl::applyClientType(const std::string& clientType)
{
    bool is3D = util::compareString(clientType, std::string("3D"));
    wf()->setNot3DFlag(is3D ? 0 : 1);
    if (is3D)
        notifyDisplayModeChanged(0);
}

// Accepts two shapes, the settings inside an "extension" object or directly at the top, and reads
// only the inner ones when that object exists. Text that is not a JSON object is ignored.
void CMeetingServiceImpl::onChannelExtension(const char* json)
{
    QJsonParseError error;
    QJsonDocument doc = QJsonDocument::fromJson(QByteArray(nn(json)), &error);
    if (doc.isNull() || !doc.isObject())
        return;
    QJsonObject top = doc.object();
    if (top.value("extension").isObject()) {
        QJsonObject inner = top.value("extension").toObject();
        // The two shapes treat an unknown chatMode differently: inside "extension" everything but
        // "black" counts as muted, while at the top level only "white" does.
        if (inner.value("chatMode").isString())
            onChatroomAllMutedStausChanged(inner.value("chatMode").toString() != "black");
        // Tests just for presence, so a value that is not a string reads as empty text and counts
        // as not 3D. The top-level form below requires a string.
        if (inner.contains("clientType"))
            applyClientType(inner.value("clientType").toString().toStdString());
    } else {
        if (top.value("clientType").isString())
            applyClientType(top.value("clientType").toString().toStdString());
        if (top.value("chatMode").isString())
            onChatroomAllMutedStausChanged(top.value("chatMode").toString() == "white");
    }
}

void CMeetingServiceImpl::onChatroomAllMutedStausChanged(bool muted)
{
    // The port is updated before the chat controller is told.
    wf()->setChatWhiteList(muted);
    if (m_chat)
        m_chat->notifyChatroomStautsChanged(muted);
}

// Applies changed channel data field by field: discussion group, board, then status. The reads
// throw on a value of the wrong type, and the catch ends the handling there. Fields already
// applied stay applied, those after the bad one are skipped.
void CMeetingServiceImpl::onChannelInfoUpdate(const char* json)
{
    if (!json)
        return;
    Json::Value doc;
    std::string errors;
    if (!parseJson(json, doc, &errors)) {
        DbgPrint("[%s]:parse json err=%s.", "onChannelInfoUpdate", errors.c_str());
        return;
    }
    try {
        if (doc.isMember("discussionGid")) {
            int gid = doc["discussionGid"].asInt();
            // An unchanged group id causes no new request. The notify flag is set first, so that
            // it is in place for the first data that comes back.
            if (m_breakout && m_breakout->currentRoomId() != gid) {
                m_breakout->setNotifyWhenFirstGetData(true);
                m_breakout->getBreakoutRoomsInfoList();
            }
        }
        if (doc.isMember("discussionBoardId")) {
            int board = doc["discussionBoardId"].asInt();
            // Both the stored id and the notification depend on a real change, so repeated reports
            // of the same board are silent.
            if (board != wf()->boardId()) {
                wf()->setBoardId(board);
                if (m_breakout)
                    m_breakout->notifyBlackBoardIdChanged(board);
            }
        }
        if (doc.isMember("discussionStatus"))
            (void)doc["discussionStatus"].asString();
    } catch (const std::exception&) {
        // A value of the wrong type ends the handling here.
    }
}

void CMeetingServiceImpl::onMeetingIDUpdated(std::wstring meetingId) { wf()->setConferenceId(meetingId); }

void CMeetingServiceImpl::onSwitchTo2D(bool to2D)
{
    // Loaded once, so the check and the calls below use the same pointer. Without a UI controller
    // the display mode is not changed either.
    IMeetingUIController* ui = m_uiController.load();
    if (!ui)
        return;
    if (!to2D) {
        // The mode is stored before the window is touched, so code that runs because of the UI
        // change reads the new value. 0 is 3D and 1 is 2D.
        m_displayMode = 0;
        ui->closeMeetingUIWnd(false);
    } else {
        m_displayMode = 1;
        // The 2D window is brought back only during a meeting, but mode 1 is kept either way and
        // applies to later sharing reports.
        if (isInMeeting())
            ui->backTo2DMeeting();
    }
}

// Other signaling, device and data reports.

void CMeetingServiceImpl::onFreeLayoutDataReceived(const char* first, const char* second)
{
    if (m_sync)
        m_sync->notifySyncDataReceived(first, second);
}

void CMeetingServiceImpl::onSnapFileReceived(const char* first, const char* second)
{
    // Both strings are converted here, so a null in either drops the report.
    if (first && second && m_sync)
        m_sync->notifySnapFileReceived(util::utf8_to_unicode(first), util::utf8_to_unicode(second));
}

void CMeetingServiceImpl::onComputerMicDeviceChanged(int count) { wf()->notifyComputerMicDeviceChanged(count); }
void CMeetingServiceImpl::onComputerCameraDeviceChanged(int count) { wf()->notifyComputerCameraDeviceChanged(count); }
void CMeetingServiceImpl::onComputerSpeakerDeviceChanged(int count) { wf()->notifyComputerSpeakerDeviceChanged(count); }

// Sends a signaling message to the handler for its type. The comparison is exact, including case,
// and an unknown type is ignored. The data is passed on unchanged, null included, so a new handler
// has to expect null.
void CMeetingServiceImpl::onOtherSignaling(const char* type, const char* data)
{
    if (!type)
        return;
    std::string kind = type;
    if (kind == "link")
        onUserLink(data);
    else if (kind == "unlink")
        onUserUnlink(data);
    else if (kind == "logConfig")
        onReceiveLogConfig(data);
    else if (kind == "logCommand")
        onReceiveLogCommand(data);
    else if (kind == "chatReset")
        onReceiveChatroomReset(data);
    else if (kind == "changeLink")
        onReceiveLinkStatus(data);
    else if (kind == "LiveBan")
        onReceiveLiveBanStatus(data);
}

void CMeetingServiceImpl::onUserLink(const char* data)
{
    if (isInMeeting() && m_participants)
        m_participants->notifyUserApplyLink(data);
}

void CMeetingServiceImpl::onUserUnlink(const char* data)
{
    if (isInMeeting() && m_participants)
        m_participants->notifyUserApplyUnlink(data);
}

void CMeetingServiceImpl::onReceiveLogConfig(const char*) {}

void CMeetingServiceImpl::onReceiveLogCommand(const char* data)
{
    // Null and empty commands are dropped, the same rule uploadLog follows in the log service.
    if (data && *data)
        wf()->startTrailpost(data);
}

void CMeetingServiceImpl::onReceiveChatroomReset(const char* data)
{
    if (data && m_chat)
        m_chat->notifyChatResetNotification(data);
}

// Reads "status" from a link or live-ban message. The callers must have checked data and the
// controller used at the end: m_participants for linkStatus, m_liveStream otherwise. Text that is
// not JSON, or an empty object, is ignored.
void CMeetingServiceImpl::handleStatusMessage(const char* data, bool linkStatus)
{
    QJsonDocument doc = QJsonDocument::fromJson(QByteArray(data));
    if (doc.isNull() || doc.object().isEmpty())
        return;
    QJsonValue value = doc.object().value("status");
    int status = 0;
    // The status may come as text or as a number: "2" and 2 both give 2. Text that is not a whole
    // number gives 0, and so does an object without "status".
    if (value.isString()) {
        bool ok = false;
        status = value.toString().toInt(&ok, 10);
        if (!ok)
            status = 0;
    } else {
        status = value.toVariant().toInt();
    }
    // The link status is turned round: a status of 0 is reported as 1, another value as 0. The
    // live ban status below is passed on as it is.
    if (linkStatus)
        m_participants->notifyLinkStatusChanged(status == 0 ? 1 : 0);
    else
        m_liveStream->notifyLiveBanStatusChanged(status);
}

void CMeetingServiceImpl::onReceiveLinkStatus(const char* data)
{
    // These tests also protect handleStatusMessage, which uses m_participants without checking it.
    if (data && isInMeeting() && m_participants)
        handleStatusMessage(data, true);
}

void CMeetingServiceImpl::onReceiveLiveBanStatus(const char* data)
{
    // Needs no running meeting, unlike the link status, but makes sure of m_liveStream for
    // handleStatusMessage.
    if (data && m_liveStream)
        handleStatusMessage(data, false);
}

void CMeetingServiceImpl::onLocalAudioLevelChanged(unsigned level) { wf()->notifyMicLevelChanged(level); }

void CMeetingServiceImpl::onReceiveP2PMessage(const char* message)
{
    if (message && isInMeeting())
        wf()->receiveP2pMsg(message);
}

void CMeetingServiceImpl::onReceiveP2PResponse(int code, const char*, const char* second)
{
    // The second string only has to be present; its content is not used, and just the code is
    // passed on.
    if (second && isInMeeting())
        wf()->receiveP2pResp(code);
}

void CMeetingServiceImpl::onLoopbackCaptureStateChanged(int state)
{
    // State 1 means the computer's sound is being shared; other states count as off.
    if (m_share)
        m_share->notifyPCSoundShareStatusChanged(state == 1);
}

void CMeetingServiceImpl::onNetworkQuality(const char* userId, int quality, int)
{
    if (m_participants)
        m_participants->notifyNetworkQuality(userId, quality);
}

void CMeetingServiceImpl::onLocalVideoStats(const zuv::rtc::LocalVideoStats&) {}
void CMeetingServiceImpl::onRemoteVideoStats(const zuv::rtc::RemoteVideoStats&) {}
void CMeetingServiceImpl::onLocalAudioStats(const zuv::rtc::LocalAudioStats&) {}
void CMeetingServiceImpl::onRemoteAudioStats(const zuv::rtc::RemoteAudioStats&) {}

// A newly started camera stream needs the face effects set again, so this runs at each start.
void CMeetingServiceImpl::onCameraStreamStarted() { wf()->reapplyFaceEffects(); }

void CMeetingServiceImpl::onExternalVideoCaptureStateChanged(const char* userId, int state)
{
    if (m_video)
        m_video->notifyExternalVideoCaptureStateChanged(userId, state);
}

void CMeetingServiceImpl::onVirtualBackgroundSourceEnabled(bool enabled, int error)
{
    wf()->notifyVirtualBGVideoPlayEvent(enabled, error);
}

void CMeetingServiceImpl::onGroupDiscussionMessage(const char* command, const char* data)
{
    // Nulls become empty strings before the breakout controller parses them.
    if (m_breakout)
        m_breakout->parseGroupMessage(nn(command), nn(data));
}

void CMeetingServiceImpl::onReceiveListParticipantData(const char* request, const char* data)
{
    if (m_participants)
        m_participants->notifyListParticipantData(request, data);
}

}  // namespace ZUVSDK
