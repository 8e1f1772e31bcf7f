// Joining, starting and leaving a meeting.
#include "MeetingWorkFlowMgr.h"

#include "server/MeetingServerApiHelper.h"

#include "BundleInfo.h"
#include "DbgPrint.h"
#include "platform/system/TimeMarks.h"
#include "Info.h"
#include "OSVersion.h"
#include "WorkflowText.h"
#include "ZuvUtil.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtDebug>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <mutex>

using namespace ZUVSDK;

using workflowtext::utf8;
using workflowtext::wide;
using workflowtext::qtext;

namespace {

std::mutex g_pauseLock;
std::function<void()> g_joinAnswerPause;      // tests only
std::function<void()> g_itemConfigReadPause;  // tests only

void pauseAt(const std::function<void()>& slot)
{
    std::function<void()> pause;
    {
        std::lock_guard lock(g_pauseLock);
        pause = slot;
    }
    if (pause)
        pause();
}

std::string upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

}  // namespace

void MeetingWorkFlowMgr::setJoinAnswerPauseForTests(std::function<void()> pause)
{
    std::lock_guard lock(g_pauseLock);
    g_joinAnswerPause = std::move(pause);
}

void MeetingWorkFlowMgr::setItemConfigReadPauseForTests(std::function<void()> pause)
{
    std::lock_guard lock(g_pauseLock);
    g_itemConfigReadPause = std::move(pause);
}

MeetingFailCode MeetingWorkFlowMgr::convert2MeetingFailCode(std::string code)
{
    if (code == "IMP/USER_KICKED_OUT_ALWAYS")
        return MEETING_FAIL_KICKED_OUT;
    if (code == "UC/INVALID_ARGUMENT" || code == "UC/REQUIRE_ARGUMENT")
        return MEETING_FAIL_SESSION_ERR;
    if (code == "UC/NONCE_INVALID" || code == "UC/AUTH_INVALID_TOKEN" || code == "UC/MAC_SIGN_INVALID" ||
        code == "UC/TOKEN_ERROR" || code == "IMP/TOKEN_ERROR")
        return MEETING_FAIL_AUTHORIZATION;
    if (code == "UC/AUTH_TOKEN_EXPIRED" || code == "IMP/TOKEN_EXPIRE")
        return MEETING_FAIL_TOKEN_EXPIRED;
    if (code == "UC/ACCOUNT_NOT_EXIST")
        return MEETING_FAIL_ACCOUNT;
    if (code == "WAF/METHOD_NOT_ALLOWED")
        return MEETING_FAIL_WEB_REQUEST;
    return MEETING_FAIL_JOIN_FAILED;
}

void MeetingWorkFlowMgr::loadItemConfigFile()
{
    if (!m_serverApi)
        return;
    QString environment;
    QString uid;
    {
        std::lock_guard lock(m_recordMutex);
        environment = QString::fromStdWString(m_meeting.environment);
        uid = QString::fromStdWString(m_account.uid);
    }
    QJsonObject config;
    if (!m_serverApi->readItemConfigFile(BundleInfo::executableName(), environment, uid, config))
        return;
    pauseAt(g_itemConfigReadPause);
    // The file's keys go onto the live records in one hold: a tenant fetch that landed while the file
    // was read keeps every field the file does not set.
    bool parsed;
    {
        std::lock_guard lock(m_recordMutex);
        parsed = MeetingServerApiHelper::applyItemConfig(config, m_tenant, m_codec, m_other);
    }
    if (!parsed)
        m_serverApi->postErrorLog(QString(), "ERROR-CONFIG-PARSER-FAIL", "function_config is no JSON", QString());
}

void MeetingWorkFlowMgr::initRtcHelper()
{
    if (!m_adapter)
        return;
    RtcContext context;
    {
        std::lock_guard lock(m_recordMutex);
        context.isSinglePc = m_tenant.if_enable_single_pc;
    }
    auto* settings = m_settingService.load();
    if (IGeneralSettingContext* general = settings ? settings->getGeneralSettings() : nullptr)
        context.logOutput = general->isLogOutputEnabled();
    m_adapter->initialize(context);
}

void MeetingWorkFlowMgr::initRTCDeviceSetting()
{
    auto* settings = m_settingService.load();
    if (!settings)
        return;
    const std::wstring camera = settings->getCameraSelected();
    if (!camera.empty())
        selectCamera(camera.c_str());
    selectMic(settings->getRecordSelected().c_str(), L"");
    selectSpeaker(settings->getPlaybackSelected().c_str(), L"");
}

