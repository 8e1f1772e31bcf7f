/*
 * Carries one meeting from the engine's creation through the join, the events and the recovery of
 * failed streams to its end. The conference client calls back on its own threads; most handlers
 * copy what they were given, post it to the engine's working queue, turn participant ids into user
 * ids there and tell the adapter. The client, the room's info, the own participant and the roles'
 * rights are shared with other threads under m_clientMutex. A join makes a new client before it is
 * asked to enter, onJoined then builds the local picture of the room, and doEndEngine takes it all
 * down after the adapter has heard the last report.
 */
#include "ZuvRtcEngine.h"

#include <atomic>

#include <json/reader.h>
#include <json/writer.h>

#include <QString>
#include <QVariant>
#include <algorithm>
#include <cassert>

#include "ZUVApp.h"
#include "ZUVRTCEngineSPC.h"
#include "ZuvRtcEngineDeviceDetect.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/power/DisplayPower.h"
#include "platform/system/TimeMarks.h"
#include "rtc/sdk/base/PeerConnectionDependencyFactory.h"
#include "platform/system/NotificationCenter.h"
#include "rtc/sdk/base/ZuvAdmManager.h"
#include "rtc/video/RTCCameraVideoCapturer.h"
#include "rtc/video/RTCScreenVideoCapturer.h"
#include "rtc/video/RTCWindowVideoCapturer.h"
#include "rtcadapter/engineapi/ZUVRTCEngineManager.h"
#include "rtcadapter/manager/ZUVRTCManager.h"
#include "platform/json/JsonText.h"

namespace zuv::rtc::native {

using adapter::rtcLog;
using adapter::ZUVRTCManager;
using engine::ZUVRTCEngineManager;

namespace {

std::string lower(std::string s)
{
    // The byte goes through unsigned char because std::tolower is undefined for a negative value,
    // which a plain char holding part of a UTF-8 character can be.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

bool parseJson(const std::string& text, Json::Value& out)
{
    return zuv::json::ParseJson(text, out);
}

std::string prettyJson(const Json::Value& value)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "  ";
    return Json::writeString(builder, value);
}

}  // namespace

// Stands in the log for text that must not be readable there: only its length in bytes is kept.
// For "hello", the number 5 becomes "<5" and then "<5 bytes>". An empty text gives "<0 bytes>".
std::string redactBody(const std::string& body)
{
    std::string out = std::to_string(body.size());
    out.insert(0, 1, '<');
    out.append(" bytes>");
    return out;
}

// Keeps a request readable in the log while hiding its tokens. A member counts as a token when its
// lowercased name contains "token", so {"accessToken":"x","id":1} is logged as
// {"accessToken":"<redacted>","id":1}. Text that does not parse, or is not an object, has no names
// to judge by, so only its length is logged.
std::string redactToken(const std::string& json)
{
    Json::Value v;
    if (!parseJson(json, v) || !v.isObject()) return redactBody(json);
    for (const auto& key : v.getMemberNames())
        if (lower(key).find("token") != std::string::npos) v[key] = "<redacted>";
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, v);
}

// ---- creation and lifecycle

std::shared_ptr<ZuvRtcEngine> ZuvRtcEngine::make(bool singlePc)
{
    std::shared_ptr<ZuvRtcEngine> engine =
        singlePc ? std::shared_ptr<ZuvRtcEngine>(std::make_shared<ZUVRTCEngineSPC>())
                 : std::make_shared<ZuvRtcEngine>();
    // The mode is set before initEngine runs, so whatever is started from there on already finds
    // the right one.
    engine->setIsSinglePC(singlePc);
    // Kept out of the constructor because it hands out shared_from_this and weak_from_this. Before
    // a shared_ptr owns the object the first throws and the second is empty, so the engine must be
    // fully made before this call.
    engine->initEngine();
    return engine;
}

ZuvRtcEngine::ZuvRtcEngine() = default;

ZuvRtcEngine::~ZuvRtcEngine()
{
    rtcLog("[~ZuvRtcEngine] deallocated");
    if (m_screenSleepToken) platform::NotificationCenter::defaultCenter().removeObserver(m_screenSleepToken);
    // The preview's widget lives on the interface thread, which may be deleting its window right
    // now; the last reference to an engine usually goes on "engine.working".
    if (m_testVideoView && !platform::MainQueue::isMainThread()) {
        // Ownership is given up first, so that the member's own destruction does not delete the
        // widget on this thread. When the main queue does not take the work, the widget is deleted
        // here rather than leaked.
        auto* view = m_testVideoView.release();
        if (!platform::MainQueue::post([view] { delete view; })) delete view;
    }
}

// Prepares the engine for joins: it watches the devices, lists the cameras, resets the publishing
// flags and waits for the displays to sleep. It needs a shared_ptr to own the engine already. The
// observer holds the engine weakly, so its registration does not keep a finished engine alive.
int ZuvRtcEngine::initEngine()
{
    watchDevices();
    api::ZRTCCommonConfig::sharedInstance().addObserver(shared_from_this());
    m_cameras.clear();
    for (const auto& c : RTCCameraVideoCapturer::captureDevices()) m_cameras.push_back(c.uniqueId);
    m_isPublishScreenshare = false;
    // Both start as muted. In split mode onJoined publishes the microphone or the camera only if
    // its flag was cleared between here and the join's answer.
    m_shouldMuteAudio = true;
    m_shouldMuteVideo = true;
    // The displays falling asleep end the meeting; only the first sleep counts.
    std::weak_ptr<ZuvRtcEngine> weak = weak_from_this();
    m_screenSleepToken = platform::NotificationCenter::defaultCenter().addObserver(
        platform::kScreensDidSleepNotification, [weak](const QString&, const QVariantMap&) {
            auto self = weak.lock();
            // The exchange tests and sets the flag in one step, so two notices cannot both pass.
            // leaveChannel sets the same flag, so a sleep during a leave already under way is
            // ignored too.
            if (!self || self->m_isLeaving.exchange(true)) return;
            rtcLog("[receiveScreenSleepNotification] in");
            self->post([](ZuvRtcEngine& e) {
                // Asked again on the working queue, because another end of the meeting may have
                // run there between the notice and this work.
                if (e.m_lifeEnded) return;
                e.unpublishLocalAudioStream();
                e.unpublishLocalVideoStream({}, false);
                // Reported before the leave is asked for: doEndEngine clears the adapter, and
                // after that nobody could be told why the meeting ended.
                if (auto* a = e.adapter()) a->onError(1832, "");
                auto client = e.conferenceClient();
                // Without a client there is no leave to wait for, so the end runs at once.
                if (!client) return e.doEndEngine();
                std::weak_ptr<ZuvRtcEngine> w = e.weak_from_this();
                // One function serves both answers. The meeting ends on this side even when the
                // leave is refused, and the end itself is posted because the answer may come on a
                // thread of the client.
                auto end = [w] {
                    if (auto s = w.lock()) s->post([](ZuvRtcEngine& x) { x.doEndEngine(); });
                };
                client->leaveWithOnSuccess(end, [end](const api::ZRTCError&) { end(); });
            });
        });
    return 0;
}

// Gives each join a fresh client. It is made and given its delegate outside the lock, then put in
// place together with the clearing of the last meeting's info, so a reader under m_clientMutex
// cannot see the new client beside the old room. The client may be null when it could not be made;
// joinWithToken checks for that.
void ZuvRtcEngine::initJoinProperty()
{
    std::shared_ptr<api::ZRTCConferenceClient> client;
    if (m_clientMaker) {
        client = m_clientMaker();
    } else {
        api::ZRTCConferenceClientConfiguration configuration;
        configuration.rtcConfiguration.disableIPV6 = true;
        configuration.rtcConfiguration.disableIPV6OnWiFi = true;
        configuration.rtcConfiguration.maxIPv6Networks = 5;
        client = api::ZRTCConferenceClient::initWithConfiguration(configuration);
    }
    if (client) client->setDelegate(shared_from_this());
    std::lock_guard lock(m_clientMutex);
    m_conferenceClient = std::move(client);
    m_conferenceInfo.reset();
    m_hasConferenceInfo = false;
}

// Returns a copy of the pointer taken under the lock. The caller's copy keeps the client alive
// through its call even if doEndEngine resets the member meanwhile. It is null before the first
// join and after the end, so callers check it.
std::shared_ptr<api::ZRTCConferenceClient> ZuvRtcEngine::conferenceClient() const
{
    std::lock_guard lock(m_clientMutex);
    return m_conferenceClient;
}

bool ZuvRtcEngine::onWorkingQueue()
{
    return ZUVRTCManager::onEngineWorkingQueue();
}

namespace {
// Shared by the engines of the whole process, and atomic because the calls it counts come from
// outside the working queue, on whatever thread made them.
std::atomic<int> g_offQueueCalls{0};
}  // namespace

int ZuvRtcEngine::offQueueCalls()
{
    return g_offQueueCalls.load();
}

// Guards methods that touch state belonging to the working queue. A call from elsewhere is counted
// and logged, then stops the program where assertions are compiled in; with NDEBUG defined the
// method goes on after the log line.
void ZuvRtcEngine::requireWorkingQueue(const char* what) const
{
    if (!onWorkingQueue()) {
        ++g_offQueueCalls;
        rtcLog(std::string("[") + what + "] must be invoked in engine queue");
        assert(false && "must be invoked in engine queue");
    }
}

// The usual way onto the working queue. The engine is held weakly while the work waits, so work
// for an engine that has gone is dropped silently; once it starts, self keeps the engine alive
// until it returns, and the reference passed in stays valid throughout. Work that must run even as
// the last owner lets go, such as endEngine, captures shared_from_this instead.
void ZuvRtcEngine::post(std::function<void(ZuvRtcEngine&)> work)
{
    std::weak_ptr<ZuvRtcEngine> weak = weak_from_this();
    ZUVRTCManager::shareInstance()->engineWorkingQueue().post([weak, work = std::move(work)] {
        if (auto self = weak.lock()) work(*self);
    });
}

