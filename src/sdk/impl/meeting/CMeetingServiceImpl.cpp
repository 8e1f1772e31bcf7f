/*
 * Runs one meeting at a time for the SDK by passing calls to a shared workflow port and turning
 * its status reports into listener and callback notifications. An atomic status field and a few
 * flags tell a start, join or leave on one thread apart from reports arriving on another. Starting
 * and joining reset those flags before the workflow is called; an end the user asked for goes
 * through a queued slot that tears the meeting down, while other ends go to the listeners.
 * Services for the UI controller must be set before initialization.
 */
#include "CMeetingServiceImpl.h"

#include "MeetingWorkflowPort.h"
#include "RtcEventRelay.h"

#include "../controllers/BreakoutRoomsControllerImpl.h"
#include "../controllers/MeetingAudioControllerImpl.h"
#include "../controllers/MeetingChatControllerImpl.h"
#include "../controllers/MeetingLiveStreamControllerImpl.h"
#include "../controllers/MeetingRecordingControllerImpl.h"
#include "../controllers/MeetingShareControllerImpl.h"
#include "../controllers/MeetingSyncControllerImpl.h"
#include "../controllers/MeetingVideoControllerImpl.h"
#include "../entry/SdkEntry.h"
#include "../log/CLogServiceImpl.h"
#include "../participants/MeetingParticipantControllerImpl.h"

#include <DbgPrint.h>
#include <ZuvUtil.h>

#include <QMetaObject>

