// Microphone, camera, hand and screen-sharing requests of the conference manager.

#include <BreakoutHelper.h>
#include <MenuManager.h>
#include <QUIService.h>
#include <ToastManager.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QWidget>

#include "AppData.h"
#include "ConferenceManager.h"
#include "ConferencePrompts.h"
#include "ConferenceText.h"
#include "analytics/SensorsDataInMeeting.h"
#include "util/Singleton.h"

namespace {

QString translate(const char* context, const char* text)
{
    return QCoreApplication::translate(context, text);
}

constexpr int kToastBottom = 64;

}  // namespace

// Fills the moderator's role word into a text whose translation names it.
static QString withRole(const QString& text, const QString& role)
{
    // Calling arg() on a text without a marker makes Qt print a warning, so such a text is
    // returned as it is. With the role "host", "The %1 has set silence for all" becomes "The host
    // has set silence for all".
    return text.contains(QLatin1String("%1")) ? text.arg(role) : text;
}

QString ConferenceManager::roleWord() const
{
    // 2 is the number onRoomModeChanged gives for "class"; any other mode uses the word for host.
    return m_roomMode.load() == 2 ? translate("QApplication", "teacher") : translate("QApplication", "host");
}

QWidget* ConferenceManager::dialogParent() const
{
    return Singleton<AppData>::instance()->mainWindow();
}

void ConferenceManager::showToast(int type, const QString& text)
{
    if (ToastManager* toasts = ToastManager::getInstance())
        toasts->showToast(type, text, QPoint(0, 0), kToastBottom);
}

void ConferenceManager::raiseMyHand()
{
    raiseUserHand(ownUserId(), true);
}

// --- microphone, camera and hands -------------------------------------------------------------------

int ConferenceManager::muteLocalMicrophone(bool mute, bool flag)
{
    // The result 0 means more than a switched microphone: it is also returned when the user
    // declines to connect the computer's audio, and when a refusal meets a hand that is already
    // up. A missing controller, the other refusals and errors give -1. A caller must therefore not
    // take 0 as proof that the state changed.
    if (!m_audioController) return -1;
    AppData* appData = Singleton<AppData>::instance();
    if (!appData->pcAudioConnected) {
        outputLog(2, QStringLiteral("[%1]:pc audio disconnected").arg(QStringLiteral("muteLocalMicrophone")));
        // Computer audio has to be connected before the microphone request can go out. The user is
        // asked first; without prompts nobody can agree, and the request ends here. After a yes
        // the method carries on with the mute or unmute first asked for.
        if (!m_prompts || !m_prompts->askUsePcAudio(dialogParent())) return 0;
        m_audioController->connectComputerAudio();
        if (QUIService* ui = QUIService::getInstance()) ui->notifyPCAudioConnected();
    }
    const std::wstring self = ownUserId();
    const ZUVSDK::SDKError code = mute ? m_audioController->muteAudio(self.c_str(), flag)
                                       : m_audioController->unMuteAudio(self.c_str(), flag);
    if (code == ZUVSDK::SDKERR_SUCCESS) return 0;
    // These two refusals leave the user a way forward, asking to speak by raising a hand. Other
    // errors skip this block and show the SDK's text.
    if (code == ZUVSDK::SDKERR_MUTED_BY_HOST || code == ZUVSDK::SDKERR_OFF_STAGE) {
        ZUVSDK::IParticipantInfo* me = selfRecord();
        // With the hand already up there is nothing more to request, so the user only gets a
        // reminder.
        if (me && me->isHandUp()) {
            if (m_prompts)
                m_prompts->showHandRaisedReminder(
                    dialogParent(),
                    withRole(translate("ConferenceManager", "You have raised hand"), roleWord()));
            return 0;
        }
        // Holds the manager's pointer, so the manager must still exist whenever the prompt calls
        // it.
        auto accept = [this] { raiseMyHand(); };
        if (code == ZUVSDK::SDKERR_MUTED_BY_HOST) {
            const QString message =
                withRole(translate("ConferenceManager", "The %1 has set silence for all"), roleWord());
            BreakoutHelper* breakout = BreakoutHelper::getInstance();
            // In a breakout room the user is only told of the silence; the request to speak is not
            // offered there.
            if (breakout && breakout->isInBreakoutRoom())
                showToast(6, message);
            else if (m_prompts)
                m_prompts->showRequestToSpeak(
                    dialogParent(), QStringLiteral("MuteRequestToSpeak"), message,
                    withRole(translate("ConferenceManager", "IDS_CAN_REQUEST_TO_SPEAK"), roleWord()), accept);
        } else if (m_prompts) {
            // The off-stage prompt has a single text, so the second one, which carries the
            // invitation to ask in the muted case, is empty.
            m_prompts->showRequestToSpeak(
                dialogParent(), QStringLiteral("StageRequestToSpeak"),
                withRole(translate("ConferenceManager", "IDS_CAN_REQUEST_TO_SPEAK_WHEN_DOWNSTAGE"),
                         roleWord()),
                QString(), accept);
        }
        return -1;
    }
    showToast(0, getSDKErrorString(code));
    return -1;
}

