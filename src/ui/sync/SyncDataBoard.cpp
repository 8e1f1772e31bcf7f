// The whiteboard's packets through the conference: out in 150 ms batches, in paced and in order.
#include "BrushRecvThread.h"
#include "SyncDataMgr.h"
#include "ToolLayerIds.h"

void SyncDataMgr::onBrushDataSended(const QString& clientId, const QByteArray& packet, int eventType)
{
    const QJsonObject item{{"size", qint64(packet.size())},
                           {"clientId", clientId},
                           {"eType", eventType},
                           {"data", QString::fromLatin1(packet.toBase64())}};
    std::lock_guard<std::mutex> lock(m_sendLock);
    if (m_heldForRejoin || (m_road.reconnecting && m_road.reconnecting())) {
        // Held, not dropped: what is drawn while the link is away goes out once it is back.
        for (const QJsonValue& v : m_sendBuffer) m_held.append(v);
        m_sendBuffer = QJsonArray();
        m_held.append(item);
        m_heldBytes += packet.size();
        int dropped = 0;
        while (m_heldBytes > kHeldBytesMax && !m_held.isEmpty()) {
            m_heldBytes -= m_held.first().toObject().value("size").toInteger();
            m_held.removeFirst();
            ++dropped;
        }
        if (dropped)
            log(3, QStringLiteral("[%1], %2 held packets dropped, %3 bytes held.")
                       .arg("onBrushDataSended")
                       .arg(dropped)
                       .arg(m_heldBytes));
        return;
    }
    m_sendBuffer.append(item);
}

void SyncDataMgr::flushBoardData()
{
    QJsonArray items;
    qsizetype held = 0;
    {
        std::lock_guard<std::mutex> lock(m_sendLock);
        // Once the conference is back, what was drawn while it was away leaves first: a stroke
        // drawn afterwards must not reach the others ahead of the one it follows.
        if (!m_held.isEmpty() && !m_heldForRejoin && !(m_road.reconnecting && m_road.reconnecting())) {
            items.swap(m_held);
            held = items.size();
            m_heldBytes = 0;
        }
        for (const QJsonValue& v : m_sendBuffer) items.append(v);
        m_sendBuffer = QJsonArray();
    }
    if (items.isEmpty()) return;
    if (held)
        log(3, QStringLiteral("[%1], %2 packets held while reconnecting sent.").arg("flushBoardData").arg(held));
    sendBrushData(items);
}

void SyncDataMgr::holdBoardForRejoin()
{
    std::lock_guard<std::mutex> lock(m_sendLock);
    // The left meeting's link is gone: sent now, what the user drew during the drop would reach
    // nobody, and the rejoined meeting's restore would then take it off his own board too.
    for (const QJsonValue& v : m_sendBuffer) {
        m_held.append(v);
        m_heldBytes += v.toObject().value("size").toInteger();
    }
    m_sendBuffer = QJsonArray();
    m_heldForRejoin = true;
}

void SyncDataMgr::sendBrushData(const QJsonArray& items)
{
    sendSyncData(ToolLayerIds::kBoardId, "change", ToolLayerIds::kBoardComponent, "append",
                 QJsonObject{{"items", items}, {"businessId", 1}}, {});
}

void SyncDataMgr::onBrushDataRecved(const QString& senderId, const QJsonObject& data)
{
    const QJsonArray items = data.value("items").toArray();
    const qsizetype n = items.size();
    log(3, QStringLiteral("[%1], size:%2.").arg("onBrushDataRecved").arg(n));
    if (data.contains("dataID")) {
        const qint64 d = data.value("dataID").toInteger();
        const qint64 last = m_lastDataId.load();
        if (d != 0 && last >= d) {
            log(3, QStringLiteral("[%1], data id(%2) is small then last brush data id(%3).")
                       .arg("onBrushDataRecved")
                       .arg(d)
                       .arg(last));
            return;
        }
        m_lastDataId = d;
    } else {
        m_lastDataId = 0;
    }
    const bool own = m_road.selfUserId && senderId == m_road.selfUserId();
    const QString ownBoard = m_road.board.clientId ? m_road.board.clientId() : QString();
    const QByteArray sender = senderId.toUtf8();
    int foreign = 0;
    for (const QJsonValue& v : items) {
        const QJsonObject item = v.toObject();
        if (own && item.value("eType").toInt() != kBoardShapeFrameEvent) continue;
        if (forAnotherBoard(item, ownBoard)) continue;
        // A participant's board speaks in his name only: a unit in another's would undo, draw or
        // take a participant's place on the boards as that one.
        if (!inSendersName(item, sender)) {
            ++foreign;
            continue;
        }
        if (m_restoring.load()) {
            keepInHistory(item);
        } else if (n <= kPacedBatchMax) {
            m_brushRecv->addItem(item, true);
        } else {
            m_brushRecv->addOrHand(item);
        }
    }
    if (foreign)
        log(3, QStringLiteral("[%1], %2 units not in the sender's name dropped, uid:%3.")
                   .arg("onBrushDataRecved")
                   .arg(foreign)
                   .arg(senderId));
}

bool SyncDataMgr::inSendersName(const QJsonObject& item, const QByteArray& sender) const
{
    const QJsonValue data = item.value("data");
    if (sender.isEmpty() || !data.isString() || !m_road.board.contextId) return false;
    const std::optional<QByteArray> contextId = m_road.board.contextId(QByteArray::fromBase64(data.toString().toLatin1()));
    return contextId && *contextId == sender;
}

bool SyncDataMgr::forAnotherBoard(const QJsonObject& item, const QString& ownBoard)
{
    const QString target = item.value("clientId").toString();
    return !target.isEmpty() && !ownBoard.isEmpty() && target != ownBoard;
}

void SyncDataMgr::recvBrushData(const QJsonObject& item)
{
    const QJsonValue data = item.value("data");
    if (!data.isString() || !m_road.board.recv) return;
    m_road.board.recv(item.value("clientId").toString(), QByteArray::fromBase64(data.toString().toUtf8()));
}
