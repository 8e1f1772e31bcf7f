#include "SyncDataMgr.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>

#include "AppData.h"
#include "ConferenceManager.h"
#include "IToolPlugin.h"
#include "ToolPanelHub.h"
#include "analytics/SensorsDataInMeeting.h"
#include "util/Singleton.h"

namespace {

const QString kBoardId = QStringLiteral("main-big-blackboard");

AppData* appData()
{
    return Singleton<AppData>::instance();
}

bool stacksOnCounter(const QString& layer)
{
    return layer == QLatin1String("layer_tools_id") || layer == QLatin1String("layer_video_id");
}

int zOf(const QJsonObject& message)
{
    const QJsonValue layout = message.value("layout");
    if (!layout.isObject() || !layout.toObject().contains("z")) return -1;
    return layout.toObject().value("z").toInt();
}

QString compact(const QJsonObject& o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

QString changeModeOf(const ToolWidget* window, const QString& otherwise)
{
    const QString mode = window ? window->changeMode() : QString();
    return mode.isEmpty() ? otherwise : mode;
}

}  // namespace

SyncDataRoad makeDefaultSyncDataRoad()
{
    auto cm = [] { return ConferenceManager::getInstance(); };
    SyncDataRoad r;
    r.sendFreeLayout = [cm](const QString& json) { cm()->sendFreeLayout(json); };
    r.getFreeLayouts = [cm] { cm()->getFreeLayouts(); };
    r.isMeHost = [cm] { return cm()->isMeHost(); };
    r.isUserHost = [cm](const QString& uid) {
        ZUVSDK::IParticipantInfo* p = cm()->getParticipantById(uid.toStdWString());
        return p && p->isHost();
    };
    r.selfUserId = [cm] { return cm()->selfUserId(); };
    r.now = [] { return QDateTime::currentMSecsSinceEpoch(); };
    r.log = [cm](int level, const QString& text) { cm()->outputLog(level, text); };
    r.analytics = [](const QString& event, const QList<std::pair<QString, QString>>& properties) {
        std::vector<EventProperty> list;
        for (const auto& [key, value] : properties)
            list.emplace_back(key.toStdString(), value.toStdString(), EVENT_VALUE_STRING);
        SensorsDataInMeeting::addEvent(event.toStdString(), list);
    };
    r.meetingId = [cm] { return cm()->getMeetingID(); };
    return r;
}

SyncDataMgr::SyncDataMgr(QObject* parent, SyncDataRoad road) : QObject(parent), m_road(std::move(road))
{
    // The tool panel exists before the manager; what it announces goes out from here.
    ToolPanelHub* panel = ToolPanelHub::getInstance();
    ToolPanelEvents* events = panel ? panel->events() : nullptr;
    if (!events) return;
    connect(events, &ToolPanelEvents::created, this, &SyncDataMgr::onSendAdded);
    connect(events, &ToolPanelEvents::removed, this, &SyncDataMgr::onSendRemoved);
    connect(events, &ToolPanelEvents::dataChanged, this, &SyncDataMgr::onSendDataChanged);
    connect(events, &ToolPanelEvents::layoutChanged, this, &SyncDataMgr::onSendLayoutChanged);
    connect(events, &ToolPanelEvents::videoLayoutChanged, this, &SyncDataMgr::onSendVideoLayoutChanged);
    connect(events, &ToolPanelEvents::toolAdded, this, &SyncDataMgr::onSendOpenTool);
}

void SyncDataMgr::analytics(const QString& event, const QList<std::pair<QString, QString>>& properties) const
{
    if (m_road.analytics) m_road.analytics(event, properties);
}

QJsonObject SyncDataMgr::dataToJson(ToolWidget* window, const QJsonObject& data)
{
    if (!window) return data;
    if (!window->toolPlugin()) return data.isEmpty() ? window->windowData() : data;
    QJsonObject out = data.isEmpty() ? window->toolPlugin()->data(window->centerWidget()) : data;
    QJsonArray modes;
    for (const ToolOpenMode& m : window->modes())
        modes.append(QJsonObject{{"local", m.local}, {"name", m.name}, {"remoteOpenType", m.remoteOpenType}});
    if (!modes.isEmpty()) out.insert("modes", modes);
    return out;
}

void SyncDataMgr::onSendAdded(ToolWidget* window)
{
    if (!window) return;
    const QJsonObject data = dataToJson(window, {}), layout = layoutToJson(window->layout());
    sendSyncData(window->widgetId(), "add", window->pluginId(), changeModeOf(window, "replace"), data, layout);
    analytics("com_meeting_add_component", {{"conference_id", m_road.meetingId ? m_road.meetingId() : QString()},
                                            {"component_id", window->widgetId()},
                                            {"component", window->pluginId()},
                                            {"data", compact(data)},
                                            {"layout", compact(layout)}});
}

void SyncDataMgr::onSendRemoved(ToolWidget* window, const QString& id, const QString& component)
{
    sendSyncData(id, "remove", component, changeModeOf(window, "replace"), dataToJson(window, {}), {});
    analytics("com_meeting_remove_component", {{"component_id", id}});
}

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
    if (!window || window->pluginId() == QLatin1String("share")) return;
    const QJsonObject layout = layoutToJson(window->layout());
    sendSyncData(window->widgetId(), "layoutChange", window->pluginId(), changeModeOf(window, "replace"),
                 dataToJson(window, {}), layout);
    analytics("com_meeting_change_component_layout", {{"component_id", window->widgetId()}, {"layout", compact(layout)}});
    if (IToolPlugin* plugin = window->toolPlugin())
        plugin->recvData(window->centerWidget(), QJsonObject{{"action", "onSomethingLayoutChanged"}, {"layout", layout}});
}

