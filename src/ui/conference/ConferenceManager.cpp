/*
 * Stands between the application and the conferencing SDK: one singleton holds the SDK's service
 * and controller pointers, forwards calls to them and converts their strings to Qt's and back.
 * init stores the services and registers the receivers of their events; while a service is
 * missing, the queries that need it answer with a fixed fallback. onJoinedSuccess then fills the
 * state of the meeting, such as its id, the own user and the room mode, which later lookups and
 * ReJoinMeeting reuse, and reInit resets part of it for the next meeting. onMain carries work to
 * the main thread and drops it when its meeting session is over. Crash reports go out on a
 * detached thread that shares a counter with the manager, so that a quit can wait for it.
 */
#include "ConferenceManager.h"

#include <BreakoutHelper.h>
#include <QUIService.h>
#include <dispatch/MainQueue.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <thread>

#include <zuvsdk/IVideoSettingContext.h>

#include "AppConfig.h"
#include "AppData.h"
#include "BundleInfo.h"
#include "ConferencePrompts.h"
#include "ConferenceText.h"
#include "CrashReportConsent.h"
#include "MacHelper.h"
#include "analytics/SensorsDataInMeeting.h"
#include "util/MeetingSession.h"
#include "util/Singleton.h"

namespace {

// The text is looked up on each call, so the result follows the translators installed at that
// moment. Without a matching translation Qt gives back the source text itself.
QString translate(const char* context, const char* text)
{
    return QCoreApplication::translate(context, text);
}

// Time between two network quality reports, 10 seconds.
constexpr int kNetworkStatsMs = 10000;
// Greatest age at which newestCrashReport still takes a file, inclusive: 299 seconds counts, 300
// does not.
constexpr qint64 kCrashReportMaxAgeSeconds = 299;
// How long a quit waits for a crash report still on its way.
constexpr int kCrashUploadQuitWaitMs = 2000;

// The dump folder, fixed once known.
std::mutex g_folderLock;
// Empty means not resolved yet. appFolder reads and writes it under g_folderLock, since different
// threads may ask for the folder.
QString g_dumpFolder;

// Builds a product folder next to Qt's own application data folder, creates it and remembers the
// path in cache. With a data location of /data/App, the product Foo and the leaf dump, the result
// is /data/Foo/dump/.
QString appFolder(QString& cache, const QString& productName, const QString& leaf)
{
    std::lock_guard<std::mutex> guard(g_folderLock);
    // The first answer stays for the life of the process, even if productName differs in a later
    // call. A call made before init has set the product name therefore settles on the ZUVMeeting
    // folder.
    if (!cache.isEmpty()) return cache;
    const QString folderName = productName.isEmpty() ? QStringLiteral("ZUVMeeting") : productName;
    QDir dir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    dir.cdUp();
    dir.mkpath(folderName + QLatin1Char('/') + leaf);
    // cleanPath strips a trailing slash, so the slash is added after it. Callers can append a file
    // name directly.
    cache = QDir::cleanPath(dir.absoluteFilePath(folderName + QLatin1Char('/') + leaf)) + QLatin1Char('/');
    return cache;
}

// The newest crash report of this program in the crash folder, empty when none is recent enough.
QString newestCrashReport()
{
    const QString folder = MacHelper::getCrashFolder();
    const QString executable = MacHelper::getExecutableName();
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    QString best;
    qint64 bestTime = 0;
    // No sorting is needed, because the loop looks for the latest time itself.
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files, QDir::Unsorted);
    for (const QFileInfo& file : files) {
        // The folder can hold the reports of other programs. The executable's name may stand
        // anywhere in the file name, next to whatever else the system puts there.
        if (!file.fileName().contains(executable)) continue;
        const qint64 modified = file.lastModified().toSecsSinceEpoch();
        // The lower bound refuses files dated in the future, for instance after the clock was set
        // back. With now at 1000, a file from 701 has age 299 and is taken, one from 700 is too
        // old, and one from 1001 has age -1 and is refused. Of two files with the same time, the
        // one listed first wins.
        if (modified > bestTime && now - modified >= 0 && now - modified <= kCrashReportMaxAgeSeconds) {
            bestTime = modified;
            best = folder + QLatin1Char('/') + file.fileName();
        }
    }
    return best;
}

// Writes one line about a report that was found, and nothing when there is no log service or no
// path. It is a free function so that the upload thread can call it without the manager; the name
// in brackets is the same for both callers.
void logDetectedCrash(ZUVSDK::ILogService* log, const QString& path)
{
    if (!log || path.isEmpty()) return;
    // The bytes need a named variable, because the call below gets a raw pointer into them.
    const QByteArray line =
        QStringLiteral("[%1]:detect crash file:[%2]").arg(QStringLiteral("readCrashCallStack"), path).toUtf8();
    log->printfLog(static_cast<ZUVSDK::LOG_LEVEL>(3), line.constData());
}

// Reports an error on two ways: as an analytics event in every case, then to the log service if
// there is one. The result speaks for the log service alone, so false can come back although the
// event was added. The extra text goes only to the log service.
bool postErrorTo(ZUVSDK::ILogService* log, const QString& uid, const std::string& code, const std::string& message,
                 const std::string& extra)
{
    std::vector<EventProperty> properties{{"uid", uid.toStdString(), EVENT_VALUE_STRING},
                                          {"code", code, EVENT_VALUE_STRING},
                                          {"message", message, EVENT_VALUE_STRING}};
    SensorsDataInMeeting::addEvent("com_meeting_error_log", properties);
    if (!log) return false;
    return log->postErrorLog(code.c_str(), message.c_str(), extra.c_str());
}

}  // namespace

// Shared by the manager and its crash report uploads: an upload may outlive the manager.
struct ConferenceManager::CrashUploads {
    // Guards running. A waiter holds it while checking the count, so the last decrement cannot
    // slip in between the check and the wait.
    std::mutex lock;
    // Signalled each time an upload ends, whether or not it sent anything.
    std::condition_variable done;
    // Uploads begun and not yet ended. It is raised before the thread starts and lowered at the
    // thread's end.
    int running = 0;
};

// The language builds a local static once, even when several threads make the first call together.
// The object lives until the static objects are destroyed at exit.
ConferenceManager* ConferenceManager::getInstance()
{
    static ConferenceManager instance;
    return &instance;
}

ConferenceManager::ConferenceManager() : QObject(nullptr), m_crashUploads(std::make_shared<CrashUploads>())
{
    // The first caller may be an SDK thread; the manager's timer belongs to the main thread.
    if (QCoreApplication* app = QCoreApplication::instance())
        if (thread() != app->thread()) moveToThread(app->thread());
    m_networkStatsTimer = new QTimer(this);
    // Only the interval is set here. onJoinedSuccess starts the timer and leaveConference stops
    // it.
    m_networkStatsTimer->setInterval(kNetworkStatsMs);
    connect(m_networkStatsTimer, &QTimer::timeout, this, &ConferenceManager::reportNetworkStats);
}

ConferenceManager::~ConferenceManager()
{
    m_wrapperListeners.clear();
    // The automatic-live check reads the manager and signals through it; it never waits for the
    // main thread, so waiting for it here is short.
    waitForAutoLive();
    // A quit right after the join still sends the report, but never waits long for the network.
    std::unique_lock<std::mutex> lock(m_crashUploads->lock);
    // Returns at once when no upload is running, and otherwise after 2 seconds at the latest. An
    // upload that ends later still finds the lock and the counter, because its thread holds its
    // own shared pointer to them.
    m_crashUploads->done.wait_for(lock, std::chrono::milliseconds(kCrashUploadQuitWaitMs),
                                  [this] { return m_crashUploads->running == 0; });
}

// Hands out a copy made under the lock, so no caller keeps a reference to a string another thread
// may be replacing. It is empty until the own participant record has been read once.
std::wstring ConferenceManager::ownUserId() const
{
    std::lock_guard<std::mutex> guard(m_textLock);
    return m_ownUserId;
}

// Called wherever the own participant record is read: at the join, with each network report and in
// selfRecord. isMySelf and isSelfHost depend on the value kept here.
void ConferenceManager::setOwnUserId(const std::wstring& id)
{
    std::lock_guard<std::mutex> guard(m_textLock);
    m_ownUserId = id;
}

