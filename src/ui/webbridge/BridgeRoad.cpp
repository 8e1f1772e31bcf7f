/*
 * Connects the page bridge to the running meeting by filling a table of functions that forward to
 * the program's singletons. conference() builds that table, current() keeps the one in use, and
 * setBridgeRoad swaps it for another. The singletons are looked up when a function is called, not
 * when the table is built, so the answers follow the present state. At start-up the file also
 * registers a provider of allowed page origins with the web widgets, and this provider reads the
 * same table.
 */
#include "BridgeRoad.h"
#include "UiConstants.h"

#include <AppData.h>
#include <BreakoutHelper.h>
#include <ChatOverlayHub.h>
#include <ConferenceManager.h>
#include <MeetingDialog.h>
#include <PageOrigin.h>
#include <PluginMgr.h>
#include <ToastManager.h>
#include <ZUVApp.h>
#include <ZUVWebWidget.h>
#include <analytics/SensorsDataInMeeting.h>
#include <dialogs/CustomMessageBox.h>
#include <util/Singleton.h>
#include <util/Utils.h>
#include <zuvsdk/IMeetingInfo.h>

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Copies the text, so the result does not depend on the source buffer. A null pointer gives a null
// QString.
QString wide(const wchar_t* text)
{
    return text ? QString::fromWCharArray(text) : QString();
}

// A local static is built at first use, so code that runs during static initialisation can
// register callbacks without the table existing yet.
BridgeRoad& current()
{
    static BridgeRoad road = BridgeRoad::conference();  // main thread only
    return road;
}

}  // namespace

// The reference stays valid for the program's life, but the functions behind it change when
// setBridgeRoad is called.
const BridgeRoad& bridgeRoad()
{
    return current();
}

// Assigns into the existing object, which drops the old functions and what they captured. Do not
// call it from inside one of the road's own functions.
void setBridgeRoad(BridgeRoad road)
{
    current() = std::move(road);
}

