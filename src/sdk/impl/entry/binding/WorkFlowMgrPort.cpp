/*
 * Forwards the services' port calls to the workflow manager singleton, converting string
 * encodings, parameter structures and result codes where the two sides differ. Reads and writes of
 * single meeting or account fields run as small lambdas under the manager's record lock. Group
 * commands go to the RTC adapter and device count notices to the audio or video setting context;
 * either target may be absent, and then the call is dropped without an error. The methods here
 * keep nothing in the port itself, so the effect of a call depends on what the manager holds at
 * that moment.
 */
#include "WorkFlowMgrPort.h"

#include <settings/AudioSettingContext.h>
#include <settings/CSettingServiceImpl.h>
#include <settings/VideoSettingContext.h>
#include <workflow/MeetingWorkFlowMgr.h>

#include <ZuvUtil.h>

#include <QObject>

using ZUVSDK::SDKError;

namespace {
MeetingWorkFlowMgr* mgr() { return MeetingWorkFlowMgr::getInstance(); }
// Null while the manager has no adapter, so callers test the result before using it.
IZuvrtcEngineAdapter* adapter() { return mgr()->rtcAdapter(); }

// Runs fn on the meeting record with the record lock held until fn has returned. The plain auto
// return type yields a value and not a reference, so a string read this way is copied before the
// lock is released. Keep fn short and do not call anything from it that takes the same lock:
// std::mutex is not recursive.
template <typename Fn>
auto withMeeting(Fn&& fn)
{
    std::lock_guard<std::mutex> guard(mgr()->recordLock());
    return fn(mgr()->meetingRecord());
}

// Does for the account record what withMeeting does for the meeting record, under the same mutex.
// Nesting one helper inside the other would lock that mutex twice on one thread, so values needed
// from both records have to be read one after the other.
template <typename Fn>
auto withAccount(Fn&& fn)
{
    std::lock_guard<std::mutex> guard(mgr()->recordLock());
    return fn(mgr()->accountRecord());
}

// Copies field by field between two unrelated types. A field added to ShareCaptureDefaults has no
// effect on a share until it is copied here too.
ZUVSDK::ZuvScreenCaptureParameters captureParams(const ShareCaptureDefaults& d)
{
    ZUVSDK::ZuvScreenCaptureParameters p;
    p.width = d.width;
    p.height = d.height;
    p.frameRate = d.frameRate;
    p.reserved = d.reserved;
    p.captureMouse = d.captureMouse;
    p.directXCapture = d.directXCapture;
    p.aeroModeOff = d.aeroModeOff;
    p.layeredWindowsCapture = d.layeredWindowsCapture;
    return p;
}

// Gives null when no setting service is set, when it has no audio settings, or when those settings
// are of another class, since dynamic_cast turns a mismatch into null. Callers need just the one
// test.
ZUVSDK::AudioSettingContext* audioContext()
{
    auto* settings = mgr()->settingService();
    return settings ? dynamic_cast<ZUVSDK::AudioSettingContext*>(settings->getAudioSettings()) : nullptr;
}

// The video counterpart of audioContext, with the same null cases.
ZUVSDK::VideoSettingContext* videoContext()
{
    auto* settings = mgr()->settingService();
    return settings ? dynamic_cast<ZUVSDK::VideoSettingContext*>(settings->getVideoSettings()) : nullptr;
}
}  // namespace

// The result is fixed at success, so it says nothing about how the manager's init went.
SDKError WorkFlowMgrPort::init(const ZUVSDK::tagInitParam& param, ZUVSDK::IRtcSDKEventHandler* handler)
{
    mgr()->init(param, handler);
    return ZUVSDK::SDKERR_SUCCESS;
}
void WorkFlowMgrPort::uninit() { mgr()->uninit(); }
void WorkFlowMgrPort::waitForWorkers() { mgr()->waitForWorkers(); }
void WorkFlowMgrPort::setAuthService(ZUVSDK::IAuthServiceExt* s) { mgr()->setAuthService(s); }
// The manager wants the extended interface, so the pointer is cast at run time. A service without
// that interface reaches the manager as null, and so does a null argument, which is how the entry
// code detaches the service before destroying it.
void WorkFlowMgrPort::setSettingService(ZUVSDK::ISettingService* s)
{
    mgr()->setSettingService(dynamic_cast<ZUVSDK::ISettingServiceExt*>(s));
}
void WorkFlowMgrPort::setRtcEvent(ZUVSDK::IRtcSDKEventHandler* h) { mgr()->setRtcEvent(h); }
void WorkFlowMgrPort::setMeetingParticipantsController(ZUVSDK::IMeetingParticipantsControllerExt* c)
{
    mgr()->setMeetingParticipantsController(c);
}
void WorkFlowMgrPort::setMeetingUIController(ZUVSDK::IMeetingUIController* c) { mgr()->setMeetingUIController(c); }
void WorkFlowMgrPort::switchDomain(const wchar_t* url, bool flag) { mgr()->switchDomain(url, flag); }