QString ConferenceManager::activeVideoUserId() const
{
    std::lock_guard<std::mutex> guard(m_textLock);
    return m_activeVideoUserId;
}

void ConferenceManager::setPrompts(std::shared_ptr<ConferencePrompts> prompts)
{
    m_prompts = std::move(prompts);
}

void ConferenceManager::onMain(std::function<void()> fn)
{
    // The session the event came in, taken here on the SDK's thread: a reset handled on the main
    // thread before the hop runs would else let it through as the new session's.
    const quint64 session = MeetingSession::current();
    // The session is compared when the posted function runs, not when it is queued. Work queued in
    // session 4 that comes up after session 5 has begun is dropped without a log line, so nothing
    // that must happen in any case belongs here.
    zuv::platform::MainQueue::post([session, fn = std::move(fn)] {
        if (MeetingSession::isCurrent(session)) fn();
    });
}

// Has no session check, for work that must still run after the meeting it came from is over.
void ConferenceManager::onMainAnySession(std::function<void()> fn)
{
    zuv::platform::MainQueue::post(std::move(fn));
}

// --- instance, initialisation and wiring ------------------------------------------------------------

void ConferenceManager::init(const ZUVSDK::tagInitParam& param, const ZUVSDK::tagSDKEngine& engine)
{
    m_language = param.language;
    QString environment = fromWide(param.strEnvironment);
    // Two names are translated into those the configuration uses: pre becomes preproduction and
    // release becomes product. Any other name passes through unchanged.
    if (environment == QLatin1String("pre"))
        environment = QStringLiteral("preproduction");
    else if (environment == QLatin1String("release"))
        environment = QStringLiteral("product");
    m_environment = environment;
    // The configuration's server settings default to this environment.
    AppConfig::setDefaultEnvironment(environment);
    // The cache, thumbnail and dump folders take their name from this, so it has to be set before
    // the first of those paths is asked for.
    m_productName = fromWide(param.strAppName);

    // These are plain pointers and nothing here deletes them. The engine's services must stay
    // alive for as long as the manager is used.
    m_logService = engine.logService;
    m_authService = engine.authService;
    m_settingService = engine.settingService;
    m_meetingService = engine.meetingService;
    m_customizedUIMgr = engine.customizedUIMgr;

    // All controllers are cleared first, so that a second init with an engine that has no meeting
    // service does not keep the controllers of the earlier one.
    m_participantsController = nullptr;
    m_videoController = nullptr;
    m_audioController = nullptr;
    m_shareController = nullptr;
    m_chatController = nullptr;
    m_recordingController = nullptr;
    m_liveStreamController = nullptr;
    m_syncController = nullptr;
    m_breakoutController = nullptr;
    if (m_meetingService) {
        // Makes the manager the receiver of the meeting service's events. setMeetingEventHandler
        // can name another one later.
        m_meetingService->setEvent(this);
        m_participantsController = m_meetingService->getMeetingParticipantsController();
        m_videoController = m_meetingService->getMeetingVideoController();
        m_audioController = m_meetingService->getMeetingAudioController();
        m_shareController = m_meetingService->getMeetingShareController();
        m_chatController = m_meetingService->getMeetingChatController();
        m_recordingController = m_meetingService->getMeetingRecordingController();
        m_liveStreamController = m_meetingService->getMeetingLiveStreamController();
        m_syncController = m_meetingService->getMeetingSyncController();
        m_breakoutController = m_meetingService->GetMeetingBreakoutRoomsController();
    }
    if (m_participantsController) m_participantsController->setEvent(this);
    if (m_videoController) m_videoController->setEvent(this);
    if (m_audioController) m_audioController->setEvent(this);
    if (m_shareController) m_shareController->setEvent(this);
    // The settings service can exist without its audio or video part, so each is checked on its
    // own.
    if (m_settingService) {
        if (auto* audio = m_settingService->getAudioSettings()) audio->setAudioDeviceEvent(this);
        if (auto* video = m_settingService->getVideoSettings()) video->setVideoDeviceEvent(this);
    }
    if (m_chatController) m_chatController->setEvent(this);
    if (m_recordingController) m_recordingController->setEvent(this);
    if (m_syncController) m_syncController->setEvent(this);
    if (m_liveStreamController) m_liveStreamController->setEvent(this);
    // The container comes back through the pointer argument. Until it is set, createVideoElement
    // and destroyVideoElement do nothing.
    if (m_customizedUIMgr) m_customizedUIMgr->createVideoContainer(&m_videoContainer);
    // Breakout room events go to the helper's own receiver, not to the manager. Without a helper
    // or its receiver none is registered.
    if (m_breakoutController)
        if (BreakoutHelper* helper = BreakoutHelper::getInstance())
            if (auto* event = helper->breakoutEvent()) m_breakoutController->setEvent(event);
}

// Forgets the video container, after which createVideoElement and destroyVideoElement have no
// effect, and drops the wrapper listeners.
void ConferenceManager::unInit()
{
    m_customizedUIMgr = nullptr;
    m_videoContainer = nullptr;
    m_wrapperListeners.clear();
}

// Resets what belongs to one meeting before the next begins. The app name and the meeting id are
// caches: once empty, getAppName and getMeetingID ask the SDK again. The own user's id and name
// and the attendee key stay until the next join overwrites them.
void ConferenceManager::reInit()
{
    m_appName.clear();
    m_meetingId.clear();
    {
        std::lock_guard<std::mutex> guard(m_textLock);
        // Cleared under the same lock that activeVideoUserId takes, as a reader on another thread
        // may be copying it.
        m_activeVideoUserId.clear();
    }
    m_videoLocked = false;
    m_reconnecting = false;
    // The mode that holds until the join reads the real one from the meeting information.
    m_roomMode = 1;
    // Marks the next join as that of a new meeting, so onJoinedSuccess sets the live to include
    // the board again.
    m_joinCompleted = false;
    // The device module outlives the meeting: computer audio the last meeting disconnected would
    // leave this one unheard, with its microphone swapped for the join-audio button.
    if (!Singleton<AppData>::instance()->pcAudioConnected) {
        if (m_audioController) m_audioController->connectComputerAudio();
        if (QUIService* ui = QUIService::getInstance()) ui->notifyPCAudioConnected();
    }
}

QString ConferenceManager::currentLanguage() const
{
    return m_language == 2 ? QStringLiteral("zh-CN") : QStringLiteral("en-US");
}

// Lines written before init has supplied a log service are dropped, not kept for later.
void ConferenceManager::outputLog(int level, const QString& text)
{
    if (!m_logService) return;
    const QByteArray utf8 = text.toUtf8();
    m_logService->printfLog(static_cast<ZUVSDK::LOG_LEVEL>(level), utf8.constData());
}

// Gives the meeting service's events to another receiver than the manager, which init registered.
// The receivers of the single controllers are not touched.
void ConferenceManager::setMeetingEventHandler(ZUVSDK::IMeetingServiceEvent* handler)
{
    if (m_meetingService) m_meetingService->setEvent(handler);
}

void ConferenceManager::setMeetingReconnecting(bool reconnecting)
{
    outputLog(2, QStringLiteral("[%1],reconnecting:%2.")
                     .arg(QStringLiteral("setMeetingReconnecting"))
                     .arg(reconnecting ? 1 : 0));
    m_reconnecting = reconnecting;
}

// Stores the mode and, when the local user asked for it and is a host, passes it on to the meeting
// service. A call with byUser false only records a change made elsewhere, so it is not sent out
// again. From mode 1, a host's call with 2 stores 2 and sends it; the same call by another member
// just stores 2.
void ConferenceManager::changeRoomMode(int mode, bool notify, bool byUser)
{
    // A repeated mode ends here, so it is neither stored nor sent twice.
    if (mode == m_roomMode.load()) return;
    m_roomMode = mode;
    if (byUser && isSelfHost() && m_meetingService)
        m_meetingService->changeRoomMode(static_cast<ZUVSDK::RoomMode>(mode), notify);
}

void ConferenceManager::switchDisplayMode(ZUVSDK::DisplayMode) {}

