/*
 * Builds the table of callbacks through which the tool panel reaches the meeting. Most entries are
 * thin forwards to the conference manager, the application data or the configuration, with type
 * conversions where the two sides differ. The singletons are looked up when an entry is called,
 * not when the table is built, so every answer reflects the state at that moment. Entries whose
 * target may be absent check for null and then return a neutral value or do nothing.
 */
#include "ToolHostRoad.h"

#include <QFile>
#include <QMessageBox>

#include "AdmissionService.h"
#include "AppData.h"
#include "BreakoutHelper.h"
#include "ClassroomServices.h"
#include "ConferenceManager.h"
#include "dialogs/CustomMessageBox.h"
#include "MeetingToastManager.h"
#include "ParticipantJson.h"
#include "QBrushHelper.h"
#include "StudentInfo.h"
#include "WebBridge.h"
#include "analytics/SensorsDataInMeeting.h"
#include "AppConfig.h"
#include "ToolHost.h"
#include "ZUVApp.h"
#include "util/Singleton.h"

ToolHostRoad makeDefaultToolHostRoad()
{
    // These three helpers capture nothing and are copied into the entries that use them, so the
    // entries stay valid after this function returns. Capturing the instance pointers instead
    // would fetch the singletons while the road is being built.
    auto cm = [] { return ConferenceManager::getInstance(); };
    auto app = [] { return Singleton<AppData>::instance(); };
    auto config = [] { return Singleton<AppConfig>::instance(); };
    ToolHostRoad r;
    r.isHost = [cm] { return cm()->isMeHost(); };
    r.roomMode = [cm] { return cm()->roomMode(); };
    r.meetingPlugins = [cm] { return cm()->IsMeetingPluginEnabled(); };
    r.toolBoxEnabled = [cm] { return cm()->isToolBoxEnabled(); };
    // Without a breakout helper the answer is false, the same as being in the main room.
    r.inBreakoutRoom = [] {
        BreakoutHelper* b = BreakoutHelper::getInstance();
        return b && b->isInBreakoutRoom();
    };
    r.inLiving = [cm] { return cm()->isInLiving(); };
    r.linkRequestBadge = [] {
        // The cast gives null both when there is no service and when the instance is of another
        // type. Either way the badge is empty, which the panel reads as nobody waiting.
        auto* admission = dynamic_cast<AdmissionService*>(ApplyJoinService::getInstance());
        return admission ? admission->badgeText() : QString();
    };
    r.log = [cm](int level, const QString& text) { cm()->outputLog(level, text); };
    r.postErrorLog = [cm](const QString& code, const QString& message) {
        cm()->postErrorLog(code.toStdString(), message.toStdString(), std::string());
    };
    r.mainWindow = [app] { return app()->mainWindow(); };
    r.contentWidget = [app] { return app()->contentWidget; };
    // The camera windows' arrangement in class, which the video manager keeps and moves them by;
    // the gallery's layout says nothing of them (in class it keeps its start value).
    r.videoLayout = [app] { return app()->videoLayerType(); };
    r.itemConfigPath = [cm] {
        // The meeting's own path counts only if the file exists. For example, if the path for the
        // current meeting is named but nothing is on disk there, the result is the path for an
        // empty id. The check runs on each call, so a file that appears later is picked up by the
        // next one. The default path is returned without such a check and may be empty.
        const QString own = itemConfigPath(cm()->getMeetingUid());
        return !own.isEmpty() && QFile::exists(own) ? own : itemConfigPath(QString());
    };
    r.language = [cm] { return cm()->currentLanguage(); };
    r.environment = [cm] { return cm()->environment(); };
    r.h5MaxCount = [config] { return config()->h5ToolsMaxCount(); };
    r.isNewFeature = [config](const QString& id) { return config()->isNewFeature(id); };
    r.unflagNewFeature = [config](const QString& id) { config()->unflagNewFeature(id); };
    r.replaceUrl = [](const QString& url) { return replaceUrlParam(url); };
    r.meetingToolsServer = [] { return ZUVApp::getInstance()->getMeetingToolsServer(); };
    r.marketServer = [] { return ZUVApp::getInstance()->getTavoraMarketServer(); };
    r.cloudDriveServer = [] { return ZUVApp::getInstance()->getCloudDriveServer(); };
    r.moxAppId = [cm] { return cm()->getMoxAppID(); };
    r.ask = [](QWidget* parent, const QString& title, const QString& text, bool withCancel) {
        const QMessageBox::StandardButtons buttons =
            withCancel ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::StandardButtons(QMessageBox::Ok);
        // Confirmation is the result 1, not the button value QMessageBox::Ok, which is 1024. Every
        // other result, Cancel included, gives false.
        return CustomMessageBox(parent, title, text, buttons, QMessageBox::NoIcon, 400, 200, true) == 1;
    };
    r.toast = [](const QString& text) {
        if (ToastManager* t = ToastManager::getInstance()) t->showToast(0, text, QPoint(0, 0), Qt::AlignBottom);
    };
    // Plugin tips need the meeting's own kind of toast manager, while a plain toast works with
    // any. When the cast fails, the three tip entries below do nothing and report nothing back to
    // the caller.
    auto toasts = [] { return dynamic_cast<MeetingToastManager*>(ToastManager::getInstance()); };
    r.showOpenTip = [toasts](const QString& id, const QString& icon, const QString& text, const QJsonObject& message) {
        if (MeetingToastManager* t = toasts()) t->showOpenPluginTip(id, icon, text, message);
    };
    r.removeOpenTip = [toasts](const QString& id) {
        if (MeetingToastManager* t = toasts()) t->removeOpenPluginTip(id);
    };
    r.closeOpenTip = [toasts] {
        if (MeetingToastManager* t = toasts()) t->closeOpenPluginTip();
    };
    r.analytics = [](const QString& event, const QString& id, const QString& component) {
        SensorsDataInMeeting::addEventValue2(event.toStdString(), "component_id", id.toStdString(), "component",
                                             component.toStdString());
    };
    r.bridge = [](const QString& method, const QJsonObject& data, const QString& callbackId, QPointer<QWidget> caller) {
        return handleCommonBridge(method, data, callbackId, caller);
    };
    r.closeWebWindows = [] { closeAllWebWindow(); };
    // This id comes from getMeetingID, whereas the configuration lookup above uses getMeetingUid.
    // Don't swap one for the other.
    r.meetingId = [cm] { return cm()->getMeetingID(); };
    r.token = [cm] { return cm()->getMeetingToken(); };
    r.tokenExpire = [cm] { return quint64(cm()->getTokenExpireTime()); };
    r.serverTime = [cm] { return qint64(cm()->getServerTime()); };
    r.serverTick = [cm] { return qint64(cm()->getServerTick()); };
    r.selfUserId = [cm] { return cm()->selfUserId(); };
    r.participant = [](const QString& userId, QJsonObject& out) { return makeParticipantJson(userId, out); };
    r.participants = [](const QJsonObject& request, QJsonArray& out) { return getParticipants(request, out); };
    r.meetingLocked = [cm] { return cm()->isMeetingLocked(); };
    r.memberFull = [app] { return app()->IsMemberFull(); };
    r.unlockMeeting = [cm] { cm()->lockMeeting(false); };
    r.selfInviteeId = [app] { return app()->selfThirdPartyUid; };
    r.participantCount = [cm] { return cm()->getParticipantsCount(); };
    r.callingCount = [app] { return app()->GetUserNumberInCalling(); };
    r.maxMembers = [app] { return app()->maxMembers; };
    r.isCalling = [app](const QString& id) { return app()->invitedUsers.contains(id); };
    // Adds to the same register that isCalling searches, so an id added here is reported as being
    // called until it is taken out of invitedUsers.
    r.addCalling = [app](const QString& id, const QString& name, const QString& avatar) {
        app()->invitedUsers.insert(id, QSharedPointer<StudentInfo>::create(id, name, avatar));
    };
    // The ids are repacked in their given order, duplicates included. An empty list is still
    // passed on to groupInvite.
    r.invite = [cm](const QList<qint64>& ids) {
        UserIdsList list;
        for (qint64 id : ids) list.add(id);
        cm()->groupInvite(list);
    };
    r.answerPage = [](const QString& callbackId, QPointer<QWidget> page, bool value) {
        // The bridge function takes the value first and the page last, unlike the entry's own
        // parameters.
        sendBridgeResult(value, callbackId, page);
    };
    r.refusePage = [](const QString& callbackId, QPointer<QWidget> page) { sendBridgeError(callbackId, page, QString()); };
    r.addBoardImage = [](const QString& path) {
        // The board is fetched for each picture, and without one the picture is dropped silently.
        if (QBrushHelper* board = ClassroomHost::meetingBoard()) board->addImage(path);
    };
    return r;
}