void ZuvRtcEngine::endEngine()
{
    // On the working queue the end has finished when this returns, and the adapter is gone with
    // it. From another thread the end is only queued, so a caller there cannot take the engine as
    // ended yet.
    if (onWorkingQueue()) return doEndEngine();
    // The caller may be dropping the last reference (the manager replacing a held engine): the
    // posted end keeps the engine until it has run, so its recording, devices and capturers stop.
    ZUVRTCManager::shareInstance()->engineWorkingQueue().post(
        [self = shared_from_this()] { self->doEndEngine(); });
}

// Takes the meeting down in two parts. The first, under m_lifeEnded, runs once for each join and
// lets go of the client, the adapter and the remote streams. The second runs on every call, so
// each step in it must bear finding nothing left to stop: the capturers are checked for null, and
// cleared entities simply stay empty.
void ZuvRtcEngine::doEndEngine()
{
    rtcLog("[endEngine]");
    requireWorkingQueue("endEngine");
    if (!m_lifeEnded) {
        // The record service's stop comes later, when the engine is gone and cannot pass it on;
        // only the first end stops it, so a late second one leaves the next meeting's recording.
        stopRecordingAtEnd();
        ZUVRTCEngineManager::shareInstance()->releaseEngine(this);
        auto client = conferenceClient();
        // The delegate goes before anything is taken apart, so the client no longer reports into
        // an engine that is being emptied.
        if (client) client->setDelegate(nullptr);
        // The device module outlives the meeting: a computer sound left capturing would go out in
        // the next meeting's microphone, and the meeting would go on counting it as shared.
        if (m_isSharingDesktopAudio) endDesktopAudio();
        // The window stream goes with the engine; a meeting rejoined in the same window would
        // otherwise take it for running and never feed the live again.
        if (auto* a = m_whiteboardAnnounced.exchange(false) ? adapter() : nullptr) a->onLiveStreamStateChanged(0, 0);
        // Cleared after the last reports of this block. From here on adapter() gives null, which
        // is how work still waiting on the queue learns that there is nobody left to tell.
        m_adapter = nullptr;
        if (auto* adm = engine::ZuvRtcEngineDeviceDetect::admManager()) {
            adm->StopRecording();
            adm->StopPlayout();
        }
        // Only the publications go here. The streams and capturers of these entities are needed
        // further down, where capture is stopped before the entities are emptied.
        for (auto* entity : {&m_localAudioEntity, &m_localShareEntity, &m_localMixedEntity})
            entity->publication.reset();
        for (auto& entity : m_remoteEntities) {
            // For each remote stream the delegate is removed first and the subscription is stopped
            // before it is dropped, so a late mute event cannot come back for an entity about to
            // be cleared.
            if (entity.stream) entity.stream->setDelegate(nullptr);
            if (entity.sub) entity.sub->stop();
            entity.sub.reset();
        }
        m_remoteEntities.clear();
        m_remoteVideoOff.clear();
        m_hasConferenceInfo = false;
        if (client) client->clearTaskBeforeRelease();
        {
            // Locked because conferenceClient() may be called from other threads. The local copy
            // of the pointer still holds the client, so the reset here does not destroy it while
            // the mutex is held.
            std::lock_guard lock(m_clientMutex);
            m_conferenceInfo.reset();
            m_conferenceClient.reset();
        }
        // Set last, when the teardown is complete. joinWithToken sets it back to false, which lets
        // the same engine be ended again after another join.
        m_lifeEnded = true;
    }
    destroyTestCameraEntity();
    auto* rtc = ZUVRTCManager::shareInstance();
    if (rtc->screenCapture()) rtc->screenCapture()->stopCapture();
    if (rtc->appCapture()) rtc->appCapture()->stopCapture();
    if (rtc->whiteboardCapture()) rtc->whiteboardCapture()->stopCapture();
    // Capture is stopped on each entity before the list is cleared: clearing alone would drop the
    // references to the capturers without telling them to stop.
    for (auto& entity : m_videoEntities) {
        if (entity.capturer) entity.capturer->stopCapture();
        entity.publication.reset();
    }
    m_videoEntities.clear();
    if (m_localMixedEntity.capturer) m_localMixedEntity.capturer->stopCapture();
    m_localMixedEntity = {};
    m_localAudioEntity = {};
    m_localShareEntity = {};
    m_isMixPublishing = false;
    m_isPublishScreenshare = false;
    m_publishRetries.clear();
    stopAudioDump();
}

// ---- join and leave

void ZuvRtcEngine::joinWithToken(const std::string& token, const std::string& nickName, JoinSuccess onSuccess,
                                 JoinFailure onFailure)
{
    // The working queue reads the rights freely: they are cleared there, ahead of the join's answer.
    post([](ZuvRtcEngine& e) {
        std::lock_guard lock(e.m_clientMutex);
        e.m_publishPermission.clear();
    });
    // Runs on the caller's thread, so the client is in place when it is fetched a few lines below.
    initJoinProperty();
    rtcLog("[joinWithToken] start join");
    // From here the next doEndEngine does its full teardown again. Left true after an earlier
    // meeting, it would keep this meeting's client and adapter in place at the end.
    m_lifeEnded = false;
    auto client = conferenceClient();
    if (!client) return;
    // The media engine takes the sound device only while the device stands still: made now, on
    // the working queue beside the connection, it is there before the join starts the speaker
    // and the microphone (made at the first publish, both would restart under it).
    post([](ZuvRtcEngine&) { base::PeerConnectionDependencyFactory::GetInstance(); });
    Json::Value participant(Json::objectValue);
    participant["nickname"] = nickName;
    participant["deviceType"] = "PC";
    // Both answers hold the engine weakly and continue on the working queue. An engine dropped
    // while the join was pending hears neither of them.
    std::weak_ptr<ZuvRtcEngine> weak = weak_from_this();
    client->joinWithToken(
        token, participant,
        [weak, onSuccess](std::shared_ptr<api::ZRTCConferenceInfo> info) {
            auto self = weak.lock();
            if (!self || !info) return;
            rtcLog("join conference onSuccess multicamera:" + std::to_string(info->IfMultiCameras()) +
                   " splitMode:" + std::to_string(info->IfPublishMultiStream()) +
                   " micMuted:" + std::to_string(info->forceAudioMuted()) +
                   " hasAdapter:" + std::to_string(self->adapter() != nullptr));
            self->post([info, onSuccess](ZuvRtcEngine& e) {
                // An engine ended while the answer was on its way has no adapter any more.
                // Building up the room for it would publish into a meeting already left.
                if (!e.adapter()) return;
                e.onJoined(info, onSuccess);
            });
        },
        [weak, onFailure](const api::ZRTCError& error) {
            auto self = weak.lock();
            if (!self) return;
            rtcLog("join conference failed err = " + error.message +
                   ", lifeEnded:" + std::to_string(self->m_lifeEnded));
            self->post([error, onFailure](ZuvRtcEngine& e) {
                rtcLog("[join] in failure");
                // Done ahead of the check below, so the client of a failed join loses its delegate
                // even when the engine has already ended and nothing more is reported.
                if (auto client = e.conferenceClient()) client->setDelegate(nullptr);
                if (e.m_lifeEnded || !e.adapter()) return;
                // A failure the conference client gave no type of keeps the generic code alone.
                const int nativeType = error.code == api::kZRTCErrorGeneric ? 0 : int(error.code);
                // The caller hears of the failure before doEndEngine takes the adapter away. The
                // native type repeats the code, except for the generic one: there it is 0.
                if (onFailure) onFailure({int(error.code), error.message, nativeType});
                e.doEndEngine();
            });
        });
}