// Connects by signature text, which Qt checks at run time: if a signal or slot is renamed or its
// parameters change, the code still compiles but the connection is not made. The service class
// must declare both slots. Calling this twice for one service would deliver each signal twice, so
// pair each attach with a detach.
void WorkFlowMgrPort::attachMeetingService(QObject* service)
{
    QObject::connect(mgr(), SIGNAL(meetingError(int, QString)), service, SLOT(workflowMeetingError(int, QString)));
    // With the default connection type the slot runs directly when the signal is emitted on the
    // service's own thread, and otherwise is queued to that thread's event loop.
    QObject::connect(mgr(), SIGNAL(meetingStatus(int, int, QString)), service,
                     SLOT(workflowMeetingStatus(int, int, QString)));
}

// The null signal and null method act as wildcards, so this removes every connection from the
// manager to this service, not just the two made in attachMeetingService.
void WorkFlowMgrPort::detachMeetingService(QObject* service) { QObject::disconnect(mgr(), nullptr, service, nullptr); }

SDKError WorkFlowMgrPort::start(ZUVSDK::tagMeetingStartParam& p) { return mgr()->start(p); }
SDKError WorkFlowMgrPort::join(ZUVSDK::tagMeetingJoinParam& p) { return mgr()->join(p); }
void WorkFlowMgrPort::leave(ZUVSDK::LeaveMeetingCmd cmd, const wchar_t* reason) { mgr()->leave(cmd, reason); }
void WorkFlowMgrPort::cancelJoin() { mgr()->cancelJoin(); }
bool WorkFlowMgrPort::joinOvertaken(uint64_t joinId) { return mgr()->joinOvertaken(joinId); }
void WorkFlowMgrPort::loadItemConfigFile() { mgr()->loadItemConfigFile(); }
SDKError WorkFlowMgrPort::lockMeeting() { return mgr()->lockMeeting(); }
SDKError WorkFlowMgrPort::unlockMeeting() { return mgr()->unlockMeeting(); }
ZUVSDK::IMeetingInfo* WorkFlowMgrPort::meetingInfo() { return &mgr()->meetingRecord(); }
ZUVSDK::ITenantInfo* WorkFlowMgrPort::tenantInfo() { return &mgr()->tenantRecord(); }
// The record keeps the lock state as a number, and any nonzero value counts as locked.
bool WorkFlowMgrPort::isMeetingLocked()
{
    return withMeeting([](ZUVSDK::MeetingInfo& m) { return m.locked != 0; });
}
void WorkFlowMgrPort::changeRoomMode(ZUVSDK::RoomMode mode, bool sync) { mgr()->changeRoomMode(mode, sync); }

// Asks for a channel token and hands back only the token text. The record and the HTTP result are
// local objects and are dropped on return. On failure token is left as it was, so callers must go
// by the returned bool and not by the string.
bool WorkFlowMgrPort::requestJoinTicketToken(const char* meetingId, std::string& token)
{
    ZUVSDK::Ticket ticket;
    ZUVSDK::MeetingInfo record;
    ZUVSDK::HttpResult result;
    // A null meeting id is turned into an empty string here.
    if (!mgr()->getRtcChannelToken(meetingId ? meetingId : "", "", false, ticket, record, result))
        return false;
    token = ticket.token;
    return true;
}

std::string WorkFlowMgrPort::getMeetingTypes() { return mgr()->getMeetingTypes(); }
int WorkFlowMgrPort::start3DMeetingClient(std::string text, ZUVSDK::StartType type)
{
    return mgr()->start3DMeetingClient(std::move(text), type);
}

// Fills in extendJson alone; the option's other fields keep the values its constructor gives them.
bool WorkFlowMgrPort::updateMeetingExtendJson(const std::string& json)
{
    ZUVSDK::UpdateConferenceOption option;
    option.extendJson = json;
    return mgr()->updateMeetingInfo(option);
}

// Works like updateMeetingExtendJson but sets only ifLink, so the two updates travel as separate
// requests.
bool WorkFlowMgrPort::updateMeetingLink(int link)
{
    ZUVSDK::UpdateConferenceOption option;
    option.ifLink = link;
    return mgr()->updateMeetingInfo(option);
}