void MeetingWorkFlowMgr::applyEncoderAndBeauty()
{
    auto* settings = m_settingService.load();
    IVideoSettingContext* video = settings ? settings->getVideoSettings() : nullptr;
    if (!video || !m_adapter)
        return;
    bool fhdTenant = false;
    {
        std::lock_guard lock(m_recordMutex);
        fhdTenant = m_tenant.if_fhd_video;
    }
    ZuvVideoEncoderConfiguration config;
    config.frameRate = 15;
    config.bitrate = -1;
    if (fhdTenant && video->isFHDVideoEnabled()) {
        config.width = 1920;
        config.height = 1080;
        m_adapter->setVideoEncoderConfiguration(config);
    } else if (video->isHDVideoEnabled()) {
        config.width = 1280;
        config.height = 720;
        m_adapter->setVideoEncoderConfiguration(config);
    }
    if (video->isFaceBeautyEffectEnabled())
        m_adapter->setBeautyEffectOptions(true);
    // A join again (its engine new) takes the background too: the user asked for the room hidden.
    if (video->isFaceReplaceEffectEnabled())
        m_adapter->setReplaceEffectOptions(true, replacementImagePath().c_str());
}

void MeetingWorkFlowMgr::applyNoiseModels()
{
    if (!m_adapter)
        return;
    const std::string folder =
        (QString::fromStdWString(util::getAppPath()) + QStringLiteral("module/audio")).toStdString();
    const OtherConfig config = other();
    m_adapter->enableAINR(config.AINR, folder.c_str());
    m_adapter->enableAIVAD(config.AIVAD, folder.c_str());
}

ZUVSDK::SDKError MeetingWorkFlowMgr::start(tagMeetingStartParam& param)
{
    auto* settings = m_settingService.load();
    if (!settings || !m_adapter)
        return SDKERR_NOT_INITIALIZED;

    loadItemConfigFile();
    runDetached([this] {
        logUIVersion();
        Info info;
        DbgPrint("%s", info.machineInfo().toStdString().c_str());
        DbgPrint("%s", info.allMac().toStdString().c_str());
    });

    bool fullscreenProjector = false;
    bool howling = false;
    bool autoAdjustTenant = true;
    {
        std::lock_guard lock(m_recordMutex);
        m_tenant.live_mode = param.liveMode != 0;
        m_tenant.if_enable_single_pc = m_tenant.if_enable_single_pc || param.singleConnection != 0;
        fullscreenProjector = m_tenant.if_fullscreen_projector;
        howling = m_tenant.if_howling_detect;
        autoAdjustTenant = m_tenant.if_auto_adjust_mic;
    }
    initRtcHelper();
    if (param.liveMode) {
        std::lock_guard lock(m_recordMutex);
        m_tenant.if_live = true;
        m_tenant.if_auto_live = false;
        m_tenant.if_show_livestatus = true;
        m_tenant.live_layout_switch1 = false;
        m_tenant.live_layout_switch2 = false;
        m_tenant.live_layout_switch3 = true;
    }
    if (fullscreenProjector) {
        settings->setDefaultResolution(1);
        m_adapter->enableBackPressure(true);
    }
    initRTCDeviceSetting();

    auto* ui = m_uiController.load();
    bool deviceTest = false;
    {
        std::lock_guard lock(m_recordMutex);
        deviceTest = m_tenant.if_device_testing_open;
    }
    if (param.startType != 2 && param.startType != 3 && deviceTest && ui)
        ui->showDeviceTestWnd();

    m_meetingEnded = false;
    const uint64_t generation = ++m_joinGeneration;
    {
        std::lock_guard lock(m_recordMutex);
        m_startReserved = param.reserved3;
    }

    IVideoSettingContext* video = settings->getVideoSettings();
    IAudioSettingContext* audio = settings->getAudioSettings();
    const bool cameraOff = param.videoOff || (video && video->isAutoTurnOffVideoWhenJoinMeetingEnabled());
    m_adapter->enableLocalVideo(!cameraOff);
    const bool micOff = param.audioOff || (audio && audio->isAutoMuteSelfWhenJoinEnabled());
    m_adapter->enableLocalAudio(!micOff);
    m_adapter->enableDualStreamMode(param.dualStream != 0);
    if (audio) {
        m_adapter->enableAutoAdjustMic(audio->isAutoAdjustMicEnabled() && autoAdjustTenant);
        if (other().AINR)
            m_adapter->setSuppressBackgroundNoiseLevel(audio->getSuppressBackgroundNoiseLevel());
    }
    m_adapter->enableAudioHowingDetect(howling);
    applyEncoderAndBeauty();
    CodecConfig codec;
    {
        std::lock_guard lock(m_recordMutex);
        codec = m_codec;
    }
    m_adapter->setVideoCodecConfiguration(codec.vEnc, codec.vDec);
    applyNoiseModels();

    const std::wstring channelToken = param.channelToken ? param.channelToken : L"";
    if (!channelToken.empty()) {
        m_directToken = true;
        const std::string userId = utf8(param.userId);
        {
            std::lock_guard lock(m_recordMutex);
            m_account.uidUtf8 = userId;
        }
        JoinParams params;
        params.nickName = userId;
        params.joinId = generation;
        const std::string token = utf8(channelToken.c_str());
        m_adapter->joinChannel(token.c_str(), params);
        return SDKERR_SUCCESS;
    }

    m_directToken = false;
    noteJoinTarget("start", param.meetingId, param.userName);
    updateInviteTeamplate();

    if (!m_serverApi)
        return SDKERR_REQUEST_FAILED;
    if (param.displayMode != 1) {
        DbgPrint("%s,DISPLAY_MODE_3D ,do not joinMeeting", "start");
        return SDKERR_SUCCESS;
    }
    joinOnWorker(generation, param.meetingId, param.userName, param.attendeeKey, param.joinAnswer);
    return SDKERR_SUCCESS;
}