// Builds the engine's view of the room from the join's answer, on the working queue. The order
// matters to the listener: the channel first, then the participants, then their streams, then the
// live stream and recordings already running, and the own publishing at the end. Events that
// arrive meanwhile are posted to the same queue and wait behind this work.
void ZuvRtcEngine::onJoined(std::shared_ptr<api::ZRTCConferenceInfo> info, const JoinSuccess& onSuccess)
{
    rtcLog("[join] in success");
    platform::timeMark("engine-joined");
    // The speaker the user chose, before this meeting or in an earlier one.
    engine::ZUVRTCDeviceManager::openPlayoutOnChosenSpeaker();
    platform::timeMark("engine-playout");
    // Either flag is enough for split mode, where the microphone and each camera are streams of
    // their own. Without both, one mixed stream carries them, and most publishing code here
    // branches on this.
    m_isSplitStreamMode = info->IfMultiCameras() || info->IfPublishMultiStream();
    {
        std::lock_guard lock(m_clientMutex);
        m_conferenceInfo = info;
    }
    m_hasConferenceInfo = true;
    p_parseRolePermissions(*info);
    {
        // Locked because isLocalAudioPublishAllowed copies the own participant from other threads.
        // The reads on this queue need no lock, since the writes happen on it as well.
        std::lock_guard lock(m_clientMutex);
        m_myselfParticipant = info->myself();
    }
    // The caller gets the channel before any participant or stream is added, so reports about
    // people do not reach it for a meeting it does not know yet. An answer without an own
    // participant still succeeds, with an empty user.
    if (onSuccess)
        onSuccess(p_createChannelInfo(*info),
                  m_myselfParticipant ? createUserInfo(*m_myselfParticipant) : engine::ZUVRTCUserInfo{});
    const std::string myUserId = m_myselfParticipant ? m_myselfParticipant->userId() : std::string();
    for (auto& p : info->participants()) {
        if (!p) continue;
        // The own user is found in the list by user id. The object from the list replaces the one
        // from myself() and gets the delegate, so role and name changes are followed on that
        // object. With no own id known, everybody in the list is added as another participant.
        if (!myUserId.empty() && p->userId() == myUserId) {
            {
                std::lock_guard lock(m_clientMutex);
                m_myselfParticipant = p;
            }
            p->setDelegate(shared_from_this());
        } else {
            addParticipant(p);
        }
    }
    // The participants come first so that a stream can find its publisher. A stream whose
    // publisher is not known waits in m_streamWithoutParticipant.
    for (auto& s : info->remoteStreams()) addRemoteStream(s);
    engine::ZuvRtcEngineDeviceDetect::setCanManipulateAdm(true);
    auto* a = adapter();
    // Live casting and recordings that began before the join bring no start event of their own, so
    // they are reported here as if they had just started.
    if (info->isInLivecasting() && a) a->onLiveStateChanged(1, 0);
    for (const auto& record : info->records()) {
        const std::string userId = getUserIdByParticipantId(record.owner);
        if (!a) break;
        if (record.type == "local")
            a->onLocalRecordingStateChanged(userId.c_str(), record.Id.c_str(), 0, 0);
        else
            a->onCloudRecordingStateChanged(userId.c_str(), record.Id.c_str(), 0, 0);
    }
    platform::timeMark("engine-subscribed");
    {
        // The result is kept in a variable so that it lasts until the block ends, across both the
        // reading and the replacing of m_micDiviceId. It is taken before m_deviceMutex, and the
        // two are released in reverse order.
        const auto choice = engine::ZuvRtcEngineDeviceDetect::holdMicrophoneChoice();
        std::lock_guard lock(m_deviceMutex);
        m_micDiviceId = engine::ZuvRtcEngineDeviceDetect::doCaptureAudio(m_micDiviceId);
    }
    platform::timeMark("engine-capture");
    // Must come before the publishing below: in split mode a room the host has silenced then
    // starts without the microphone stream, because m_shouldMuteAudio is true when it is tested.
    if (info->forceAudioMuted()) setShouldMuteAudio(true);
    if (m_isSplitStreamMode) {
        if (!m_shouldMuteAudio) publishLocalAudioStream();
        if (!m_shouldMuteVideo) publishLocalVideoStream({});
    } else {
        publishMixedStream();
    }
    if (info->isLocked() && a) a->onChannelLocked(true);
    if (!info->extension().empty() && a) a->onChannelExtension(info->extension().c_str());
    // Audio dumps are a developer switch: off unless asked for, and never written into the log
    // folder that the uploader sends.
    const int dump = ZUVApp::getInstance()->getIntForKey(QStringLiteral("APP/AUDIO_DUMP"));
    rtcLog("[p_audioDump] in:" + std::to_string(dump));
    if (dump == 1) startAudioDump();
}

// Reduces each role to one yes or no. An entry without a text "role" or an object "publish" is
// skipped, and a missing or non-boolean right counts as refused. A role with audio true and video
// false is stored as false, since both are needed. A role that is not stored at all is treated by
// the readers as having no right.
void ZuvRtcEngine::p_parseRolePermissions(const api::ZRTCConferenceInfo& info)
{
    for (const auto& role : info.roles()) {
        if (!role.isObject() || !role.isMember("role") || !role["role"].isString() ||
            !role.isMember("publish") || !role["publish"].isObject())
            continue;
        const auto& publish = role["publish"];
        const bool audio = publish["audio"].isBool() && publish["audio"].asBool();
        const bool video = publish["video"].isBool() && publish["video"].asBool();
        std::lock_guard lock(m_clientMutex);
        m_publishPermission[role["role"].asString()] = audio && video;
    }
}

// Copies the room's state into the plain structure given to the caller of the join. It is a
// picture of that moment; later changes reach the listener as separate events.
engine::ZUVRTCChannelInfo ZuvRtcEngine::p_createChannelInfo(const api::ZRTCConferenceInfo& info) const
{
    engine::ZUVRTCChannelInfo c;
    c.channelId = info.conferenceId();
    c.conferenceId = info.confID();
    c.owner = info.owner();
    c.createTime = info.createTime();
    c.extension = info.extension();
    c.forceAudioMuted = info.forceAudioMuted();
    c.allowUnmuteBySelf = info.allowUnmuteBySelf();
    c.isRecording = info.isRecording();
    c.isLocalRecording = info.isLocalRecording();
    c.isCloudRecording = info.isCloudRecording();
    c.isLiveCasting = info.isInLivecasting();
    c.isLocked = info.isLocked();
    c.isStage = info.ifStage();
    // Raised to zero before the cast, because a negative number would turn into a huge unsigned
    // one: -1 would become 18446744073709551615.
    c.linkNum = std::uint64_t(std::max<std::int64_t>(0, info.linkNum()));
    c.isMulticamera = info.IfMultiCameras();
    c.localRecordPermission = info.LocalRecordPermission();
    c.roomMode = info.mode();
    c.iGroupId = info.discussionGID();
    const std::string status = lower(info.discussionStatus());
    // Compared in lowercase, so "Started" gives 1 just as "started" does. An empty or unknown
    // status gives 0.
    c.discussionStatus = status == "started" ? 1 : status == "exited" ? 2 : status == "finished" ? 3 : 0;
    return c;
}

// Gives 1 for a presenter, 2 for any other participant, and 0 when there is no room or nobody in
// it has this user id. The loop does not stop at a match, so if a user is listed twice the later
// entry decides.
int ZuvRtcEngine::getClientRole(const std::string& userId)
{
    int role = 0;
    const auto info = infoCopy();
    if (!info) return 0;
    for (const auto& p : info->participants())
        if (p && p->userId() == userId) role = p->role() == "presenter" ? 1 : 2;
    return role;
}

// Starts a leave and returns before it is done. The engine ends when the leave is answered, when
// the client reports the matching disconnection, or when leaveTimeout has passed, whichever comes
// first.
void ZuvRtcEngine::leaveChannel(bool closeForAll)
{
    rtcLog("[leaveChannel] in " + std::to_string(closeForAll));
    // Set on the caller's thread, ahead of the posted work. Events already waiting on the queue
    // then see the leave: a disconnection with code 10013 is taken as its normal end, and a
    // reconnection is no longer announced.
    m_isLeaving = true;
    post([closeForAll](ZuvRtcEngine& e) {
        auto* rtc = ZUVRTCManager::shareInstance();
        if (rtc->screenCapture()) rtc->screenCapture()->stopCapture();
        e.unpublishLocalVideoStream({}, false);
        if (closeForAll) {
            // The answers to closing the room are only logged. The engine's end comes from the
            // disconnection that reports the closed room or, failing that, from the timeout below.
            if (auto client = e.conferenceClient())
                client->closeConferenceWithOnSuccess(
                    [] { rtcLog("close conference succeeded"); },
                    [](const api::ZRTCError& err) { rtcLog("close conference failed " + err.message); });
        } else {
            e.p_leaveConference();
        }
    });
    std::weak_ptr<ZuvRtcEngine> weak = weak_from_this();
    // Covers a server that does not answer. An engine that has ended by another way is left alone,
    // so the listener does not hear of the same leave twice.
    ZUVRTCManager::shareInstance()->engineWorkingQueue().postDelayed(leaveTimeout, [weak] {
        auto self = weak.lock();
        if (!self) return;
        rtcLog("timeout leave, " + std::to_string(self->m_lifeEnded));
        if (!self->adapter() || self->m_lifeEnded) return;
        self->adapter()->onLeaveChannel();
        self->doEndEngine();
    });
}

// Leaves the room, after first handing over the host's role when that is still open. m_nextHost is
// filled by doParticipantControl while a "setPresenter" request is unanswered, so leaving in that
// gap repeats the request and waits for its answer instead of going away with the handover
// undecided.
void ZuvRtcEngine::p_leaveConference()
{
    rtcLog("[p_leaveConference] leave conference");
    auto client = conferenceClient();
    if (!client) return;
    std::weak_ptr<ZuvRtcEngine> weak = weak_from_this();
    if (!m_nextHost.empty()) {
        Json::Value control(Json::objectValue);
        control["id"] = m_nextHost;
        control["operation"] = "setPresenter";
        control["data"]["track"] = "";
        auto then = [weak](bool ok) {
            if (auto self = weak.lock())
                self->post([ok](ZuvRtcEngine& e) {
                    // Cleared on success and on failure alike, before the second pass. That pass
                    // then finds no next host and goes on to the leave itself; left filled, it
                    // would ask for the same handover again and again.
                    e.m_nextHost.clear();
                    rtcLog(ok ? "doParticipantControl succeeded" : "doParticipantControl failed");
                    e.p_leaveConference();
                });
        };
        client->participantControl(
            control, [then] { then(true); }, [then](const api::ZRTCError&) { then(false); });
        return;
    }
    // A refused leave ends the engine just as an accepted one does; only the log line differs. The
    // adapter is told first, because the end clears it.
    auto done = [weak](bool ok, std::string message) {
        if (auto self = weak.lock())
            self->post([ok, message](ZuvRtcEngine& e) {
                rtcLog(std::string(ok ? "leave conference succeeded " : "leave conference failed ") +
                       message);
                if (auto* a = e.adapter()) a->onLeaveChannel();
                e.doEndEngine();
            });
    };
    client->leaveWithOnSuccess([done] { done(true, {}); },
                               [done](const api::ZRTCError& err) { done(false, err.message); });
}

// ---- connection events

