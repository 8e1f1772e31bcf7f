// Sending: what the local tool panel announces, the class's layers and video area.
#include <QJsonDocument>

#include "AppData.h"
#include "IToolPlugin.h"
#include "SyncDataMgr.h"
#include "ToolLayerIds.h"
#include "ToolPanelHub.h"
#include "util/Singleton.h"

namespace {

AppData* appData()
{
    return Singleton<AppData>::instance();
}

// The bytes are UTF-8, so they are decoded as such; otherwise a non-ASCII title or text would be
// garbled in the string.
QString compact(const QJsonObject& o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// The window's own mode wins. The fallback applies when there is no window or its mode is empty,
// so callers may pass null here.
QString changeModeOf(const ToolWidget* window, const QString& otherwise)
{
    const QString mode = window ? window->changeMode() : QString();
    return mode.isEmpty() ? otherwise : mode;
}

}  // namespace

void SyncDataMgr::onSendAdded(ToolWidget* window)
{
    if (!window) return;
    // Built once, so that the sync message and the analytics event carry the same layout.
    const QJsonObject data = dataToJson(window, {}), layout = layoutToJson(window->layout());
    sendSyncData(window->widgetId(), "add", window->pluginId(), changeModeOf(window, "replace"), data, layout);
    // The meetingId callback may be unset, so it is tested before the call; the event then goes
    // out with an empty conference_id.
    analytics("com_meeting_add_component", {{"conference_id", m_road.meetingId ? m_road.meetingId() : QString()},
                                            {"component_id", window->widgetId()},
                                            {"component", window->pluginId()},
                                            {"data", compact(data)},
                                            {"layout", compact(layout)}});
}

// Id and component come from the caller rather than from the window, which serves only for the
// mode and the data. The layout is sent empty.
void SyncDataMgr::onSendRemoved(ToolWidget* window, const QString& id, const QString& component)
{
    sendSyncData(id, "remove", component, changeModeOf(window, "replace"), dataToJson(window, {}), {});
    analytics("com_meeting_remove_component", {{"component_id", id}});
}

// With no mode set on the window, {"items": [...]} goes out as "append" and {"page": 3} as
// "replace"; a mode set on the window overrides both. Receivers get the result of dataToJson,
// while analytics gets the data as passed in.
void SyncDataMgr::onSendDataChanged(ToolWidget* window, const QString& id, const QString& component,
                                    const QJsonObject& data)
{
    // A list that grows is appended by the receivers unless the tool says otherwise.
    const QString mode =
        changeModeOf(window, !data.isEmpty() && data.contains("items") ? QStringLiteral("append") : QStringLiteral("replace"));
    sendSyncData(id, "change", component, mode, dataToJson(window, data), {});
    analytics("com_meeting_change_component", {{"component_id", id}, {"data", compact(data)}});
}

void SyncDataMgr::onSendLayoutChanged(ToolWidget* window)
{
    // A "share" window's layout is not announced, and its plugin gets no notice either.
    if (!window || window->pluginId() == QLatin1String("share")) return;
    const QJsonObject layout = layoutToJson(window->layout());
    sendSyncData(window->widgetId(), "layoutChange", window->pluginId(), changeModeOf(window, "replace"),
                 dataToJson(window, {}), layout);
    analytics("com_meeting_change_component_layout", {{"component_id", window->widgetId()}, {"layout", compact(layout)}});
    // The local plugin hears of the change too, after the send and with the same layout the
    // receivers got.
    if (IToolPlugin* plugin = window->toolPlugin())
        plugin->recvData(window->centerWidget(), QJsonObject{{"action", "onSomethingLayoutChanged"}, {"layout", layout}});
}

// For callers that hold no ToolWidget: id and component are passed in, the data is empty and the
// mode is fixed to "replace".
void SyncDataMgr::onSendVideoLayoutChanged(const QString& component, const QString& id, const QJsonObject& layout)
{
    if (component == QLatin1String("share")) return;
    const QJsonObject sent = layoutToJson(layout);
    sendSyncData(id, "layoutChange", component, "replace", {}, sent);
    analytics("com_meeting_change_component_layout", {{"component_id", id}, {"layout", compact(sent)}});
}

// Takes the message by value, as it is completed here. insert() overwrites, so a type, timestamp
// or changeMode already in it is replaced. It leaves through sendFreeLayout instead of
// sendSyncData, and is dropped when that callback is unset.
void SyncDataMgr::onSendOpenTool(QJsonObject message)
{
    message.insert("type", "add");
    message.insert("timestamp", QString::number(now()));
    message.insert("changeMode", "replace");
    if (m_road.sendFreeLayout) m_road.sendFreeLayout(compact(message));
}

void SyncDataMgr::sendLayerScreenCastEnabled(bool visible)
{
    // Only "visible" varies; hiding the layer keeps its z and its box.
    const QJsonObject layout{{"z", 300500}, {"left", 0}, {"top", 0}, {"width", 1}, {"height", 1}, {"visible", visible}};
    sendSyncData("layer_screen_cast_id", "layoutChange", "layer_screen_cast", "replace",
                 QJsonObject{{"type", appData()->videoLayerType()}}, layout);
}

void SyncDataMgr::sendVideoLayerTypeChanged(const QString& type)
{
    // Stored before the host check, so a participant who isn't host still gets the new type
    // locally; only the announcement is the host's. An unset isMeHost counts as not being host.
    appData()->setVideoLayerType(type);
    if (!m_road.isMeHost || !m_road.isMeHost()) return;
    sendSyncData("layer_video_id", "change", "layer_video", "replace", QJsonObject{{"type", type}}, {});
}

void SyncDataMgr::sendVideoAreaEnabled(bool enabled)
{
    // Here the check comes first: for anyone but the host, neither the stored flag nor the
    // receivers change.
    if (!m_road.isMeHost || !m_road.isMeHost()) return;
    appData()->videoAreaEnabled = enabled;
    sendSyncData("layer_video_list_id", "change", "layer_video_list", "replace",
                 QJsonObject{{"videoAreaEnabled", enabled}}, {});
}

// Sends one "add" for each entry of layerZ(), in that list's order. It does no host check of its
// own.
void SyncDataMgr::sendToolsLayerAdded()
{
    m_layersAnnounced = true;
    for (const auto& [id, z] : ToolLayerIds::layerZ()) {
        QJsonObject layout{{"z", z}, {"left", 0}, {"top", 0}, {"width", 1}, {"height", 1}, {"visible", true}};
        QJsonObject data;
        if (id == QLatin1String("layer_video_id")) {
            data.insert("type", appData()->videoLayerType());
        } else if (id == QLatin1String("screen_cast_id")) {
            data.insert("title", QStringLiteral("共享屏幕"));
            // This entry is not a layer itself, so its layout names the layer it belongs to.
            layout.insert("layer", "layer_screen_cast_id");
        } else if (id == QLatin1String("layer_video_list_id")) {
            data.insert("videoAreaEnabled", true);
        }
        // The component is the id without its last three characters: "layer_video_id" gives
        // "layer_video". An id added to layerZ() must therefore end in "_id".
        sendSyncData(id, "add", id.chopped(3), "replace", data, layout);
    }
}
