// What open tools learn of the meeting: participants who join, leave or change, the local user's
// host role, and the meeting's start, end and mode.
#include <QJsonDocument>

#include "BreakoutRoom.h"
#include "MoreToolPanel.h"
#include "ToolPluginMgr.h"
#include "WebBridge.h"
#include "ZUVWebWidget.h"
#include "MeetingDialog.h"

namespace {

QString compact(const QJsonObject& o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

}  // namespace

// Plug-ins may open or close tools while handling an event, so the walk goes over a copy of the
// list. Entries that are gone or have no plug-in are skipped.
void MoreToolPanel::deliverToTools(const QJsonObject& event)
{
    const auto frames = m_toolWidgets;
    for (const auto& frame : frames)
        if (frame && frame->toolPlugin()) frame->toolPlugin()->recvData(frame->centerWidget(), event);
}

// The breakout room page learns of participants too.
static void toBreakoutPage(const QJsonObject& event)
{
    if (BreakoutRoom* room = BreakoutRoom::shown())
        callJS(QStringLiteral("onParticipantChanged"), compact(event), room->webWidget());
}

// The participant's details come from the m_road.participant hook. If the hook is not set or does
// not find the user, neither the tools nor the breakout page hear of the join.
void MoreToolPanel::onUserJoined(QString userId)
{
    QJsonObject participant;
    if (!m_road.participant || !m_road.participant(userId, participant)) return;
    const QJsonObject event{{QStringLiteral("data"), participant}, {QStringLiteral("type"), QStringLiteral("join")}};
    deliverToTools(event);
    toBreakoutPage(event);
}

void MoreToolPanel::onUserOffline(QString userId, QString uid, QString participantJson)
{
    // No lookup is made here: the data is the JSON passed in, or just id and uid when that text is
    // empty. Text that does not parse as an object gives an empty object, and the event still goes
    // out.
    const QJsonObject data = participantJson.isEmpty()
                                 ? QJsonObject{{QStringLiteral("id"), userId}, {QStringLiteral("uid"), uid}}
                                 : QJsonDocument::fromJson(participantJson.toUtf8()).object();
    const QJsonObject event{{QStringLiteral("data"), data}, {QStringLiteral("type"), QStringLiteral("offline")}};
    deliverToTools(event);
    toBreakoutPage(event);
}

void MoreToolPanel::onUserInfoUpdate(QString userId, QString)
{
    if (userId.isEmpty()) return;
    QJsonObject participant;
    if (!m_road.participant || !m_road.participant(userId, participant)) return;
    const QJsonObject event{{QStringLiteral("data"), participant}, {QStringLiteral("type"), QStringLiteral("update")}};
    deliverToTools(event);
    // Web windows get the update as well, but only those that are a MeetingDialog with a
    // ZUVWebWidget as content. Both casts give null for anything else, which skips the window.
    for (const auto& window : g_mapWebWindows) {
        auto* dialog = qobject_cast<MeetingDialog*>(window.data());
        if (auto* web = dialog ? qobject_cast<ZUVWebWidget*>(dialog->content()) : nullptr)
            web->invokeJavaScript(QStringLiteral("onParticipantChanged"), compact(event));
    }
    toBreakoutPage(event);
}

void MoreToolPanel::onHostChanged(bool host)
{
    setVisible(false);
    if (m_road.meetingPlugins && m_road.meetingPlugins()) initWidgets();
    const QString scene = sceneName();
    for (const auto& frame : m_toolWidgets) {
        if (!frame || !frame->toolPlugin()) continue;
        const QString id = frame->pluginId();
        // The camera moves only for the host and not in the "grid" layout; with no videoLayout
        // hook, being host is enough. Any other tool moves for the host, in room mode 1, when it
        // opens by tip or when it is local in this scene.
        bool movable = false;
        if (id == QLatin1String("camera"))
            movable = host && (!m_road.videoLayout || m_road.videoLayout() != QLatin1String("grid"));
        else if (id == QLatin1String("share"))
            movable = true;
        else
            movable = host || roomMode() == 1 || IsTipOpenType(frame) || frame->isLocalTool(scene);
        frame->setMovable(movable);
        if (frame->toolPlugin()->m_config.arouse == 0) {
            // Only a button the plug-in's own config allows is switched, so becoming host never
            // adds one the tool was not configured for.
            if (frame->maximizableFromConf()) frame->setMaximizable(host);
            if (frame->minimizableFromConf()) frame->setMinimizable(host);
            frame->setReloadable(frame->pluginConfig().layout.refreshable ? host : false);
            // Must follow the setters above, which show a button by its flag alone. For a
            // maximized frame this hides Maximize again and shows Restore in its place.
            frame->updateTitle(host || roomMode() == 1);
            updateWidgetProperty(frame);
        }
    }
    if (isHost()) {
        if (m_road.closeOpenTip) m_road.closeOpenTip();
    } else {
        // Without the host role, the web windows and local tools close, while the resource and
        // cloud drive dialogs are only hidden and so keep their state.
        if (m_road.closeWebWindows) m_road.closeWebWindows();
        closeLocalToolWidget();
        for (QWidget* dialog : {static_cast<QWidget*>(m_resCenter.data()), static_cast<QWidget*>(m_cloudDrive.data())})
            if (dialog) dialog->setVisible(false), dialog->raise();
    }
    updateTaskBarStatus();
}

void MoreToolPanel::onMeetingStarted()
{
    initWidgets();
}

void MoreToolPanel::onMeetingEnded()
{
    // Held back, a tool would open in the room its closed windows leave, after the meeting; its
    // tip would offer a tool of a meeting that is over.
    for (auto it = m_offeredPastLimit.cbegin(); it != m_offeredPastLimit.cend(); ++it)
        if (m_road.removeOpenTip) m_road.removeOpenTip(it.key());
    m_offeredPastLimit.clear();
    hideDialogsCloseOwnWindows();
}

// The dialogs are hidden, not destroyed, and can be shown again; a pointer that is null is
// skipped. The end of the meeting and a change of mode share this step and differ in what they do
// with held-back tools.
void MoreToolPanel::hideDialogsCloseOwnWindows()
{
    for (QWidget* dialog : {static_cast<QWidget*>(m_resCenter.data()), static_cast<QWidget*>(m_cloudDrive.data()),
                            m_userSelector.data()})
        if (dialog) dialog->setVisible(false), dialog->raise();
    closeAllFreemoveWidget();
}

void MoreToolPanel::onMeetingModeChanged(int)
{
    // The meeting goes on: a tool held back still opens in the room this makes.
    hideDialogsCloseOwnWindows();
    if (m_road.meetingPlugins && m_road.meetingPlugins()) initWidgets();
    updateTaskBarStatus();
}
