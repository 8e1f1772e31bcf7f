// Participant and host actions, video, audio and share operations.
#include "MeetingWorkFlowMgr.h"

#include "participants/Participant.h"
#include "server/MeetingServerApiHelper.h"
#include "server/UserServiceHelperImpl.h"

#include "DbgPrint.h"
#include "WorkflowText.h"
#include "ZuvUtil.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstring>
#include <functional>
#include <mutex>

using namespace ZUVSDK;

using workflowtext::utf8;
using workflowtext::compactJson;
using workflowtext::cutUtf8;

namespace {

// Guards g_replacePause, which is set through setReplaceEffectPauseForTests and read by the
// detached workers that setReplaceEffectOptions starts.
std::mutex g_replacePauseLock;
std::function<void()> g_replacePause;  // tests only

// Each background-replacement worker calls this before it takes m_replaceLock, so a hook can hold
// one worker back while a later one goes ahead. With no hook set it returns at once.
void replaceEffectPause()
{
    std::function<void()> pause;
    {
        // The hook is copied under the lock and run after the lock is released. A hook that blocks
        // therefore doesn't stall other workers here, and a hook that sets a new one doesn't
        // deadlock.
        std::lock_guard lock(g_replacePauseLock);
        pause = g_replacePause;
    }
    if (pause)
        pause();
}

}  // namespace

// The hook is shared by the whole process, not kept per manager. An empty function removes it, but
// a worker that has already copied the old hook still runs it.
void MeetingWorkFlowMgr::setReplaceEffectPauseForTests(std::function<void()> pause)
{
    std::lock_guard lock(g_replacePauseLock);
    g_replacePause = std::move(pause);
}

// --- participant and host actions ------------------------------------------------------------------

ZUVSDK::SDKError MeetingWorkFlowMgr::lowerHand(const wchar_t* userId)
{
    // A null user id or a missing adapter is skipped without an error, so success here doesn't
    // prove that anything was sent.
    if (m_adapter && userId)
        m_adapter->updateParticipant(utf8(userId).c_str(), "handL", "down");
    return SDKERR_SUCCESS;
}

// Works on the local user only and sets the same "handL" property that lowerHand puts back to
// "down".
ZUVSDK::SDKError MeetingWorkFlowMgr::raiseHand()
{
    if (m_adapter)
        m_adapter->updateParticipant(localUserId().c_str(), "handL", "up");
    return SDKERR_SUCCESS;
}

// The server goes first and the meeting second: if the server refuses the name, the method returns
// before the adapter is told, so the participants don't see a name that was not stored. Without
// updateServer, or without a user service, only the name in the meeting changes.
ZUVSDK::SDKError MeetingWorkFlowMgr::modifyUserName(const wchar_t* userId, const wchar_t* newName, bool updateServer)
{
    const std::string name = utf8(newName);
    if (updateServer && m_userService) {
        UpdateUserOption option;
        // The option carries at most 255 bytes; a longer name is cut on a character boundary.
        const std::string cut = cutUtf8(name, sizeof(option.nickName) - 1);
        // For example, 100 characters of three bytes each make 300 bytes, of which 85 characters,
        // exactly 255 bytes, are kept. The cut leaves one byte free, so the terminator below
        // always fits in the array.
        std::memcpy(option.nickName, cut.data(), cut.size());
        option.nickName[cut.size()] = '\0';
        HttpResult result;
        if (!m_userService->updateUser(option, result))
            return SDKERR_INVALID_PARAMETER;
    }
    // The adapter gets the full name; the 255-byte limit applies only to the server option.
    if (m_adapter)
        m_adapter->updateParticipant(utf8(userId).c_str(), "nickname", name.c_str());
    return SDKERR_SUCCESS;
}