// Returns 0 only when the SDK accepts the change; a refusal is shown as a toast and gives -1, and
// a missing controller gives -1 without a toast.
int ConferenceManager::muteLocalVideo(bool mute)
{
    if (!m_videoController) return -1;
    if (Singleton<AppData>::instance()->multiCameraEnabled)
        if (MenuManager* menus = MenuManager::getInstance()) menus->setMultiCameraStatus(!mute);
    const ZUVSDK::SDKError code = mute ? m_videoController->muteVideo() : m_videoController->unmuteVideo();
    if (code == ZUVSDK::SDKERR_SUCCESS) return 0;
    showToast(0, getSDKErrorString(code));
    return -1;
}

// Device type 2 is the microphone and 0 the camera; any other type is logged and then ignored. The
// user's own devices go through the local methods, which bring the prompts and error toasts, while
// for others the SDK's result is not looked at.
void ConferenceManager::controlUserDevice(std::wstring userId, int deviceType, bool mute)
{
    outputLog(3, QStringLiteral("[%1]:uid=%2,devType=%3,mute=%4.")
                     .arg(QStringLiteral("controlUserDevice"), QString::fromStdWString(userId))
                     .arg(deviceType)
                     .arg(mute ? 1 : 0));
    if (!m_meetingService) return;
    if (isMySelf(userId)) {
        if (deviceType == 2)
            muteLocalMicrophone(mute, false);
        else if (deviceType == 0)
            muteLocalVideo(mute);
        return;
    }
    const std::string uid = QString::fromStdWString(userId).toStdString();
    if (deviceType == 2 && m_audioController) {
        if (mute)
            m_audioController->muteAudio(userId.c_str(), false);
        else
            m_audioController->unMuteAudio(userId.c_str(), false);
        // The status reported is 1 for switched on, so muting sends 0. muteAllUsers counts the
        // other way round and sends 1 for muting.
        SensorsDataInMeeting::addEventValue("com_meeting_host_change_mic_status", uid, "status",
                                            mute ? 0 : 1);
    } else if (deviceType == 0 && m_videoController) {
        // Another user's camera can be stopped directly, but starting it is only asked of that
        // user.
        if (mute)
            m_videoController->stopAttendeeVideo(userId.c_str());
        else
            m_videoController->askAttendeeToStartVideo(userId.c_str());
        SensorsDataInMeeting::addEventValue("com_meeting_host_change_video_status", uid, "status",
                                            mute ? 0 : 1);
    }
}

void ConferenceManager::muteAllUsers(bool mute, bool allowUnmuteBySelf)
{
    outputLog(3, QStringLiteral("[%1]:mute=%2,allowOpen=%3")
                     .arg(QStringLiteral("muteAllUsers"))
                     .arg(mute ? 1 : 0)
                     .arg(allowUnmuteBySelf ? 1 : 0));
    // Without a controller nothing is requested, so the toast and the usage event must not appear
    // either.
    if (!m_audioController) return;
    if (mute) {
        m_audioController->muteAllAudio(allowUnmuteBySelf);
        showToast(6, translate("ConferenceManager", "You have requested to mute everyone"));
    } else {
        m_audioController->unMuteAllAudio(allowUnmuteBySelf);
        showToast(6, translate("ConferenceManager", "You have unmute all speakers"));
    }
    SensorsDataInMeeting::addEventValue2("com_meeting_host_mute_all_audio", "status", mute ? 1 : 0,
                                         "allow_unmute_by_self", allowUnmuteBySelf ? 1 : 0);
}

void ConferenceManager::muteAllWhenJoined(bool) {}