void ZuvRtcEngine::conferenceClientDidRelogin(Client client, const api::ZRTCJson& info)
{
    rtcLog("[relogin] reconnecting:" + std::to_string(m_isReconnecting) +
           " lifeEnded:" + std::to_string(m_lifeEnded));
    if (m_lifeEnded) return;
    // The reconnection is marked on the working queue, where its report may still wait: it is
    // asked there, after it.
    post([client, info](ZuvRtcEngine& e) {
        if (!e.guardOk()) return;
        if (!e.m_isReconnecting) return rtcLog("[relogin] no reconnection: ignored");
        // A missing answer becomes a null value, which is not an object, so it counts as a relogin
        // that worked.
        const Json::Value v = info.value_or(Json::Value());
        // Only an unknown client ends it: any other answer (the new ticket as a JSON string, as a
        // server sends it) is a relogin that worked. A refusal the link cannot survive is the
        // disconnection that follows it.
        const bool unknownClient = v.isObject() && v["code"].isIntegral() && v["code"].asInt64() == 200003 &&
                                   v["reason"].isString() && v["reason"].asString() == "client does not exist";
        if (unknownClient) {
            rtcLog("should regenerate token and relogin again");
            // The order is fixed by doEndEngine: the screen share is stopped and the listener told
            // while the engine still has its client and adapter.
            e.stopPublishScreen();
            e.m_isReconnecting = false;
            e.m_isDisconnected = true;
            e.adapter()->onConnectionStateChanged(1, 12);
            e.doEndEngine();
            return;
        }
        if (client) {
            // A client given with the event replaces the held one; without one the current client
            // stays. The lock is for the readers of conferenceClient() on other threads.
            std::lock_guard lock(e.m_clientMutex);
            e.m_conferenceClient = client;
        }
        // Cleared before recoverOnLink: while it is true, recoverStream does not recover but puts
        // the stream back among those waiting for the link, and nothing would be republished.
        e.m_isReconnecting = false;
        e.adapter()->onConnectionStateChanged(4, 1);
        e.recoverOnLink();
    });
}

void ZuvRtcEngine::conferenceClientDidDisconnect(Client, const api::ZRTCConferenceError& error)
{
    // Held strongly: the loss must be handled even while the manager lets go of the engine.
    auto self = shared_from_this();
    ZUVRTCManager::shareInstance()->engineWorkingQueue().post([self, error] {
        ZuvRtcEngine& e = *self;
        if (!e.guardOk()) return;
        rtcLog("[disconnect] code:" + std::to_string(error.code) + " message:" + error.message +
               " leaving:" + std::to_string(e.m_isLeaving));
        // When the user is leaving, this code is the expected end of the meeting and is reported
        // as a leave, not as an error. The same code without a leave falls into the list below and
        // is reported as an error.
        if (e.m_isLeaving && error.code == 10013) {
            e.adapter()->onLeaveChannel();
            e.doEndEngine();
            return;
        }
        e.m_isReconnecting = false;
        e.m_isDisconnected = true;
        const auto code = error.code;
        // These codes end the engine with an error, even during a leave. Any other code is
        // reported as a lost connection and ends the engine only when nobody is leaving; during a
        // leave the end is left to the leave's own answer or its timeout.
        if (code == 10011 || code == 10012 || code == 10013 || code == 11013) {
            e.adapter()->onError(int(code), error.message.c_str());
            e.doEndEngine();
        } else if (!e.m_lifeEnded && !e.m_isLeaving) {
            e.adapter()->onConnectionStateChanged(5, 2);
            e.doEndEngine();
        }
        rtcLog("release conference client delegate");
        // Matters on the path that did not end the engine: the client stays until the leave is
        // finished but reports nothing more. After doEndEngine there is usually no client left to
        // find here.
        if (auto client = e.conferenceClient()) client->setDelegate(nullptr);
    });
}

// ---- conference state, host control, recordings and live broadcast (all on engine.working, in order)

namespace {
// The "track" of a device request or a forced mute; empty when missing or not text.
std::string trackOf(const api::ZRTCJson& body)
{
    if (!body || !body->isObject() || !(*body)["track"].isString()) return {};
    return (*body)["track"].asString();
}
}  // namespace

void ZuvRtcEngine::conferenceClientDidConferenceUpdate(Client, const api::ZRTCJson& update)
{
    if (!update || !update->isObject()) return;
    // The update is copied into the work, since the reference belongs to the caller and may be
    // gone when the queue gets to it.
    post([u = *update](ZuvRtcEngine& e) {
        if (!e.guardOk()) return;
        auto* a = e.adapter();
        // Only the first known key counts.
        if (u.isMember("audioMuted")) {
            const bool muted = u["audioMuted"].isBool() && u["audioMuted"].asBool();
            const bool self = u["allowUnmuteBySelf"].isBool() && u["allowUnmuteBySelf"].asBool();
            // A presenter keeps the microphone when everyone is silenced. While the own
            // participant is not known he is treated as no presenter, so the microphone closes.
            // The change for the whole room is reported below in either case.
            if (muted && (!e.m_myselfParticipant || e.m_myselfParticipant->role() != "presenter")) {
                a->onLocalMutedByHost(1);
                e.closeMicrophone();
            }
            a->onChannelAudioMuted(muted, self);
        } else if (u.isMember("lock")) {
            a->onChannelLocked(u["lock"].isBool() && u["lock"].asBool());
        } else if (u.isMember("inlivecast")) {
            a->onLiveStateChanged(u["inlivecast"].isBool() && u["inlivecast"].asBool() ? 1 : 0, 0);
        } else if (u.isMember("mode")) {
            // Here the extension is extra data of the mode change. That is why "mode" is tested
            // before "extension": the other way round, a mode change with an extension would be
            // reported as an extension only.
            const auto& ext = u["extension"];
            const bool forced = ext.isObject() && ext["forceMode"].isBool() && ext["forceMode"].asBool();
            a->onChannelMode(u["mode"].isString() ? u["mode"].asCString() : "", forced);
        } else if (u.isMember("extension")) {
            Json::StreamWriterBuilder builder;
            builder["indentation"] = "";
            // The whole update is passed on as compact text, with the "extension" key itself, not
            // only the value under it.
            a->onChannelExtension(Json::writeString(builder, u).c_str());
        } else if (u.isMember("recordPermission")) {
            a->onChannelRecordPrivilegeChanged(u["recordPermission"].isString() ? u["recordPermission"].asCString() : "");
        }
    });
}

void ZuvRtcEngine::conferenceClientDidRequestOpenDevice(Client, const api::ZRTCJson& request)
{
    const std::string track = trackOf(request);
    if (track.empty()) return;
    post([track](ZuvRtcEngine& e) {
        if (!e.guardOk()) return;
        rtcLog("[didRequestOpenDevice] track:" + track);
        if (track == "video") e.adapter()->onRequestOpenDevice(2);
        if (track == "audio") e.adapter()->onRequestOpenDevice(1);
    });
}

// The host turned off a device. In split mode the stream concerned is taken down; a mixed stream
// stays published and only loses its picture or its sound, because the other half still uses it.
void ZuvRtcEngine::conferenceClientDidControlledMute(Client, const api::ZRTCJson& control)
{
    const std::string track = trackOf(control);
    if (track.empty()) return;
    post([track](ZuvRtcEngine& e) {
        if (!e.guardOk()) return;
        rtcLog("[didControlledMute] track:" + track);
        auto* a = e.adapter();
        if (track == "video") {
            if (!e.m_isSplitStreamMode) return e.muteMixedStreamVideo(true);
            a->onLocalMutedByHost(2);
            e.unpublishLocalVideoStream({}, false);
        } else if (track == "audio") {
            // The computer's sound goes out through the microphone, so silencing the microphone
            // has to end that sharing too. The listener is told and the flag cleared, so that
            // doEndEngine does not end it a second time.
            a->onLoopbackCaptureStateChanged(0);
            e.m_isSharingDesktopAudio = false;
            if (auto* adm = engine::ZuvRtcEngineDeviceDetect::admManager()) adm->StopLoopbackCapture();
            if (e.m_isSplitStreamMode) a->onLocalMutedByHost(1);
            e.closeMicrophone();
        }
    });
}

void ZuvRtcEngine::conferenceClientDidRecordAdd(Client, const api::ZRTCConferenceRecord& record)
{
    post([record](ZuvRtcEngine& e) {
        if (!e.guardOk()) return;
        // Records name their owner by participant id, while the listener knows users. The id is
        // looked up on the queue, after any join or leave posted earlier has been handled.
        const std::string userId = e.getUserIdByParticipantId(record.owner);
        rtcLog("[didRecordAdd] id:" + record.Id + " owner:" + record.owner + " type:" + record.type + " user:" + userId);
        if (record.type == "local")
            e.adapter()->onLocalRecordingStateChanged(userId.c_str(), record.Id.c_str(), 0, 0);
        else
            e.adapter()->onCloudRecordingStateChanged(userId.c_str(), record.Id.c_str(), 0, 0);
    });
}

void ZuvRtcEngine::conferenceClientDidRecordLeft(Client, const api::ZRTCConferenceRecord& record)
{
    post([record](ZuvRtcEngine& e) {
        if (!e.guardOk()) return;
        rtcLog("[didRecordLeft] id:" + record.Id + " owner:" + record.owner + " type:" + record.type +
               " reason:" + record.reason);
        const std::string userId = e.getUserIdByParticipantId(record.owner);
        auto* a = e.adapter();
        if (record.type == "local")
            a->onLocalRecordingStateChanged(userId.c_str(), record.Id.c_str(), 1, 0);
        else
            a->onCloudRecordingStateChanged(userId.c_str(), record.Id.c_str(), 1, 0);
        // Compared in lowercase, so "NoSpace" matches as well. The listener hears that the
        // recording stopped first and then the reason, and only a recording made by the server
        // brings this error.
        if (lower(record.reason) == "nospace" && lower(record.type) == "server") a->onError(1829, "no space");
    });
}