// Works in two directions. Naming another participant hands the host role to them, while naming
// the local user takes it back from the participant held in m_newHost.
ZUVSDK::SDKError MeetingWorkFlowMgr::makeHost(const wchar_t* userId)
{
    const std::string id = utf8(userId);
    if (id.empty())
        return SDKERR_INVALID_PARAMETER;
    // The pointer is loaded once into a local, so the null test and the later lookup use the same
    // value even if the member changes in between.
    auto* participants = m_participants.load();
    if (!m_adapter || !participants)
        return SDKERR_UNKNOWN_PARTICIPANT;
    IParticipantInfo* record = participants->getByUserID(userId);
    // An id that isn't in the participant list gets the same error as a SIP user.
    if (!record || record->isSipUser())
        return SDKERR_CANNOT_BE_HOST;
    if (id == localUserId()) {
        std::wstring newHost;
        {
            // m_newHost is copied under m_recordMutex and the lock is dropped before the adapter
            // is called, so the mutex isn't held during that call.
            std::lock_guard lock(m_recordMutex);
            newHost = m_newHost;
        }
        // The control message is addressed to m_newHost, not to the id passed in, which is the
        // local user's own in this branch.
        m_adapter->doParticipantControl(utf8(newHost.c_str()).c_str(), "recyclePresenter", "");
    } else {
        m_adapter->doParticipantControl(id.c_str(), "setPresenter", "");
    }
    return SDKERR_SUCCESS;
}

// The role and the record are checked on the calling thread, and the server request runs in a
// detached worker. Success therefore means only that the request was started; a later refusal is
// reported through meetingError with code 28. The last parameter is ignored.
ZUVSDK::SDKError MeetingWorkFlowMgr::kickoutUser(const wchar_t* userId, ExpelType type, const wchar_t*)
{
    auto* participants = m_participants.load();
    if (!participants || !participants->amITheHost())
        return SDKERR_NO_PERMISSION;
    if (!m_serverApi)
        return SDKERR_UNKNOWN_PARTICIPANT;
    IParticipantInfo* record = participants->getByUserID(userId);
    if (!record)
        return SDKERR_INVALID_PARAMETER;
    // The worker gets its own copy of the uid and not the record pointer, because the participant
    // may leave before the worker runs. A null uid becomes an empty string, since a std::wstring
    // can't be built from null.
    const std::wstring meetingUid = record->getMeetingUid() ? record->getMeetingUid() : L"";
    runDetached([this, meetingUid, type] {
        const MeetingData data = meetingData();
        // A target whose uid matches the uid in the meeting data is refused here, before any
        // server request is made.
        if (util::compareString(data.uid, meetingUid)) {
            emit meetingError(28, QStringLiteral("Unable to remove creator"));
            return;
        }
        HttpResult result;
        if (!m_serverApi->kickoutParticipant(QString::fromStdWString(data.conference_id), static_cast<int>(type),
                                             QString::fromStdWString(meetingUid), result))
            emit meetingError(28, QString::fromUtf8(result.message));
    });
    return SDKERR_SUCCESS;
}

// --- video -----------------------------------------------------------------------------------------

ZUVSDK::SDKError MeetingWorkFlowMgr::muteVideo()
{
    // The participant list is only tested for presence here; nothing is read from it.
    if (!m_adapter || !m_participants.load())
        return SDKERR_UNKNOWN_PARTICIPANT;
    m_adapter->muteLocalVideoStream("0", true);
    return SDKERR_SUCCESS;
}

ZUVSDK::SDKError MeetingWorkFlowMgr::unmuteVideo()
{
    auto* participants = m_participants.load();
    if (!m_adapter || !participants)
        return SDKERR_UNKNOWN_PARTICIPANT;
    IParticipantInfo* me = participants->getMyself();
    // Only turning video on depends on being on stage; muteVideo has no such check. If the list
    // has no record for the local user, the unmute goes ahead.
    if (me && !me->isOnStage())
        return SDKERR_OFF_STAGE;
    m_adapter->muteLocalVideoStream("0", false);
    return SDKERR_SUCCESS;
}

ZUVSDK::SDKError MeetingWorkFlowMgr::setVideoRenderView(const wchar_t*, void*, const wchar_t*)
{
    return m_adapter ? SDKERR_SUCCESS : SDKERR_UNKNOWN_PARTICIPANT;
}

ZUVSDK::SDKError MeetingWorkFlowMgr::createVideoRenderView(IVideoRenderElement** element, VideoRenderElementType type,
                                                           void* parentView)
{
    // On this return *element is left as the caller set it, so the caller must check the result
    // before using the element.
    if (!m_adapter)
        return SDKERR_UNKNOWN_PARTICIPANT;
    m_adapter->createVideoRender(element, type, parentView);
    return SDKERR_SUCCESS;
}

