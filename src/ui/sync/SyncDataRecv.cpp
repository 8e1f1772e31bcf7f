// Receiving: single messages dispatched by type and id, the service's full list.
#include <QCoreApplication>
#include <QThread>

#include "AppData.h"
#include "SyncDataMgr.h"
#include "ToolLayerIds.h"
#include "ToolsRecvThread.h"
#include "util/Singleton.h"

namespace {

// The application data is the main thread's; a worker's change is posted there.
void onMainThread(std::function<void()> change)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        change();
    else
        QMetaObject::invokeMethod(app, std::move(change), Qt::QueuedConnection);
}

void setVideoAreaEnabled(bool enabled)
{
    onMainThread([enabled] { Singleton<AppData>::instance()->videoAreaEnabled = enabled; });
}

}  // namespace

bool SyncDataMgr::fromHost(const QString& senderId) const
{
    return m_road.isUserHost && m_road.isUserHost(senderId);
}

// The meeting area's layers, its video area and layer type, the layered camera windows, every
// layout and the whiteboard's removal are the host's; tool windows and drawing on the whiteboard
// are everybody's. A participant who
// starts sharing in a class brings the shared screen to the front for everybody: that layout, shown,
// is his too; hiding it stays the host's, or anybody could take the share from the whole class.
bool SyncDataMgr::hostOnly(const QJsonObject& message) const
{
    const QString type = message.value("type").toString(), id = message.value("id").toString();
    if (id == ToolLayerIds::kBoardId) return type == QLatin1String("remove");
    if (type == QLatin1String("layoutChange") && id == QLatin1String("layer_screen_cast_id") &&
        message.value("layout").toObject().value("visible") == QJsonValue(true))
        return false;
    if (type == QLatin1String("layoutChange")) return true;
    if (ToolLayerIds::isLayerId(id) || ToolLayerIds::hasLayerZ(id)) return true;
    return message.value("component").toString() == QLatin1String("camera");
}