// When raising, userId plays no part, because raiseHand takes no user and acts for the local one.
// It matters only when lowering, where a host may name somebody else.
void ConferenceManager::raiseUserHand(std::wstring userId, bool raise)
{
    if (!m_participantsController) return;
    if (raise) {
        m_participantsController->raiseHand();
        showToast(6, withRole(translate("ConferenceManager", "You have raised hand"), roleWord()));
    } else {
        m_participantsController->lowerHand(userId.c_str());
        // Lowering somebody else's hand is reported as a host action of its own, besides the event
        // below.
        if (!isMySelf(userId))
            SensorsDataInMeeting::addEventValue("com_meeting_host_hand_down",
                                                QString::fromStdWString(userId).toStdString(), "status", 0);
    }
    // Only a change of state is reported: two raises in a row send one event, and a lowering after
    // them sends a second.
    if (raise != m_lastHandState) {
        std::vector<EventProperty> properties{{"status", raise ? "1" : "0", EVENT_VALUE_NUMBER}};
        SensorsDataInMeeting::addEvent("com_meeting_hand_up", properties);
        m_lastHandState = raise;
    }
}

void ConferenceManager::putDownMyHand()
{
    ZUVSDK::IParticipantInfo* self = selfRecord();
    // The record is checked first so that no lowering request goes out for a hand that is already
    // down.
    if (self && self->isHandUp()) raiseUserHand(ownUserId(), false);
}

void ConferenceManager::putDownAllHands()
{
    if (!m_participantsController) return;
    m_participantsController->lowerAllHands();
    SensorsDataInMeeting::addEvent("com_meeting_host_all_hand_down");
}

void ConferenceManager::kickoutUser(int type, std::wstring userId)
{
    if (!m_participantsController) return;
    // Translated here, so the expelled user receives the text in the language of the client that
    // expels. It is kept in a variable because expelUser gets a pointer into it.
    const std::wstring text = toWide(translate("QApplication", "You have been hung up by host"));
    m_participantsController->expelUser(userId.c_str(), static_cast<ZUVSDK::ExpelType>(type), text.c_str());
}

void ConferenceManager::connectPCAudioDevice()
{
    if (m_audioController) m_audioController->connectComputerAudio();
}

void ConferenceManager::disconnectPCAudioDevice(bool flag)
{
    if (m_audioController) m_audioController->disconnectComputerAudio(flag);
}

void ConferenceManager::enableHowlingNotify(bool enable)
{
    // Both the setting service and its audio part can be missing; in either case the switch is
    // skipped.
    if (auto* audio = m_settingService ? m_settingService->getAudioSettings() : nullptr)
        audio->enableAudioHowlingNotify(enable);
}

// --- screen sharing ---------------------------------------------------------------------------------

bool ConferenceManager::canStartShare()
{
    // The checks run from the user's own state to the others': stage, own share, a foreign share,
    // the host role and last the confirmation. A true can already have had an effect, since the
    // other participant's share is stopped before it is returned. Call this only when a share is
    // really about to start.
    ZUVSDK::IParticipantInfo* self = selfRecord();
    if (self && !self->isOnStage()) {
        if (m_prompts)
            m_prompts->showNotice(dialogParent(), translate("QApplication", "start to share"),
                                  translate("ConferenceManager", "You can't do this when in downstage."));
        return false;
    }
    // No controller means no running share to collide with. The start methods check for the
    // controller themselves and then do nothing.
    if (!m_shareController) return true;
    // The user's own share, paused or resumed too, is no other's: a new source replaces it.
    if (isSelfSharing()) return true;
    // Another participant's share is running.
    switch (static_cast<int>(m_shareController->getSharingStatus())) {
        // These four states block a new share. sharingOn counts 1 and 2 as sharing too, but they
        // do not block here.
        case 4:
        case 6:
        case 7:
        case 8:
            break;
        default:
            return true;
    }
    if (!isSelfHost()) {
        if (m_prompts)
            m_prompts->showNotice(dialogParent(), translate("QApplication", "start to share"),
                                  translate("QApplication", "You can't do this when other is sharing."));
        return false;
    }
    // Fetched before the question is put, so that the share stopped afterwards belongs to the user
    // who was sharing when it was asked.
    const std::wstring sharer = getShareHostUserId();
    const QString name = QString::fromStdWString(getSharingUserName());
    // Without prompts nobody can agree, so the other share is left running and the answer is no.
    if (!m_prompts || !m_prompts->askConfirm(
                          dialogParent(), translate("QApplication", "start to share"),
                          translate("QApplication", "%1 is sharing, you will stop the sharing.").arg(name)))
        return false;
    m_shareController->stopUserSharing(sharer.c_str());
    return true;
}