ZUVSDK::SDKError MeetingWorkFlowMgr::destroyVideoElement(IVideoRenderElement* element)
{
    if (!m_adapter)
        return SDKERR_UNKNOWN_PARTICIPANT;
    m_adapter->destroyVideoRender(element);
    return SDKERR_SUCCESS;
}

// The answer depends only on the local user's role and is the same for every attendee.
// askAttendeeToStartVideo repeats the check itself.
bool MeetingWorkFlowMgr::canAskAttendeeToStartVideo(const wchar_t*) { return isSelfMeetingHost(); }

bool MeetingWorkFlowMgr::canStopAttendeeVideo(const wchar_t*) { return isSelfMeetingHost(); }

ZUVSDK::SDKError MeetingWorkFlowMgr::askAttendeeToStartVideo(const wchar_t* userId)
{
    // The role is checked first, so a caller who isn't host gets the permission error even with a
    // null id or no adapter. The id must be tested before utf8 converts it for the control
    // message.
    if (!isSelfMeetingHost())
        return SDKERR_NO_PERMISSION;
    if (!m_adapter)
        return SDKERR_UNKNOWN_PARTICIPANT;
    if (!userId)
        return SDKERR_INVALID_PARAMETER;
    m_adapter->doParticipantControl(utf8(userId).c_str(), "unmute", "video");
    return SDKERR_SUCCESS;
}

ZUVSDK::SDKError MeetingWorkFlowMgr::stopAttendeeVideo(const wchar_t* userId)
{
    if (!isSelfMeetingHost())
        return SDKERR_NO_PERMISSION;
    if (!m_adapter)
        return SDKERR_UNKNOWN_PARTICIPANT;
    if (!userId)
        return SDKERR_INVALID_PARAMETER;
    m_adapter->doParticipantControl(utf8(userId).c_str(), "mute", "video");
    return SDKERR_SUCCESS;
}

ZUVSDK::SDKError MeetingWorkFlowMgr::setActiveVideo(void* view)
{
    if (m_adapter) {
        ZuvVideoCanvas canvas;
        canvas.view = view;
        canvas.renderMode = 2;
        m_adapter->setActiveVideo(canvas);
    }
    return SDKERR_SUCCESS;
}

ZUVSDK::SDKError MeetingWorkFlowMgr::pinVideo(bool pin, bool flag, const wchar_t* userId)
{
    if (m_adapter)
        m_adapter->pinVideo(pin, flag, userId);
    return SDKERR_SUCCESS;
}

ZUVSDK::SDKError MeetingWorkFlowMgr::spotlightVideo(bool active, const wchar_t* userId, const wchar_t* streamId)
{
    if (m_adapter)
        m_adapter->spotlightVideo(active, userId, streamId);
    return SDKERR_SUCCESS;
}

// Subscribing means unmuting the remote stream. The adapter's own result is cast to SDKError and
// returned, so the caller can see a failure, whereas unsubscribeVideo reports success whatever the
// adapter answers.
ZUVSDK::SDKError MeetingWorkFlowMgr::subscribeVideo(const wchar_t* userId, const wchar_t* deviceId)
{
    const std::string user = utf8(userId);
    const std::string device = utf8(deviceId);
    auto* participants = m_participants.load();
    if (!m_adapter || !participants)
        return SDKERR_UNKNOWN_PARTICIPANT;
    // The local user's video isn't a remote stream, so there is nothing to subscribe to and the
    // call counts as done.
    if (user == localUserId())
        return SDKERR_SUCCESS;
    IParticipantInfo* record = participants->getByUserID(userId);
    // Unknown participants and SIP users are also reported as success, with nothing sent to the
    // adapter.
    if (!record || record->isSipUser())
        return SDKERR_SUCCESS;
    return static_cast<SDKError>(m_adapter->muteRemoteVideoStream(user.c_str(), device.c_str(), false));
}