bool ConferenceManager::isNetworkStatsRunning() const
{
    return m_networkStatsTimer->isActive();
}

void ConferenceManager::reportNetworkStats()
{
    // The timer can fire while there is no own record, for instance around a reconnect. That round
    // is skipped and the next one tries again.
    if (!m_participantsController) return;
    ZUVSDK::IParticipantInfo* self = m_participantsController->getMyself();
    if (!self) return;
    // Keeps the cached own id in step with the participant record, which isMySelf and isSelfHost
    // rely on.
    setOwnUserId(wideOrEmpty(self->getUserId()));
    std::vector<EventProperty> properties{
        {SensorsDataInMeeting::meeting_id_key, SensorsDataInMeeting::meeting_id, EVENT_VALUE_STRING},
        {"network_status", std::to_string(self->getNetworkQuality()), EVENT_VALUE_NUMBER}};
    SensorsDataInMeeting::addEvent("com_meeting_network_stats", properties);
}

// --- join completion, rejoin and leave ------------------------------------------------------------

void ConferenceManager::onJoinedSuccess()
{
    // With consent this only starts a background thread, so the join goes on without waiting for
    // the file or the network. It happens on every join, a rejoin included.
    startCrashUpload();
    // Holds when the service has no meeting information; otherwise the meeting's own mode replaces
    // it just below.
    m_roomMode = 1;
    AppData* appData = Singleton<AppData>::instance();
    QString meetingName;
    if (m_meetingService && m_meetingService->getMeetingInfo()) {
        m_roomMode = m_meetingService->getMeetingInfo()->getAppMode();
        // Kept for getMeetingID and for ReJoinMeeting, which reads the field itself.
        m_meetingId = fromWide(m_meetingService->getMeetingInfo()->getConferenceId());
        meetingName = fromWide(m_meetingService->getMeetingInfo()->getName());
        appData->maxMembers = m_meetingService->getMeetingInfo()->getMaxNum();
        m_attendeeKey = fromWide(m_meetingService->getMeetingInfo()->getAttendeeKey());
        bool ok = false;
        const quint64 created =
            fromWide(m_meetingService->getMeetingInfo()->getCreateTime()).toULongLong(&ok, 10);
        // The creation time arrives as text. Text that is not a plain decimal number, or one too
        // large for 64 bits, leaves ok false and stores 0, and getUserJoinTime then gives 0 for
        // the host and the local user.
        appData->meetingCreateTime = ok ? created : 0;
    }
    QString meetingUid;
    if (m_participantsController) {
        if (ZUVSDK::IParticipantInfo* self = m_participantsController->getMyself()) {
            setOwnUserId(wideOrEmpty(self->getUserId()));
            m_ownUserName = fromWide(self->getUserName());
            meetingUid = fromWide(self->getMeetingUid());
            appData->selfThirdPartyUid = fromWide(self->getThirdPartyUid());
        }
    }
    // The live takes the meeting's name. Without one it is named after the user: Ann gives "Ann's
    // Live" in English, and when the user name is empty too, the user's meeting uid takes its
    // place.
    if (!meetingName.isEmpty())
        m_liveStreamInfo.name = toWide(meetingName);
    else
        m_liveStreamInfo.name = toWide(translate("ConferenceManager", "%1's Live")
                                           .arg(m_ownUserName.isEmpty() ? meetingUid : m_ownUserName));
    // Starting a running timer would begin its interval anew, so on a rejoin the report already
    // due is left alone.
    if (!m_networkStatsTimer->isActive()) m_networkStatsTimer->start();
    // Each meeting's live publishes the window with the board until its menu says otherwise; a rejoin
    // of the same meeting (no new meeting window, no reInit) keeps what the user chose.
    if (!m_joinCompleted) appData->liveWithBoard = true;
    // Set only after the check above, which needs the old value to tell a first join from a
    // rejoin.
    m_joinCompleted = true;
    if (ZUVSDK::ITenantInfo* info = tenant()) {
        const QString colour = fromWide(info->getClrVideoBk());
        // An empty colour leaves the one already in use, so a tenant without its own background
        // does not wipe it.
        if (!colour.isEmpty()) appData->videoBackgroundColor = colour;
        appData->liveLayout = info->isLiveLayout();
    }
}

// Stops the network reports and leaves with the given command. Without a meeting service nothing
// is changed, not even the timer.
void ConferenceManager::leaveConference(ZUVSDK::LeaveMeetingCmd cmd, std::wstring reason)
{
    if (!m_meetingService) return;
    if (m_networkStatsTimer->isActive()) m_networkStatsTimer->stop();
    // From here on getMeetingID asks the SDK again instead of naming the meeting being left.
    m_meetingId.clear();
    m_meetingService->leave(cmd, reason.c_str());
}

// Joins the same meeting again with the id, user name and attendee key kept from the last join. It
// needs m_meetingId still filled, and both leaveConference and reInit clear it, so it serves a
// meeting that was interrupted, not one that was left.
void ConferenceManager::ReJoinMeeting()
{
    if (!m_meetingService) return;
    // The join parameters hold raw pointers into these three strings, so the strings must be named
    // locals that live until join has returned.
    const std::wstring meetingId = toWide(m_meetingId);
    const std::wstring userName = toWide(m_ownUserName);
    const std::wstring attendeeKey = toWide(m_attendeeKey);
    AppData* appData = Singleton<AppData>::instance();
    ZUVSDK::tagMeetingJoinParam param;
    param.meetingId = meetingId.c_str();
    param.userName = userName.c_str();
    param.attendeeKey = attendeeKey.c_str();
    // The mute flags carry over, so a user who had the camera or microphone off does not come back
    // with it on.
    param.videoOff = appData->selfVideoMuted ? 1 : 0;
    param.audioOff = appData->selfAudioMuted ? 1 : 0;
    outputLog(2, QStringLiteral("[%1],audio:%2,video:%3.")
                     .arg(QStringLiteral("ReJoinMeeting"))
                     .arg(appData->selfAudioMuted ? 1 : 0)
                     .arg(appData->selfVideoMuted ? 1 : 0));
    m_meetingService->join(param);
}

void ConferenceManager::initDefaultProductMode()
{
    // The field is written directly, not through changeRoomMode, so nothing is sent to the meeting
    // service.
    m_roomMode = 1;
    if (m_meetingService)
        if (ZUVSDK::IMeetingInfo* info = m_meetingService->getMeetingInfo()) m_roomMode = info->getAppMode();
}

// Answers in two steps: the SDK's status must be one of those listed, and on the main thread the
// application's own flag must not say that the meeting has ended.
bool ConferenceManager::isInMeeting()
{
    if (!m_meetingService) return false;
    switch (m_meetingService->getMeetingStatus()) {
        // Waiting for the host and reconnecting count as being in the meeting, as do both the
        // locked and the unlocked state.
        case ZUVSDK::MEETING_STATUS_WAITINGFORHOST:
        case ZUVSDK::MEETING_STATUS_INMEETING:
        case ZUVSDK::MEETING_STATUS_RECONNECTING:
        case ZUVSDK::MEETING_STATUS_LOCKED:
        case ZUVSDK::MEETING_STATUS_UNLOCKED:
            break;
        default:
            return false;
    }
    // The meeting-ended flag lives on the main thread's application data.
    if (zuv::platform::MainQueue::isMainThread()) return !Singleton<AppData>::instance()->meetingLeft;
    // Off the main thread the flag is not read, so the answer rests on the SDK's status alone.
    return true;
}

ZUVSDK::MeetingStatus ConferenceManager::getMeetingStatus()
{
    return m_meetingService ? m_meetingService->getMeetingStatus() : ZUVSDK::MEETING_STATUS_INMEETING;
}

// --- shared lookups -----------------------------------------------------------------------------

ZUVSDK::ITenantInfo* ConferenceManager::tenant()
{
    return m_meetingService ? m_meetingService->getTenantInfo() : nullptr;
}

// Besides returning the own record it refreshes the cached own id. A caller that needs only the id
// can use ownUserId, which does not ask the SDK.
ZUVSDK::IParticipantInfo* ConferenceManager::selfRecord()
{
    if (!m_participantsController) return nullptr;
    ZUVSDK::IParticipantInfo* self = m_participantsController->getMyself();
    if (self) setOwnUserId(wideOrEmpty(self->getUserId()));
    return self;
}

