// Tool windows other participants opened, closed, changed or moved: applied as the open types and
// the host-only rules allow, and the browser tool's share button following the local share.

#include "AppData.h"
#include "LayoutJson.h"
#include "MoreToolPanel.h"
#include "ToolAvailability.h"
#include "ToolPluginMgr.h"
#include "util/Singleton.h"
#include "util/Utils.h"

namespace {

QString idOf(const QJsonObject& m)
{
    return m.value(QLatin1String("id")).toString();
}

QString componentOf(const QJsonObject& m)
{
    return m.value(QLatin1String("component")).toString();
}

}  // namespace

static ToolScene sceneNow(const MoreToolPanel* panel)
{
    const ToolHostRoad& r = panel->road();
    return {panel->sceneName(), panel->isHost(), r.meetingPlugins && r.meetingPlugins()};
}

void MoreToolPanel::onRecvToolAdded(const QJsonObject& message, const QJsonObject& layoutJson)
{
    Layout layout;
    jsonToLayoutData(layoutJson, layout);
    onRecvToolAdded(message, layout);
}

void MoreToolPanel::onRecvToolAdded(const QJsonObject& message, Layout& layout)
{
    const QJsonObject data = message.value(QLatin1String("data")).toObject();
    const QString id = idOf(message), component = componentOf(message);
    log(2, QStringLiteral("[%1],WidgetId:%2,PluginId:%3.").arg(QStringLiteral("onRecvToolAdded"), id, component));
    if (!m_registry->isPluginExist(component)) {
        log(2, QStringLiteral("[%1],%2 plugin not exist.").arg(QStringLiteral("onRecvToolAdded"), component));
        return;
    }
    const ToolScene now = sceneNow(this);
    if (NeedIngore(message, false, now)) return;
    ToolFrame* frame = findFrame(id, component);
    const bool tip = ::IsTipOpenType(message, now);
    // The HTML5 window limit holds for received windows too: past it the tool is only offered.
    const bool overLimit = !frame && htmlLimitReached();
    if (overLimit)
        log(2, QStringLiteral("[%1],%2 past the HTML5 limit, offered as a tip.").arg(QStringLiteral("onRecvToolAdded"), id));
    if (tip || overLimit) {
        // A stored tool opens minimised without a tip; one past the limit has no window to be
        // found by, so its tip is shown all the same.
        const bool stored = message.value(QLatin1String("fromSnap")).toBool();
        if ((!stored || overLimit) && (!frame || frame->isMinimized())) {
            QString text = data.value(QLatin1String("tipText")).toString();
            if (text.isEmpty()) text = tr("host request to open") + data.value(QLatin1String("title")).toString();
            if (m_road.showOpenTip) m_road.showOpenTip(id, m_iconPaths.value(id), text, message);
        }
        layout.minimized = true;
    }
    if (overLimit) {
        Layout offered = layout;
        offered.minimized = false;
        m_offeredPastLimit.insert(id, {message, offered});
        return;
    }
    m_offeredPastLimit.remove(id);
    if (frame) {
        updateWidgetProperty(frame);
        if (roomMode() == 1 && !frame->isMinimized()) frame->activateWindow();
    } else {
        frame = openToolPlugin(message, layout);
        if (!frame) return;
    }
    if (tip) {
        frame->setMovable(true);
        frame->setClosable(true);
    } else {
        frame->setReloadable(frame->pluginConfig().layout.refreshable ? isHost() : false);
    }
}

ToolFrame* MoreToolPanel::openToolPlugin(const QJsonObject& message, Layout& layout)
{
    const QString id = idOf(message), component = componentOf(message);
    ToolFrame* frame = findFrame(id, component);
    if (frame) {
        frame->triggerClicked(QStringLiteral("btnReload"));
    } else {
        frame = createFrame(id, component, nullptr, nullptr, message);
        if (!frame) return nullptr;
        if (IToolPlugin* plugin = frame->toolPlugin()) plugin->recvData(frame->centerWidget(), message);
    }
    if (layout.minimized)
        frame->setMinimized();
    else
        frame->activate();
    if (roomMode() == 1) setWidgetCenter(frame, m_road.mainWindow ? m_road.mainWindow() : nullptr);
    return frame;
}

void MoreToolPanel::openOfferedTool(const QJsonObject& message)
{
    const QString id = idOf(message);
    ToolFrame* frame = findFrame(id, QString());
    const auto offered = m_offeredPastLimit.constFind(id);
    if (!frame && offered != m_offeredPastLimit.cend()) {
        if (refusedAtHtmlLimit()) return;
        Layout layout = offered->second;
        const QJsonObject added = offered->first;
        m_offeredPastLimit.remove(id);
        frame = openToolPlugin(added, layout);
        if (!frame) return;
        frame->setReloadable(frame->pluginConfig().layout.refreshable ? isHost() : false);
    }
    activateToolWidget(frame);
}