// Mirrors subscribeVideo with the same silent exits, but mutes the remote stream.
ZUVSDK::SDKError MeetingWorkFlowMgr::unsubscribeVideo(const wchar_t* userId, const wchar_t* deviceId)
{
    const std::string user = utf8(userId);
    const std::string device = utf8(deviceId);
    auto* participants = m_participants.load();
    if (!m_adapter || !participants)
        return SDKERR_UNKNOWN_PARTICIPANT;
    if (user == localUserId())
        return SDKERR_SUCCESS;
    IParticipantInfo* record = participants->getByUserID(userId);
    if (!record || record->isSipUser())
        return SDKERR_SUCCESS;
    m_adapter->muteRemoteVideoStream(user.c_str(), device.c_str(), true);
    return SDKERR_SUCCESS;
}

ZUVSDK::SDKError MeetingWorkFlowMgr::startExternalVideoCapture(const wchar_t* deviceId, void* source)
{
    if (m_adapter)
        m_adapter->startExternalVideoCapture(utf8(deviceId).c_str(), source);
    return SDKERR_SUCCESS;
}

ZUVSDK::SDKError MeetingWorkFlowMgr::stopExternalVideoCapture(const wchar_t* deviceId)
{
    if (m_adapter)
        m_adapter->stopExternalVideoCapture(utf8(deviceId).c_str());
    return SDKERR_SUCCESS;
}

ZUVSDK::SDKError MeetingWorkFlowMgr::setVideoFilterParam(const wchar_t* param)
{
    return param ? SDKERR_SUCCESS : SDKERR_INVALID_PARAMETER;
}

ZUVSDK::SDKError MeetingWorkFlowMgr::setBeautyEffectOptions(bool on)
{
    if (m_adapter)
        m_adapter->setBeautyEffectOptions(on);
    return SDKERR_SUCCESS;
}

// Returns before the effect is applied. Each call takes a rising number, and its worker applies
// the setting only if no later number has been applied. If call 1 turns the effect on, call 2
// turns it off and worker 2 runs first, m_replaceApplied becomes 2; worker 1 then finds 1 < 2 and
// leaves the effect off.
ZUVSDK::SDKError MeetingWorkFlowMgr::setReplaceEffectOptions(bool on, const char* imagePath)
{
    if (!m_adapter)
        return SDKERR_SUCCESS;
    // The path is copied because the caller's buffer may be gone when the worker runs. Null
    // becomes an empty path.
    const std::string path = imagePath ? imagePath : "";
    // The number must be taken here, on the calling thread. Taken inside the worker, it would
    // follow the order in which workers happen to run, not the order of the calls.
    const uint64_t asked = ++m_replaceAsked;
    runDetached([this, on, path, asked] {
        // Must stay ahead of the lock: a worker paused while holding m_replaceLock would block the
        // later ones, and none could overtake it.
        replaceEffectPause();
        // Workers finish in any order: one overtaken by a later switch must not undo it (the room
        // the user chose to hide would show again, or a background dropped would come back).
        std::lock_guard lock(m_replaceLock);
        if (asked < m_replaceApplied)
            return;
        m_replaceApplied = asked;
        // The adapter is called with m_replaceLock still held, so a newer worker can't slip in
        // between the comparison and the call and then be overwritten.
        if (m_adapter)
            m_adapter->setReplaceEffectOptions(on, path.c_str());
    });
    return SDKERR_SUCCESS;
}

// --- audio -----------------------------------------------------------------------------------------