ZUVSDK::IParticipantInfo* ConferenceManager::recordOf(const std::wstring& userId)
{
    return m_participantsController ? m_participantsController->getByUserID(userId.c_str()) : nullptr;
}

// Looks the user up by the cached id, so it depends on that id having been filled by a join, a
// network report or selfRecord.
bool ConferenceManager::isSelfHost()
{
    ZUVSDK::IParticipantInfo* self = recordOf(ownUserId());
    return self && self->isHost();
}

bool ConferenceManager::isMySelf(const std::wstring& userId)
{
    return isMySelf(QString::fromStdWString(userId));
}

bool ConferenceManager::isMySelf(const QString& userId)
{
    // Before the own id is known it is empty too, and an empty argument would then match it and
    // pass for the local user.
    if (userId.isEmpty()) return false;
    // Case does not matter here: ab12 and AB12 are the same user.
    return userId.compare(QString::fromStdWString(ownUserId()), Qt::CaseInsensitive) == 0;
}

// --- tenant feature checks ------------------------------------------------------------------------

#define TENANT_ANSWER(name, type, fallback, expr) \
    type ConferenceManager::name()                \
    {                                             \
        ZUVSDK::ITenantInfo* info = tenant();     \
        return info ? (expr) : (fallback);        \
    }

// Each line defines one method that asks the tenant record anew on every call and returns the
// third argument when there is no record. The expression runs only with a record at hand. Mind the
// fallback when adding one: canShowLiveStatus and canShowLiveControl read the same flag, yet
// without a record the first answers true and the second false.
TENANT_ANSWER(canShowLiveStatus, bool, true, info->isShowLivestatus())
TENANT_ANSWER(canShowLiveControl, bool, false, info->isShowLivestatus())
TENANT_ANSWER(isAutoLiveEnabled, bool, false, info->isAutoLive())
TENANT_ANSWER(isOpenLive, bool, false, info->isLiveMode())
TENANT_ANSWER(linkRequestMax, int, 100, info->getLinkReqMax())
TENANT_ANSWER(isLinkInEnabled, bool, false, info->isLinkSupported())
TENANT_ANSWER(shouldStopLiveBeforeSetHost, bool, false, info->isStopLiveBeforeSetHost())
// The tenant record keeps the member list on in every meeting.
TENANT_ANSWER(isMemberListEnabled, bool, true, true)
TENANT_ANSWER(isToolBoxEnabled, bool, true, !info->isLiveMode())
TENANT_ANSWER(canShowAppTitle, bool, true, info->isWindowTitle())
TENANT_ANSWER(canShowMeetingDuration, bool, true, info->isDuration())
TENANT_ANSWER(canShowMeetingID, bool, false, info->isConferenceId())
TENANT_ANSWER(isInvitationEnabled, bool, true, info->isInvite())
TENANT_ANSWER(canFeedback, bool, false, info->isFeedback())
TENANT_ANSWER(getFeedbackUrl, QString, QString(), fromWide(info->getFeedbackUrl()))
TENANT_ANSWER(isBrushEnabledWithAuthorize, bool, false, info->isAuthorize())
TENANT_ANSWER(isMultiCamerasEnabled, bool, true, info->isMultiCamera())
TENANT_ANSWER(isAutoAdjustMicEnabled, bool, false, info->isAutoAdjustMic())
TENANT_ANSWER(maxVideoNumPerPage, int, 9, info->getMaxVideoNumPerPage())
TENANT_ANSWER(getMaxVideoNumPerPageInFloat, int, 4, info->getMaxVideoNumInFloat())
TENANT_ANSWER(ifFHDVideoSupport, bool, false, info->isFhdVideo())
TENANT_ANSWER(canFullscreenProjector, bool, false, info->isFullscreenProjector())
TENANT_ANSWER(canSwitchTo3D, bool, false, info->is3d())
TENANT_ANSWER(productType, int, 0, info->getProductType())
TENANT_ANSWER(tenantId, QString, QString(), fromWide(info->getTenantId()))
TENANT_ANSWER(supportMultiRoomMode, bool, false, info->isAppModeSwitch())

#undef TENANT_ANSWER

void ConferenceManager::setChatToolEnabledQuery(std::function<bool()> query)
{
    m_chatToolEnabled = std::move(query);
}

bool ConferenceManager::isMeetingChatEnabled()
{
    ZUVSDK::ITenantInfo* info = tenant();
    // A meeting in live mode has no meeting chat, whatever the chat tool says. Without a tenant
    // record the answer is no as well.
    if (!info || info->isLiveMode()) return false;
    // The query is tested first, because calling an empty std::function throws. Until
    // setChatToolEnabledQuery has been called, chat counts as off.
    return m_chatToolEnabled && m_chatToolEnabled();
}

QString ConferenceManager::getMoxAppID()
{
    return m_authService ? QString::fromStdString(m_authService->getMoxAppID()) : QString();
}

QString ConferenceManager::getAppName()
{
    // Only a name that is not empty is kept. As long as the tenant is missing or has no name,
    // every call asks again.
    if (m_appName.isEmpty())
        if (ZUVSDK::ITenantInfo* info = tenant()) m_appName = fromWide(info->getAppName());
    return m_appName;
}

// Tells whether a module may be used. Three depend on the tenant or the chat tool and two are
// always refused; any number not listed counts as valid, so a new module is on until a case here
// says otherwise.
bool ConferenceManager::isMeetingModuleValid(int module)
{
    switch (module) {
        case MODULE_CHAT:
            return isMeetingChatEnabled();
        case MODULE_LINK:
            return isLinkInEnabled();
        case MODULE_MEMBER_LIST:
            return isMemberListEnabled();
        case MODULE_5:
            return true;
        case MODULE_6:
        case MODULE_WHITEBOARD:
            return false;
        default:
            return true;
    }
}

bool ConferenceManager::IsMeetingPluginEnabled()
{
    bool ok = false;
    const int version =
        Singleton<AppConfig>::instance()->GetServerStringValue(QStringLiteral("config_version")).toInt(&ok);
    // The version is configured as text. A missing value or one that is not a whole number leaves
    // ok false and turns plugins off: 5 enables them, while 4 and 5.1 do not.
    return ok && version > 4;
}

// --- meeting, account and folder queries ----------------------------------------------------------

ZUVSDK::IMeetingInfo* ConferenceManager::getMeetingInfo()
{
    return m_meetingService ? m_meetingService->getMeetingInfo() : nullptr;
}

QString ConferenceManager::getMeetingID()
{
    // Filled on first need and kept until leaveConference or reInit clears it. An empty answer is
    // not kept, so a call made too early does no harm to later ones.
    if (m_meetingId.isEmpty())
        if (ZUVSDK::IMeetingInfo* info = getMeetingInfo()) m_meetingId = fromWide(info->getConferenceId());
    return m_meetingId;
}

QString ConferenceManager::getRoomID()
{
    ZUVSDK::IMeetingInfo* info = getMeetingInfo();
    return info ? fromWide(info->getRoomId()) : QString();
}

QString ConferenceManager::getMeetingDomain()
{
    ZUVSDK::IMeetingInfo* info = getMeetingInfo();
    return info ? fromWide(info->getMeetingServer()) : QString();
}

QString ConferenceManager::getMeetingCreatorName()
{
    ZUVSDK::IMeetingInfo* info = getMeetingInfo();
    return info ? fromWide(info->getUserName()) : QString();
}

bool ConferenceManager::isChatroomAllMuted()
{
    ZUVSDK::IMeetingInfo* info = getMeetingInfo();
    return info && info->isChatWhiteList();
}

// Tells whether the local user may not write in the chat. Hosts are never muted, and without
// meeting information or an own record the answer is no.
bool ConferenceManager::isMyChatMuted()
{
    ZUVSDK::IMeetingInfo* info = getMeetingInfo();
    ZUVSDK::IParticipantInfo* self = getMyselfInfo();
    if (!info || !self || isMeHost()) return false;
    // The two modes read different flags with opposite sense. With the white list on, a member is
    // muted unless isWhiteMute is true; with it off, isBlackMute is the answer as it stands.
    return info->isChatWhiteList() ? !self->isWhiteMute() : self->isBlackMute();
}