void MeetingWorkFlowMgr::noteJoinTarget(const char* call, const wchar_t* meetingId, const wchar_t* userName)
{
    DbgPrint("[%s], meeting id:%s.", call, utf8(meetingId).c_str());
    DbgPrint("[%s], user name:%s.", call, utf8(userName).c_str());
    std::lock_guard lock(m_recordMutex);
    if (userName)
        m_displayName = userName;
    m_meeting.conference_id = meetingId ? meetingId : L"";
}

void MeetingWorkFlowMgr::joinOnWorker(uint64_t generation, const wchar_t* meetingId, const wchar_t* userName,
                                      const wchar_t* attendeeKey, const wchar_t* joinAnswer)
{
    // The caller's strings are copied here: the worker outlives the call.
    const QString id = qtext(meetingId);
    const QString name = qtext(userName);
    const QString key = qtext(attendeeKey);
    const QString answer = qtext(joinAnswer);
    runDetached([=, this] { threadJoinMeeting(generation, id, name, key, answer); });
}

ZUVSDK::SDKError MeetingWorkFlowMgr::join(tagMeetingJoinParam& param)
{
    if (!m_settingService.load() || !m_adapter)
        return SDKERR_NOT_INITIALIZED;
    m_meetingEnded = false;
    const uint64_t generation = ++m_joinGeneration;
    m_adapter->reInitialize();
    m_adapter->enableLocalVideo(!param.videoOff);
    m_adapter->enableLocalAudio(!param.audioOff);
    applyEncoderAndBeauty();
    applyNoiseModels();
    noteJoinTarget("join", param.meetingId, param.userName);
    if (!m_serverApi)
        return SDKERR_REQUEST_FAILED;
    joinOnWorker(generation, param.meetingId, param.userName, param.attendeeKey, param.joinAnswer);
    return SDKERR_SUCCESS;
}

void MeetingWorkFlowMgr::cancelJoin()
{
    const uint64_t current = m_joinGeneration.load();
    uint64_t marked = m_cancelledGeneration.load();
    while (marked < current && !m_cancelledGeneration.compare_exchange_weak(marked, current)) {
    }
}

bool MeetingWorkFlowMgr::joinDropped(uint64_t generation) const
{
    return m_cancelledGeneration.load() >= generation || joinOvertaken(generation);
}

void MeetingWorkFlowMgr::joinMeeting()
{
    QString meetingId;
    QString userName;
    {
        std::lock_guard lock(m_recordMutex);
        meetingId = QString::fromStdWString(m_meeting.conference_id);
        userName = QString::fromStdWString(m_displayName);
    }
    const uint64_t generation = m_joinGeneration.load();
    runDetached([=, this] { threadJoinMeeting(generation, meetingId, userName, QString(), QString()); });
}