void WorkFlowMgrPort::playRing(int kind) { mgr()->playRing(kind); }
void WorkFlowMgrPort::onJoined(const zuv::rtc::ChannelInfo& channel) { mgr()->onJoined(channel); }
void WorkFlowMgrPort::syncConferenceInfo() { mgr()->syncConferenceInfo(); }
// The manager works with wide text and the port with UTF-8. Should displayName return a temporary,
// it lives until the end of the full expression, so the c_str pointer is good for the conversion.
std::string WorkFlowMgrPort::displayName() { return util::unicode_to_utf8(mgr()->displayName().c_str()); }
void WorkFlowMgrPort::setDisplayName(const std::string& name)
{
    mgr()->setDisplayName(util::utf8_to_unicode(name.c_str()));
}
bool WorkFlowMgrPort::forcedMode()
{
    return withMeeting([](ZUVSDK::MeetingInfo& m) { return m.forced_mode; });
}
void WorkFlowMgrPort::updateInviteTeamplate() { mgr()->updateInviteTeamplate(); }

// Stores 1 or 0 to match isMeetingLocked: true is kept as 1, and 1 != 0 reads back as true. The 0
// returned by the lambda is a dummy that is thrown away, here and in the setters below.
void WorkFlowMgrPort::setMeetingLocked(bool locked)
{
    withMeeting([&](ZUVSDK::MeetingInfo& m) { m.locked = locked ? 1 : 0; return 0; });
}
void WorkFlowMgrPort::setRoomMode(int mode)
{
    withMeeting([&](ZUVSDK::MeetingInfo& m) { m.app_mode = mode; return 0; });
}
void WorkFlowMgrPort::setForceModeFlag(bool force)
{
    withMeeting([&](ZUVSDK::MeetingInfo& m) { m.forced_mode = force; return 0; });
}
// Both fields change under one lock, so a reader that takes the lock cannot see the new mute flag
// together with the old permission. For example, muted = true with allow = false is stored as
// force_mute 1 and allow_unmute_by_self false in one step.
void WorkFlowMgrPort::setChannelAudioMuted(bool muted, bool allow)
{
    withMeeting([&](ZUVSDK::MeetingInfo& m) {
        m.force_mute = muted ? 1 : 0;
        m.allow_unmute_by_self = allow;
        return 0;
    });
}
void WorkFlowMgrPort::setChatWhiteList(bool on)
{
    withMeeting([&](ZUVSDK::MeetingInfo& m) { m.chat_white_list = on; return 0; });
}
void WorkFlowMgrPort::setNot3DFlag(int flag)
{
    withMeeting([&](ZUVSDK::MeetingInfo& m) { m.not_3d = flag; return 0; });
}
// Returns a copy taken under the lock; the record may already hold another id when the caller uses
// it. A read followed by setBoardId is therefore two separate steps, not one atomic change.
int WorkFlowMgrPort::boardId()
{
    return withMeeting([](ZUVSDK::MeetingInfo& m) { return m.board_id; });
}
void WorkFlowMgrPort::setBoardId(int id)
{
    withMeeting([&](ZUVSDK::MeetingInfo& m) { m.board_id = id; return 0; });
}
// Takes wide text as it is, whereas the two record ids below are kept as narrow strings.
void WorkFlowMgrPort::setConferenceId(const std::wstring& id)
{
    withMeeting([&](ZUVSDK::MeetingInfo& m) { m.conference_id = id; return 0; });
}
void WorkFlowMgrPort::setLocalRecordId(const std::string& id)
{
    withMeeting([&](ZUVSDK::MeetingInfo& m) { m.local_record_id = id; return 0; });
}
void WorkFlowMgrPort::setCloudRecordId(const std::string& id)
{
    withMeeting([&](ZUVSDK::MeetingInfo& m) { m.cloud_record_id = id; return 0; });
}
void WorkFlowMgrPort::setLocalRecordPrivilege(int privilege)
{
    withMeeting([&](ZUVSDK::MeetingInfo& m) { m.local_record_privilege = privilege; return 0; });
}