bool ConferenceManager::isCurrentIn3DUI()
{
    ZUVSDK::IMeetingInfo* info = getMeetingInfo();
    return info && info->is3DMode();
}

QString ConferenceManager::getJoinTicket(const QString& meetingId)
{
    if (!m_meetingService) return {};
    const QByteArray utf8 = meetingId.toUtf8();
    return fromUtf8(m_meetingService->getJoinTicket(utf8.constData()));
}

QString ConferenceManager::getMeetingTypes()
{
    return m_meetingService ? QString::fromStdString(m_meetingService->getMeetingTypes()) : QString();
}

ZUVSDK::SDKError ConferenceManager::start3DMeetingClient(std::string text)
{
    if (!m_meetingService) return ZUVSDK::SDKERR_UNKNOWN;
    return m_meetingService->start3DMeetingClient(std::move(text), 0) ? ZUVSDK::SDKERR_SUCCESS
                                                                      : ZUVSDK::SDKERR_UNKNOWN;
}

ZUVSDK::SDKError ConferenceManager::updateMeetingInfo(std::string& extendJson)
{
    return m_meetingService ? m_meetingService->updateMeetingInfo(extendJson) : ZUVSDK::SDKERR_UNKNOWN;
}

// This and the account queries that follow check both steps, the authentication service and then
// its account. Texts come back empty and times as 0 when either is missing, so a caller has to
// take 0 as not known.
QString ConferenceManager::getMeetingToken()
{
    ZUVSDK::IAccountInfo* account = m_authService ? m_authService->getAccountInfo() : nullptr;
    return account ? fromWide(account->getMeetingToken()) : QString();
}

QString ConferenceManager::getAuthorizationInfo()
{
    ZUVSDK::IAccountInfo* account = m_authService ? m_authService->getAccountInfo() : nullptr;
    return account ? fromWide(account->getMeetingTokenJson()) : QString();
}

uint64_t ConferenceManager::getTokenExpireTime()
{
    ZUVSDK::IAccountInfo* account = m_authService ? m_authService->getAccountInfo() : nullptr;
    return account ? account->getTokenExpireTime() : 0;
}

uint64_t ConferenceManager::getBeginTime()
{
    ZUVSDK::IAccountInfo* account = m_authService ? m_authService->getAccountInfo() : nullptr;
    return account ? account->getBeginTime() : 0;
}

uint64_t ConferenceManager::getServerTick()
{
    ZUVSDK::IAccountInfo* account = m_authService ? m_authService->getAccountInfo() : nullptr;
    return account ? account->getServerTick() : 0;
}

uint64_t ConferenceManager::getServerTime()
{
    return m_authService ? m_authService->getServerTime() : 0;
}

QString ConferenceManager::getZUVUCKey()
{
    return m_authService ? fromWide(m_authService->getUCKey()) : QString();
}

QString ConferenceManager::getUCAuth(const wchar_t* url)
{
    return m_authService ? fromWide(m_authService->getUCAuth(url)) : QString();
}

QString ConferenceManager::getIMBroadcastServer()
{
    return Singleton<AppConfig>::instance()->GetServerStringValue(QStringLiteral("im_broadcast_server"));
}

QString ConferenceManager::getCachePath()
{
    // A folder of this user's own, closed to other users: the shared temporary folder is not.
    const QString folderName = m_productName.isEmpty() ? QStringLiteral("ZUVMeeting") : m_productName;
    const QString path =
        QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                        QLatin1Char('/') + folderName);
    QDir().mkpath(path);
    // Done on every call, so a folder that already existed with wider rights is closed as well.
    // The owner needs the execute right to enter the folder.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path + QLatin1Char('/');
}

QString ConferenceManager::thumbFilePath()
{
    // The video canvas reads the avatars from the same folder.
    return BundleInfo::thumbFolder(m_productName);
}

// Creates the folder on the first call and returns the same path ever after, with a trailing
// slash.
QString ConferenceManager::dumpFilePath()
{
    return appFolder(g_dumpFolder, m_productName, QStringLiteral("dump"));
}

QString ConferenceManager::logFilePath()
{
    return MacHelper::getLogFolder();
}

QString ConferenceManager::configFilePath()
{
    return MacHelper::getAppdataFolder();
}

// Only names the folder: unlike getCachePath it neither creates it nor ends the path with a slash.
QString ConferenceManager::snapshotFolder()
{
    return QDir(configFilePath()).filePath(QStringLiteral("snap"));
}

// Without a container the out pointer is left as it was, so the caller should set it to null
// beforehand and test it afterwards.
void ConferenceManager::createVideoElement(ZUVSDK::IVideoRenderElement** out,
                                           ZUVSDK::VideoRenderElementType type, void* parent)
{
    if (m_videoContainer) m_videoContainer->createVideoElement(out, type, parent);
}

void ConferenceManager::destroyVideoElement(ZUVSDK::IVideoRenderElement* element)
{
    if (m_videoContainer) m_videoContainer->destroyVideoElement(element);
}

// An empty user or track id is refused before the SDK is asked. The last argument has no effect,
// and any SDK answer other than success becomes false.
bool ConferenceManager::subscribeVideo(std::wstring userId, std::wstring trackId, bool)
{
    if (userId.empty() || trackId.empty() || !m_videoController) return false;
    return m_videoController->subscribeVideo(userId.c_str(), trackId.c_str()) == ZUVSDK::SDKERR_SUCCESS;
}

bool ConferenceManager::unsubscribeVideo(std::wstring userId, std::wstring trackId, bool)
{
    if (userId.empty() || trackId.empty() || !m_videoController) return false;
    return m_videoController->unsubscribeVideo(userId.c_str(), trackId.c_str()) == ZUVSDK::SDKERR_SUCCESS;
}

void ConferenceManager::startMultiCameras(std::wstring deviceId, void* view)
{
    if (m_videoController) m_videoController->startExternalVideoCapture(deviceId.c_str(), view);
}

void ConferenceManager::stopMultiCameras(std::wstring deviceId)
{
    if (m_videoController) m_videoController->stopExternalVideoCapture(deviceId.c_str());
}

void ConferenceManager::spotlightVideo(bool on, const QString& userId, const QString& streamId)
{
    // The converted strings are temporaries that live until the end of this statement, so the
    // pointers are good for the length of the call and no longer.
    if (m_videoController)
        m_videoController->spotlightVideo(on, toWide(userId).c_str(), toWide(streamId).c_str());
}

void ConferenceManager::postH5Message(const QString& to, const QString& data)
{
    if (m_syncController) m_syncController->sendSyncData(toWide(to).c_str(), toWide(data).c_str());
}

void ConferenceManager::sendFreeLayout(const QString& layout)
{
    if (m_syncController) m_syncController->sendFreeLayout(layout.toUtf8().constData());
}

void ConferenceManager::getFreeLayouts()
{
    if (m_syncController) m_syncController->getFreeLayouts();
}

void ConferenceManager::getBlackboardSnap(const QString& snap, const QString& layoutId)
{
    if (m_syncController)
        m_syncController->getBlackboardSnap(snap.toUtf8().constData(), layoutId.toUtf8().constData());
}

// The SDK answers with an error code, of which only success means that recording may start. The
// reason for a refusal is lost here.
bool ConferenceManager::canStartRecording(bool cloud, const QString& userId)
{
    return m_recordingController && m_recordingController->canStartRecording(
                                        cloud, userId.toUtf8().constData()) == ZUVSDK::SDKERR_SUCCESS;
}

int ConferenceManager::getLocalRecordPrivilege()
{
    return m_recordingController ? m_recordingController->currentLocalRecordingPrivilege() : 0;
}

int ConferenceManager::enableFaceReplaceEffect(bool enable, const QString& image)
{
    // Only a path of up to 512 characters is written to the configuration. A longer one is still
    // applied to the camera below, but the saved image stays the earlier one. The saving happens
    // before the check for video settings, so the choice is kept even without them.
    if (image.size() <= 512) Singleton<AppConfig>::instance()->setCameraBgImage(image);
    ZUVSDK::IVideoSettingContext* video = m_settingService ? m_settingService->getVideoSettings() : nullptr;
    if (!video) return -1;
    const QByteArray path = image.toUtf8();
    return video->enableFaceReplaceEffect(enable, path.constData(), false);
}