void MoreToolPanel::onRecvToolRemoved(const QJsonObject& message)
{
    const QString id = idOf(message), component = componentOf(message);
    log(2, QStringLiteral("[%1],WidgetId:%2,PluginId:%3.").arg(QStringLiteral("onRecvToolRemoved"), id, component));
    if (NeedIngore(message, false, sceneNow(this))) return;
    // A tool only offered (past the HTML5 limit) has no window: its tip goes with the offer, or
    // its Open would stand for a tool the host has closed and open nothing.
    if (m_offeredPastLimit.remove(id) && m_road.removeOpenTip) m_road.removeOpenTip(id);
    ToolFrame* frame = findFrame(id, component);
    if (!frame) return;
    if (IsTipOpenType(frame)) {
        log(2, QStringLiteral("[%1],is tip open type.").arg(QStringLiteral("onRecvToolRemoved")));
        if (m_road.removeOpenTip) m_road.removeOpenTip(id);
        if (!frame->isMinimized()) {
            frame->m_closeAllowed = true;
            return;
        }
    }
    // A removal that reached us is no news to the others. It closes a window its user may only
    // minimise (a meeting's copy of the host's tool).
    frame->m_syncEnabled = false;
    frame->m_closeAllowed = true;
    frame->close();
}

void MoreToolPanel::onRecvToolDataChanged(const QJsonObject& message)
{
    const QString id = idOf(message), component = componentOf(message);
    log(2, QStringLiteral("[%1],WidgetId:%2,PluginId:%3.").arg(QStringLiteral("onRecvToolDataChanged"), id, component));
    if (NeedIngore(message, false, sceneNow(this))) return;
    if (ToolFrame* frame = findFrame(id, component)) {
        if (IToolPlugin* plugin = frame->toolPlugin()) plugin->recvData(frame->centerWidget(), message);
        return;
    }
    // A tool held back at the limit keeps its changes in its add message, as the service stores
    // them for a late joiner: "append" items add to those kept (the keys it leaves out, such as
    // the address, stay), other data replaces the kept data.
    const auto held = m_offeredPastLimit.find(id);
    QJsonObject data = message.value(QLatin1String("data")).toObject();
    if (held == m_offeredPastLimit.end() || data.isEmpty()) return;
    QJsonObject& added = held->first;
    const QJsonValue items = data.value(QLatin1String("items"));
    if (message.value(QLatin1String("changeMode")).toString() == QLatin1String("append") && items.isArray()) {
        QJsonObject kept = added.value(QLatin1String("data")).toObject();
        QJsonArray all = kept.value(QLatin1String("items")).toArray();
        for (const QJsonValue& item : items.toArray()) all.append(item);
        for (auto it = data.constBegin(); it != data.constEnd(); ++it) kept.insert(it.key(), it.value());
        kept.insert(QLatin1String("items"), all);
        data = kept;
    }
    added.insert(QLatin1String("data"), data);
}

void MoreToolPanel::onRecvToolLayoutChanged(ToolWidget* window, const QJsonObject& message, const QJsonObject& json)
{
    const QString id = idOf(message), component = componentOf(message);
    log(2, QStringLiteral("[%1],WidgetId:%2,PluginId:%3.").arg(QStringLiteral("onRecvToolLayoutChanged"), id, component));
    if (NeedIngore(message, true, sceneNow(this))) return;
    if (auto* frame = dynamic_cast<ToolFrame*>(window)) {
        Layout layout = frame->layoutData();
        jsonToLayoutData(json, layout);
        frame->setLayoutEx(layout);
    } else if (const auto held = m_offeredPastLimit.find(id); !window && held != m_offeredPastLimit.end()) {
        // Held back at the limit: it opens where it was moved meanwhile (its window takes the
        // layout its add message carries).
        if (!json.isEmpty()) held->first.insert(QLatin1String("layout"), json);
    }
    updateTaskBarStatus();
}

void MoreToolPanel::onRecvShareStatusChanged(int status)
{
    ToolFrame* frame = findFrame(QStringLiteral("browser_id"), QStringLiteral("browser"));
    if (!frame) return;
    bool shared = false;
    // Only a window share of this window: a screen's id (0 for the first) is no window.
    const ShareSourceInfo& source = Singleton<AppData>::instance()->shareSource;
    if (status == 2 || status == 7 || status == 8)
        shared = source.type == 1 && source.id != 0 && frame->shareWindowId() == source.id;
    frame->updateBrowserShareBtn(shared);
}