void SyncDataMgr::onSendVideoLayoutChanged(const QString& component, const QString& id, const QJsonObject& layout)
{
    if (component == QLatin1String("share")) return;
    const QJsonObject sent = layoutToJson(layout);
    sendSyncData(id, "layoutChange", component, "replace", {}, sent);
    analytics("com_meeting_change_component_layout", {{"component_id", id}, {"layout", compact(sent)}});
}

void SyncDataMgr::onSendOpenTool(QJsonObject message)
{
    message.insert("type", "add");
    message.insert("timestamp", QString::number(m_road.now ? m_road.now() : QDateTime::currentMSecsSinceEpoch()));
    message.insert("changeMode", "replace");
    if (m_road.sendFreeLayout) m_road.sendFreeLayout(compact(message));
}

void SyncDataMgr::log(int level, const QString& text) const
{
    if (m_road.log) m_road.log(level, text);
}

bool SyncDataMgr::isLayerId(const QString& id)
{
    static const QStringList ids{"layer_blackboard_id", "layer_default_id", "layer_documents_id",
                                 "layer_screen_cast_id", "layer_tools_id",   "layer_video_id",
                                 "layer_video_list_id"};
    return ids.contains(id);
}

bool SyncDataMgr::hasLayerZ(const QString& id)
{
    static const QStringList ids{"layer_default_id", "layer_documents_id", "layer_screen_cast_id",
                                 "layer_tools_id",   "layer_video_id",     "layer_video_list_id",
                                 "layer_windows_id", "screen_cast_id"};
    return ids.contains(id);
}

void SyncDataMgr::sendSyncData(const QString& id, const QString& type, const QString& component,
                               const QString& changeMode, const QJsonObject& data, const QJsonObject& layout)
{
    QJsonObject message;
    message.insert("id", id);
    message.insert("type", type);
    message.insert("component", component);
    message.insert("timestamp", QString::number(m_road.now ? m_road.now() : QDateTime::currentMSecsSinceEpoch()));
    message.insert("data", data);
    message.insert("layout", layout);
    if (!changeMode.isEmpty()) message.insert("changeMode", changeMode);
    if (m_road.sendFreeLayout) m_road.sendFreeLayout(compact(message));
}

void SyncDataMgr::sendLayerScreenCastEnabled(bool visible)
{
    const QJsonObject layout{{"z", 300500}, {"left", 0}, {"top", 0}, {"width", 1}, {"height", 1}, {"visible", visible}};
    sendSyncData("layer_screen_cast_id", "layoutChange", "layer_screen_cast", "replace",
                 QJsonObject{{"type", appData()->videoLayerType}}, layout);
}

void SyncDataMgr::sendVideoLayerTypeChanged(const QString& type)
{
    appData()->videoLayerType = type;
    if (!m_road.isMeHost || !m_road.isMeHost()) return;
    sendSyncData("layer_video_id", "change", "layer_video", "replace", QJsonObject{{"type", type}}, {});
}

void SyncDataMgr::sendVideoAreaEnabled(bool enabled)
{
    if (!m_road.isMeHost || !m_road.isMeHost()) return;
    appData()->videoAreaEnabled = enabled;
    sendSyncData("layer_video_list_id", "change", "layer_video_list", "replace",
                 QJsonObject{{"videoAreaEnabled", enabled}}, {});
}

void SyncDataMgr::syncFreeLayouts()
{
    // Worker thread: only conference messages go out from here; the answer comes back as a full
    // list on the main thread.
    log(3, QStringLiteral("[%1], layers announced:%2.").arg("syncFreeLayouts").arg(int(m_layersAnnounced.load())));
    if (m_road.isMeHost && m_road.isMeHost() && !m_layersAnnounced.load()) sendToolsLayerAdded();
    if (m_road.getFreeLayouts) m_road.getFreeLayouts();
}