// Writes the four join values under one lock, so a locked reader finds them either all old or all
// new. Only the name is converted to wide text here. joinTime goes into channelJoinValue, the
// field that accountJoinTime reads back.
void WorkFlowMgrPort::setAccountJoinInfo(const std::string& rtcUserId, const std::string& name, uint64_t joinTime,
                                         const std::string& participantId)
{
    withAccount([&](ZUVSDK::ZUVUser& a) {
        a.setUidUtf8(rtcUserId);
        a.nickName = util::utf8_to_unicode(name.c_str());
        a.channelJoinValue = joinTime;
        a.participantId = participantId;
        return 0;
    });
}
// Returns the narrow form of the id, while accountUid returns the wide field; both are copies
// taken under the lock.
std::string WorkFlowMgrPort::accountRtcUserId()
{
    return withAccount([](ZUVSDK::ZUVUser& a) { return a.uidUtf8; });
}
uint64_t WorkFlowMgrPort::accountJoinTime()
{
    return withAccount([](ZUVSDK::ZUVUser& a) { return a.channelJoinValue; });
}
std::wstring WorkFlowMgrPort::accountUid()
{
    return withAccount([](ZUVSDK::ZUVUser& a) { return a.uid; });
}
std::string WorkFlowMgrPort::accountUserId()
{
    // The conversion runs inside the lambda because c_str points into the record, and another
    // thread could replace that string once the lock is released.
    return withAccount([](ZUVSDK::ZUVUser& a) { return util::unicode_to_utf8(a.userId.c_str()); });
}
std::string WorkFlowMgrPort::accountParticipantId()
{
    return withAccount([](ZUVSDK::ZUVUser& a) { return a.participantId; });
}
std::string WorkFlowMgrPort::accountAvatarUrl()
{
    return withAccount([](ZUVSDK::ZUVUser& a) { return a.avatarUrl; });
}
std::wstring WorkFlowMgrPort::accountRoleTag()
{
    return withAccount([](ZUVSDK::ZUVUser& a) { return a.roleTag; });
}
// Takes wide text and stores it unchanged, unlike setAccountJoinInfo, which gets the same field as
// UTF-8.
void WorkFlowMgrPort::setAccountNickName(const std::wstring& name)
{
    withAccount([&](ZUVSDK::ZUVUser& a) { a.nickName = name; return 0; });
}

bool WorkFlowMgrPort::postErrorLog(std::string tag, std::string detail, std::string extra)
{
    return mgr()->postErrorLog(std::move(tag), std::move(detail), std::move(extra));
}
// The cast does no range check, so level must already be the number of a LOG_LEVEL value.
void WorkFlowMgrPort::outputLog(int level, const std::string& text)
{
    mgr()->outputLog(static_cast<ZUVSDK::LOG_LEVEL>(level), text);
}
void WorkFlowMgrPort::startTrailpost(const std::string& command) { mgr()->startTrailpost(command.c_str()); }

const wchar_t* WorkFlowMgrPort::getAttendeeUserName(const wchar_t* u) { return mgr()->getAttendeeUserName(u); }
SDKError WorkFlowMgrPort::modifyUserName(const wchar_t* u, const wchar_t* n, bool s) { return mgr()->modifyUserName(u, n, s); }
SDKError WorkFlowMgrPort::lowerHand(const wchar_t* u) { return mgr()->lowerHand(u); }
SDKError WorkFlowMgrPort::raiseHand() { return mgr()->raiseHand(); }
SDKError WorkFlowMgrPort::makeHost(const wchar_t* u) { return mgr()->makeHost(u); }
SDKError WorkFlowMgrPort::kickoutUser(const wchar_t* u, ZUVSDK::ExpelType t, const wchar_t* x) { return mgr()->kickoutUser(u, t, x); }
void WorkFlowMgrPort::offStage(const wchar_t* u, bool g) { mgr()->offStage(u, g); }
void WorkFlowMgrPort::authorize(const wchar_t* u, bool a) { mgr()->authorize(u, a); }
void WorkFlowMgrPort::reward(const wchar_t* u, int c) { mgr()->reward(u, c); }
// Without an adapter the request is dropped, and the void result gives the caller no sign of it.
void WorkFlowMgrPort::listParticipant(const std::string& r)
{
    if (auto* a = adapter())
        a->listParticipant(r.c_str());
}
void WorkFlowMgrPort::modifyMeetingHost(const std::wstring& u) { mgr()->modifyMeetingHost(u.c_str()); }
// out starts empty, so a lookup that writes nothing gives an empty string. Callers cannot tell
// that apart from a stored empty value.
std::string WorkFlowMgrPort::getUserData(const std::string& u, const std::string& k)
{
    std::string out;
    mgr()->getUserData(u.c_str(), k.c_str(), out);
    return out;
}
// Passes a default-built record and not the shared one, so the record lock is not needed for the
// argument.
void WorkFlowMgrPort::updateMeetingLinkStatus()
{
    ZUVSDK::MeetingInfo empty;
    mgr()->updateMeetingLinkStatus(empty);
}

SDKError WorkFlowMgrPort::muteAudio(const wchar_t* u, bool f) { return mgr()->muteAudio(u, f); }
SDKError WorkFlowMgrPort::unMuteAudio(const wchar_t* u, bool f) { return mgr()->unMuteAudio(u, f); }
bool WorkFlowMgrPort::canUnMuteBySelf() { return mgr()->canUnMuteBySelf(); }
SDKError WorkFlowMgrPort::muteSpeaker(bool m) { return mgr()->muteSpeaker(m); }
SDKError WorkFlowMgrPort::muteAllAudio(bool a) { return mgr()->muteAllAudio(a); }
SDKError WorkFlowMgrPort::unMuteAllAudio(bool r) { return mgr()->unMuteAllAudio(r); }
SDKError WorkFlowMgrPort::muteAllWhenJoined(bool m) { return mgr()->muteAllWhenJoined(m); }
SDKError WorkFlowMgrPort::connectComputerAudio() { return mgr()->connectComputerAudio(); }
SDKError WorkFlowMgrPort::disconnectComputerAudio(bool f) { return mgr()->disconnectComputerAudio(f); }