void SyncDataMgr::recvData(const QString& senderId, const QJsonObject& message)
{
    if (message.contains("result")) {
        if (!senderId.isEmpty()) {
            log(3, QStringLiteral("[%1], full list from a participant ignored, uid:%2.").arg("recvData", senderId));
            return;
        }
        recvFullList(message);
        return;
    }
    const QString type = message.value("type").toString(), id = message.value("id").toString();
    if (id != ToolLayerIds::kBoardId && m_road.selfUserId && senderId == m_road.selfUserId()) {
        log(2, QStringLiteral("[%1],uid:%2, id:%3.").arg("recvData", senderId, id));
        return;
    }
    if (hostOnly(message) && !fromHost(senderId)) {
        log(2, QStringLiteral("[%1],not from the host, uid:%2, id:%3.").arg("recvData", senderId, id));
        return;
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
}

void SyncDataMgr::recvFullList(const QJsonObject& message)
{
    // Only the answer to our own request resets the area: a participant's message that merely
    // carries "result" would otherwise reopen every window and wipe the board.
    int pending = m_pendingFullLists.load();
    while (pending > 0 && !m_pendingFullLists.compare_exchange_weak(pending, pending - 1)) {
    }
    if (pending <= 0) {
        log(3, QStringLiteral("[%1], full list nobody asked for ignored.").arg("recvData"));
        return;
    }
    if (m_road.board.exists && m_road.board.exists() && m_road.board.netEvent) m_road.board.netEvent(0);
    {
        std::lock_guard<std::mutex> lock(m_historyLock);
        m_history.clear();
        m_restoring = true;
        m_restoreSince = now();
        ++m_restore;
    }
    QString snapId;
    bool boardHasItems = false;
    QList<QJsonObject> tools;
    const QString ownBoard = m_road.board.clientId ? m_road.board.clientId() : QString();
    for (const QJsonValue& v : message.value("result").toArray()) {
        const QJsonObject element = v.toObject();
        const QString id = element.value("id").toString();
        if (id != ToolLayerIds::kBoardId) {
            if (ToolLayerIds::hasLayerZ(id)) m_layersAnnounced = true;
            tools << element;
            continue;
        }
        const QJsonObject data = element.value("data").toObject();
        if (element.contains("snapId")) snapId = element.value("snapId").toString();
        if (data.contains("dataID")) m_lastDataId = data.value("dataID").toInteger();
        if (data.contains("lastDataID")) m_lastDataId = data.value("lastDataID").toInteger();
        const QJsonArray items = data.value("items").toArray();
        boardHasItems = !items.isEmpty();
        const QList<std::optional<QByteArray>> senders = storedSenders(data.value("batches").toArray(), items.size());
        int foreign = 0;
        std::lock_guard<std::mutex> lock(m_historyLock);
        // The service keeps the history one participant's board sent an earlier joiner too.
        for (qsizetype i = 0; i < items.size(); ++i) {
            const QJsonObject item = items[i].toObject();
            if (forAnotherBoard(item, ownBoard)) continue;
            // A stored unit is judged by who posted it, as it was live.
            if (i < senders.size() && senders[i] && !inSendersName(item, *senders[i])) {
                ++foreign;
                continue;
            }
            m_history << item;
        }
        if (foreign)
            log(3, QStringLiteral("[%1], %2 stored units not in their sender's name dropped.")
                       .arg("recvData")
                       .arg(foreign));
    }
    m_snapWanted = !snapId.isEmpty();
    if (!snapId.isEmpty() && m_road.getBlackboardSnap)
        m_road.getBlackboardSnap(snapId, ToolLayerIds::kBoardId);
    else
        syncBrushHistoryData(QString());
    if (!boardHasItems && m_road.board.exists && m_road.board.exists()) sendBrushCreation();
    // A list still being applied stops after its window in hand; this one is applied whole.
    m_toolsRecv->start(tools);
}

QList<std::optional<QByteArray>> SyncDataMgr::storedSenders(const QJsonArray& batches, qsizetype items)
{
    QList<std::optional<QByteArray>> senders;
    for (const QJsonValue& v : batches) {
        const QJsonObject batch = v.toObject();
        // Named by its participant as the live relay names one; the board speaks as his user.
        std::optional<QByteArray> sender;
        if (!batch.value("pid").toString().isEmpty()) sender = batch.value("userId").toString().toUtf8();
        for (qint64 n = batch.value("count").toInteger(); n > 0 && senders.size() < items; --n) senders << sender;
    }
    return senders;
}

void SyncDataMgr::onRecvAdded(const QJsonObject& message, bool fromList)
{
    const QJsonObject data = message.value("data").toObject();
    const QString id = message.value("id").toString(), component = message.value("component").toString();
    const QVariant layout = jsonToLayout(message.value("layout").toObject());
    if (id == QLatin1String("layer_video_list_id")) {
        const bool enabled = data.value("videoAreaEnabled").toBool(false);
        setVideoAreaEnabled(enabled);
        emit videoAreaEnabled(enabled);
    } else if (id == QLatin1String("layer_video_id")) {
        const QString type = data.value("type").toString();
        onMainThread([type] { Singleton<AppData>::instance()->setVideoLayerType(type); });
    } else if (component != QLatin1String("camera")) {
        QJsonObject copy = message;
        copy.insert("fromSnap", fromList);
        emit toolAdded(copy, layout);
        // The stored screen-cast layer holds the host's latest choice of what stands in front; no
        // tool window takes it, so it goes where that choice goes live.
        if (fromList && id == QLatin1String("layer_screen_cast_id")) emit layoutChanged(copy, layout);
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
    if (id == ToolLayerIds::kBoardId) {
        onBrushDataRecved(senderId, data);
    } else if (id == QLatin1String("layer_video_list_id")) {
        const bool enabled = data.value("videoAreaEnabled").toBool(false);
        setVideoAreaEnabled(enabled);
        emit videoAreaEnabled(enabled);
    } else if (ToolLayerIds::isLayerId(id)) {
        emit layerStarted(message);
    } else {
        emit toolDataChanged(message);
    }
}

void SyncDataMgr::onRecvLayoutChanged(const QJsonObject& message)
{
    emit layoutChanged(message, jsonToLayout(message.value("layout").toObject()));
}
