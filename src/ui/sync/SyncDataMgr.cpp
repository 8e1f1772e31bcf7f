/*
 * Holds the parts that sending, receiving and late join share: the layer tables, the default road
 * to the conference, the workers' lifetime and the stacking counter. Whatever goes out is wrapped
 * by sendSyncData into one JSON text and handed to the road. Tool and video window layouts take
 * their z from the counter m_z on the way out and can raise it on the way in, so both directions
 * work on one order. The constructor starts the board flush timer and connects the tool panel's
 * events to the send methods; the destructor ends the jobs before the workers they use.
 */
#include "SyncDataMgr.h"

#include <QDateTime>
#include <QDir>
#include <QJsonDocument>
#include <algorithm>
#include <chrono>
#include <thread>

#include "AppData.h"
#include "BrushRecvThread.h"
#include "ConferenceManager.h"
#include "IToolPlugin.h"
#include "SyncJobs.h"
#include "ToolLayerIds.h"
#include "ToolPanelHub.h"
#include "ToolsRecvThread.h"
#include "analytics/SensorsDataInMeeting.h"
#include "util/Singleton.h"

namespace ToolLayerIds {

// Not the same set as layerZ: the blackboard layer is only here, while layer_windows_id and
// screen_cast_id are only there. hostOnly therefore asks both, and onRecvDataChanged uses this one
// to choose between layerStarted and toolDataChanged.
bool isLayerId(const QString& id)
{
    static const QStringList ids{"layer_blackboard_id", "layer_default_id", "layer_documents_id",
                                 "layer_screen_cast_id", "layer_tools_id",   "layer_video_id",
                                 "layer_video_list_id"};
    return ids.contains(id);
}

const QList<std::pair<QString, int>>& layerZ()
{
    static const QList<std::pair<QString, int>> layers{
        {"layer_default_id", 300100}, {"layer_documents_id", 300200}, {"layer_screen_cast_id", 300500},
        {"layer_tools_id", 300300},   {"layer_video_id", 300400},     {"layer_video_list_id", 1},
        {"layer_windows_id", 999999}, {"screen_cast_id", 1}};
    return layers;
}

// recvFullList takes a stored element with such an id as proof that the layers were announced,
// which keeps syncFreeLayouts from announcing them again.
bool hasLayerZ(const QString& id)
{
    for (const auto& [layer, z] : layerZ())
        if (layer == id) return true;
    return false;
}

}  // namespace ToolLayerIds

namespace {

// Layers outside these two keep the z their layout came with, in both directions.
bool stacksOnCounter(const QString& layer)
{
    return layer == QLatin1String("layer_tools_id") || layer == QLatin1String("layer_video_id");
}

QString compact(const QJsonObject& o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

}  // namespace

SyncDataRoad makeDefaultSyncDataRoad()
{
    auto cm = [] { return ConferenceManager::getInstance(); };
    SyncDataRoad r;
    r.sendFreeLayout = [cm](const QString& json) { cm()->sendFreeLayout(json); };
    r.getFreeLayouts = [cm] { cm()->getFreeLayouts(); };
    r.getBlackboardSnap = [cm](const QString& snap, const QString& layout) { cm()->getBlackboardSnap(snap, layout); };
    r.isMeHost = [cm] { return cm()->isMeHost(); };
    r.isUserHost = [cm](const QString& uid) {
        // An id without a participant counts as not the host, so recvData drops host-only messages
        // from it.
        ZUVSDK::IParticipantInfo* p = cm()->getParticipantById(uid.toStdWString());
        return p && p->isHost();
    };
    r.selfUserId = [cm] { return cm()->selfUserId(); };
    r.reconnecting = [cm] { return cm()->isReconnecting(); };
    r.now = [] { return QDateTime::currentMSecsSinceEpoch(); };
    r.log = [cm](int level, const QString& text) { cm()->outputLog(level, text); };
    r.analytics = [](const QString& event, const QList<std::pair<QString, QString>>& properties) {
        std::vector<EventProperty> list;
        for (const auto& [key, value] : properties)
            list.emplace_back(key.toStdString(), value.toStdString(), EVENT_VALUE_STRING);
        SensorsDataInMeeting::addEvent(event.toStdString(), list);
    };
    r.meetingId = [cm] { return cm()->getMeetingID(); };
    r.snapFolder = [cm] { return cm()->snapshotFolder(); };
    // The board's functions are the whiteboard host's to install.
    r.pace = [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); };
    return r;
}