SDKError WorkFlowMgrPort::muteVideo() { return mgr()->muteVideo(); }
SDKError WorkFlowMgrPort::unmuteVideo() { return mgr()->unmuteVideo(); }
// Turns the manager's yes or no into a result code: true gives SDKERR_SUCCESS and false gives
// SDKERR_NO_PERMISSION, whatever the reason for the refusal was.
SDKError WorkFlowMgrPort::canAskAttendeeToStartVideo(const wchar_t* u)
{
    return mgr()->canAskAttendeeToStartVideo(u) ? ZUVSDK::SDKERR_SUCCESS : ZUVSDK::SDKERR_NO_PERMISSION;
}
SDKError WorkFlowMgrPort::askAttendeeToStartVideo(const wchar_t* u) { return mgr()->askAttendeeToStartVideo(u); }
// Maps the answer in the same way as canAskAttendeeToStartVideo. It only asks; stopAttendeeVideo
// is the call that acts.
SDKError WorkFlowMgrPort::canStopAttendeeVideo(const wchar_t* u)
{
    return mgr()->canStopAttendeeVideo(u) ? ZUVSDK::SDKERR_SUCCESS : ZUVSDK::SDKERR_NO_PERMISSION;
}
SDKError WorkFlowMgrPort::stopAttendeeVideo(const wchar_t* u) { return mgr()->stopAttendeeVideo(u); }
SDKError WorkFlowMgrPort::pinVideo(bool p, bool f, const wchar_t* u) { return mgr()->pinVideo(p, f, u); }
SDKError WorkFlowMgrPort::spotlightVideo(bool a, const wchar_t* u, const wchar_t* s) { return mgr()->spotlightVideo(a, u, s); }
SDKError WorkFlowMgrPort::setActiveVideo(void* v) { return mgr()->setActiveVideo(v); }
SDKError WorkFlowMgrPort::setVideoRenderView(const wchar_t* u, void* v, const wchar_t* s) { return mgr()->setVideoRenderView(u, v, s); }
SDKError WorkFlowMgrPort::subscribeVideo(const wchar_t* u, const wchar_t* d) { return mgr()->subscribeVideo(u, d); }
SDKError WorkFlowMgrPort::unsubscribeVideo(const wchar_t* u, const wchar_t* d) { return mgr()->unsubscribeVideo(u, d); }
// The success result here is fixed, as it is in setRemoteVideoStreamType, so it means that the
// request was passed on and not that the stream mode has changed.
SDKError WorkFlowMgrPort::enableDualStreamMode(bool e)
{
    mgr()->enableDualStreamMode(e);
    return ZUVSDK::SDKERR_SUCCESS;
}
SDKError WorkFlowMgrPort::setRemoteVideoStreamType(const wchar_t* u, const wchar_t* s, ZUVSDK::REMOTE_VIDEO_STREAM_TYPE t,
                                                   int w, int h)
{
    mgr()->setRemoteVideoStreamType(u, s, t, w, h);
    return ZUVSDK::SDKERR_SUCCESS;
}
SDKError WorkFlowMgrPort::startExternalVideoCapture(const wchar_t* d, void* s) { return mgr()->startExternalVideoCapture(d, s); }
SDKError WorkFlowMgrPort::stopExternalVideoCapture(const wchar_t* d) { return mgr()->stopExternalVideoCapture(d); }
SDKError WorkFlowMgrPort::setVideoFilterParam(const wchar_t* p) { return mgr()->setVideoFilterParam(p); }
SDKError WorkFlowMgrPort::setVideoFrameRenderType(ZUVSDK::VideoRenderType t) { return mgr()->setVideoFrameRenderType(t); }
// The element is made by the manager and has to go back through destroyVideoElement, not through
// delete.
SDKError WorkFlowMgrPort::createVideoRenderView(ZUVSDK::IVideoRenderElement** o, ZUVSDK::VideoRenderElementType t, void* p)
{
    return mgr()->createVideoRenderView(o, t, p);
}
SDKError WorkFlowMgrPort::destroyVideoElement(ZUVSDK::IVideoRenderElement* e) { return mgr()->destroyVideoElement(e); }