void ConferenceManager::setLocalRecordPrivilege(int privilege)
{
    if (m_recordingController) m_recordingController->setLocalRecordingPrivilege(privilege);
}

// --- error texts, logs and crash reports ----------------------------------------------------------

QString ConferenceManager::getSDKErrorString(ZUVSDK::SDKError code)
{
    // The English texts are also the keys under which the translations are found, together with
    // the context in the first argument. Changing either loses the translation until the
    // translation files follow.
    switch (code) {
        case ZUVSDK::SDKERR_NO_CAMERA:
        case ZUVSDK::SDKERR_NO_CAMERA2:
            return translate("QApplication", "No camera device exists");
        case ZUVSDK::SDKERR_NO_PERMISSION:
            return translate("QApplication", "no permission");
        case ZUVSDK::SDKERR_UNKNOWN:
            return translate("QApplication", "Unknown error");
        case ZUVSDK::SDKERR_NO_RECORDING_DEVICE:
            return translate("QApplication", "No recording device exists");
        case ZUVSDK::SDKERR_MUTED_BY_HOST:
            return translate("QApplication", "You have been mute by host");
        case ZUVSDK::SDKERR_OFF_STAGE:
            return translate("ConferenceManager", "You can't do this when in downstage.");
        default:
            // An unlisted code gives an empty text, so the caller can tell that there is nothing
            // to show. getMeetingFailString differs: it has a general text for unlisted codes.
            return QString();
    }
}

QString ConferenceManager::getMeetingFailString(ZUVSDK::MeetingFailCode code)
{
    switch (code) {
        case ZUVSDK::MEETING_FAIL_NETWORK_ERR:
            return translate("QApplication", "network error");
        case ZUVSDK::MEETING_FAIL_PASSWORD_ERR:
            return translate("QApplication", "password is wrong");
        case ZUVSDK::MEETING_FAIL_SESSION_ERR:
            return translate("QApplication", "session error");
        case ZUVSDK::MEETING_FAIL_MEETING_NOT_START:
            return translate("QApplication", "meeting not start");
        case ZUVSDK::MEETING_FAIL_MEETING_NOT_EXIST:
            return translate("QApplication", "meeting not exist");
        case ZUVSDK::MEETING_FAIL_MEETING_USER_FULL: {
            ZUVSDK::IMeetingInfo* info = getMeetingInfo();
            return translate("QApplication", "The meeting is full").arg(info ? info->getMaxNum() : 0);
        }
        case ZUVSDK::MEETING_FAIL_MEETING_LOCKED:
            return translate("QApplication", "meeting is locked, can't join");
        case ZUVSDK::MEETING_FAIL_SAME_DEVICE_TYPE:
            return translate("QApplication", "login with same device type");
        case ZUVSDK::MEETING_FAIL_WEB_REQUEST:
            return translate("QApplication", "failed to emit web request");
        case ZUVSDK::MEETING_FAIL_TOKEN_EXPIRED:
            return translate("QApplication", "the token is expired");
        case ZUVSDK::MEETING_FAIL_HUNG_UP_BY_HOST:
            return translate("QApplication", "You have been hung up by host");
        case ZUVSDK::MEETING_FAIL_ACCOUNT:
            return translate("QApplication", "account not exit");
        case ZUVSDK::MEETING_FAIL_AUTHORIZATION:
            return translate("QApplication", "authorization error");
        case ZUVSDK::MEETING_FAIL_CAMERA_PUBLISH:
            return translate("QApplication", "Failed to publish camera stream.");
        case ZUVSDK::MEETING_FAIL_KICKED_OUT:
            return translate("QApplication", "kicked out always.");
        default:
            return translate("QApplication", "failed to join the meeting");
    }
}

void ConferenceManager::printfLog(int level, std::string text)
{
    if (m_logService) m_logService->printfLog(static_cast<ZUVSDK::LOG_LEVEL>(level), text.c_str());
}

// Adds the account's uid and passes the rest on. True means that the log service took the report.
bool ConferenceManager::postErrorLog(std::string code, std::string message, std::string extra)
{
    return postErrorTo(m_logService, getMeetingUid(), code, message, extra);
}

// Returns the path of the newest recent report, not its contents, or an empty string. The argument
// plays no part in the search.
QString ConferenceManager::readCrashCallStack(const QString&)
{
    const QString best = newestCrashReport();
    logDetectedCrash(m_logService, best);
    return best;
}

// Replaces the default question about consent in startCrashUpload. Setting an empty function
// brings the default back.
void ConferenceManager::setCrashUploadConsent(std::function<bool()> consent)
{
    m_crashUploadConsent = std::move(consent);
}

// Asks for consent, counts the upload as running and hands the rest to a detached thread, which
// finds a report, posts it and deletes it once it was taken. Both the destructor and
// waitForCrashUpload watch the count.
void ConferenceManager::startCrashUpload()
{
    // A crash report shows what the user was doing: it leaves the machine only with consent.
    const bool allowed = m_crashUploadConsent ? m_crashUploadConsent() : CrashReportConsent::uploadAllowed();
    if (!allowed) {
        outputLog(
            2, QStringLiteral("[%1]:crash report upload not allowed").arg(QStringLiteral("onJoinedSuccess")));
        return;
    }
    {
        std::lock_guard<std::mutex> guard(m_crashUploads->lock);
        // Counted before the thread starts. If the thread counted itself, a quit in between would
        // see 0 and not wait for it.
        ++m_crashUploads->running;
    }
    dumpFilePath();  // the dump folder exists from the first join on
    // The report agreed to at start-up goes however long ago it was written.
    const QString chosen = CrashReportConsent::chosenReport();
    // The upload touches nothing of the manager: a quit may destroy it while the post runs.
    std::thread([uploads = m_crashUploads, log = m_logService, uid = getMeetingUid(), chosen] {
        QString path = newestCrashReport();
        logDetectedCrash(log, path);
        // A fresh report goes before the one agreed to at start-up, and only one of them is sent
        // per join. Both can be empty, in which case the thread just ends its count.
        if (path.isEmpty()) path = chosen;
        QFile file(path);
        if (!path.isEmpty() && file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            const QByteArray report = file.readAll();
            file.close();
            // The file goes only after the log service has taken it, so that it is not sent twice.
            // After a failed post it stays, and a later join finds it again while it is young
            // enough or is still the chosen one.
            if (postErrorTo(log, uid, "ERROR-APP-CRASH", report.toStdString(), std::string())) QFile::remove(path);
        }
        // Reached with or without a report, because a count left standing would hold
        // waitForCrashUpload for good. The lock covers the change so that no waiter misses it.
        std::lock_guard<std::mutex> guard(uploads->lock);
        --uploads->running;
        uploads->done.notify_all();
    }).detach();
}

// Waits without a time limit, unlike the destructor, so the caller is held for as long as the post
// takes.
void ConferenceManager::waitForCrashUpload()
{
    std::unique_lock<std::mutex> lock(m_crashUploads->lock);
    m_crashUploads->done.wait(lock, [this] { return m_crashUploads->running == 0; });
}

// --- devices, volumes and settings ----------------------------------------------------------------

int ConferenceManager::setPlaybackDevice(const char* deviceId)
{
    outputLog(
        3, QStringLiteral("[%1]:device id:%2").arg(QStringLiteral("setPlaybackDevice"), fromUtf8(deviceId)));
    // Here -1 means that there is no settings service. The 0 below does not say that the speaker
    // was selected, as the SDK's own answer is not looked at. The two methods after this one
    // follow the same pattern.
    if (!m_settingService) return -1;
    if (auto* audio = m_settingService->getAudioSettings())
        audio->selectSpeaker(toWide(fromUtf8(deviceId)).c_str(), L"");
    return 0;
}

