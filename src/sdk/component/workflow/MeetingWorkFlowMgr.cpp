#include "MeetingWorkFlowMgr.h"

#include "WorkflowThreads.h"
#include "server/MeetingServerApiHelper.h"
#include "server/UserServiceHelperImpl.h"
#include "login/MeetingLoginApiHelper.h"

#include "DbgPrint.h"
#include "WorkflowText.h"
#include "ZuvUtil.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <QThread>

#include <mutex>
#include <thread>

using namespace ZUVSDK;

using workflowtext::utf8;
using workflowtext::wide;
using workflowtext::compactJson;

MeetingWorkFlowMgr* MeetingWorkFlowMgr::getInstance()
{
    // A function-local static: created once, also when two threads ask at the same time.
    static MeetingWorkFlowMgr* instance = new MeetingWorkFlowMgr();
    return instance;
}

MeetingWorkFlowMgr::MeetingWorkFlowMgr()
    : QObject(nullptr), m_workers(std::make_unique<WorkflowThreads>())
{
    m_adapter = RtcAdapterFactory::create();
    m_userService = std::make_unique<UserServiceHelperImpl>();
    m_serverApi = std::make_unique<MeetingServerApiHelper>();
    m_loginHelper = std::make_unique<MeetingLoginApiHelper>();
    m_loginHelper->setWorkflow(this);
    // Both REST clients choose and switch their hosts through the current meeting record.
    m_userService->setRoute(&m_meeting);
    m_serverApi->setRoute(&m_meeting);
}

MeetingWorkFlowMgr::~MeetingWorkFlowMgr()
{
    m_settingService = nullptr;
    m_participants = nullptr;
    m_workers->waitAll();
    m_adapter.reset();
    m_userService.reset();
    m_serverApi.reset();
    m_loginHelper.reset();
}

void MeetingWorkFlowMgr::runDetached(std::function<void()> task) { m_workers->run(std::move(task)); }

void MeetingWorkFlowMgr::onRecordThread(std::function<void()> write)
{
    if (QThread::currentThread() == thread())
        write();
    else
        QMetaObject::invokeMethod(this, std::move(write), Qt::QueuedConnection);
}

void MeetingWorkFlowMgr::waitForWorkers()
{
    // An audio dump waits minutes before its upload: the one waiting here must not wait with it.
    {
        std::lock_guard lock(m_dumpLock);
        m_dumpCutShort = true;
    }
    m_dumpWake.notify_all();
    m_workers->waitAll();
}

// --- records ---------------------------------------------------------------------------------------

MeetingData MeetingWorkFlowMgr::meetingData() const
{
    std::lock_guard lock(m_recordMutex);
    return m_meeting.data();
}

TenantInfo MeetingWorkFlowMgr::tenant() const
{
    std::lock_guard lock(m_recordMutex);
    return m_tenant;
}

ZUVUser MeetingWorkFlowMgr::account() const
{
    std::lock_guard lock(m_recordMutex);
    return m_account;
}

Ticket MeetingWorkFlowMgr::ticket() const
{
    std::lock_guard lock(m_recordMutex);
    return m_ticket;
}

OtherConfig MeetingWorkFlowMgr::other() const
{
    std::lock_guard lock(m_recordMutex);
    return m_other;
}

std::wstring MeetingWorkFlowMgr::displayName() const
{
    std::lock_guard lock(m_recordMutex);
    return m_displayName;
}

void MeetingWorkFlowMgr::setDisplayName(std::wstring name)
{
    if (name.empty())
        return;
    std::lock_guard lock(m_recordMutex);
    m_displayName = std::move(name);
}

void MeetingWorkFlowMgr::withRecords(const std::function<void(MeetingInfo&, TenantInfo&, ZUVUser&)>& fn)
{
    std::lock_guard lock(m_recordMutex);
    fn(m_meeting, m_tenant, m_account);
}

MeetingLoginApiHelper* MeetingWorkFlowMgr::loginHelper() const { return m_loginHelper.get(); }