void ZuvRtcEngine::conferenceClientDidLiveChanged(Client, const std::string& sourceId, const std::string& liveId,
                                                  const std::string& status, const std::string& reason)
{
    post([=](ZuvRtcEngine& e) {
        rtcLog("[didLiveChanged] source:" + sourceId + " live:" + liveId + " status:" + status + " reason:" + reason);
        auto* a = e.adapter();
        if (!a) return;
        // The three states exclude one another, so at most one report goes out. Any other status
        // is only logged.
        if (status == "ready") a->onLiveStateChanged(1, 0);
        if (status == "end") a->onLiveStateChanged(0, 0);
        if (status == "error") a->onLiveStateChanged(0, 5);
    });
}

// A media connection failed. The whiteboard stream is not republished like the others: it is taken
// down and reported as stopped, so that the meeting can start it anew. Every other stream goes
// through recoverStream under the key that recoveryKey gives for the session and stream.
void ZuvRtcEngine::conferenceClientDidPcChannelError(Client, const std::string& sessionId,
                                                     const std::string& streamId, std::int32_t type)
{
    post([sessionId, streamId, type](ZuvRtcEngine& e) {
        if (!e.guardOk()) return;
        rtcLog("[didPcChannelError] stream:" + streamId + " type:" + std::to_string(type) + " session:" + sessionId);
        auto& wb = e.m_whiteboardShareEntity;
        if (wb.stream && wb.stream->streamId() == streamId) {
            rtcLog("this is whiteboard stream");
            if (type != 3001) {
                e.stopWhiteboardStream();
            } else {
                if (auto c = ZUVRTCManager::shareInstance()->whiteboardCapture()) c->stopCapture();
                // The exchange makes the withdrawal happen once, even if the same failure is told
                // twice.
                if (e.m_isPublishWhiteboardShare.exchange(false)) e.withdrawPublication(wb);
                // Told stopped as it was told started: a meeting that still counted it sent would
                // never start it again, and the live would lose the board for good.
                if (auto* a = e.m_whiteboardAnnounced.exchange(false) ? e.adapter() : nullptr)
                    a->onLiveStreamStateChanged(0, 0);
            }
            // With one connection for every local stream, its failure takes the others down too.
            const std::string key = e.recoveryKey(sessionId, streamId);
            if (key != streamId) e.recoverStream(key);
            return;
        }
        e.recoverStream(e.recoveryKey(sessionId, streamId));
    });
}

// Media health of the local streams: a camera that sends nothing, a microphone that gives no data.
void ZuvRtcEngine::conferenceClientDidConferenceError(Client, const std::string& sessionId,
                                                      const std::string& streamId, std::int32_t type)
{
    // Held strongly: the report is handled even while the manager lets go of the engine.
    auto self = shared_from_this();
    ZUVRTCManager::shareInstance()->engineWorkingQueue().post([self, sessionId, streamId, type] {
        ZuvRtcEngine& e = *self;
        if (!e.guardOk()) return;
        rtcLog("[didConferenceError] stream:" + streamId + " session:" + sessionId + " type:" +
               std::to_string(type) + " report no data:" + std::to_string(e.m_shouldReportRecordingNoDataError));
        // A camera that sends nothing is looked for among the camera streams, which exist as
        // separate entities in split mode. A stream that is not one of them brings no report.
        if (type == 4003) {
            if (!e.m_isSplitStreamMode) return;
            for (const auto& v : e.m_videoEntities)
                if (v.stream && v.stream->streamId() == streamId) return e.adapter()->onError(1003, "");
        } else if (type == 4004 && e.m_shouldReportRecordingNoDataError.exchange(false)) {
            e.adapter()->onError(1017, "");
        }
    });
}

// Decides when a failed stream is tried again. The first failure is answered at once, the second
// after publishRetryDelay, the third after twice and the fourth after four times that delay. Past
// kPublishAttempts failures in a row the stream is given up. The count is held per stream, so one
// bad stream does not use up the attempts of another.
void ZuvRtcEngine::recoverStream(const std::string& streamId)
{
    requireWorkingQueue("recoverStream");
    if (m_isReconnecting) {
        rtcLog("[recoverStream] " + streamId + " waits for the link");
        // Without the link a new attempt could only fail and would use up the count. The stream is
        // noted once, however many failures it reports, and recoverOnLink takes it up.
        m_recoverOnLink.insert(streamId);
        return;
    }
    const int inARow = ++m_recoveries[streamId];
    if (inARow > kPublishAttempts) {
        rtcLog("[recoverStream] " + streamId + " failed " + std::to_string(inARow - 1) + " times: given up");
        // The count goes before giving up, so a stream published again later starts with all its
        // attempts.
        m_recoveries.erase(streamId);
        return p_recover(streamId, true);
    }
    if (inARow == 1) return p_recover(streamId, false);
    // The shift doubles the wait: 1 << (2 - 2) is 1 for the second failure, 1 << (3 - 2) is 2 for
    // the third. The engine may end during the wait, so it is held weakly and its state is asked
    // again when the time comes.
    std::weak_ptr<ZuvRtcEngine> weak = weak_from_this();
    ZUVRTCManager::shareInstance()->engineWorkingQueue().postDelayed(
        publishRetryDelay * (1 << (inARow - 2)), [weak, streamId] {
            auto self = weak.lock();
            if (self && !self->m_lifeEnded && self->adapter()) self->p_recover(streamId, false);
        });
}

void ZuvRtcEngine::recoverOnLink()
{
    requireWorkingQueue("recoverOnLink");
    // The list is taken out before the loop, so a retry that has to wait for the link again enters
    // a new list and not the one being walked. Extracting also removes the retry from the map
    // before it runs, so it may register itself anew; an id whose retry has gone gives an empty
    // handle and is skipped.
    for (const auto id : std::exchange(m_retriesOnLink, {}))
        if (auto retry = m_publishRetries.extract(id)) retry.mapped()(*this);
    for (const auto& streamId : std::exchange(m_recoverOnLink, {})) {
        // Failures from before the link was lost no longer count: recoverStream starts from one
        // again and therefore tries at once.
        m_recoveries.erase(streamId);
        recoverStream(streamId);
    }
}

// Tells whether a failed publication belongs to a stream that was being recovered, and reports it
// if so. A recovery leaves a count in m_recoveries; erasing it answers the question and also keeps
// the error from being reported twice. A stream without a count failed on an ordinary publication,
// and the answer is false.
bool ZuvRtcEngine::lostForGood(const std::shared_ptr<api::ZRTCLocalStream>& stream, int code, const char* what)
{
    if (m_publicationLost) return true;
    if (!stream || m_recoveries.erase(stream->streamId()) == 0) return false;
    rtcLog("[lostForGood] " + stream->streamId() + " not published again");
    if (auto* a = adapter()) a->onError(code, what);
    return true;
}

// Finds what the id stands for and republishes it, or takes it down when giveUp is set. The screen
// share is looked at first because it exists in both modes, then the streams of the current mode,
// and an id that matches none of them is looked up among the remote streams. The stream may have
// gone during a delayed retry; then only log lines remain.
void ZuvRtcEngine::p_recover(const std::string& streamId, bool giveUp)
{
    auto* a = adapter();
    auto same = [&](const LocalStreamEntity& entity) {
        return entity.stream && entity.stream->streamId() == streamId;
    };
    if (same(m_localShareEntity)) {
        if (giveUp) {
            stopPublishScreen();
            if (a) a->onError(kLocalVideoGivenUp, "screen");
            return;
        }
        rtcLog("republish share");
        if (a) a->onError(1801, "already in publishing");
        return republishShareStream();
    }
    if (m_isSplitStreamMode) {
        rtcLog("split stream mode");
        if (same(m_localAudioEntity)) {
            if (giveUp) {
                unpublishLocalAudioStream();
                if (a) a->onError(kLocalAudioGivenUp, "microphone");
                return;
            }
            rtcLog("republish audio");
            return republishLocalAudioStream();
        }
        for (const auto& v : m_videoEntities) {
            if (!same(v)) continue;
            if (giveUp) {
                // Copied before the unpublishing, because v refers into m_videoEntities, which
                // that call may change. The return below leaves the loop for the same reason.
                const std::string index = v.stream->videoDeviceID();
                unpublishLocalVideoStream(v.guid, false);
                // Stopped, not failed to start: the camera itself works.
                if (a) {
                    a->onLocalVideoStateChanged(index, 0, 0);
                    a->onError(kLocalVideoGivenUp, "camera");
                }
                return;
            }
            rtcLog("republish video");
            return republishLocalVideoStream(streamId);
        }
    } else if (same(m_localMixedEntity)) {
        if (giveUp) {
            // The camera goes on: the local recording keeps what it sees, and only the user
            // turns it off.
            withdrawPublication(m_localMixedEntity);
            m_isMixPublishing = false;
            if (a) {
                a->onLocalAudioStateChanged(3, 5);
                a->onError(kLocalVideoGivenUp, "media");
            }
            return;
        }
        rtcLog("republish mixed");
        m_isMixPublishing = false;
        return republishMixedStream();
    }
    rtcLog("can not find local stream");
    // A remote stream is not published from here, so recovering it means subscribing again.
    RemoteStreamEntity* r = findRemoteStreamEntity(streamId);
    if (!r) return rtcLog("can not find remote stream");
    if (giveUp) {
        // Only the subscription is dropped when a remote stream is given up. The entity stays in
        // the list, so the stream still belongs to its user and can be reported as unavailable.
        if (r->sub) r->sub->stop();
        r->sub.reset();
        r->isSubscribing = false;
        rtcLog("remote stream " + streamId + " left unsubscribed");
        return reportRemoteGivenUp(*r);
    }
    resubscribeRemoteEntity(streamId);
}