ZUVSDK::SDKError MeetingWorkFlowMgr::muteUseAudio(const wchar_t* userId, bool mute, bool onHostRequest)
{
    if (m_meetingEnded.load())
        return SDKERR_NO_PERMISSION;
    if (!hasPermission(userId))
        return SDKERR_NO_PERMISSION;
    if (!m_adapter)
        return SDKERR_UNKNOWN_PARTICIPANT;
    const std::string id = utf8(userId);
    if (id != localUserId()) {
        m_adapter->doParticipantControl(id.c_str(), mute ? "mute" : "unmute", "audio");
        return SDKERR_SUCCESS;
    }
    auto* participants = m_participants.load();
    if (!participants)
        return SDKERR_UNKNOWN_PARTICIPANT;
    // setAudioState is called on the concrete class, hence the cast. It also yields null when the
    // lookup found nothing, so one test covers both cases.
    auto* participant = dynamic_cast<Participant*>(participants->getByUserID(userId));
    if (!participant)
        return SDKERR_UNKNOWN_PARTICIPANT;
    // These limits bind only a user unmuting on their own. When publishing isn't allowed, a
    // participant on stage who isn't host gets SDKERR_MUTED_BY_HOST with onHostRequest false, but
    // passes with it true. Muting is never refused here.
    if (!mute && !onHostRequest) {
        if (!participant->isOnStage())
            return SDKERR_OFF_STAGE;
        if (!m_adapter->isLocalAudioPublishAllowed() && !participant->isHost())
            return SDKERR_MUTED_BY_HOST;
    }
    // With publishing not allowed, this point is reached only by muting, by a host, or by an
    // unmute on host request. The state is then written to the record directly: 1 for muted, 2 for
    // unmuted.
    if (!m_adapter->isLocalAudioPublishAllowed())
        participant->setAudioState(mute ? 1 : 2);
    m_adapter->muteLocalAudioStream(mute);
    // Howling notification follows the microphone: on while it is open, off once it is muted.
    m_adapter->enableAudioHowlingNotify(!mute);
    return SDKERR_SUCCESS;
}

// The ignored flag makes no difference to the limits in muteUseAudio, and neither does the false
// passed for onHostRequest, since that value is read only when unmuting.
ZUVSDK::SDKError MeetingWorkFlowMgr::muteAudio(const wchar_t* userId, bool) { return muteUseAudio(userId, true, false); }

ZUVSDK::SDKError MeetingWorkFlowMgr::unMuteAudio(const wchar_t* userId, bool onHostRequest)
{
    return muteUseAudio(userId, false, onHostRequest);
}

bool MeetingWorkFlowMgr::canUnMuteBySelf()
{
    // The meeting record is shared with other threads, so even this single flag is read under
    // m_recordMutex.
    std::lock_guard lock(m_recordMutex);
    return m_meeting.allow_unmute_by_self;
}

ZUVSDK::SDKError MeetingWorkFlowMgr::muteSpeaker(bool mute)
{
    if (m_adapter)
        m_adapter->setPlaybackDeviceMute(mute);
    return SDKERR_SUCCESS;
}

// Builds one conference update for the whole room instead of a message per participant.
// muteAllAudio(false) sends audioMuted true and allowUnmuteBySelf false; unMuteAllAudio(true)
// sends audioMuted false, allowUnmuteBySelf true and requestUnmute true.
ZUVSDK::SDKError MeetingWorkFlowMgr::muteAllUsersAudio(bool mute, bool allowUnmuteBySelf, bool requestUnmute)
{
    if (!isSelfMeetingHost())
        return SDKERR_NO_PERMISSION;
    QJsonObject request;
    if (mute) {
        request.insert(QStringLiteral("allowUnmuteBySelf"), allowUnmuteBySelf);
        request.insert(QStringLiteral("audioMuted"), true);
    } else {
        // The allowUnmuteBySelf argument is ignored when unmuting: the permission is always given
        // back, so an earlier mute-all that withheld it doesn't linger.
        request.insert(QStringLiteral("allowUnmuteBySelf"), true);
        request.insert(QStringLiteral("requestUnmute"), requestUnmute);
        request.insert(QStringLiteral("audioMuted"), false);
    }
    if (m_adapter)
        m_adapter->updateConference(compactJson(request).c_str());
    return SDKERR_SUCCESS;
}

ZUVSDK::SDKError MeetingWorkFlowMgr::muteAllAudio(bool allowUnmuteBySelf)
{
    return muteAllUsersAudio(true, allowUnmuteBySelf, false);
}

ZUVSDK::SDKError MeetingWorkFlowMgr::unMuteAllAudio(bool requestUnmute)
{
    return muteAllUsersAudio(false, true, requestUnmute);
}

ZUVSDK::SDKError MeetingWorkFlowMgr::muteAllWhenJoined(bool)
{
    return isSelfMeetingHost() ? SDKERR_SUCCESS : SDKERR_NO_PERMISSION;
}