void MeetingWorkFlowMgr::setDefaultBannerId(const std::string& id)
{
    std::lock_guard lock(m_recordMutex);
    m_defaultBannerId = id;
}

std::string MeetingWorkFlowMgr::defaultBannerId() const
{
    std::lock_guard lock(m_recordMutex);
    return m_defaultBannerId;
}

std::string MeetingWorkFlowMgr::localUserId() const
{
    std::lock_guard lock(m_recordMutex);
    return m_account.uidUtf8;
}

// --- lifecycle and wiring --------------------------------------------------------------------------

std::string MeetingWorkFlowMgr::getLanguageByID(int id)
{
    if (id == 1)
        return "en-US";
    if (id == 2)
        return "zh-CN";
    return "ar";
}

void MeetingWorkFlowMgr::init(const tagInitParam& param, IRtcSDKEventHandler* handler)
{
    const std::string language = getLanguageByID(param.language);
    {
        std::lock_guard lock(m_recordMutex);
        m_language = language;
        m_meeting.environment = param.strEnvironment ? param.strEnvironment : L"";
        m_meeting.app_name = (param.strAppName && *param.strAppName) ? param.strAppName : L"ZUVMeeting";
    }
    if (m_loginHelper)
        m_loginHelper->setLanguage(language);
    if (m_adapter)
        m_adapter->setEvent(handler);
    if (auto* settings = m_settingService.load())
        settings->loadConfig();
}

void MeetingWorkFlowMgr::uninit()
{
    DbgPrint("[%s]%s", "uninit", ",in");
    {
        std::lock_guard lock(m_recordMutex);
        m_ticket.hid.clear();
        m_ticket.token.clear();
        m_newHost.clear();
        m_meeting.reset();
    }
    if (auto* settings = m_settingService.load())
        settings->saveConfig();
    if (m_adapter)
        m_adapter->clearAllVideoRender();
}

void MeetingWorkFlowMgr::setAuthService(IAuthServiceExt* service)
{
    m_authService = service;
    if (m_userService)
        m_userService->setAuthService(service);
    if (m_serverApi)
        m_serverApi->setAuthService(service);
}

void MeetingWorkFlowMgr::setSettingService(ISettingServiceExt* service) { m_settingService = service; }

void MeetingWorkFlowMgr::setMeetingParticipantsController(IMeetingParticipantsControllerExt* controller)
{
    m_participants = controller;
}

void MeetingWorkFlowMgr::setMeetingUIController(IMeetingUIController* controller) { m_uiController = controller; }

void MeetingWorkFlowMgr::setRtcEvent(IRtcSDKEventHandler* handler)
{
    if (m_adapter)
        m_adapter->setEvent(handler);
}

void MeetingWorkFlowMgr::setServerRouteList(std::vector<QJsonObject>& routes)
{
    if (m_serverApi)
        m_serverApi->setServerRouteList(routes);
}

void MeetingWorkFlowMgr::switchDomain(ServerDomainType type, const wchar_t* url)
{
    if (!m_serverApi || !m_userService || !url || !*url)
        return;
    const std::string address = utf8(url);
    std::string language;
    {
        std::lock_guard lock(m_recordMutex);
        language = m_language;
    }
    switch (type) {
    case SERVER_DOMAIN_LOG:
        m_serverApi->setLogServerUrl(address);
        break;
    case SERVER_DOMAIN_MEETING:
        m_meeting.setCurrentServer(ServerKind::Meeting, url);
        m_meeting.addServer(ServerKind::Meeting, url);
        m_serverApi->setServerDomain(address, "/v2", language);
        break;
    case SERVER_DOMAIN_RECORD:
        m_serverApi->setRecordServerUrl(address);
        break;
    case SERVER_DOMAIN_USER:
        m_userService->setServerDomain(address, "/v2", language);
        break;
    case SERVER_DOMAIN_EXTEND:
        m_serverApi->setExtendServerUrl(address);
        break;
    default:
        break;
    }
}