// Replaces the subscription of one remote stream. The old one is stopped and the subscribing mark
// cleared first, so the new subscription starts from the state of a stream just added. If the
// stream has left the room meanwhile, nothing happens.
void ZuvRtcEngine::resubscribeRemoteEntity(const std::string& streamId)
{
    requireWorkingQueue("resubscribeRemoteEntity");
    for (auto& r : m_remoteEntities) {
        if (!r.stream || r.stream->streamId() != streamId) continue;
        if (r.sub) r.sub->stop();
        r.sub.reset();
        r.isSubscribing = false;
        return subscribeRemoteEntity(r);
    }
}

void ZuvRtcEngine::conferenceClientDidReconnectServer(Client, const api::ZRTCConferenceError& error)
{
    post([error](ZuvRtcEngine& e) {
        rtcLog("[reconnect] " + error.message + " leaving:" + std::to_string(e.m_isLeaving));
        if (!e.guardOk()) return;
        // Only the start of a reconnection is handled here. The mark makes recoverStream hold back
        // failures, and conferenceClientDidRelogin clears it and reports the link as restored.
        // During a leave it is not set, since the link is being given up anyway.
        if (error.message == "reconnecting" && !e.m_isLeaving) {
            e.m_isReconnecting = true;
            e.adapter()->onConnectionStateChanged(4, 2);
        }
    });
}

void ZuvRtcEngine::conferenceClientDidNetworkStatus(
    Client, const std::vector<api::ZRTCConferenceNetworkStatusInfo>& items)
{
    post([items](ZuvRtcEngine& e) {
        for (const auto& item : items) {
            // Asked for each item, because a listener may end the engine from inside the report.
            // On this queue endEngine runs at once and clears the adapter in the middle of the
            // loop.
            if (!e.adapter()) return;
            const std::string userId = e.getUserIdByParticipantId(item.pid);
            e.adapter()->onNetworkQuality(userId.c_str(), int(item.networkStatus), 0);
        }
    });
}

// ---- remote stream events

void ZuvRtcEngine::conferenceClientDidAddStream(Client, std::shared_ptr<api::ZRTCRemoteStream> stream)
{
    post([stream](ZuvRtcEngine& e) {
        if (e.guardOk()) e.addRemoteStream(stream);
    });
}

void ZuvRtcEngine::conferenceClientDidRemovedStream(Client, const std::string& streamId)
{
    post([streamId](ZuvRtcEngine& e) {
        if (!e.guardOk()) return;
        rtcLog("[didRemovedStream] " + streamId);
        // A stream that went while it waited for its publisher is no stream to show him with later.
        if (std::erase_if(e.m_streamWithoutParticipant,
                          [&](const auto& s) { return s && s->streamId() == streamId; }) > 0)
            rtcLog("[didRemovedStream] it was waiting for its participant");
        e.removeStream(streamId);
    });
}

void ZuvRtcEngine::streamDidMute(std::shared_ptr<api::ZRTCRemoteStream> stream, api::ZRTCTrackKind kind)
{
    post([stream, kind](ZuvRtcEngine& e) {
        if (e.guardOk()) e.reportStreamMute(stream, kind, true);
    });
}

void ZuvRtcEngine::streamDidUnmute(std::shared_ptr<api::ZRTCRemoteStream> stream, api::ZRTCTrackKind kind)
{
    post([stream, kind](ZuvRtcEngine& e) {
        if (e.guardOk()) e.reportStreamMute(stream, kind, false);
    });
}

// Turns a mute or unmute of a remote track into the listener's reports: state 0 with reason 5 when
// muted, state 2 with reason 6 when it is back. A stream that is not held, for example one already
// removed, is ignored. The callers have checked the engine, so the adapter is used without a test.
void ZuvRtcEngine::reportStreamMute(const std::shared_ptr<api::ZRTCRemoteStream>& stream,
                                    api::ZRTCTrackKind kind, bool muted)
{
    if (!stream) return;
    const auto it = std::find_if(
        m_remoteEntities.begin(), m_remoteEntities.end(),
        [&](const RemoteStreamEntity& r) { return r.stream && r.stream->streamId() == stream->streamId(); });
    if (it == m_remoteEntities.end()) return;
    auto* a = adapter();
    const std::string userId = it->userId, streamId = it->stream->streamId();
    const int state = muted ? 0 : 2, reason = muted ? 5 : 6;
    // A stream whose video source is 2 is a screen share. Its picture has a report of its own, and
    // a change of its sound is not reported, so it is not mistaken for the user's microphone.
    const bool share = stream->source().video == 2;
    if (kind == api::ZRTCTrackKind::kAudio && !share) {
        a->onRemoteAudioStateChanged(userId.c_str(), streamId.c_str(), state, reason, 0);
        a->onUserMuteAudio(userId.c_str(), muted);
    } else if (kind == api::ZRTCTrackKind::kVideo && !share) {
        a->onRemoteVideoStateChanged(userId, streamId.c_str(), it->stream->videoDeviceID(), state, reason, 0);
        a->onUserMuteVideo(userId.c_str(), stream->videoDeviceID().c_str(), muted);
    } else if (kind == api::ZRTCTrackKind::kVideo && share) {
        a->onRemoteScreenCastStateChanged(userId, stream->videoDeviceID().c_str(), state, reason, 0);
    }
}

void ZuvRtcEngine::conferenceClientDidWhiteboardStreamsUpdate(Client, const api::ZRTCJson& streams)
{
    post([streams](ZuvRtcEngine& e) {
        if (!e.guardOk()) return;
        // Only a list that is missing or empty is reported, as the end of the whiteboard stream. A
        // list with entries brings no report.
        if (!streams || !streams->isArray() || streams->empty()) e.adapter()->onLiveStreamStateChanged(0, 0);
    });
}

// ---- participants

void ZuvRtcEngine::conferenceClientDidAddParticipant(Client,
                                                     std::shared_ptr<api::ZRTCConferenceParticipant> p)
{
    post([p](ZuvRtcEngine& e) {
        if (!e.guardOk() || !p) return;
        rtcLog("[didAddParticipant] " + p->participantId() + " " + p->userId());
        // The same user joined again under a new participant id: the old entry goes first.
        const auto old = std::find_if(e.m_participants.begin(), e.m_participants.end(),
                                      [&](const auto& m) { return m && m->userId() == p->userId(); });
        if (old != e.m_participants.end()) {
            rtcLog("user already exits, remove it first");
            // The participant is copied out before the erase, which invalidates the iterator while
            // the ids are still needed below.
            auto gone = *old;
            gone->setDelegate(nullptr);
            e.m_participants.erase(old);
            // Remembered so that a message from the old participant id, arriving after its entry
            // has gone, can still be given to its user in conferenceClientDidReceiveMessage.
            e.m_departedUserIds[gone->participantId()] = gone->userId();
            // Its streams go with it: left behind, they would stand for the user's new ones.
            e.removeStreamsOf(gone->participantId());
            e.adapter()->onUserOffline(gone->userId(), 0);
        }
        e.addParticipant(p);
    });
}

// The ids are collected first and removed afterwards, since removing a stream changes the list
// that the first loop walks.
void ZuvRtcEngine::removeStreamsOf(const std::string& participantId)
{
    std::vector<std::string> streams;
    for (const auto& r : m_remoteEntities)
        if (r.stream && r.stream->origin() == participantId) streams.push_back(r.stream->streamId());
    for (const auto& id : streams) removeStream(id);
}

void ZuvRtcEngine::participantDidLeave(std::shared_ptr<api::ZRTCConferenceParticipant> participant)
{
    post([participant](ZuvRtcEngine& e) {
        if (!e.guardOk() || !participant) return;
        const std::string pid = participant->participantId(), userId = participant->userId();
        // Only this participant's streams: the same user may be here again as another one.
        e.removeStreamsOf(pid);
        const auto it = std::find_if(e.m_participants.begin(), e.m_participants.end(),
                                     [&](const auto& p) { return p && p->participantId() == pid; });
        // Kept before the erase, because the answer is needed again for the report. Suppose a user
        // came back as p2 and p1 was removed then: when p1's leave arrives, held is false and p2
        // carries the same user id, so no second offline report goes out. When p2 leaves later,
        // held is true and the report is sent.
        const bool held = it != e.m_participants.end();
        if (held) {
            (*it)->setDelegate(nullptr);
            e.m_participants.erase(it);
        }
        e.m_departedUserIds[pid] = userId;
        std::erase_if(e.m_streamWithoutParticipant, [&](const auto& s) { return s && s->origin() == pid; });
        // One replaced by the user's new participant has been reported gone already.
        if (held || std::none_of(e.m_participants.begin(), e.m_participants.end(),
                                 [&](const auto& p) { return p && p->userId() == userId; }))
            e.adapter()->onUserOffline(userId, 0);
    });
}

namespace {
// A change without a named author counts as the participant's own here, as does one made by the
// local user. For such a change without an author, authorUserId gives an empty id.
bool changedBySelf(const api::ZRTCConferenceParticipant& p,
                   const std::shared_ptr<api::ZRTCConferenceParticipant>& me)
{
    const std::string by = p.updateBy();
    return by.empty() || (me && by == me->participantId());
}

// The user id of whoever made the participant's latest change: empty when the conference made it,
// the unknown-author mark when no participant of the meeting has that id.
std::string authorUserId(const ZuvRtcEngine& e, const api::ZRTCConferenceParticipant& p)
{
    const std::string by = p.updateBy();
    if (by.empty()) return {};
    const std::string user = e.getUserIdByParticipantId(by);
    return user.empty() ? std::string(ZUVSDK::kUnknownAuthorId) : user;
}

// The common way out for changes to a participant. It uses the adapter without a test, so callers
// check the engine first, and it must run on the working queue because the author is looked up
// among the participants.
void reportUpdate(ZuvRtcEngine& e, const api::ZRTCConferenceParticipant& p,
                  const std::shared_ptr<api::ZRTCConferenceParticipant>& me, const char* key, std::string value)
{
    e.adapter()->onUserInfoUpdatedBy(p.userId(), key, std::move(value), changedBySelf(p, me), authorUserId(e, p));
}
}  // namespace