int ConferenceManager::setRecordingDevice(const char* deviceId)
{
    outputLog(
        3, QStringLiteral("[%1]:device id:%2").arg(QStringLiteral("setRecordingDevice"), fromUtf8(deviceId)));
    if (!m_settingService) return -1;
    if (auto* audio = m_settingService->getAudioSettings())
        audio->selectMic(toWide(fromUtf8(deviceId)).c_str(), L"");
    return 0;
}

int ConferenceManager::setVideoDevice(int, const char* deviceId)
{
    outputLog(3,
              QStringLiteral("[%1]:device id:%2").arg(QStringLiteral("setVideoDevice"), fromUtf8(deviceId)));
    if (!m_settingService) return -1;
    if (auto* video = m_settingService->getVideoSettings())
        video->selectCamera(toWide(fromUtf8(deviceId)).c_str());
    return 0;
}

int ConferenceManager::muteLocalSpeaker(bool mute)
{
    return m_audioController ? m_audioController->muteSpeaker(mute) : 0;
}

// Declares a local named audio and, when there is none, returns from the method around it with the
// fallback. It therefore stands first in a method and once per scope, since a second use would
// declare audio again. With AUDIO_CONTEXT(-1) the method ends with -1 when the settings service or
// its audio part is missing.
#define AUDIO_CONTEXT(fallback)                                                                              \
    ZUVSDK::IAudioSettingContext* audio = m_settingService ? m_settingService->getAudioSettings() : nullptr; \
    if (!audio) return fallback;

int ConferenceManager::setLocalMicVolume(int volume)
{
    AUDIO_CONTEXT(-1)
    float value = static_cast<float>(volume);
    audio->setMicVol(value);
    return 0;
}

int ConferenceManager::getLocalMicVolume()
{
    AUDIO_CONTEXT(-1)
    float value = 0;
    audio->getMicVol(value);
    // The fraction is cut off, not rounded: 49.9 becomes 49. A missing audio context gave -1
    // above, so 0 really is a volume of 0.
    return static_cast<int>(value);
}

bool ConferenceManager::isLocalMicMute()
{
    AUDIO_CONTEXT(false)
    bool muted = false;
    audio->getMicMute(&muted);
    return muted;
}

int ConferenceManager::setLocalSpeakerVolume(int volume)
{
    AUDIO_CONTEXT(-1)
    float value = static_cast<float>(volume);
    audio->setSpeakerVol(value);
    // Success gives back the volume, where setLocalMicVolume gives 0. In both, -1 is the sign that
    // nothing was set.
    return volume;
}

int ConferenceManager::getLocalSpeakerVolume()
{
    AUDIO_CONTEXT(-1)
    float value = 0;
    audio->getSpeakerVol(value);
    return static_cast<int>(value);
}

bool ConferenceManager::isLocalSpeakerMute()
{
    AUDIO_CONTEXT(false)
    bool muted = false;
    audio->getSpeakerMute(&muted);
    return muted;
}

// The id is read as UTF-8 and widened for the SDK, so names beyond ASCII keep their letters.
// Without an audio context the call does nothing and still returns 0.
int ConferenceManager::startPlaybackDeviceTest(std::string speakerId)
{
    AUDIO_CONTEXT(0)
    audio->testSpeakerStartPlaying(QString::fromStdString(speakerId).toStdWString().c_str());
    return 0;
}

int ConferenceManager::stopPlaybackDeviceTest()
{
    AUDIO_CONTEXT(0)
    audio->testSpeakerStopPlaying();
    return 0;
}

int ConferenceManager::startRecordingDeviceTest(std::string micId, std::string speakerId)
{
    AUDIO_CONTEXT(0)
    audio->testMicStartRecording(QString::fromStdString(micId).toStdWString().c_str(),
                                 QString::fromStdString(speakerId).toStdWString().c_str());
    return 0;
}

int ConferenceManager::stopRecordingDeviceTest()
{
    AUDIO_CONTEXT(0)
    audio->testMicStopTesting();
    return 0;
}

int ConferenceManager::getPlaybackCurVolumeLevel()
{
    AUDIO_CONTEXT(0)
    int level = 0;
    audio->getPlaybackCurVolumeLevel(level);
    return level;
}

int ConferenceManager::getRecordingCurVolumeLevel()
{
    AUDIO_CONTEXT(0)
    int level = 0;
    audio->getRecordingCurVolumeLevel(level);
    return level;
}

// The only audio query here that answers yes when the audio settings are missing, so computer
// audio is the default.
bool ConferenceManager::isJoinWithComputerAudio()
{
    AUDIO_CONTEXT(true)
    return audio->isJoinWithComputerAudioEnabled();
}

#undef AUDIO_CONTEXT

bool ConferenceManager::isAutoMuteVideoWhenJoined()
{
    auto* video = m_settingService ? m_settingService->getVideoSettings() : nullptr;
    return video && video->isAutoTurnOffVideoWhenJoinMeetingEnabled();
}

bool ConferenceManager::isCloudRecordEnabled()
{
    auto* recording = m_settingService ? m_settingService->getRecordingSettings() : nullptr;
    return recording && recording->isCloudRecordEnabled();
}

bool ConferenceManager::isLocalRecordEnabled()
{
    auto* recording = m_settingService ? m_settingService->getRecordingSettings() : nullptr;
    return recording && recording->isLocalRecordEnabled();
}

bool ConferenceManager::isLocalRecordSettingEnabled()
{
    return isLocalRecordEnabled() && isSelfHost();
}

bool ConferenceManager::isSpeechExcitationTurnOn()
{
    auto* accessibility = m_settingService ? m_settingService->getAccessibilitySettings() : nullptr;
    return accessibility && accessibility->isSpeechExcitationTurnOn();
}

bool ConferenceManager::isDualScreenEnabled()
{
    auto* general = m_settingService ? m_settingService->getGeneralSettings() : nullptr;
    // The screens are counted on each call. Unplugging the second one turns the answer to false
    // while the stored setting stays, and plugging it in again brings dual screen back.
    return general && general->isDualScreenModeEnabled() && QGuiApplication::screens().size() > 1;
}

void ConferenceManager::setDualScreenEnabled(bool enable)
{
    if (auto* general = m_settingService ? m_settingService->getGeneralSettings() : nullptr)
        general->enableDualScreenMode(enable);
}

bool ConferenceManager::isAutoFullScreenWhenViewShare()
{
    auto* general = m_settingService ? m_settingService->getGeneralSettings() : nullptr;
    return general && general->isAutoFullScreenVideoWhenViewShareEnabled();
}

bool ConferenceManager::isShowGreenBorderWhenShare()
{
    auto* general = m_settingService ? m_settingService->getGeneralSettings() : nullptr;
    return general && general->isGreenBorderEnabledWhenShare();
}

bool ConferenceManager::canShareApplication()
{
    auto* general = m_settingService ? m_settingService->getGeneralSettings() : nullptr;
    return general && general->isApplicationShareEnabled();
}

// --- participant, sharing and account queries -----------------------------------------------------

bool ConferenceManager::isHost(std::wstring userId)
{
    ZUVSDK::IParticipantInfo* record = recordOf(userId);
    return record && record->isHost();
}

bool ConferenceManager::isNameLabelEditable()
{
    return isSelfHost();
}

bool ConferenceManager::isMeCreator()
{
    ZUVSDK::IParticipantInfo* record = recordOf(ownUserId());
    return record && record->isCreator();
}

// Falls back to the id when the user is not in the list or has no name, so there is something to
// show for any id that is not empty.
QString ConferenceManager::getUserNameFromList(std::wstring userId)
{
    ZUVSDK::IParticipantInfo* record = recordOf(userId);
    const QString name = record ? fromWide(record->getUserName()) : QString();
    return name.isEmpty() ? QString::fromStdWString(userId) : name;
}

// Asks for the name by id without needing a record in the list. Unlike getUserNameFromList it does
// not fall back to the id, so the result can be empty.
QString ConferenceManager::getUserNameFromServer(std::wstring userId)
{
    return m_participantsController ? fromWide(m_participantsController->getAttendeeUserName(userId.c_str()))
                                    : QString();
}

