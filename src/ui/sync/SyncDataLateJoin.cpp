// Late join: the layers, the tool windows and the board restored from the service's full list.
#include <QFileInfo>
#include <chrono>
#include <thread>

#include "BrushRecvThread.h"
#include "SyncDataMgr.h"
#include "SyncJobs.h"
#include "platform/system/PathForms.h"
#include "ToolLayerIds.h"

void SyncDataMgr::syncFreeLayouts()
{
    qsizetype sendLength = 0, historyLength = 0;
    {
        std::lock_guard<std::mutex> lock(m_sendLock);
        sendLength = m_sendBuffer.size() + m_held.size();
        // The rejoined meeting asks for its stored state: what was held for it may go now.
        m_heldForRejoin = false;
    }
    {
        std::lock_guard<std::mutex> lock(m_historyLock);
        historyLength = m_history.size();
    }
    log(3, QStringLiteral("[%1], brush send buffer:%2, recv buffer:%3, history:%4.")
               .arg("syncFreeLayouts")
               .arg(sendLength)
               .arg(m_brushRecv->size())
               .arg(historyLength));
    // What was drawn while the conference was away reaches the others before the list is asked
    // for, so the list already holds it.
    if (!m_road.reconnecting || !m_road.reconnecting()) flushBoardData();
    m_brushRecv->clear();
    {
        std::lock_guard<std::mutex> lock(m_historyLock);
        m_history.clear();
    }
    if (m_road.isMeHost && m_road.isMeHost() && !m_layersAnnounced.load()) sendToolsLayerAdded();
    ++m_pendingFullLists;
    if (m_road.getFreeLayouts) m_road.getFreeLayouts();
}

void SyncDataMgr::syncFreeLayoutsLater()
{
    m_jobs->run([this] { syncFreeLayouts(); });
}

void SyncDataMgr::sendBrushCreation()
{
    const int id = m_road.board.id ? m_road.board.id() : 1;
    // The whole tool layout form of the board's layer (every window flag off but the action bar),
    // as a receiver applying it over another layout needs it; the board keeps its own z.
    const QJsonObject layout{{"z", 300000},          {"layer", ToolLayerIds::kBoardLayer},
                             {"left", 0},            {"top", 0},
                             {"width", 1},           {"height", 1},
                             {"movable", false},     {"scalable", false},
                             {"visible", true},      {"actionBarVisible", true},
                             {"refreshable", false}, {"minimizable", false},
                             {"maximizable", false}, {"closable", false}};
    sendSyncData(ToolLayerIds::kBoardId, "add", ToolLayerIds::kBoardComponent, "append",
                 QJsonObject{{"businessId", id}, {"WHRatio", 1.8}}, layout);
}

bool SyncDataMgr::insideSnapFolder(const QString& path) const
{
    const QString folder = m_road.snapFolder ? m_road.snapFolder() : QString();
    return zuv::platform::isInsideFolder(path, folder);
}

void SyncDataMgr::syncBrushHistoryData(const QString& path)
{
    log(3, QStringLiteral("[%1], snap file:%2.").arg("syncBrushHistoryData", QFileInfo(path).fileName()));
    if (path.isEmpty()) {
        log(3, QStringLiteral("[%1], snap file(%2) still not exist.").arg("syncBrushHistoryData", path));
        replayHistory(false);
        return;
    }
    if (!insideSnapFolder(path)) {
        log(3, QStringLiteral("[%1], snapshot outside the download folder refused.").arg("syncBrushHistoryData"));
        endRestore(false, m_restore.load(), false);
        return;
    }
    // The snapshot may still be on its way: wait for it a bounded time off the caller's thread,
    // then ask for the whole state once more before replaying without it.
    m_jobs->run([this, path] {
        using namespace std::chrono;
        const auto deadline = steady_clock::now() + milliseconds(kSnapWaitMs);
        while (!QFileInfo::exists(path) && steady_clock::now() < deadline)
            std::this_thread::sleep_for(milliseconds(100));
        if (QFileInfo::exists(path)) {
            m_snapRetried = false;
            if (m_road.board.exists && m_road.board.exists() && m_road.board.loadSnap) m_road.board.loadSnap(path);
            return;
        }
        log(3, QStringLiteral("[%1], snap file(%2) not exist.").arg("syncBrushHistoryData", QFileInfo(path).fileName()));
        if (!m_snapRetried.exchange(true)) {
            syncFreeLayouts();
            return;
        }
        replayHistory(false);
    });
}

void SyncDataMgr::recvSnapLoadFinished(bool ok)
{
    log(3, QStringLiteral("[%1], snap file load finished:%2.").arg("recvSnapLoadFinished").arg(ok ? 1 : 0));
    if (ok)
        replayHistory(true);
    else
        endRestore(false, m_restore.load(), false);
}

void SyncDataMgr::keepInHistory(const QJsonObject& item)
{
    bool resync = false;
    {
        std::lock_guard<std::mutex> lock(m_historyLock);
        if (!m_restoring.load()) {
            // The replay ended meanwhile: the item is live again.
            m_brushRecv->addItem(item, true);
            return;
        }
        m_history << item;
        // A list or a snapshot that never comes must not hold the board for ever.
        resync = m_history.size() > kHistoryItemsMax || now() - m_restoreSince.load() > kRestoreMs;
        if (resync) {
            log(3, QStringLiteral("[%1], restore took too long (%2 items kept): synchronising again.")
                       .arg("onBrushDataRecved")
                       .arg(m_history.size()));
            m_restoreSince = now();
            // The list asked for holds these too; kept, every further item would ask once more.
            m_history.clear();
        }
    }
    if (resync) syncFreeLayoutsLater();
}

void SyncDataMgr::replayHistory(bool snapOpened)
{
    const quint64 restore = m_restore.load();
    m_jobs->run([this, restore, snapOpened] {
        log(3, QStringLiteral("[%1], replay begins.").arg("syncBrushHistoryDataInBuffer"));
        endRestore(true, restore, snapOpened);
    });
}

void SyncDataMgr::endRestore(bool replay, quint64 restore, bool snapOpened)
{
    std::lock_guard<std::mutex> lock(m_historyLock);
    if (restore != m_restore.load()) {
        // A newer full list began meanwhile: its buffer waits for its own snapshot and replay.
        log(3, QStringLiteral("[%1], replay of an earlier list skipped.").arg("syncBrushHistoryDataInBuffer"));
        return;
    }
    if (replay)
        for (const QJsonObject& item : m_history) recvBrushData(item);
    m_history.clear();
    // Told before the history's end, which the bars wait for to give the board its tools again.
    if (m_snapWanted.exchange(false) && !snapOpened) {
        log(3, QStringLiteral("[%1], restore ended without its snapshot.").arg("syncBrushHistoryDataInBuffer"));
        m_snapMissed = true;
    }
    if (m_road.board.exists && m_road.board.exists() && m_road.board.netEvent) m_road.board.netEvent(1);
    // Cleared under the lock: an item arriving now goes live instead of into a buffer nobody replays.
    m_restoring = false;
}