namespace ZUVSDK {

namespace {
// Shortens access to the single workflow port. Callers use the pointer without a null check, so
// the port has to exist for as long as a service does.
MeetingWorkflowPort* wf() { return MeetingWorkflowPort::instance(); }
}

CMeetingServiceImpl::CMeetingServiceImpl()
    : QObject(nullptr),
      m_video(std::make_unique<MeetingVideoControllerImpl>()),
      m_audio(std::make_unique<MeetingAudioControllerImpl>()),
      m_share(std::make_unique<MeetingShareControllerImpl>()),
      m_chat(std::make_unique<MeetingChatControllerImpl>()),
      m_recording(std::make_unique<MeetingRecordingControllerImpl>()),
      m_participants(std::make_unique<MeetingParticipantControllerImpl>()),
      m_sync(std::make_unique<MeetingSyncControllerImpl>()),
      m_liveStream(std::make_unique<MeetingLiveStreamControllerImpl>()),
      m_breakout(std::make_unique<BreakoutRoomsControllerImpl>())
{
    // The breakout controller and the workflow get a borrowed pointer; m_participants keeps
    // ownership, which is why the destructor takes both pointers back before releasing it.
    m_breakout->setMeetingParticipantsController(m_participants.get());
    wf()->setMeetingParticipantsController(m_participants.get());
    wf()->attachMeetingService(this);
    // Attached last, because RTC reports can reach this object from here on and need the
    // controllers and the workflow in place.
    RtcEventRelay::instance().attach(this);
}

CMeetingServiceImpl::~CMeetingServiceImpl()
{
    // Late RTC reports are dropped from here on; one being delivered finishes first.
    RtcEventRelay::instance().detach(this);
    // The workflow forgets this object and its participants controller while both still exist, so
    // it is never left holding a dangling pointer to either.
    wf()->detachMeetingService(this);
    wf()->setMeetingParticipantsController(nullptr);
    // Worker tasks capture this, as switchDisplayMode does, so they have to finish before the
    // members they may use are released.
    m_workers.stopAndJoin();
    // The UI controller came from the registry and is destroyed through it; only a service that
    // actually obtained one does so.
    if (m_uiController.load())
        meetingUIControllerRegistry().destroy();
    m_uiController = nullptr;
    // The breakout controller lives on below and asks the participants whether one is host.
    m_breakout->setMeetingParticipantsController(nullptr);
    m_participants.reset();
    m_video.reset();
    m_audio.reset();
    m_share.reset();
    m_chat.reset();
    m_recording.reset();
    m_sync.reset();
    m_liveStream.reset();
    m_breakout.reset();
}

// The engine is given the relay instead of this object. The relay can outlive the service, so a
// report arriving after detach has somewhere to land.
IRtcSDKEventHandler* CMeetingServiceImpl::rtcEventView() { return &RtcEventRelay::instance(); }

// Blocks until the service's own tasks are done, then those of the recording and chat controllers.
// Unlike the destructor it joins without stopping, so the service stays usable.
void CMeetingServiceImpl::waitForWorkers()
{
    m_workers.joinAll();
    if (m_recording)
        m_recording->waitForWorkers();
    if (m_chat)
        m_chat->waitForWorkers();
}

SDKError CMeetingServiceImpl::initialize(const tagInitParam& param)
{
    m_customizedUI = param.enableCustomizedUI != 0;
    m_secondUIFlag = param.secondUIFlag != 0;
    // With a customized UI the host draws its own windows, so no UI controller is fetched.
    // Otherwise it is set up and given to the workflow before the workflow itself is initialized.
    if (!m_customizedUI) {
        initMeetingUIController(param);
        wf()->setMeetingUIController(m_uiController.load());
    }
    return wf()->init(param, rtcEventView());
}

void CMeetingServiceImpl::initMeetingUIController(const tagInitParam& param)
{
    // A repeated initialize keeps the controller it already has but still hands it the new
    // parameters and services below.
    if (!m_uiController.load())
        m_uiController = meetingUIControllerRegistry().get();
    IMeetingUIController* ui = m_uiController.load();
    if (!ui)
        return;
    tagSDKEngine engine;
    engine.logService = &CLogServiceImpl::getInstance();
    engine.authService = m_authService;
    engine.settingService = m_settingService;
    engine.meetingService = this;
    engine.customizedUIMgr = m_customizedUIMgr;
    ui->setService(param, engine);
    ui->setEvent(this);
}

// Runs at the end of a meeting too, through slotLeaveSuccess, and not just at shutdown. The
// controllers survive it, so the same service can start or join again.
void CMeetingServiceImpl::uninitialize(const wchar_t* reason)
{
    DbgPrint("[%s]: in", "uninitialize");
    m_leaving = false;
    wf()->uninit();
    if (auto* ui = m_uiController.load())
        ui->closeMeetingUIWnd(true);
    clearMeetingData();
    // Loading the atomic pointer once means the null test and the call see the same callback, even
    // if another thread replaces it meanwhile. A null reason is passed on as an empty string.
    if (auto* callback = m_callback.load())
        callback->onLeaveMeeting(reason ? reason : L"");
    // Set after the callback returns, so a status query made inside onLeaveMeeting still gets the
    // earlier value.
    m_meetingStatus = MEETING_STATUS_IDLE;
    DbgPrint("[%s]: out", "uninitialize");
}

// Drops what belongs to one meeting and keeps the controllers. It can run more than once for the
// same meeting, on the ending report and again in uninitialize, so each step has to tolerate
// repetition.
void CMeetingServiceImpl::clearMeetingData()
{
    if (m_share)
        m_share->resetSharingStatus();
    if (m_participants)
        m_participants->clearParticipantsData();
    {
        std::lock_guard<std::mutex> guard(m_handOverLock);
        m_steppedDownHost.clear();
    }
    if (m_audio)
        m_audio->clearSpeakerList();
    if (m_liveStream)
        m_liveStream->resetData();
    if (m_recording)
        m_recording->forgetMeeting();
}

SDKError CMeetingServiceImpl::setEvent(IMeetingServiceEvent* listener)
{
    // A null listener would be called on the next notification.
    if (!listener)
        return SDKERR_SUCCESS;
    std::lock_guard<std::mutex> guard(m_listenerLock);
    m_listeners.insert(listener);
    return SDKERR_SUCCESS;
}

void CMeetingServiceImpl::notifyListeners(const std::function<void(IMeetingServiceEvent*)>& fn)
{
    // Held for the whole round so that the listeners cannot change during the loop. Callbacks run
    // under this lock, so a listener must not call setEvent from inside one.
    std::lock_guard<std::mutex> guard(m_listenerLock);
    for (IMeetingServiceEvent* listener : m_listeners) {
        if (listener)
            fn(listener);
    }
}

void CMeetingServiceImpl::markConnecting()
{
    // The workflow may already have joined and the RTC callback thread reported the meeting (or its
    // failure) while start or join was still returning: only a status still idle becomes connecting.
    int idle = MEETING_STATUS_IDLE;
    // On a mismatch the exchange stores the status it found in idle, which is then discarded, and
    // m_meetingStatus keeps the newer report.
    m_meetingStatus.compare_exchange_strong(idle, MEETING_STATUS_CONNECTING);
}

SDKError CMeetingServiceImpl::join(tagMeetingJoinParam& param)
{
    int status = m_meetingStatus;
    // One meeting at a time: a second join while one runs or is being set up is refused.
    if (isInMeeting() || status == MEETING_STATUS_CONNECTING || status == MEETING_STATUS_DISCONNECTING) {
        DbgPrint("[%s]: meeting already started, status=%d", "join", status);
        return SDKERR_REFUSED;
    }
    clearMeetingData();
    // markConnecting acts on an idle status alone, so one left over from the previous meeting
    // would keep this join from ever showing as connecting.
    m_meetingStatus = MEETING_STATUS_IDLE;
    // A rejoin goes by the microphone it joins with, not by the one the first start had.
    m_audioOffAtJoin = param.audioOff != 0;
    // These flags describe the previous attempt. They are cleared before the workflow is called,
    // since its reports may arrive before join returns; a leftover m_endPosted would swallow this
    // meeting's end.
    m_joinCancelled = false;
    m_cancelledJoinLeaving = false;
    m_endPosted = false;
    SDKError result = wf()->join(param);
    if (result == SDKERR_SUCCESS)
        markConnecting();
    return result;
}

SDKError CMeetingServiceImpl::start(tagMeetingStartParam& param)
{
    int status = m_meetingStatus;
    // Unlike join, which refuses, a start during a running meeting reports success and changes
    // nothing.
    if (status != MEETING_STATUS_IDLE && status != MEETING_STATUS_ENDED) {
        DbgPrint("[%s]: meeting already started", "start");
        return SDKERR_SUCCESS;
    }
    m_startType = param.startType;
    m_audioOffAtJoin = param.audioOff != 0;
    m_displayMode = param.displayMode;
    m_meetingStatus = MEETING_STATUS_IDLE;
    m_joinCancelled = false;
    m_cancelledJoinLeaving = false;
    m_endPosted = false;

    IMeetingUIController* ui = m_uiController.load();
    if (m_customizedUI) {
        DbgPrint("[%s]:customized UI", "start");
    } else if (ui) {
        if (ui->getItemConfig() != SDKERR_SUCCESS)
            DbgPrint("[%s]:getItemConfig failed", "start");
        // Start type 1 with the built-in UI never reaches the workflow's start: it opens the live
        // player, reports a successful join at once and leaves the status idle. A later leave
        // therefore takes the branch that posts the end itself.
        if (param.startType == 1) {
            wf()->loadItemConfigFile();
            if (param.itemConfig)
                ui->showLivePlayerWnd(param.itemConfig->text, param.itemConfig->flag);
            if (auto* callback = m_callback.load())
                callback->onJoinMeetingResult(true, 0);
            return SDKERR_SUCCESS;
        }
        if (auto* callback = m_callback.load())
            callback->onMeetingWindowShow();
        // Display mode 1 builds and shows the meeting window here; other modes hand the meeting
        // id, converted to UTF-8, to the 3D client.
        if (param.displayMode == 1) {
            ui->initMeetingUI(param.startType);
            ui->showMeetingUIWnd();
        } else {
            start3DMeetingClient(util::unicode_to_utf8(param.meetingId), param.startType);
        }
    }
    DbgPrint("[%s]:pMeetingUIController=%p.", "start", static_cast<void*>(ui));
    SDKError result = wf()->start(param);
    if (result != SDKERR_SUCCESS)
        return result;
    // Done before onJoinMeetingBegin, so a callback that asks for the status no longer finds it
    // idle.
    markConnecting();
    if (auto* callback = m_callback.load())
        callback->onJoinMeetingBegin();
    return SDKERR_SUCCESS;
}

// Has two outcomes. A running meeting is left through the workflow and ends when the ENDED report
// arrives; otherwise no such report can be relied on, so the end is posted directly.
SDKError CMeetingServiceImpl::leave(LeaveMeetingCmd cmd, const wchar_t* reason)
{
    DbgPrint("[%s]:in", "leave");
    bool inMeeting = false;
    bool cancelJoin = false;
    {
        // Against the join's success: it has either taken the meeting, or finds the join cancelled.
        std::lock_guard<std::mutex> guard(m_joinLock);
        inMeeting = isInMeeting();
        // The join worker goes on to the channel; its success must not bring the meeting back.
        if (!inMeeting && m_meetingStatus == MEETING_STATUS_CONNECTING)
            m_joinCancelled = cancelJoin = true;
        if (!inMeeting)
            m_meetingStatus = MEETING_STATUS_IDLE;
    }
    if (inMeeting) {
        // Set before the workflow is asked to leave, because setMeetingStatus uses it to recognise
        // the ENDED report as the user's own leave, and that report may come from another thread.
        m_leaving = true;
        m_meetingStatus = MEETING_STATUS_DISCONNECTING;
        wf()->leave(cmd, reason);
    } else {
        // The worker may not have reached the channel yet: it then joins nothing.
        if (cancelJoin)
            wf()->cancelJoin();
        postLeaveSuccess(QString::fromStdWString(reason ? reason : L""));
    }
    return SDKERR_SUCCESS;
}

void CMeetingServiceImpl::postLeaveSuccess(const QString& reason)
{
    // The exchange returns the old value, so the first caller posts and later ones return. If a
    // cancelled join has posted its end, a second leave adds nothing until start or join clears
    // the flag.
    if (m_endPosted.exchange(true))
        return;
    // Queued so that the teardown, including closing windows, runs on the thread this object lives
    // in, whichever thread reports the end. The slot is found by name at run time, so renaming it
    // or changing its parameter means changing this line too.
    QMetaObject::invokeMethod(this, "slotLeaveSuccess", Qt::QueuedConnection, Q_ARG(QString, reason));
}

void CMeetingServiceImpl::slotLeaveSuccess(QString reason)
{
    DbgPrint("[%s]: in, reason:%s.", "slotLeaveSuccess", reason.toUtf8().constData());
    uninitialize(reason.toStdWString().c_str());
}

void CMeetingServiceImpl::workflowMeetingError(int code, QString message)
{
    setMeetingError(code, message.toUtf8().constData());
}

void CMeetingServiceImpl::workflowMeetingStatus(int status, int code, QString message)
{
    // Text is passed on for codes 101 and 104 alone. Code 7, for example, reaches the listeners
    // with an empty string, whatever message came with it.
    std::string text = (code == 101 || code == 104) ? message.toStdString() : std::string();
    setMeetingStatus(static_cast<MeetingStatus>(status), text.c_str(), code);
}

MeetingStatus CMeetingServiceImpl::getMeetingStatus() { return static_cast<MeetingStatus>(m_meetingStatus.load()); }
SDKError CMeetingServiceImpl::lockMeeting() { return wf()->lockMeeting(); }
SDKError CMeetingServiceImpl::unlockMeeting() { return wf()->unlockMeeting(); }
bool CMeetingServiceImpl::isMeetingLocked() { return wf()->isMeetingLocked(); }
IMeetingInfo* CMeetingServiceImpl::getMeetingInfo() { return wf()->meetingInfo(); }
ITenantInfo* CMeetingServiceImpl::getTenantInfo() { return wf()->tenantInfo(); }
// Stays null until initialize has run without a customized UI, so callers have to check it.
IMeetingUIController* CMeetingServiceImpl::GetUIController() { return m_uiController.load(); }
// The service keeps ownership of the controllers returned here and below. The pointers are valid
// until it is destroyed and must not be deleted by the caller.
IMeetingVideoController* CMeetingServiceImpl::getMeetingVideoController() { return m_video.get(); }
IMeetingShareController* CMeetingServiceImpl::getMeetingShareController() { return m_share.get(); }
IMeetingAudioController* CMeetingServiceImpl::getMeetingAudioController() { return m_audio.get(); }
IMeetingRecordingController* CMeetingServiceImpl::getMeetingRecordingController() { return m_recording.get(); }
IMeetingChatController* CMeetingServiceImpl::getMeetingChatController() { return m_chat.get(); }
IMeetingParticipantsController* CMeetingServiceImpl::getMeetingParticipantsController() { return m_participants.get(); }
IMeetingSyncController* CMeetingServiceImpl::getMeetingSyncController() { return m_sync.get(); }
IMeetingLiveStreamController* CMeetingServiceImpl::getMeetingLiveStreamController() { return m_liveStream.get(); }
IMeetingBreakoutRoomsController* CMeetingServiceImpl::GetMeetingBreakoutRoomsController() { return m_breakout.get(); }
void CMeetingServiceImpl::setInMeetingServiceCallback(IMeetingServiceCallback* callback) { m_callback = callback; }
IMeetingServiceCallback* CMeetingServiceImpl::getInMeetingServiceCallback() { return m_callback.load(); }

SDKError CMeetingServiceImpl::changeRoomMode(RoomMode mode, bool sync)
{
    wf()->changeRoomMode(mode, sync);
    return SDKERR_SUCCESS;
}

// The returned pointer refers to m_joinTicketText and holds until the next call, so copy the text
// at once. A failed request yields an empty string, not null.
const char* CMeetingServiceImpl::getJoinTicket(const char* meetingId)
{
    std::lock_guard<std::mutex> guard(m_ticketLock);
    m_joinTicketText.clear();
    std::string token;
    if (wf()->requestJoinTicketToken(meetingId, token))
        m_joinTicketText = token;
    return m_joinTicketText.c_str();
}

SDKError CMeetingServiceImpl::switchDisplayMode(DisplayMode mode)
{
    DbgPrint("[%s] display mode:%d", "switchDisplayMode", mode);
    // Success is returned before the switch has happened, since the work runs on a worker. Mode 0
    // is the one that does anything; others end without effect.
    m_workers.run([this, mode] {
        if (mode == 0)
            onSwitchTo2D(false);
    });
    return SDKERR_SUCCESS;
}

std::string CMeetingServiceImpl::getMeetingTypes() { return wf()->getMeetingTypes(); }

bool CMeetingServiceImpl::start3DMeetingClient(std::string text, StartType type)
{
    wf()->start3DMeetingClient(std::move(text), type);
    return true;
}

SDKError CMeetingServiceImpl::updateMeetingInfo(std::string extendJson)
{
    return wf()->updateMeetingExtendJson(extendJson) ? SDKERR_SUCCESS : SDKERR_UNKNOWN;
}

bool CMeetingServiceImpl::isInMeeting()
{
    int status = m_meetingStatus;
    DbgPrint("[%s] in, meeting status=%d.", "isInMeeting", status);
    // Depends on the numeric values of MeetingStatus: 2, 3, 5 and everything from 8 up count as in
    // a meeting, so 4 gives false and 9 gives true. Renumbering the enum or adding a value changes
    // the answer.
    return status == 2 || status == 3 || status == 5 || status >= 8;
}

void CMeetingServiceImpl::setMeetingError(int code, const char* message)
{
    DbgPrint("[%s] in:error=%d.", "setMeetingError", code);
    // Turns null into an empty string. Listeners get a pointer into this local copy, so one that
    // needs the text later must copy it.
    std::string text = message ? message : "";
    notifyListeners([&](IMeetingServiceEvent* l) { l->onMeetingError(code, text.c_str()); });
}

void CMeetingServiceImpl::setMeetingStatus(MeetingStatus status, const char* text, int code)
{
    DbgPrint("[%s] new status=%d, fail code=%d", "setMeetingStatus", static_cast<int>(status), code);
    bool ending = status == MEETING_STATUS_FAILED || status == MEETING_STATUS_ENDED;
    if (ending)
        clearMeetingData();
    // After a leave whose end is already posted (the RTC may have failed it first), the late
    // channel-left report is that same end.
    if (status == MEETING_STATUS_ENDED && m_endPosted) {
        m_leaving = false;
        return;
    }
    // Here the user's own leave is finished: the exchange uses up the flag, and the end goes to
    // the callback through the slot instead of to the status listeners.
    if (status == MEETING_STATUS_ENDED && m_leaving.exchange(false)) {
        m_meetingStatus = MEETING_STATUS_ENDED;
        postLeaveSuccess(QStringLiteral("self leave"));
        return;
    }
    if (ending) {
        int old = m_meetingStatus.exchange(status);
        // FAILED followed by ENDED is one end. The first finds a running status and notifies; the
        // second finds FAILED, stores ENDED and stays silent.
        bool notify = old != MEETING_STATUS_FAILED && old != MEETING_STATUS_ENDED;
        DbgPrint("[%s] current status=%d, need notify=%d", "setMeetingStatus", old, notify ? 1 : 0);
        if (!notify)
            return;
    } else {
        DbgPrint("[%s] current status=%d, need notify=%d", "setMeetingStatus", m_meetingStatus.load(), 1);
        // Statuses that do not end the meeting are reported each time, even when the value is
        // unchanged.
        m_meetingStatus = status;
    }
    notifyStatus(status, text, code);
}

void CMeetingServiceImpl::notifyStatus(MeetingStatus status, const char* text, int code)
{
    std::string copy = text ? text : "";
    notifyListeners([&](IMeetingServiceEvent* l) { l->onMeetingStatusChanged(status, copy.c_str(), code); });
}

// These setters just store borrowed pointers. initMeetingUIController copies them into the engine
// it hands over, so a later call does not update that engine.
void CMeetingServiceImpl::setSettingService(ISettingService* service) { m_settingService = service; }
void CMeetingServiceImpl::setAuthService(IAuthServiceExt* service) { m_authService = service; }
void CMeetingServiceImpl::setCustomizedUIMgr(ICustomizedUIMgr* manager) { m_customizedUIMgr = manager; }

void CMeetingServiceImpl::playRing(int kind)
{
    if (isInMeeting())
        wf()->playRing(kind);
}

void CMeetingServiceImpl::notifyDisplayModeChanged(int mode)
{
    notifyListeners([&](IMeetingServiceEvent* l) { l->onDisplayModeChanged(mode); });
}

void CMeetingServiceImpl::notifyMyNameChanged2App(std::string userId, std::string name)
{
    auto* callback = m_callback.load();
    // Name changes of other participants are filtered out by comparing with the local account's
    // RTC id. The converted wide string lives only for the duration of the call.
    if (callback && userId == wf()->accountRtcUserId())
        callback->onUserNameChanged(util::utf8_to_unicode(name.c_str()).c_str());
}

std::string CMeetingServiceImpl::localUserId() { return wf()->accountRtcUserId(); }

}  // namespace ZUVSDK