void MeetingWorkFlowMgr::switchDomain(const wchar_t* url, bool)
{
    if (!m_serverApi || !url)
        return;
    std::string language;
    {
        std::lock_guard lock(m_recordMutex);
        language = m_language;
    }
    m_serverApi->setServerDomain(utf8(url), "/v2", language);
}

void MeetingWorkFlowMgr::onLogined()
{
    DbgPrint("[%s] in", "onLogined");
    runDetached([this] {
        HttpResult result;
        ZUVUser fetched = account();
        if (m_userService && m_userService->getUser(fetched, result)) {
            std::lock_guard lock(m_recordMutex);
            m_account.takeProfileOf(fetched);
        }
        if (m_serverApi)
            m_serverApi->setErrorLogUid(account().uid);
    });
    if (auto* settings = m_settingService.load())
        settings->onInit();
}

// --- meeting operations of the manager ---------------------------------------------------------------

ZUVSDK::SDKError MeetingWorkFlowMgr::lockMeeting()
{
    auto* participants = m_participants.load();
    if (!participants || !participants->isMeetingHost(wide(localUserId()).c_str()))
        return SDKERR_NO_PERMISSION;
    if (m_adapter)
        m_adapter->updateConference(compactJson(QJsonObject{{"lock", true}}).c_str());
    return SDKERR_SUCCESS;
}

ZUVSDK::SDKError MeetingWorkFlowMgr::unlockMeeting()
{
    auto* participants = m_participants.load();
    if (!participants || !participants->isMeetingHost(wide(localUserId()).c_str()))
        return SDKERR_NO_PERMISSION;
    if (m_adapter)
        m_adapter->updateConference(compactJson(QJsonObject{{"lock", false}}).c_str());
    return SDKERR_SUCCESS;
}

void MeetingWorkFlowMgr::changeRoomMode(RoomMode mode, bool force)
{
    auto* participants = m_participants.load();
    if (!participants || !participants->amITheHost())
        return;
    QJsonObject request{{"mode", mode == ROOM_MODE_CLASS ? "class" : "meeting"},
                        {"extension", QJsonObject{{"forceMode", force}}}};
    if (m_adapter)
        m_adapter->updateConference(compactJson(request).c_str());
}

bool MeetingWorkFlowMgr::isSelfMeetingHost()
{
    auto* participants = m_participants.load();
    return participants && participants->amITheHost();
}

bool MeetingWorkFlowMgr::hasPermission(const wchar_t* userId)
{
    if (isSelfMeetingHost())
        return true;
    return utf8(userId) == localUserId();
}

void MeetingWorkFlowMgr::modifyMeetingHost(const wchar_t* rtcUserId)
{
    const std::wstring id = rtcUserId ? rtcUserId : L"";
    std::lock_guard lock(m_recordMutex);
    m_newHost = id;
    m_meeting.host = getMeetingUidFromRtcUid(id);
}

const wchar_t* MeetingWorkFlowMgr::getAttendeeUserName(const wchar_t* userId)
{
    DbgPrint("[%s] in", "getAttendeeUserName");
    std::wstring name;
    if (m_userService && userId) {
        std::vector<std::string> ids{utf8(userId)};
        std::vector<ZUVUser> users;
        HttpResult result;
        if (m_userService->getUsers(ids, users, result) && !users.empty())
            name = users.front().nickName;
    }
    std::lock_guard lock(m_recordMutex);
    m_attendeeName = name;
    return m_attendeeName.c_str();
}

std::wstring MeetingWorkFlowMgr::createMeeting(CreateConferenceOption& option)
{
    {
        std::lock_guard lock(m_recordMutex);
        m_created.reset();
    }
    if (m_serverApi) {
        ConferenceInfo conference;
        HttpResult result;
        if (m_serverApi->createConference(option, conference, result)) {
            std::lock_guard lock(m_recordMutex);
            m_created.conference_id = wide(conference.conferenceId);
        }
    }
    std::lock_guard lock(m_recordMutex);
    return m_created.conference_id;
}