ZUVSDK::SDKError MeetingWorkFlowMgr::enableAutoAdjustMic(bool enable)
{
    if (m_adapter)
        m_adapter->enableAutoAdjustMic(enable);
    return SDKERR_SUCCESS;
}

ZUVSDK::SDKError MeetingWorkFlowMgr::connectComputerAudio()
{
    if (m_adapter)
        m_adapter->enableComputerAudio(true);
    return SDKERR_SUCCESS;
}

ZUVSDK::SDKError MeetingWorkFlowMgr::disconnectComputerAudio(bool)
{
    if (m_adapter) {
        // The microphone is muted before computer audio is switched off. connectComputerAudio
        // sends no matching unmute, so opening the microphone again takes a separate call.
        m_adapter->muteLocalAudioStream(true);
        m_adapter->enableComputerAudio(false);
    }
    return SDKERR_SUCCESS;
}

ZUVSDK::SDKError MeetingWorkFlowMgr::enableAudioHowlingNotify(bool enable)
{
    if (m_adapter)
        m_adapter->enableAudioHowlingNotify(enable);
    return SDKERR_SUCCESS;
}

// --- share -----------------------------------------------------------------------------------------

ZUVSDK::SDKError MeetingWorkFlowMgr::startAppShare(void* window, ZuvScreenCaptureParameters& params)
{
    auto* settings = m_settingService.load();
    // Either the setting service or its general settings may be null; the caller's value then
    // stands.
    if (IGeneralSettingContext* general = settings ? settings->getGeneralSettings() : nullptr)
        params.aeroModeOff = general->isAeroModeInSharingTurnOff();
    if (m_adapter)
        m_adapter->startAppShare(window, params);
    return SDKERR_SUCCESS;
}

// Unlike startAppShare, this takes five capture fields from the general settings, so what the
// caller put in them is lost whenever those settings are available. Without them, params goes to
// the adapter unchanged.
ZUVSDK::SDKError MeetingWorkFlowMgr::startMonitorShare(unsigned displayId, ZuvScreenCaptureParameters& params)
{
    auto* settings = m_settingService.load();
    if (IGeneralSettingContext* general = settings ? settings->getGeneralSettings() : nullptr) {
        params.directXCapture = general->isDirectXCaptureEnabled();
        params.aeroModeOff = general->isAeroModeInSharingTurnOff();
        params.frameRate = general->getScreenCaptureFps();
        params.captureMouse = general->isMouseCaptureEnabledWhenShare();
        params.layeredWindowsCapture = general->isLayeredWindowsCaptureEnabled();
    }
    if (m_adapter)
        m_adapter->startScreenCaptureByDisplayId(displayId, params);
    return SDKERR_SUCCESS;
}

ZUVSDK::SDKError MeetingWorkFlowMgr::startWhiteBoardShare(void*) { return SDKERR_SUCCESS; }
ZUVSDK::SDKError MeetingWorkFlowMgr::startShareFrame() { return SDKERR_SUCCESS; }
ZUVSDK::SDKError MeetingWorkFlowMgr::startSharePureComputerAudio() { return SDKERR_SUCCESS; }

ZUVSDK::SDKError MeetingWorkFlowMgr::stopShare()
{
    if (m_adapter)
        m_adapter->stopScreenCapture();
    return SDKERR_SUCCESS;
}

ZUVSDK::SDKError MeetingWorkFlowMgr::blockWindowFromScreenshare(bool, void*, bool) { return SDKERR_SUCCESS; }
ZUVSDK::SDKError MeetingWorkFlowMgr::lockShare() { return SDKERR_SUCCESS; }
ZUVSDK::SDKError MeetingWorkFlowMgr::unlockShare() { return SDKERR_SUCCESS; }

ZUVSDK::SDKError MeetingWorkFlowMgr::pauseCurrentSharing()
{
    if (m_adapter)
        m_adapter->pauseSharing();
    return SDKERR_SUCCESS;
}

ZUVSDK::SDKError MeetingWorkFlowMgr::resumeCurrentSharing()
{
    if (m_adapter)
        m_adapter->resumeSharing();
    return SDKERR_SUCCESS;
}