// The workers take their pause from m_road, not from road, which has been moved from by then;
// m_road must stay declared before them.
SyncDataMgr::SyncDataMgr(QObject* parent, SyncDataRoad road)
    : QObject(parent),
      m_road(std::move(road)),
      m_brushRecv(std::make_unique<BrushRecvThread>([this](const QJsonObject& item) { recvBrushData(item); },
                                                    m_road.pace)),
      m_toolsRecv(std::make_unique<ToolsRecvThread>([this](const QJsonObject& m) { onRecvAdded(m, true); })),
      m_jobs(std::make_unique<SyncJobs>())
{
    m_flush.setInterval(kFlushMs);
    connect(&m_flush, &QTimer::timeout, this, &SyncDataMgr::flushBoardData);
    m_flush.start();
    // The tool panel exists before the manager; what it announces goes out from here.
    ToolPanelHub* panel = ToolPanelHub::getInstance();
    ToolPanelEvents* events = panel ? panel->events() : nullptr;
    // Without a panel only the local announcements are missing; receiving and the board flush work
    // all the same.
    if (!events) return;
    connect(events, &ToolPanelEvents::created, this, &SyncDataMgr::onSendAdded);
    connect(events, &ToolPanelEvents::removed, this, &SyncDataMgr::onSendRemoved);
    connect(events, &ToolPanelEvents::dataChanged, this, &SyncDataMgr::onSendDataChanged);
    connect(events, &ToolPanelEvents::layoutChanged, this, &SyncDataMgr::onSendLayoutChanged);
    connect(events, &ToolPanelEvents::videoLayoutChanged, this, &SyncDataMgr::onSendVideoLayoutChanged);
    connect(events, &ToolPanelEvents::toolAdded, this, &SyncDataMgr::onSendOpenTool);
}

SyncDataMgr::~SyncDataMgr()
{
    // Jobs first: they hand work to the workers below.
    m_jobs.reset();
    m_toolsRecv.reset();
    m_brushRecv.reset();
}

void SyncDataMgr::waitForWorkers()
{
    m_jobs->waitAll();
    m_toolsRecv->wait();
    m_brushRecv->waitUntilEmpty();
}

void SyncDataMgr::log(int level, const QString& text) const
{
    if (m_road.log) m_road.log(level, text);
}

void SyncDataMgr::analytics(const QString& event, const QList<std::pair<QString, QString>>& properties) const
{
    if (m_road.analytics) m_road.analytics(event, properties);
}

qint64 SyncDataMgr::now() const
{
    return m_road.now ? m_road.now() : QDateTime::currentMSecsSinceEpoch();
}

bool SyncDataMgr::isLayerId(const QString& id) { return ToolLayerIds::isLayerId(id); }

bool SyncDataMgr::hasLayerZ(const QString& id) { return ToolLayerIds::hasLayerZ(id); }

// Given data wins over the window's own state. With a tool plugin the open modes are added even to
// given data, replacing a "modes" entry already in it; without a plugin they are left out.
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

// Can run on a job's thread, since syncFreeLayouts flushes the board from there. flushBoardData
// releases m_sendLock before it gets here, so the road is not called under that lock.
void SyncDataMgr::sendSyncData(const QString& id, const QString& type, const QString& component,
                               const QString& changeMode, const QJsonObject& data, const QJsonObject& layout)
{
    QJsonObject message;
    message.insert("id", id);
    message.insert("type", type);
    message.insert("component", component);
    message.insert("timestamp", QString::number(now()));
    message.insert("data", data);
    message.insert("layout", layout);
    if (!changeMode.isEmpty()) message.insert("changeMode", changeMode);
    if (m_road.sendFreeLayout) m_road.sendFreeLayout(compact(message));
}

QJsonObject SyncDataMgr::layoutToJson(QJsonObject layout)
{
    // fetch_add returns the value before the increment: from the initial 300300, two layouts sent
    // in a row get 300300 and 300301.
    if (stacksOnCounter(layout.value("layer").toString())) layout.insert("z", m_z.fetch_add(1));
    return layout;
}

QJsonObject SyncDataMgr::jsonToLayout(const QJsonObject& layout)
{
    QJsonObject out = layout;
    // The sender's own "closable" is overwritten: whether the window may be closed depends on the
    // local user being host.
    out.insert("closable", m_road.isMeHost && m_road.isMeHost());
    if (stacksOnCounter(layout.value("layer").toString())) {
        // A participant's z is outside input: raised to at most the ceiling, the counter never
        // wraps round to put every later window at the bottom.
        const int z = std::min(layout.value("z").toInt(), kZCeiling);
        int seen = m_z.load();
        // The tools worker and the main thread may both be here, so the counter is only ever
        // raised. A failed exchange reloads seen: with z 300320 and the counter at 300310 it
        // becomes 300320, but if another thread has set 300350 meanwhile, the loop ends and leaves
        // that. A layout without z reads as 0 and changes nothing.
        while (seen < z && !m_z.compare_exchange_weak(seen, z)) {
        }
    }
    return out;
}