// The caller's defaults are converted into a local structure that lives until startAppShare
// returns.
SDKError WorkFlowMgrPort::startAppShare(void* window, const ShareCaptureDefaults& d)
{
    auto params = captureParams(d);
    return mgr()->startAppShare(window, params);
}
// The manager takes an unsigned display id, so displayId should not be negative: with a 32-bit
// unsigned, -1 would arrive as 4294967295.
SDKError WorkFlowMgrPort::startMonitorShare(int displayId, const ShareCaptureDefaults& d)
{
    auto params = captureParams(d);
    return mgr()->startMonitorShare(static_cast<unsigned>(displayId), params);
}
SDKError WorkFlowMgrPort::startShareFrame() { return mgr()->startShareFrame(); }
SDKError WorkFlowMgrPort::startSharePureComputerAudio() { return mgr()->startSharePureComputerAudio(); }
SDKError WorkFlowMgrPort::stopShare() { return mgr()->stopShare(); }
SDKError WorkFlowMgrPort::blockWindowFromScreenshare(bool b, void* w, bool f) { return mgr()->blockWindowFromScreenshare(b, w, f); }
SDKError WorkFlowMgrPort::lockShare() { return mgr()->lockShare(); }
SDKError WorkFlowMgrPort::unlockShare() { return mgr()->unlockShare(); }
SDKError WorkFlowMgrPort::pauseCurrentSharing() { return mgr()->pauseCurrentSharing(); }
SDKError WorkFlowMgrPort::resumeCurrentSharing() { return mgr()->resumeCurrentSharing(); }
SDKError WorkFlowMgrPort::getViewableShareSourceList() { return mgr()->getViewableShareSourceList(); }
SDKError WorkFlowMgrPort::canStartShare() { return mgr()->canStartShare(); }
// The answer comes back through l, and the result code reports on the query itself.
SDKError WorkFlowMgrPort::isShareLocked(bool& l) { return mgr()->isShareLocked(l); }
bool WorkFlowMgrPort::isSupportEnableShareComputerSound(bool& s) { return mgr()->isSupportEnableShareComputerSound(s); }
SDKError WorkFlowMgrPort::enableShareComputerSound(bool e) { return mgr()->enableShareComputerSound(e); }
SDKError WorkFlowMgrPort::stopUserSharing(const wchar_t* u) { return mgr()->stopUserSharing(u); }
SDKError WorkFlowMgrPort::zoomSharedVideo(ZUVSDK::SharedZoomScale s) { return mgr()->zoomSharedVideo(s); }
SDKError WorkFlowMgrPort::stopCustomizedShare() { return mgr()->stopCustomizedShare(); }
SDKError WorkFlowMgrPort::pauseCustomizedShare() { return mgr()->pauseCustomizedShare(); }
SDKError WorkFlowMgrPort::resumeCustomizedSharing() { return mgr()->resumeCustomizedSharing(); }
SDKError WorkFlowMgrPort::startScreenCaptureByScreenRect(int s, const ZUVSDK::tagRectangle& r) { return mgr()->startScreenCaptureByScreenRect(s, r); }
SDKError WorkFlowMgrPort::updateScreenCaptureRegion(int s, const ZUVSDK::tagRectangle& r) { return mgr()->updateScreenCaptureRegion(s, r); }

// Reports success in every case, unlike the recording calls below, which pass on the manager's
// code.
SDKError WorkFlowMgrPort::resetRecording()
{
    mgr()->resetRecording();
    return ZUVSDK::SDKERR_SUCCESS;
}
SDKError WorkFlowMgrPort::startRecording(bool s, std::string u, std::string f, std::string l)
{
    // The cast carries the number over as it is, without a mapping, so the manager's recording
    // codes have to use the same values as SDKError. The same holds for the other recording calls
    // that cast their result.
    return static_cast<SDKError>(mgr()->startRecording(s, std::move(u), std::move(f), std::move(l)));
}
SDKError WorkFlowMgrPort::switchRecording(std::string l) { return static_cast<SDKError>(mgr()->switchRecording(std::move(l))); }
SDKError WorkFlowMgrPort::stopRecording() { return static_cast<SDKError>(mgr()->stopRecording()); }
SDKError WorkFlowMgrPort::pauseRecord() { return static_cast<SDKError>(mgr()->pauseRecord()); }
SDKError WorkFlowMgrPort::resumeRecord() { return static_cast<SDKError>(mgr()->resumeRecord()); }
SDKError WorkFlowMgrPort::updateMultistreamLayoutInfo(std::string l)
{
    return static_cast<SDKError>(mgr()->updateMultistreamLayoutInfo(std::move(l)));
}
// The strings are taken by value and moved on, so they are handed over without another copy. cloud
// is passed along unchanged and tells the manager which kind of recording is meant.
bool WorkFlowMgrPort::notifyServerRecordStarted(std::string c, std::string r, std::string n, bool cloud)
{
    return mgr()->notifyServerRecordStarted(std::move(c), std::move(r), std::move(n), cloud);
}
bool WorkFlowMgrPort::notifyServerRecordEnded(std::string c, std::string r, bool cloud)
{
    return mgr()->notifyServerRecordEnded(std::move(c), std::move(r), cloud);
}
bool WorkFlowMgrPort::isInLocalRecording() { return mgr()->isInLocalRecording(); }
bool WorkFlowMgrPort::isInCloudRecording() { return mgr()->isInCloudRecording(); }
bool WorkFlowMgrPort::isSelfLocalRecording() { return mgr()->isSelfLocalRecording(); }
bool WorkFlowMgrPort::isOtherLocalRecording() { return mgr()->isOtherLocalRecording(); }
SDKError WorkFlowMgrPort::canStartRecording(bool c, const char* u) { return mgr()->canStartRecording(c, u); }
SDKError WorkFlowMgrPort::allowLocalRecording(const char* u) { return mgr()->allowLocalRecording(u); }
SDKError WorkFlowMgrPort::disAllowLocalRecording(const char* u) { return mgr()->disAllowLocalRecording(u); }
SDKError WorkFlowMgrPort::setLocalRecordingPrivilege(ZUVSDK::RecordingPrivilege p) { return mgr()->setLocalRecordingPrivilege(p); }
// Answers from the meeting record under the lock, whereas setLocalRecordingPrivilege goes through
// the manager.
ZUVSDK::RecordingPrivilege WorkFlowMgrPort::currentLocalRecordingPrivilege()
{
    return withMeeting([](ZUVSDK::MeetingInfo& m) { return m.local_record_privilege; });
}
SDKError WorkFlowMgrPort::requestHostStartCloudRecording() { return mgr()->requestHostStartCloudRecording(); }
SDKError WorkFlowMgrPort::refuseStartCloudRecording(const char* u) { return mgr()->refuseStartCloudRecording(u); }