bool MeetingWorkFlowMgr::getRtcChannelToken(std::string meetingId, std::string attendeeKey, bool useV4, Ticket& ticket,
                                            MeetingInfo& info, HttpResult& result)
{
    if (meetingId.empty() || !m_serverApi)
        return false;
    auto* auth = m_authService.load();
    if (!auth || auth->getLoginStatus() != LOGIN_SUCCESS) {
        std::snprintf(result.code, sizeof(result.code), "%s", "IMP/TOKEN_ERROR");
        return false;
    }
    JoinConferenceOption option;
    OSVersion os;
    option.plat = "pc";
    option.from_device_detail = os.getOSVersion() + "-" + os.getMacAddress();
    option.attendee_key = attendeeKey;
    option.use_v3 = useV4;
    return m_serverApi->joinConference(meetingId, option, ticket, info, result);
}

QString MeetingWorkFlowMgr::parseZRTCToken(const QString& joinAnswer, uint64_t generation)
{
    if (joinAnswer.isEmpty())
        return {};
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(joinAnswer.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || doc.isNull() || !doc.isObject()) {
        qCritical("failed to parse join json, error is %d", static_cast<int>(error.error));
        return {};
    }
    const QJsonValue responseValue = doc.object().value(QStringLiteral("response"));
    if (!responseValue.isObject())
        return {};
    QJsonObject response = responseValue.toObject();
    if (m_serverApi) {
        MeetingInfo parsed;
        {
            std::lock_guard lock(m_recordMutex);
            parsed.setData(m_meeting.data());
        }
        MeetingServerApiHelper::parseConferenceInfo(response, parsed);
        pauseAt(g_joinAnswerPause);
        std::lock_guard lock(m_recordMutex);
        // Left or overtaken meanwhile: its conference is not the one in the record now.
        if (generation && joinDropped(generation))
            return {};
        parsed.takeInvitationFrom(m_meeting);
        m_meeting.setData(parsed.data());
    }
    const QJsonValue token = response.value(QStringLiteral("token"));
    return token.isString() ? token.toString() : QString();
}

void MeetingWorkFlowMgr::threadJoinMeeting(uint64_t generation, QString meetingId, QString userName,
                                           QString attendeeKey, QString joinAnswer)
{
    HttpResult result;
    std::string token = parseZRTCToken(joinAnswer, generation).toStdString();
    if (joinDropped(generation)) {
        DbgPrint("[%s]:join dropped before the token request.", "threadJoinMeeting");
        return;
    }
    if (token.empty()) {
        // The join request works on copies; the records take the answer under the lock.
        Ticket ticket;
        std::unique_ptr<MeetingInfo> copy;
        {
            std::lock_guard lock(m_recordMutex);
            ticket = m_ticket;
            copy = std::make_unique<MeetingInfo>(m_meeting);
        }
        MeetingInfo& info = *copy;
        const MeetingInfo::FailoverState before = info.failoverState(ServerKind::Meeting);
        zuv::platform::timeMark("rest-join");
        const bool joined =
            getRtcChannelToken(meetingId.toStdString(), attendeeKey.toStdString(), true, ticket, info, result);
        std::lock_guard lock(m_recordMutex);
        // The join moved along the copy's meeting hosts; later requests start where it ended.
        m_meeting.takeFailoverFrom(info, ServerKind::Meeting, before);
        // Left or overtaken meanwhile: the answer (or its failure) belongs to no current meeting.
        if (joinDropped(generation)) {
            DbgPrint("[%s]:join dropped after the token request.", "threadJoinMeeting");
            return;
        }
        if (joined) {
            m_ticket = ticket;
            // The invitation request (started with the join) may have answered while this one ran.
            info.takeInvitationFrom(m_meeting);
            m_meeting.setData(info.data());
            token = ticket.token;
        }
    }
    if (!attendeeKey.isEmpty()) {
        std::lock_guard lock(m_recordMutex);
        m_meeting.entered_attendee_key = attendeeKey.toStdWString();
    }
    if (token.empty()) {
        const std::string codeText = upper(result.code);
        const MeetingFailCode code = convert2MeetingFailCode(codeText);
        int productType = 0;
        {
            std::lock_guard lock(m_recordMutex);
            productType = m_tenant.product_type;
        }
        DbgPrint("[%s]:product_type:%d, err code:%s.", "threadJoinMeeting", productType, codeText.c_str());
        QString message = QString::fromUtf8(result.message);
        if (productType == 1 && util::compareString(codeText, std::string("IMP/TOKEN_ERROR")))
            message = QStringLiteral("timeout to start,please try again");
        emit meetingStatus(MEETING_STATUS_FAILED, code, message);
        return;
    }

    std::wstring name;
    {
        std::lock_guard lock(m_recordMutex);
        if (!userName.isEmpty())
            m_displayName = userName.toStdWString();
        else if (!m_account.nickName.empty())
            m_displayName = m_account.nickName;
        else if (!m_account.userId.empty())
            m_displayName = m_account.userId;
        else
            m_displayName = wide(m_account.uidUtf8);
        name = m_displayName;
    }
    // Joining now would show the others a participant who is already gone.
    if (joinDropped(generation)) {
        DbgPrint("[%s]:join dropped, channel not joined.", "threadJoinMeeting");
        return;
    }
    DbgPrint("[%s]:start to join channel.nickname=%s.", "threadJoinMeeting", utf8(name.c_str()).c_str());
    JoinParams params;
    params.nickName = utf8(name.c_str());
    params.joinId = generation;
    zuv::platform::timeMark("rtc-join");
    if (m_adapter)
        m_adapter->joinChannel(token.c_str(), params);

    runDetached([this] {
        if (!m_serverApi)
            return;
        const MeetingData data = meetingData();
        m_serverApi->getExtendInfo(QStringLiteral("chatroom"), QString::fromStdWString(data.conference_id),
                                   QString::fromStdWString(data.room_id), QString::fromStdWString(data.uid));
    });
}