const wchar_t* MeetingWorkFlowMgr::getPersonalMeetingId(const wchar_t*, const wchar_t*)
{
    bool fetch = false;
    {
        std::lock_guard lock(m_recordMutex);
        if (!m_personalMeetingIdFetched) {
            m_personalMeetingIdFetched = true;
            fetch = true;
        }
    }
    if (fetch && m_serverApi) {
        HttpResult result;
        const std::wstring id = wide(m_serverApi->getPersonalConferenceId(result));
        std::lock_guard lock(m_recordMutex);
        m_personalMeetingId = id;
    }
    std::lock_guard lock(m_recordMutex);
    return m_personalMeetingId.c_str();
}

bool MeetingWorkFlowMgr::updateMeetingLinkStatus(MeetingInfo&)
{
    if (!m_serverApi)
        return false;
    std::unique_ptr<MeetingInfo> copy;
    {
        std::lock_guard lock(m_recordMutex);
        copy = std::make_unique<MeetingInfo>(m_meeting);
    }
    MeetingInfo& fetched = *copy;
    const MeetingInfo::FailoverState before = fetched.failoverState(ServerKind::Meeting);
    HttpResult result;
    const bool answered = m_serverApi->getConference(utf8(fetched.conference_id.c_str()), fetched, result);
    {
        std::lock_guard lock(m_recordMutex);
        m_meeting.takeFailoverFrom(fetched, ServerKind::Meeting, before);
    }
    if (!answered)
        return false;
    std::string roomMode;
    if (m_adapter) {
        m_adapter->getConferenceInfo("roomMode", roomMode);
        DbgPrint("[%s], roomMode:%s.", "updateMeetingLinkStatus", roomMode.c_str());
    }
    onRecordThread([this, data = fetched.data(), roomMode] {
        std::lock_guard lock(m_recordMutex);
        if (m_meeting.conference_id != data.conference_id)
            return;  // another meeting's, landing after a leave
        // Only the conference's fields: the channel's, written while the request ran, stay.
        m_meeting.takeConferenceFrom(data);
        if (roomMode == "class")
            m_meeting.app_mode = ROOM_MODE_CLASS;
        else if (roomMode == "meeting")
            m_meeting.app_mode = ROOM_MODE_MEETING;
    });
    return true;
}

void MeetingWorkFlowMgr::updateInviteTeamplate()
{
    runDetached([this] {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        if (!m_serverApi)
            return;
        std::unique_ptr<MeetingInfo> copy;
        std::string aid;
        std::string nickName;
        {
            std::lock_guard lock(m_recordMutex);
            copy = std::make_unique<MeetingInfo>(m_meeting);
            aid = m_ticket.aid;
            nickName = util::unicode_to_utf8(m_account.nickName.c_str());
        }
        MeetingInfo& invite = *copy;
        const MeetingInfo::FailoverState before = invite.failoverState(ServerKind::Meeting);
        HttpResult result;
        const bool answered =
            m_serverApi->getInviteContent(utf8(invite.conference_id.c_str()), aid, nickName, invite, result);
        {
            std::lock_guard lock(m_recordMutex);
            m_meeting.takeFailoverFrom(invite, ServerKind::Meeting, before);
        }
        if (!answered)
            return;
        onRecordThread([this, data = invite.data()] {
            std::lock_guard lock(m_recordMutex);
            if (m_meeting.conference_id != data.conference_id)
                return;  // another meeting's, landing after a leave
            m_meeting.join_url = data.join_url;
            m_meeting.invite_html = data.invite_html;
            m_meeting.invite_string = data.invite_string;
            m_meeting.invite_code = data.invite_code;
            m_meeting.tel_add_conference = data.tel_add_conference;
            m_meeting.live_url = data.live_url;
            m_meeting.live_password = data.live_password;
        });
    });
}