bool WorkFlowMgrPort::canStartLiveStream() { return mgr()->canStartLiveStream(); }
SDKError WorkFlowMgrPort::startLiveStream(ZUVSDK::IMeetingLiveStreamInfo* i) { return mgr()->startLiveStream(i); }
SDKError WorkFlowMgrPort::stopLiveStream() { return mgr()->stopLiveStream(); }
// The texts are moved, so none of these parameters may be read after the call, for instance by a
// log line added below it.
bool WorkFlowMgrPort::replyAppliedLinkUser(bool a, std::string uid, std::string u, std::string t, std::string n,
                                           unsigned long long bid)
{
    return mgr()->replyAppliedLinkUser(a, std::move(uid), std::move(u), std::move(t), std::move(n), bid);
}
void WorkFlowMgrPort::playMusic(const wchar_t* p) { mgr()->playMusic(p); }
void WorkFlowMgrPort::stopPlayMusic() { mgr()->stopPlayMusic(); }

// Only the id is taken by value and moved; the wide strings are passed on as plain pointers, so
// the caller's buffers must stay valid during the call.
SDKError WorkFlowMgrPort::sendChatTo(const wchar_t* r, const wchar_t* c, const wchar_t* role, bool g, std::string id)
{
    return mgr()->sendChatTo(r, c, role, g, std::move(id));
}
SDKError WorkFlowMgrPort::muteUserChat(const wchar_t* u, const wchar_t* j, const wchar_t* g) { return mgr()->muteUserChat(u, j, g); }
SDKError WorkFlowMgrPort::unmuteUserChat(const wchar_t* u, const wchar_t* j, const wchar_t* g) { return mgr()->unmuteUserChat(u, j, g); }
SDKError WorkFlowMgrPort::muteAllChat(std::string g) { return mgr()->muteAllChat(std::move(g)); }
SDKError WorkFlowMgrPort::unmuteAllChat(std::string g) { return mgr()->unmuteAllChat(std::move(g)); }
void WorkFlowMgrPort::sendSignalingMessage(std::string m, std::string r) { mgr()->sendSignalingMessage(std::move(m), std::move(r)); }
SDKError WorkFlowMgrPort::sendFreeLayout(const std::string& l) { return mgr()->sendFreeLayout(l); }
SDKError WorkFlowMgrPort::getFreeLayouts() { return mgr()->getFreeLayouts(); }
SDKError WorkFlowMgrPort::getBlackboardSnap(const char* s, const char* l) { return mgr()->getBlackboardSnap(s, l); }

// Translates the public parameter structure into the manager's option type. Just the meeting name
// changes its encoding, and option fields not listed here keep their defaults, so a new creation
// parameter needs a line here to have any effect.
std::wstring WorkFlowMgrPort::createMeeting(const ZUVSDK::tagMeetingCreateParam& p)
{
    ZUVSDK::CreateConferenceOption option;
    option.name = util::unicode_to_utf8(p.meetingName);
    option.conferenceType = p.conferenceType;
    option.ifAppoint = p.appointment;
    option.appMode = p.appMode;
    option.ifMultiCameras = p.multiCamera;
    option.ifPublishMultiStream = p.multiStream;
    return mgr()->createMeeting(option);
}
const wchar_t* WorkFlowMgrPort::getPersonalMeetingId(const wchar_t* a, const wchar_t* b) { return mgr()->getPersonalMeetingId(a, b); }