void MeetingWorkFlowMgr::onJoined(const zuv::rtc::ChannelInfo& channel)
{
    bool fetchName = false;
    std::string conferenceId;
    {
        std::lock_guard lock(m_recordMutex);
        m_meeting.force_mute = channel.forceAudioMuted ? 1 : 0;
        m_meeting.allow_unmute_by_self = channel.allowUnmuteBySelf;
        const std::string permission = channel.localRecordPermission;
        m_meeting.local_record_privilege = permission == "all" ? 1 : (permission == "assign" ? 2 : 0);
        m_meeting.locked = channel.isLocked ? 1 : 0;
        const std::string roomMode = channel.roomMode;
        if (roomMode == "class")
            m_meeting.app_mode = ROOM_MODE_CLASS;
        else if (roomMode == "meeting")
            m_meeting.app_mode = ROOM_MODE_MEETING;
        m_meeting.discussion_status = channel.discussionStatus;
        m_meeting.board_id = channel.discussionBoardId;
        fetchName = m_meeting.name.empty();
        conferenceId = utf8(m_meeting.conference_id.c_str());

        m_meeting.chat_white_list = false;
        const QJsonDocument ext = QJsonDocument::fromJson(QByteArray(channel.extension));
        if (ext.isObject()) {
            const QJsonObject object = ext.object();
            const QJsonValue inner = object.value(QStringLiteral("ext"));
            if (inner.isObject()) {
                const QJsonValue chatMode = inner.toObject().value(QStringLiteral("chatMode"));
                if (chatMode.isString())
                    m_meeting.chat_white_list = chatMode.toString() != QStringLiteral("black");
            }
            if (object.contains(QStringLiteral("forceMode")))
                m_meeting.forced_mode = object.value(QStringLiteral("forceMode")).toBool();
        }
        if (channel.channelId[0])
            m_meeting.room_id = wide(channel.channelId);
        if (channel.conferenceId[0])
            m_meeting.rtc_conference_id = wide(channel.conferenceId);
        m_meeting.link_count = channel.linkNum;
        if (channel.createTime[0])
            m_meeting.create_time = wide(channel.createTime);
        m_tenant.multi_camera = channel.isMulticamera;
    }
    if (fetchName && m_serverApi) {
        runDetached([this, conferenceId] {
            std::unique_ptr<MeetingInfo> copy;
            {
                std::lock_guard lock(m_recordMutex);
                copy = std::make_unique<MeetingInfo>(m_meeting);
            }
            MeetingInfo& fetched = *copy;
            HttpResult result;
            if (m_serverApi->getConference(conferenceId, fetched, result)) {
                onRecordThread([this, name = fetched.name, id = fetched.conference_id] {
                    std::lock_guard lock(m_recordMutex);
                    // Only the conference fields: the channel fields written meanwhile stay; another
                    // meeting's name, landing after a leave, is not this one's.
                    if (m_meeting.name.empty() && m_meeting.conference_id == id)
                        m_meeting.name = name;
                });
            }
        });
    }
}

ZUVSDK::SDKError MeetingWorkFlowMgr::leave(LeaveMeetingCmd cmd, const wchar_t*)
{
    if (m_meetingEnded.exchange(true))
        return SDKERR_SUCCESS;
    if (m_adapter)
        m_adapter->leaveChannel(cmd == END_MEETING);
    return SDKERR_SUCCESS;
}