ZUVSDK::SDKError MeetingWorkFlowMgr::getViewableShareSourceList() { return SDKERR_SUCCESS; }
ZUVSDK::SDKError MeetingWorkFlowMgr::canStartShare() { return SDKERR_SUCCESS; }

ZUVSDK::SDKError MeetingWorkFlowMgr::isShareLocked(bool& locked)
{
    // Sharing is never locked by this client; the answer is written so callers never read garbage.
    locked = false;
    return SDKERR_SUCCESS;
}

// The tenant flag comes back both as the return value and through the reference. The return value
// therefore means "supported", not "the query worked".
bool MeetingWorkFlowMgr::isSupportEnableShareComputerSound(bool& supported)
{
    {
        std::lock_guard lock(m_recordMutex);
        supported = m_tenant.if_share_audio;
    }
    return supported;
}

ZUVSDK::SDKError MeetingWorkFlowMgr::enableShareComputerSound(bool enable)
{
    if (m_adapter)
        m_adapter->enableShareComputerSound(enable);
    return SDKERR_SUCCESS;
}

ZUVSDK::SDKError MeetingWorkFlowMgr::zoomSharedVideo(SharedZoomScale scale)
{
    if (m_adapter)
        m_adapter->zoomSharedVideo(scale);
    return SDKERR_SUCCESS;
}

// No general settings are merged in here; the caller's params reach the adapter as they are.
ZUVSDK::SDKError MeetingWorkFlowMgr::startCustomizedShare(void* source, ZuvScreenCaptureParameters& params)
{
    if (m_adapter)
        m_adapter->startCustomizedShare(source, params);
    return SDKERR_SUCCESS;
}

ZUVSDK::SDKError MeetingWorkFlowMgr::stopCustomizedShare()
{
    if (m_adapter)
        m_adapter->stopCustomizedShare();
    return SDKERR_SUCCESS;
}

ZUVSDK::SDKError MeetingWorkFlowMgr::pauseCustomizedShare()
{
    if (m_adapter)
        m_adapter->pauseCustomizedShare();
    return SDKERR_SUCCESS;
}

ZUVSDK::SDKError MeetingWorkFlowMgr::resumeCustomizedSharing()
{
    if (m_adapter)
        m_adapter->resumeCustomizedSharing();
    return SDKERR_SUCCESS;
}

// Refuses to start while the conference reports whiteboard streams. A missing adapter counts as
// success with nothing captured, as in the other share calls.
ZUVSDK::SDKError MeetingWorkFlowMgr::startScreenCaptureByScreenRect(int screen, const tagRectangle& rect)
{
    if (!m_adapter)
        return SDKERR_SUCCESS;
    std::string streams;
    m_adapter->getConferenceInfo("whiteboardStreams", streams);
    DbgPrint("[%s], whiteboardStreams:%s.", "startScreenCaptureByScreenRect", streams.c_str());
    // The text isn't parsed: anything other than an empty string blocks the capture, and a query
    // that leaves the string empty lets it start.
    if (!streams.empty())
        return SDKERR_WHITEBOARD_PUBLISHED;
    // The adapter takes its own rectangle type, so the four edges are copied one by one, with no
    // scaling and no check that left lies before right or top above bottom.
    ZuvRectangle copy;
    copy.left = rect.left;
    copy.top = rect.top;
    copy.right = rect.right;
    copy.bottom = rect.bottom;
    m_adapter->startScreenCaptureByScreenRect(screen, copy);
    return SDKERR_SUCCESS;
}

ZUVSDK::SDKError MeetingWorkFlowMgr::updateScreenCaptureRegion(int, const tagRectangle&) { return SDKERR_SUCCESS; }

ZUVSDK::SDKError MeetingWorkFlowMgr::stopUserSharing(const wchar_t*)
{
    return isSelfMeetingHost() ? SDKERR_SUCCESS : SDKERR_NO_PERMISSION;
}

ZUVSDK::SDKError MeetingWorkFlowMgr::requestToAllowShare(const wchar_t*) { return SDKERR_SUCCESS; }

ZUVSDK::SDKError MeetingWorkFlowMgr::allowUserToShare(const wchar_t*, bool)
{
    return isSelfMeetingHost() ? SDKERR_SUCCESS : SDKERR_NO_PERMISSION;
}