void WorkFlowMgrPort::onAudioDeviceChanged(const char* id, const char* name, int type, int state)
{
    mgr()->onAudioDeviceChanged(id, name, type, state);
}
void WorkFlowMgrPort::onVideoDeviceChanged(const char* id, int type, int state) { mgr()->onVideoDeviceChanged(id, type, state); }
// Goes to the audio settings and not to the manager. Without a setting service there is nobody to
// tell, and the count is not kept for later.
void WorkFlowMgrPort::notifyComputerMicDeviceChanged(int count)
{
    if (auto* audio = audioContext())
        audio->notifyComputerMicDeviceChanged(count);
}
// Cameras belong to the video settings, so this one looks up the video context.
void WorkFlowMgrPort::notifyComputerCameraDeviceChanged(int count)
{
    if (auto* video = videoContext())
        video->notifyComputerCameraDeviceChanged(count);
}
void WorkFlowMgrPort::notifyComputerSpeakerDeviceChanged(int count)
{
    if (auto* audio = audioContext())
        audio->notifyComputerSpeakerDeviceChanged(count);
}
void WorkFlowMgrPort::notifyMicLevelChanged(unsigned level)
{
    if (auto* audio = audioContext())
        audio->notifyMicLevelChanged(level);
}
// Passes the playback state and error code on together; both are lost when there is no video
// context.
void WorkFlowMgrPort::notifyVirtualBGVideoPlayEvent(bool enabled, int error)
{
    if (auto* video = videoContext())
        video->notifyVirtualBGVideoPlayEvent(enabled, error);
}
// Switches on again those face effects that the settings already report as enabled. The two tests
// are independent, so both effects, one or neither may be applied, and an effect that is off stays
// off.
void WorkFlowMgrPort::reapplyFaceEffects()
{
    auto* video = videoContext();
    if (!video)
        return;
    if (video->isFaceBeautyEffectEnabled())
        video->enableFaceBeautyEffect(true, false);
    if (video->isFaceReplaceEffectEnabled()) {
        // The local copy keeps the pointer passed below valid for the whole call, even if the call
        // changes the image stored in the settings.
        std::string image = video->replacementImage();
        video->enableFaceReplaceEffect(true, image.c_str(), false);
    }
}
void WorkFlowMgrPort::receiveP2pMsg(const char* m) { mgr()->receiveP2pMsg(m); }
// Only the code is passed on; the manager's two pointer arguments are null, so the receiver has to
// cope without them.
void WorkFlowMgrPort::receiveP2pResp(int code) { mgr()->receiveP2pResp(code, nullptr, nullptr); }

// Lets a caller find out beforehand whether the group commands below would be dropped. The answer
// holds for this moment only, which is why each command tests the adapter again.
bool WorkFlowMgrPort::hasRtcAdapter() { return adapter() != nullptr; }
void WorkFlowMgrPort::updateGroup(const std::string& g)
{
    // The adapter is fetched once and kept in a local, so the pointer tested is the same one that
    // is used. The other group commands follow this pattern.
    if (auto* a = adapter())
        a->updateGroup(g.c_str());
}
void WorkFlowMgrPort::startGroup(const std::string& g)
{
    if (auto* a = adapter())
        a->startGroup(g.c_str());
}
void WorkFlowMgrPort::finishGroup()
{
    if (auto* a = adapter())
        a->finishGroup();
}
void WorkFlowMgrPort::delayGroup(int d)
{
    if (auto* a = adapter())
        a->delayGroup(d);
}
void WorkFlowMgrPort::inviteGroup(const std::string& op)
{
    if (auto* a = adapter())
        a->inviteGroup(op.c_str());
}
// Both c_str pointers belong to the caller's strings and are valid only as long as those strings
// live and stay unchanged.
void WorkFlowMgrPort::sendGroupCommand(const std::string& c, const std::string& d)
{
    if (auto* a = adapter())
        a->sendGroupCommand(c.c_str(), d.c_str());
}
void WorkFlowMgrPort::getGroup()
{
    if (auto* a = adapter())
        a->getGroup();
}
void WorkFlowMgrPort::joinGroup(int id)
{
    if (auto* a = adapter())
        a->joinGroup(id);
}
// Returns nothing, so a caller cannot tell a request that was passed on from one dropped for lack
// of an adapter.
void WorkFlowMgrPort::leaveGroup()
{
    if (auto* a = adapter())
        a->leaveGroup();
}