void ZuvRtcEngine::participantDidNickNameUpdate(std::shared_ptr<api::ZRTCConferenceParticipant> p)
{
    post([p](ZuvRtcEngine& e) {
        if (e.guardOk() && p)
            reportUpdate(e, *p, e.m_myselfParticipant, "nickname", p->nickName());
    });
}

void ZuvRtcEngine::participantDidHandLyUpdate(std::shared_ptr<api::ZRTCConferenceParticipant> p)
{
    post([p](ZuvRtcEngine& e) {
        if (e.guardOk() && p)
            reportUpdate(e, *p, e.m_myselfParticipant, "handL", p->handL());
    });
}

void ZuvRtcEngine::participantDidExtensionUpdate(std::shared_ptr<api::ZRTCConferenceParticipant> p,
                                                 const api::ZRTCJson& update)
{
    if (!update) return;
    // Turned into text before the post, so the work holds its own copy and does not refer to the
    // caller's update.
    const std::string text = prettyJson(*update);
    post([p, text](ZuvRtcEngine& e) {
        if (e.guardOk() && p)
            reportUpdate(e, *p, e.m_myselfParticipant, "extension", text);
    });
}

void ZuvRtcEngine::participantDidPermissionUpdate(std::shared_ptr<api::ZRTCConferenceParticipant> p,
                                                  const api::ZRTCJson& update)
{
    if (!update || !update->isObject() || !(*update)["publish"].isObject() ||
        !(*update)["publish"].isMember("freeLayout"))
        return;
    // The update only tells that the right was touched. The value reported is the participant's
    // current one when the queue gets here, so two quick changes may both report the latest state.
    post([p](ZuvRtcEngine& e) {
        if (e.guardOk() && p)
            reportUpdate(e, *p, e.m_myselfParticipant, "freeLayout", p->freeLayout() ? "true" : "false");
    });
}

void ZuvRtcEngine::participantDidRoleUpdate(std::shared_ptr<api::ZRTCConferenceParticipant> p)
{
    post([p](ZuvRtcEngine& e) {
        if (e.m_isLeaving || !e.adapter() || e.m_lifeEnded || !p) return;
        rtcLog("[participantDidRoleUpdate] " + p->userId() + " " + p->role());
        reportUpdate(e, *p, e.m_myselfParticipant, "role", p->role());
        if (!e.m_myselfParticipant || p->userId() != e.m_myselfParticipant->userId()) return;
        // Read without the lock because the writes to this map are made on this same queue. A role
        // that is not in the map ends below, as one that may not publish.
        const auto role = e.m_publishPermission.find(p->role());
        if (role != e.m_publishPermission.end() && role->second) {
            // Put (back) on stage: the mixed stream goes out again; split tracks are asked for one by one.
            if (!e.isSplitStreamMode()) e.republishMixedStream();
            return;
        }
        // The new role may not publish: every local publication stops.
        e.stopAllpublishDuetoPermission();
    });
}

// ---- relays

void ZuvRtcEngine::conferenceClientDidSpeecherChanged(Client, const std::string& participantId)
{
    post([participantId](ZuvRtcEngine& e) {
        if (!e.guardOk()) return;
        // Looked up on the queue, where the list of participants is kept. A speaker who has left
        // or is not known gives an empty id and is not reported.
        const auto userId = e.getUserIdByParticipantId(participantId);
        if (!userId.empty()) e.adapter()->onActiveSpeaker(userId.c_str());
    });
}

void ZuvRtcEngine::conferenceClientDidEnableSpeecherAlert(Client, const std::string& participantId,
                                                          std::int64_t volume)
{
    post([participantId, volume](ZuvRtcEngine& e) {
        if (!e.guardOk()) return;
        const auto userId = e.getUserIdByParticipantId(participantId);
        if (!userId.empty()) e.adapter()->onAudioVolumeIndication(userId.c_str(), true, int(volume));
    });
}

void ZuvRtcEngine::conferenceClientDidUpdateSpeecher(Client, const std::string& participantId,
                                                     std::int64_t volume)
{
    post([participantId, volume](ZuvRtcEngine& e) {
        if (!e.adapter()) return;
        const auto userId = e.getUserIdByParticipantId(participantId);
        if (!userId.empty()) e.adapter()->onAudioVolumeIndication(userId.c_str(), true, int(volume));
    });
}

void ZuvRtcEngine::conferenceClientDidDisableSpeecherAlert(Client, const std::string& participantId)
{
    post([participantId](ZuvRtcEngine& e) {
        if (!e.adapter()) return;
        const auto userId = e.getUserIdByParticipantId(participantId);
        if (!userId.empty()) e.adapter()->onAudioVolumeIndication(userId.c_str(), false, 0);
    });
}

void ZuvRtcEngine::conferenceClientDidReceiveMessage(Client, const std::string& message,
                                                     const std::string& from, const std::string& to)
{
    post([message, from, to](ZuvRtcEngine& e) {
        if (!e.guardOk()) return;
        rtcLog("[didReceiveMessage] " + redactBody(message) + " from:" + from + " to:" + to);
        const std::string myPid = e.m_myselfParticipant ? e.m_myselfParticipant->participantId() : "";
        // The room also sends a message to "others" back to its sender. It is dropped here, so the
        // user does not receive his own words.
        if (from == myPid && to == "others") return rtcLog("message send by self");
        std::string userId = e.getUserIdByParticipantId(from);
        // One who has left still sent what he said here (a question the room gives a page opened
        // later); a sender never in the meeting cannot be attributed: dropped.
        if (const auto gone = e.m_departedUserIds.find(from); userId.empty() && gone != e.m_departedUserIds.end())
            userId = gone->second;
        if (userId.empty()) return rtcLog("message from unknown sender dropped");
        // The listener works with user ids, so "me" is replaced by the own user id. Any other
        // target is passed on as it came.
        const std::string target = to == "me" && e.m_myselfParticipant ? e.m_myselfParticipant->userId() : to;
        e.adapter()->onSignalingMessage(message.c_str(), userId.c_str(), target.c_str());
    });
}

void ZuvRtcEngine::conferenceClientDidFreeLayout(Client, const std::string& text)
{
    // The text is parsed only to find out who sent the layout. The listener receives the original
    // text unchanged, and a layout whose sender cannot be named is dropped.
    Json::Value parsed;
    const bool ok = parseJson(text, parsed);
    post([text, parsed, ok](ZuvRtcEngine& e) {
        if (!e.guardOk()) return;
        std::string userId;
        if (ok && parsed.isObject() && parsed["pid"].isString())
            userId = e.getUserIdByParticipantId(parsed["pid"].asString());
        if (userId.empty()) return rtcLog("free layout from unknown sender dropped");
        e.adapter()->onFreeLayoutDataReceived(userId.c_str(), text.c_str());
    });
}

// Runs directly on the calling thread, not on the working queue. The receiver takes the text in
// and says whether a file is complete or the transfer failed; any other outcome is not reported.
void ZuvRtcEngine::conferenceClientDidGetBlackboardSnap(Client, const std::string& text)
{
    engine::BlackboardSnapReceiver::Result result;
    {
        // The lock covers the receiver only. It is released before the adapter is called, so a
        // listener that takes its time does not hold up the next text.
        std::lock_guard lock(m_snapMutex);
        result = m_snap->take(text);
    }
    auto* a = adapter();
    if (!a) return;
    if (result.outcome == engine::BlackboardSnapReceiver::Outcome::Received)
        a->onSnapFileReceived("", result.path.toStdString().c_str());
    else if (result.outcome == engine::BlackboardSnapReceiver::Outcome::Failed)
        a->onSnapFileReceived("", "");  // no file: the transfer arrived damaged
}

namespace {
// Hands text of the room to the listener under a fixed kind. The null test is here because the
// callers do not check the engine, and the pointers passed are valid only during the call.
void relay(ZuvRtcEngine& e, ZUVSDK::IRtcSDKEventHandler* a, const char* kind, const std::string& text)
{
    (void)e;
    if (a) a->onOtherSignaling(kind, text.c_str());
}
}  // namespace

void ZuvRtcEngine::conferenceClientDidLogCommand(Client, const std::string& text)
{
    post([text](ZuvRtcEngine& e) { relay(e, e.adapter(), "logCommand", text); });
}
void ZuvRtcEngine::conferenceClientDidLink(Client, const std::string& text)
{
    post([text](ZuvRtcEngine& e) { relay(e, e.adapter(), "link", text); });
}
void ZuvRtcEngine::conferenceClientDidUnLink(Client, const std::string& text)
{
    post([text](ZuvRtcEngine& e) { relay(e, e.adapter(), "unlink", text); });
}
void ZuvRtcEngine::conferenceClientOnLinkStatus(Client, const std::string& text)
{
    post([text](ZuvRtcEngine& e) { relay(e, e.adapter(), "changeLink", text); });
}
void ZuvRtcEngine::conferenceClientDidBanLive(Client, const api::ZRTCJson& ban)
{
    if (!ban || !ban->isObject()) return;
    const std::string text = prettyJson(*ban);
    if (text.empty()) return;
    post([text](ZuvRtcEngine& e) { relay(e, e.adapter(), "LiveBan", text); });
}

// ---- free layout and messages

void ZuvRtcEngine::sendFreeLayout(const std::string& layout)
{
    post([layout](ZuvRtcEngine& e) {
        // A layout that was still waiting when the leave began is not sent any more.
        if (e.m_isLeaving) return;
        rtcLog("send layout:" + redactBody(layout));
        if (auto client = e.conferenceClient())
            client->sendFreeLayout(
                layout, [] { rtcLog("send layout succeeded"); },
                [](const api::ZRTCError&) { rtcLog("send layout failed"); });
    });
}