// Walks the participants in index order and returns the first that matches, or null. The second
// argument decides how far it goes: with null it stops at the first match, with a counter it
// visits all of them. For guest, host, host, a search for hosts returns the second record either
// way, and a counter receives 2.
ZUVSDK::IParticipantInfo* ConferenceManager::findRecord(
    const std::function<bool(ZUVSDK::IParticipantInfo&)>& match, int* matches)
{
    ZUVSDK::IParticipantInfo* first = nullptr;
    int count = 0;
    const int size = m_participantsController ? m_participantsController->size() : 0;
    for (int i = 0; i < size; ++i) {
        ZUVSDK::IParticipantInfo* record = m_participantsController->getByIndex(i);
        // Entries that come back null are passed over and not counted, so the predicate can take a
        // reference.
        if (!record || !match(*record)) continue;
        if (!first) first = record;
        ++count;
        if (!matches) break;
    }
    // Written even when nothing matched, so the caller reads 0 and not an old number.
    if (matches) *matches = count;
    return first;
}

ZUVSDK::IParticipantInfo* ConferenceManager::getHostInfo()
{
    return findRecord([](ZUVSDK::IParticipantInfo& r) { return r.isHost(); }, nullptr);
}

int ConferenceManager::getParticipantsCount()
{
    return m_participantsController ? m_participantsController->size() : 0;
}

// Counts the participants that are not SIP users: five records with two SIP users give 3.
// getParticipantsCount gives all five.
int ConferenceManager::getParticipantsValidCount()
{
    int valid = 0;
    findRecord([](ZUVSDK::IParticipantInfo& r) { return !r.isSipUser(); }, &valid);
    return valid;
}

int ConferenceManager::getMeetingHostCount()
{
    int hosts = 0;
    findRecord([](ZUVSDK::IParticipantInfo& r) { return r.isHost(); }, &hosts);
    return hosts;
}

// The participants arrive in out; the return value is 0 in every case and says nothing about how
// many there are.
int ConferenceManager::getParticipantsList(std::vector<ZUVSDK::IParticipantInfo*>& out, int offset, int limit)
{
    if (m_participantsController) m_participantsController->getPage(out, offset, limit);
    return 0;
}

bool ConferenceManager::isMyAudioMuted()
{
    ZUVSDK::IParticipantInfo* self = selfRecord();
    return self && self->isAudioMuted();
}

bool ConferenceManager::isMeetingLocked()
{
    return m_meetingService && m_meetingService->isMeetingLocked();
}

bool ConferenceManager::isBrushEnabled()
{
    ZUVSDK::ITenantInfo* info = tenant();
    // Where the tenant asks for no authorisation, or there is no tenant record, everybody may
    // draw. Otherwise the local user needs to be authorised or a host, and without an own record
    // the answer is no.
    if (!info || !info->isAuthorize()) return true;
    ZUVSDK::IParticipantInfo* self = selfRecord();
    if (!self) return false;
    if (self->isAuthorized()) return true;
    return isSelfHost();
}

ZUVSDK::IParticipantInfo* ConferenceManager::getSharingUserInfo()
{
    if (!m_shareController || !m_participantsController) return nullptr;
    return recordOf(wideOrEmpty(m_shareController->getSharingUserID()));
}

// isMySelf refuses an empty id, so an empty sharer id counts as not sharing.
bool ConferenceManager::isSelfSharing()
{
    return m_shareController && isMySelf(getShareHostUserId());
}

bool ConferenceManager::isViewOtherSharing()
{
    if (!m_meetingService || !m_shareController) return false;
    switch (m_shareController->getSharingStatus()) {
        case ZUVSDK::Sharing_Other_Share_Begin:
            return true;
        case ZUVSDK::Sharing_Pause:
        case ZUVSDK::Sharing_Resume:
            // Paused and resumed do not say whose sharing is meant, so the sharer's id decides.
            // The begin state above names another user's share by itself.
            return wideOrEmpty(m_shareController->getSharingUserID()) != ownUserId();
        default:
            return false;
    }
}

bool ConferenceManager::isSharingStream(const QString& userId, const QString& streamId)
{
    ZUVSDK::IParticipantInfo* record = recordOf(toWide(userId));
    // A share pseudo-participant carries a screen track; a camera record has none.
    return record && record->isSharingScreen() && fromWide(record->getScreenVideoTrack()) == streamId;
}

uint64_t ConferenceManager::getUserJoinTime(bool host, bool self, uint64_t joinTime)
{
    // Hosts first, then the local user, ahead of everybody who joined; a creation time below the
    // offsets must not wrap round to the end of the order.
    const quint64 created = Singleton<AppData>::instance()->meetingCreateTime;
    // With a creation time of 1000 the host gets 745 and the local user 985, both ahead of anyone
    // who joined after the start. The host test comes first, so a local user who is also host gets
    // 745. With a creation time of 100 the host gets 0 and the local user 85.
    if (host) return created > 255 ? created - 255 : 0;
    if (self) return created > 15 ? created - 15 : 0;
    return joinTime;
}

// Gives the value for sorting, not the true join time, when the participant is a host or the local
// user. An unknown user gives 0.
uint64_t ConferenceManager::getParticipantJoinTime(const QString& userId)
{
    ZUVSDK::IParticipantInfo* record = recordOf(toWide(userId));
    if (!record) return 0;
    return getUserJoinTime(record->isHost(), record->isMyself(),
                           static_cast<uint64_t>(record->getJoinTime()));
}

// Gives the real join time, without the shift that getUserJoinTime applies for sorting. Without an
// own record the meeting's creation time stands in.
uint64_t ConferenceManager::getSelfJoinTime()
{
    if (ZUVSDK::IParticipantInfo* self = selfRecord()) return static_cast<uint64_t>(self->getJoinTime());
    return Singleton<AppData>::instance()->meetingCreateTime;
}

void ConferenceManager::resizeVideoView(ZUVSDK::IList<ZUVSDK::tagVideoViewRect>* views)
{
    const int count = views ? views->count() : 0;
    outputLog(3, QStringLiteral("[%1]begin:count=%2.").arg(QStringLiteral("resizeVideoView")).arg(count));
    // A null or empty list is not passed on. The log lines around the call are written all the
    // same, and a begin without its end shows that the SDK did not return.
    if (m_videoController && count != 0) m_videoController->resizeVideoView(views);
    outputLog(3, QStringLiteral("[%1]end:count=%2.").arg(QStringLiteral("resizeVideoView")).arg(count));
}

void ConferenceManager::setRemoteVideoStreamType(const QString& userId, const QString& streamId,
                                                 ZUVSDK::REMOTE_VIDEO_STREAM_TYPE type, int width, int height)
{
    outputLog(2, QStringLiteral("[%1]userid:%2,streamid:%3,type:%4,width:%5,height:%6")
                     .arg(QStringLiteral("setRemoteVideoStreamType"), userId, streamId)
                     .arg(type)
                     .arg(width)
                     .arg(height));
    // The choice of stream type concerns what is received from others, so the own user is left
    // out. The request is logged above even then.
    if (m_videoController && !isMySelf(userId))
        m_videoController->setRemoteVideoStreamType(toWide(userId).c_str(), toWide(streamId).c_str(), type,
                                                    width, height);
}

QString ConferenceManager::getMeetingUid()
{
    ZUVSDK::IAccountInfo* account = m_authService ? m_authService->getAccountInfo() : nullptr;
    return account ? fromWide(account->getUid()) : QString();
}

// The account's getUserId holds the third-party id, while getUid, used in getMeetingUid, holds the
// one for the meeting. The two must not be exchanged.
QString ConferenceManager::getMyThirdPartyUid()
{
    ZUVSDK::IAccountInfo* account = m_authService ? m_authService->getAccountInfo() : nullptr;
    return account ? fromWide(account->getUserId()) : QString();
}

// A uid of 42 gives 42-MAC. Without an account only the suffix is left, so the result is never
// empty and cannot serve as a test for being logged in.
QString ConferenceManager::brushUuid()
{
    return getMeetingUid() + QStringLiteral("-MAC");
}

// A host may switch at any time, the others only while the mode is not locked. The flag is read
// atomically, as another thread may set it.
bool ConferenceManager::canSwitchRoomMode()
{
    return isSelfHost() || !m_roomModeLocked.load();
}