BridgeRoad BridgeRoad::conference()
{
    BridgeRoad r;
    // Captureless, so copying it into the other lambdas costs nothing and keeps no manager
    // pointer.
    auto m = [] { return ConferenceManager::getInstance(); };
    r.meetingToken = [m] { return m()->getMeetingToken(); };
    r.ucKey = [m] { return m()->getZUVUCKey(); };
    r.authorizationInfo = [m] { return m()->getAuthorizationInfo(); };
    r.moxAppId = [m] { return m()->getMoxAppID(); };
    r.selfUserId = [m] { return m()->selfUserId(); };
    r.environment = [m] { return m()->environment(); };
    r.language = [m] { return m()->currentLanguage(); };
    r.tenantId = [m] { return m()->tenantId(); };
    // Gives nullopt when there is no meeting record, so callers can tell this from a meeting with
    // empty fields. The texts are copied out of the record.
    r.meeting = [m]() -> std::optional<BridgeMeeting> {
        ZUVSDK::IMeetingInfo* info = m()->getMeetingInfo();
        if (!info) return std::nullopt;
        BridgeMeeting b;
        b.uid = wide(info->getUid());
        b.conferenceId = wide(info->getConferenceId());
        b.roomId = m()->getRoomID();
        b.rtcConferenceId = wide(info->getRtcConferenceId());
        b.service = QJsonObject{{"loginUrl", wide(info->getLoginServer())},
                                {"meetingUrl", wide(info->getMeetingServer())},
                                {"userUrl", wide(info->getUserServer())},
                                {"signUrl", wide(info->getSignServer())},
                                {"recordUrl", wide(info->getRecordServer())},
                                {"logUrl", wide(info->getLogServer())},
                                {"fileUrl", wide(info->getFileServer())},
                                {"extendUrl", wide(info->getExtendServer())},
                                {"meeting_broadcast_url", wide(info->getBroadcastServer())}};
        return b;
    };
    r.roomMode = [m] { return m()->roomMode(); };
    r.productType = [m] { return m()->productType(); };
    r.serverTimeMs = [m] {
        // Adds the offset found at the last sync to the local clock. With server time 5000000,
        // tick 4998000 and a local time of 5001000 the result is 5003000. The casts come before
        // the subtraction so that a server behind the local clock gives a negative offset. The
        // tick must be on the same millisecond scale as the local clock.
        return static_cast<qint64>(m()->getServerTime()) - static_cast<qint64>(m()->getServerTick()) +
               QDateTime::currentMSecsSinceEpoch();
    };
    r.participantById = [m](const QString& id) { return m()->getParticipantById(id.toStdWString()); };
    r.myself = [m] { return m()->getMyselfInfo(); };
    // Zero participants is a valid answer and gives an empty list; only a negative count gives
    // nullopt. The list holds raw pointers, not copies of the records.
    r.participants = [m]() -> std::optional<std::vector<ZUVSDK::IParticipantInfo*>> {
        const int count = m()->getParticipantsCount();
        if (count < 0) return std::nullopt;
        std::vector<ZUVSDK::IParticipantInfo*> list;
        m()->getParticipantsList(list, 0, count);
        return list;
    };
    r.isMeHost = [m] { return m()->isMeHost(); };
    r.chatMuted = [m] { return m()->isMyChatMuted(); };
    r.postH5Message = [m](const QString& to, const QString& text) { m()->postH5Message(to, text); };
    r.changeNickName = [m](const QString& id, const QString& name) {
        m()->changeNickName(id.toStdWString(), name.toStdWString());
    };
    r.authorize = [m](const QString& id, bool on) { m()->authorize(id, on); };
    r.downstage = [m](const QString& id, bool on) { m()->downstage(id, on); };
    r.reward = [m](const QString& id, int total) { m()->reward(id, total); };
    r.log = [m](int level, const QString& text) { m()->outputLog(level, text); };
    // Without a helper the answer is false, the same as being in the main room.
    r.inBreakoutRoom = [] {
        BreakoutHelper* b = BreakoutHelper::getInstance();
        return b && b->isInBreakoutRoom();
    };
    r.breakoutId = [] {
        BreakoutHelper* b = BreakoutHelper::getInstance();
        // Here -1 means that there is no helper to ask.
        return b ? b->currentRoomId() : -1;
    };
    // Builds the set afresh at each call, so changed settings count from the next call on.
    // Addresses are reduced to origins first, and the set merges servers that share one.
    r.pageOrigins = [] {
        QSet<QString> origins;
        ZUVApp* app = ZUVApp::getInstance();
        for (const QString& server : {app->getMeetingServer(), app->getMeetingLoginServer(),
                                      app->getMeetingToolsServer(), app->getTavoraMarketServer(),
                                      app->getCloudDriveServer()})
            origins.insert(PageOrigin::ofAddress(server));
        // The setting is a comma-separated list. Splitting an empty setting still yields one empty
        // entry, which is passed on like the others.
        for (const QString& o : app->getStringForKey(QStringLiteral("APP/PORTAL_ORIGINS")).split(QLatin1Char(',')))
            origins.insert(PageOrigin::ofAddress(o));
        // Tool addresses are added only while a plugin manager exists; the server and portal
        // origins do not depend on it.
        if (PluginMgr* tools = PluginMgr::getInstance())
            for (const auto& config : {tools->findCustomPluginConfig(CHAT_TOOL_ID),
                                       tools->findCustomPluginConfig(QA_TOOL_ID),
                                       tools->findCustomPluginConfig(GROUP_DISCUSSION_TOOL_ID)})
                origins.insert(PageOrigin::ofAddress(config.url));
        // Drops the entry left by addresses that gave no origin, so that an empty origin can never
        // match the set. Keep this after all the insertions.
        origins.remove(QString());
        return origins;
    };
    r.mainWindow = [] { return Singleton<AppData>::instance()->mainWindow(); };
    r.showModal = [](const QString& title, const QString& content, const QString& confirm, const QString& cancel,
                     std::function<void(int)> answered) {
        // The cast gives null when the object is missing or is not a widget, and the box then gets
        // no parent.
        auto* parent = qobject_cast<QWidget*>(Singleton<AppData>::instance()->getModalWidgetParent());
        OpenMessageBoxEx(parent, title, content, confirm, cancel, 400, 200, std::move(answered));
    };
    r.toast = [](const QString& text) {
        if (ToastManager* toasts = ToastManager::getInstance()) toasts->showToast(0, text, QPoint(0, 0), 0x40);
    };
    // The type number is cast to EVENT_VALUE_TYPE unchecked, so callers must pass a value of that
    // enum. Values travel as text whatever their type.
    r.addEvent = [](const QString& eventId, const QList<std::tuple<QString, QString, int>>& properties) {
        std::vector<EventProperty> list;
        for (const auto& [name, value, type] : properties)
            list.emplace_back(name.toStdString(), value.toStdString(), static_cast<EVENT_VALUE_TYPE>(type));
        SensorsDataInMeeting::addEvent(eventId.toStdString(), list);
    };
    r.newWebWindow = [](ZUVWebWidget* content, const QString& title) -> QWidget* {
        QWidget* main = Singleton<AppData>::instance()->mainWindow();
        auto* dialog = new MeetingDialog(content, title, main, true);
        QObject::connect(dialog, &MeetingDialog::Reload, content, &ZUVWebWidget::reload);
        // The lambda below belongs to the dialog, which may still report a visibility change when
        // the page is gone. The QPointer is null by then and the call is skipped.
        QPointer<ZUVWebWidget> page(content);
        QObject::connect(dialog, &MeetingDialog::visibleChanged, dialog, [page](bool visible) {
            if (page)
                page->invokeJavaScript(QStringLiteral("onVisibilityChanged"),
                                       visible ? QStringLiteral("{\"visible\":true}")
                                               : QStringLiteral("{\"visible\":false}"));
        });
        AppData* app = Singleton<AppData>::instance();
        // The size is set before centring, because the centred position depends on it. The dialog
        // is returned without a show() here.
        dialog->resize(app->Scale(1280), app->Scale(720));
        setDialogCenter(dialog, main);
        return dialog;
    };
    // Only members present in the layout change a button, so a page can set one and leave the
    // others. A value that is not a JSON boolean, such as 1 or "true", counts as false. A window
    // of another type is ignored.
    r.setWebWindowButtons = [](QWidget* window, const QJsonObject& layout) {
        auto* dialog = qobject_cast<MeetingDialog*>(window);
        if (!dialog) return;
        if (layout.contains(QLatin1String("minimizable")))
            dialog->setMinimizable(layout.value(QLatin1String("minimizable")).toBool());
        if (layout.contains(QLatin1String("maximizable")))
            dialog->setMaximizable(layout.value(QLatin1String("maximizable")).toBool());
        if (layout.contains(QLatin1String("refreshable")))
            dialog->setReloadable(layout.value(QLatin1String("refreshable")).toBool());
    };
    r.notifyReceivedMessages = [](const QJsonObject& data) {
        // Chat content is the participants' own: the log gives the size.
        qInfo() << "notifyReceivedMessages" << QJsonDocument(data).toJson(QJsonDocument::Compact).size() << "bytes";
        // The shared pointer keeps the plugin alive through both calls below.
        QSharedPointer<IToolPlugin> overlay = PluginMgr::pluginOf(QStringLiteral("chat_overlay_id"));
        if (!overlay) return;
        // The meeting window's overlay first, then the free-standing one; one not there is null.
        ChatOverlayHub* overlays = ChatOverlayHub::getInstance();
        overlay->recvData(overlays ? overlays->mainChatOverlay() : nullptr, data);
        overlay->recvData(overlays ? overlays->desktopChatOverlay() : nullptr, data);
    };
    // Reads the clipboard at the time of the call, and gives an empty string when it holds no
    // text.
    r.clipboardText = [] { return QGuiApplication::clipboard()->text(); };
    return r;
}

namespace {
// Every web widget of the program serves the bridge to the configured servers' pages.
[[maybe_unused]] const bool sharedOriginsInstalled = [] {
    // The provider asks for the current road each time, so one installed later by setBridgeRoad
    // takes effect without registering again. Calling an unset std::function throws, hence the
    // test: a road without pageOrigins gives an empty set.
    ZUVWebWidget::setSharedAllowedOrigins([] {
        const auto& origins = bridgeRoad().pageOrigins;
        return origins ? origins() : QSet<QString>();
    });
    return true;
}();
}  // namespace