void ZuvRtcEngine::getFreeLayout()
{
    // On the queue the layouts leave by: the request goes out after those sent before it, so the
    // stored state it brings back holds them.
    post([](ZuvRtcEngine& e) {
        auto client = e.conferenceClient();
        if (!client) return;
        std::weak_ptr<ZuvRtcEngine> weak = e.weak_from_this();
        client->getFreeLayouts(
            "0.0.2",
            [weak](const std::optional<std::string>& text) {
                auto self = weak.lock();
                if (!self) return;
                self->post([text = text.value_or("")](ZuvRtcEngine& e) {
                    Json::Value parsed;
                    std::string userId;
                    // Unlike a layout pushed by the room, the answer is reported even when its
                    // author is unknown or the text is empty, then with an empty user id. The
                    // caller asked for it and is waiting for an answer.
                    if (parseJson(text, parsed) && parsed.isObject() && parsed["pid"].isString())
                        userId = e.getUserIdByParticipantId(parsed["pid"].asString());
                    if (auto* a = e.adapter()) a->onFreeLayoutDataReceived(userId.c_str(), text.c_str());
                });
            },
            [](const api::ZRTCError&) { rtcLog("[getFreeLayout] send freelayout failed"); });
    });
}

void ZuvRtcEngine::getBlackboardSnap(const std::string& snap, const std::string& layoutId)
{
    auto client = conferenceClient();
    if (!client) return;
    std::weak_ptr<ZuvRtcEngine> weak = weak_from_this();
    // A refused snapshot sends no file: the board, which waits for one before it replays the
    // batches it holds, is told there is none, as for a damaged transfer.
    client->getBlackboardSnap(
        snap, layoutId, [](const std::optional<std::string>&) {},
        [weak](const api::ZRTCError& error) {
            rtcLog("[getBlackboardSnap] refused:" + error.message);
            auto self = weak.lock();
            if (!self) return;
            self->post([](ZuvRtcEngine& e) {
                if (e.guardOk()) e.adapter()->onSnapFileReceived("", "");
            });
        });
}

void ZuvRtcEngine::sendMessage(const std::string& receiver, const std::string& message)
{
    rtcLog("[sendMessage] receiver:" + receiver + " content:" + redactBody(message));
    auto client = conferenceClient();
    if (!client) return;
    // Left unset, the message goes out by the overload without a recipient, as for an empty
    // receiver. "others" is passed as an empty recipient, and a user id is replaced by the
    // participant id the conference addresses people by.
    std::optional<std::string> to;
    if (receiver == "others") {
        to = std::string();
    } else if (!receiver.empty()) {
        const std::string pid = getParticipantIdByUserId(receiver);
        if (!pid.empty()) to = pid;
    }
    Json::Value envelope(Json::objectValue);
    envelope["type"] = "signaling";
    Json::Value data;
    // A message that is JSON itself is embedded as a value, so {"a":1} arrives as an object under
    // "data". Plain text such as hello is embedded as a string.
    envelope["data"] = parseJson(message, data) ? data : Json::Value(message);
    const std::string out = prettyJson(envelope);
    auto ok = [] { rtcLog("[sendMessage] succeeded"); };
    auto failed = [](const api::ZRTCError& err) { rtcLog("[sendMessage] failed:" + err.message); };
    if (to)
        client->send(out, *to, false, ok, failed);
    else
        client->send(out, false, ok, failed);
}

// ---- participant and conference control

void ZuvRtcEngine::updateParticipant(const std::string& userId, Json::Value data)
{
    post([userId, data](ZuvRtcEngine& e) mutable {
        auto client = e.conferenceClient();
        if (!client) return;
        const std::string pid = e.getParticipantIdByUserId(userId);
        if (pid.empty()) return;
        // Setting a member on a value that is neither null nor an object is an error in JsonCpp,
        // so anything else is replaced by an empty object first. The lambda is mutable because it
        // changes its own copy of the data.
        if (!data.isObject()) data = Json::Value(Json::objectValue);
        data["id"] = pid;
        std::weak_ptr<ZuvRtcEngine> weak = e.weak_from_this();
        client->updateParticipant(
            data, [] { rtcLog("updata name succeeded"); },
            [weak](const api::ZRTCError& err) {
                rtcLog("updateParticipant failed " + err.message);
                const std::string text = lower(err.message);
                auto self = weak.lock();
                // Of the refusals only this one reaches the user, and the whole text must match,
                // whatever its case. The adapter is asked for again because the engine may have
                // ended while the request was out.
                if (text == "hit linknum limit" && self && self->adapter())
                    self->adapter()->onError(1828, text.c_str());
            });
    });
}

void ZuvRtcEngine::updateParticipant(const std::string& userId, const std::string& key,
                                     const std::string& data)
{
    post([userId, key, data](ZuvRtcEngine& e) {
        auto client = e.conferenceClient();
        if (!client) return;
        const std::string pid = e.getParticipantIdByUserId(userId);
        if (pid.empty()) return;
        Json::Value body(Json::objectValue);
        body["id"] = pid;
        // The value is sent as a JSON string, even when it reads as a number or a boolean. Data of
        // other types goes through the overload that takes a JSON value.
        body[key] = data;
        client->updateParticipant(
            body, [] { rtcLog("updata name succeeded"); },
            [](const api::ZRTCError&) { rtcLog("updata name failed"); });
    });
}

void ZuvRtcEngine::dropparticipant(const std::string& userId, const std::string& message)
{
    post([userId, message](ZuvRtcEngine& e) {
        auto client = e.conferenceClient();
        const std::string pid = e.getParticipantIdByUserId(userId);
        if (!client || pid.empty()) return;
        Json::Value body(Json::objectValue);
        body["id"] = pid;
        body["msg"] = message;
        client->dropPartitipant(
            body, [] { rtcLog("dropparticipant succeeded"); },
            [](const api::ZRTCError&) { rtcLog("dropparticipant failed"); });
    });
}

void ZuvRtcEngine::doParticipantControl(const std::string& userId, const std::string& operation,
                                        const std::string& data)
{
    rtcLog("[doParticipantControl] uid:" + userId + " operation:" + operation + " data:" + data);
    post([userId, operation, data](ZuvRtcEngine& e) {
        auto client = e.conferenceClient();
        if (!client) return;
        const std::string pid = e.getParticipantIdByUserId(userId);
        // Kept while the request is unanswered, so that a leave in the meantime knows of the open
        // handover and finishes it first. Both answers clear it; after that p_leaveConference
        // leaves directly.
        if (!pid.empty() && operation == "setPresenter") e.m_nextHost = pid;
        Json::Value body(Json::objectValue);
        body["id"] = pid;
        body["operation"] = operation;
        body["data"]["track"] = data;
        std::weak_ptr<ZuvRtcEngine> weak = e.weak_from_this();
        auto answered = [weak](bool ok) {
            if (auto self = weak.lock())
                self->post([ok](ZuvRtcEngine& x) {
                    x.m_nextHost.clear();
                    rtcLog(ok ? "doParticipantControl succeeded" : "doParticipantControl failed");
                });
        };
        client->participantControl(
            body, [answered] { answered(true); }, [answered](const api::ZRTCError&) { answered(false); });
    });
}

void ZuvRtcEngine::updateConference(const Json::Value& data)
{
    rtcLog("[updateConference] in");
    if (auto client = conferenceClient())
        client->updateConference(
            data, [] { rtcLog("updateConference succeeded"); },
            [](const api::ZRTCError& err) { rtcLog("updateConference failed " + err.message); });
}

void ZuvRtcEngine::syncConferenceInfo()
{
    // Called from the workflow's threads; the own participant belongs to the working queue.
    post([](ZuvRtcEngine& e) {
        auto client = e.conferenceClient();
        // Without an own participant there is no id to ask with, which is the case until the join
        // has been answered. An ended engine has nothing to bring up to date.
        if (!client || !e.m_myselfParticipant || e.m_lifeEnded) return;
        // The answer is a snapshot: the client merges it into the room it keeps current, the one
        // the engine holds since the join, which later notices go on changing. Keeping the snapshot
        // would freeze the engine's view of the room (silence, recordings, participants).
        client->getConferenceInfoWithParticipantId(
            e.m_myselfParticipant->participantId(),
            [](std::shared_ptr<api::ZRTCConferenceInfo>) { rtcLog("syncConferenceInfo succeeded"); },
            [](const api::ZRTCError& err) { rtcLog("syncConferenceInfo failed " + err.message); });
    });
}

// Answers whether the user may open his microphone, from the strongest rule to the weakest: the
// host's silence, the participant's own right, the right of his role. In a silenced room that lets
// people speak up by themselves, a user without a right of his own is still allowed if his role is
// stored as true. Without an own participant the answer is no.
bool ZuvRtcEngine::isLocalAudioPublishAllowed()
{
    // The host silenced everyone and nobody may speak up by himself.
    if (const auto info = infoCopy(); info && info->forceAudioMuted() && !info->allowUnmuteBySelf()) return false;
    // Asked from the workflow's threads: the own participant and the roles' rights are copied
    // under the lock their writers take on the working queue.
    std::shared_ptr<api::ZRTCConferenceParticipant> myself;
    std::map<std::string, bool> permission;
    {
        // Only the copying happens under the lock. The questions to the participant come after it
        // is released, so the mutex is not held during calls into other code.
        std::lock_guard lock(m_clientMutex);
        myself = m_myselfParticipant;
        permission = m_publishPermission;
    }
    if (!myself) return false;
    if (myself->hasPublishAudioPermission()) return true;
    const auto role = permission.find(myself->role());
    return role != permission.end() && role->second;
}

}  // namespace zuv::rtc::native