void SyncDataMgr::sendToolsLayerAdded()
{
    m_layersAnnounced = true;
    static const QList<std::pair<QString, int>> layers{
        {"layer_default_id", 300100}, {"layer_documents_id", 300200}, {"layer_screen_cast_id", 300500},
        {"layer_tools_id", 300300},   {"layer_video_id", 300400},     {"layer_video_list_id", 1},
        {"layer_windows_id", 999999}, {"screen_cast_id", 1}};
    for (const auto& [id, z] : layers) {
        QJsonObject layout{{"z", z}, {"left", 0}, {"top", 0}, {"width", 1}, {"height", 1}, {"visible", true}};
        QJsonObject data;
        if (id == QLatin1String("layer_video_id")) {
            data.insert("type", appData()->videoLayerType);
        } else if (id == QLatin1String("screen_cast_id")) {
            data.insert("title", QStringLiteral("共享屏幕"));
            layout.insert("layer", "layer_screen_cast_id");
        } else if (id == QLatin1String("layer_video_list_id")) {
            data.insert("videoAreaEnabled", true);
        }
        sendSyncData(id, "add", id.chopped(3), "replace", data, layout);
    }
}

QJsonObject SyncDataMgr::layoutToJson(QJsonObject layout)
{
    if (stacksOnCounter(layout.value("layer").toString())) layout.insert("z", m_z.fetch_add(1));
    return layout;
}

QJsonObject SyncDataMgr::jsonToLayout(const QJsonObject& layout)
{
    QJsonObject out = layout;
    out.insert("closable", m_road.isMeHost && m_road.isMeHost());
    if (stacksOnCounter(layout.value("layer").toString())) {
        const int z = layout.value("z").toInt();
        int seen = m_z.load();
        while (seen < z && !m_z.compare_exchange_weak(seen, z)) {
        }
    }
    return out;
}

void SyncDataMgr::recvData(const QString& senderId, const QJsonObject& message)
{
    if (!message.contains("result")) {
        const QString type = message.value("type").toString(), id = message.value("id").toString();
        if (id != kBoardId) {
            if (m_road.selfUserId && senderId == m_road.selfUserId()) {
                log(2, QStringLiteral("[%1],uid:%2, id:%3.").arg("recvData", senderId, id));
                return;
            }
            // Tool windows and layers are the host's to set.
            if (!m_road.isUserHost || !m_road.isUserHost(senderId)) {
                log(2, QStringLiteral("[%1],not from a host, uid:%2, id:%3.").arg("recvData", senderId, id));
                return;
            }
        }
        log(2, QStringLiteral("[%1],type:%2.").arg("recvData", type));
        if (type == QLatin1String("add"))
            onRecvAdded(message, false);
        else if (type == QLatin1String("remove"))
            onRecvRemoved(message);
        else if (type == QLatin1String("change"))
            onRecvDataChanged(senderId, message);
        else if (type == QLatin1String("layoutChange"))
            onRecvLayoutChanged(message);
        return;
    }
    // The service's full list: the tools and layers open lowest first, so the top ends on top.
    QList<QJsonObject> tools;
    for (const QJsonValue& v : message.value("result").toArray()) {
        const QJsonObject element = v.toObject();
        const QString id = element.value("id").toString();
        if (id == kBoardId) {
            emit boardDataReceived(senderId, element.value("data").toObject());
            continue;
        }
        if (hasLayerZ(id)) m_layersAnnounced = true;
        tools << element;
    }
    std::stable_sort(tools.begin(), tools.end(),
                     [](const QJsonObject& a, const QJsonObject& b) { return zOf(a) < zOf(b); });
    for (const QJsonObject& element : tools)
        if (!element.isEmpty()) onRecvAdded(element, true);
}

void SyncDataMgr::onRecvAdded(const QJsonObject& message, bool fromList)
{
    const QJsonObject data = message.value("data").toObject();
    const QString id = message.value("id").toString(), component = message.value("component").toString();
    const QVariant layout = jsonToLayout(message.value("layout").toObject());
    if (id == QLatin1String("layer_video_list_id")) {
        const bool enabled = data.value("videoAreaEnabled").toBool(false);
        appData()->videoAreaEnabled = enabled;
        emit videoAreaEnabled(enabled);
    } else if (id == QLatin1String("layer_video_id")) {
        appData()->videoLayerType = data.value("type").toString();
    } else if (component != QLatin1String("camera")) {
        QJsonObject copy = message;
        copy.insert("fromSnap", fromList);
        emit toolAdded(copy, layout);
    } else {
        emit layerAdded(message, layout);
    }
}

void SyncDataMgr::onRecvRemoved(const QJsonObject& message)
{
    if (message.value("component").toString() != QLatin1String("camera"))
        emit toolRemoved(message);
    else
        emit layerRemoved(message.value("id").toString());
}

void SyncDataMgr::onRecvDataChanged(const QString& senderId, const QJsonObject& message)
{
    const QJsonObject data = message.value("data").toObject();
    const QString id = message.value("id").toString();
    if (id == kBoardId) {
        emit boardDataReceived(senderId, data);
    } else if (id == QLatin1String("layer_video_list_id")) {
        const bool enabled = data.value("videoAreaEnabled").toBool(false);
        appData()->videoAreaEnabled = enabled;
        emit videoAreaEnabled(enabled);
    } else if (isLayerId(id)) {
        emit layerStarted(message);
    } else {
        emit toolDataChanged(message);
    }
}

void SyncDataMgr::onRecvLayoutChanged(const QJsonObject& message)
{
    emit layoutChanged(message, jsonToLayout(message.value("layout").toObject()));
}