std::string MeetingWorkFlowMgr::getMeetingTypes()
{
    HttpResult result;
    return m_serverApi ? m_serverApi->getMeetingTypes(result) : std::string();
}

void MeetingWorkFlowMgr::playRing(int ring)
{
    auto* settings = m_settingService.load();
    if (!settings || !settings->getParticipantSettings())
        return;
    auto* participant = settings->getParticipantSettings();
    QString file;
    if (ring == 1 && participant->isPlayEnterToneEnabled())
        file = QStringLiteral("/ring/join.wav");
    else if (ring == 2 && participant->isPlayExitToneEnabled())
        file = QStringLiteral("/ring/leave.wav");
    if (file.isEmpty())
        return;
    const QString path = QStringLiteral("%1/../Resources%2")
                             .arg(QDir::cleanPath(QCoreApplication::applicationDirPath()), file);
    playWavFile(path);
}

// --- adapter forwarders ------------------------------------------------------------------------------

void MeetingWorkFlowMgr::enableDualStreamMode(bool enable)
{
    if (m_adapter)
        m_adapter->enableDualStreamMode(enable);
}

void MeetingWorkFlowMgr::enableVideoMirrorEffect(bool enable)
{
    // Class-wide: it holds with or without an adapter and reaches the tiles at once.
    IZuvrtcEngineAdapter::enableVideoMirrorEffect(enable);
}

void MeetingWorkFlowMgr::setRemoteVideoStreamType(const wchar_t* userId, const wchar_t* trackId,
                                                  REMOTE_VIDEO_STREAM_TYPE type, int width, int height)
{
    if (m_adapter)
        m_adapter->setRemoteVideoStreamType(utf8(userId).c_str(), utf8(trackId).c_str(), type, width, height);
}

void MeetingWorkFlowMgr::setCameraCaptureConfiguration(VideoQuality quality)
{
    ZuvVideoEncoderConfiguration config;
    if (quality == 2) {
        config.width = 1920;
        config.height = 1080;
    } else if (quality == 1) {
        config.width = 1280;
        config.height = 720;
    } else {
        config.width = 848;
        config.height = 480;
    }
    config.frameRate = 15;
    config.bitrate = -1;
    if (m_adapter)
        m_adapter->setVideoEncoderConfiguration(config);
}

void MeetingWorkFlowMgr::syncConferenceInfo()
{
    if (m_adapter)
        m_adapter->syncConferenceInfo();
}

void MeetingWorkFlowMgr::syncResource(const char* a)
{
    if (m_adapter)
        m_adapter->syncResource(a);
}

void MeetingWorkFlowMgr::assignResource(const char* a, const char* b, const char* c, const char* d)
{
    if (m_adapter)
        m_adapter->assignResource(a, b, c, d);
}

void MeetingWorkFlowMgr::exchangeResource(const char* a, const char* b, const char* c, const char* d)
{
    if (m_adapter)
        m_adapter->exchangeResource(a, b, c, d);
}

void MeetingWorkFlowMgr::releaseResource(const char* a, const char* b, bool flag)
{
    if (m_adapter)
        m_adapter->releaseResource(a, b, flag);
}

void MeetingWorkFlowMgr::sendP2pMessage(int type, const char* a, const char* b)
{
    if (m_adapter)
        m_adapter->sendP2pMessage(type, a, b);
}

int MeetingWorkFlowMgr::getClientRole(const char* userId)
{
    return m_adapter ? m_adapter->getClientRole(userId) : 2;
}

int MeetingWorkFlowMgr::getCameraCount()
{
    if (!m_adapter)
        return 0;
    CameraList list;
    std::wstring current;
    m_adapter->getVideoDevicesList(list, current);
    return list.count();
}

void p2pMsgZrtcSend(int type, const char* a, const char* b, void*)
{
    MeetingWorkFlowMgr::getInstance()->sendP2pMessage(type, a, b);
}