void ConferenceManager::startMonitorShare(int monitorId, std::wstring reserved)
{
    outputLog(3,
              QStringLiteral("[%1]:monitor id:%2.").arg(QStringLiteral("startMonitorShare")).arg(monitorId));
    if (m_shareController) m_shareController->startMonitorShare(monitorId, reserved.c_str());
}

void ConferenceManager::startAppShare(void* window)
{
    if (!m_shareController) return;
    // An exception from the start or from the window check is caught and logged here, so it does
    // not travel on into the caller, which is not told of the failure.
    try {
        m_shareController->startAppShare(window);
        // Reached only if the start did not throw.
        delayDetectLiveWndOnTop();
    } catch (...) {
        outputLog(3, QStringLiteral("[ConferenceManager::startAppShare],error"));
    }
}

void ConferenceManager::switchAppShare(void* window)
{
    outputLog(3, QStringLiteral("[ConferenceManager::switchAppShare], hwnd:%1")
                     .arg(reinterpret_cast<quintptr>(window)));
    if (m_shareController) m_shareController->startAppShare(window);
}

void ConferenceManager::startWhiteBoardShare(void* view)
{
    if (m_shareController) m_shareController->startWhiteBoardShare(view);
}

void ConferenceManager::stopShare()
{
    outputLog(3, QStringLiteral("[ConferenceManager::stopShare]:in."));
    if (m_shareController) m_shareController->stopShare();
}

void ConferenceManager::pauseShare()
{
    if (m_shareController) m_shareController->pauseCurrentSharing();
}

void ConferenceManager::resumeShare()
{
    if (m_shareController) m_shareController->resumeCurrentSharing();
}

void ConferenceManager::stopUserScreenCast(std::wstring userId)
{
    if (m_shareController) m_shareController->stopUserSharing(userId.c_str());
}

// 0 stands in when there is no controller, and sharingOn counts 0 as not sharing.
int ConferenceManager::getSharingStatus()
{
    return m_shareController ? m_shareController->getSharingStatus() : 0;
}

// 1, 2, 4, 6, 7 and 8 count as sharing. Every other number, 3 and 5 among them, does not.
bool ConferenceManager::sharingOn()
{
    switch (getSharingStatus()) {
        case 1:
        case 2:
        case 4:
        case 6:
        case 7:
        case 8:
            return true;
        default:
            return false;
    }
}

bool ConferenceManager::isMeetingInSharing()
{
    return m_shareController && sharingOn();
}

std::wstring ConferenceManager::getShareHostUserId()
{
    return m_shareController ? wideOrEmpty(m_shareController->getSharingUserID()) : std::wstring();
}

// Empty both when nobody's record is found and when the services are not there, so callers must
// cope with a sharer without a name.
std::wstring ConferenceManager::getSharingUserName()
{
    if (!m_meetingService || !m_participantsController) return {};
    ZUVSDK::IParticipantInfo* sharer = getSharingUserInfo();
    return sharer ? wideOrEmpty(sharer->getUserName()) : std::wstring();
}

void ConferenceManager::setShareVideoScaled(int scale)
{
    outputLog(2, QStringLiteral("[%1],scale:%2.").arg(QStringLiteral("setShareVideoScaled")).arg(scale));
    if (m_shareController) m_shareController->zoomSharedVideo(scale);
}

void ConferenceManager::setShareFilterParam(const QString& param)
{
    if (m_videoController) m_videoController->setVideoFilterParam(toWide(param).c_str());
}

bool ConferenceManager::canSharePCSound()
{
    bool supported = false;
    return m_shareController && m_shareController->isSupportEnableShareComputerSound(supported);
}

void ConferenceManager::enableSharePCSound(bool enable)
{
    if (m_shareController) m_shareController->enableShareComputerSound(enable);
}

void ConferenceManager::blockWindowFromScreenShare(bool block, void* window, bool flag)
{
    if (m_shareController) m_shareController->blockWindowFromScreenshare(block, window, flag);
}

// The method is looked up by name at run time, which spares this code the window's class. Renaming
// it there breaks no build: Qt then only prints a warning and the check is not made. A call from
// another thread is queued to the window's thread.
void ConferenceManager::delayDetectLiveWndOnTop()
{
    if (QWidget* window = Singleton<AppData>::instance()->mainWindow())
        QMetaObject::invokeMethod(window, "delayDetectLiveWndOnTop");
}
