#pragma once

// The meeting window's synchronised-data manager: the tool windows, the layers of the meeting
// area and the whiteboard travel as free-layout messages (one JSON object each) through the
// conference. Sending (SyncDataSend.cpp) builds the messages; receiving (SyncDataRecv.cpp) drops
// our own, applies layers, the video area and layouts of the host only and hands tool windows to
// the tool panel; the whiteboard's packets go out in 150 ms batches and come back paced
// (SyncDataBoard.cpp); a late join restores everything from the service's full list
// (SyncDataLateJoin.cpp). Main thread, but for the workers it owns: the board's receive worker,
// the tools receive worker and the resynchronisation and replay jobs, all joined when it goes.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QTimer>
#include <QVariant>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "FreeLayoutSync.h"

class ToolWidget;
class BrushRecvThread;
class ToolsRecvThread;
class SyncJobs;

// What the manager asks of the meeting; the default goes to the conference manager.
struct SyncDataRoad {
    std::function<void(const QString& json)> sendFreeLayout;
    std::function<void()> getFreeLayouts;
    std::function<void(const QString& snapId, const QString& layoutId)> getBlackboardSnap;
    std::function<bool()> isMeHost;
    std::function<bool(const QString& uid)> isUserHost;
    std::function<QString()> selfUserId;
    std::function<bool()> reconnecting;
    std::function<qint64()> now;  // milliseconds since the epoch
    std::function<void(int level, const QString& text)> log;
    // A usage event with its text properties.
    std::function<void(const QString& event, const QList<std::pair<QString, QString>>& properties)> analytics;
    std::function<QString()> meetingId;
    // The folder snapshots are downloaded to; a snapshot elsewhere is refused.
    std::function<QString()> snapFolder;
    // The meeting's main whiteboard; all empty while it has none.
    struct Board {
        std::function<bool()> exists;
        std::function<int()> id;
        std::function<QString()> clientId;  // the local board's own id for items addressed to it
        // One received packet; any thread (the library serialises what it receives).
        std::function<void(const QString& clientId, const QByteArray& packet)> recv;
        // The participant a received packet speaks as, read as the board reads it; none when the
        // board cannot read it. Any thread.
        std::function<std::optional<QByteArray>(const QByteArray& packet)> contextId;
        std::function<void(int event)> netEvent;  // 0 history begins, 1 history ends
        std::function<void(const QString& path)> loadSnap;
    } board;
    // The receive worker's pause between two packets of small batches.
    std::function<void()> pace;
};

SyncDataRoad makeDefaultSyncDataRoad();

class SyncDataMgr : public QObject, public FreeLayoutSync {
    Q_OBJECT
public:
    static constexpr int kFlushMs = 150;
    static constexpr int kPacedBatchMax = 19;  // larger batches are not paced
    static constexpr qsizetype kHeldBytesMax = 4 * 1024 * 1024;
    static constexpr qsizetype kHistoryItemsMax = 100000;
    static constexpr qint64 kRestoreMs = 20000;
    static constexpr int kSnapWaitMs = 3000;
    static constexpr int kBoardShapeFrameEvent = 8001;
    // The highest z a received layout raises the stacking counter to.
    static constexpr int kZCeiling = 1 << 30;

    explicit SyncDataMgr(QObject* parent = nullptr, SyncDataRoad road = makeDefaultSyncDataRoad());
    ~SyncDataMgr() override;

    // One message: "changeMode" only when given, the time as decimal text.
    void sendSyncData(const QString& id, const QString& type, const QString& component, const QString& changeMode,
                      const QJsonObject& data, const QJsonObject& layout);
    void sendLayerScreenCastEnabled(bool visible) override;
    void sendVideoLayerTypeChanged(const QString& type) override;
    void sendVideoAreaEnabled(bool enabled) override;
    // Any thread: what was held while the conference was away goes out, the host announces the
    // layers once, then the full list is asked for.
    void syncFreeLayouts() override;
    void syncFreeLayoutsLater() override;
    // The host's announcement of the meeting area's layers, in the order of their ids.
    void sendToolsLayerAdded();
    void recvData(const QString& senderId, const QJsonObject& message) override;

    // A window layout as sent: tool and video windows stacked above everything sent or seen.
    QJsonObject layoutToJson(QJsonObject layout);
    // A received layout; raises the stacking counter to what the tool and video layers hold.
    QJsonObject jsonToLayout(const QJsonObject& layout);
    int zCounter() const { return m_z.load(); }
    bool layersAnnounced() const { return m_layersAnnounced.load(); }

    void onRecvAdded(const QJsonObject& message, bool fromList);
    void onRecvRemoved(const QJsonObject& message);
    void onRecvDataChanged(const QString& senderId, const QJsonObject& message);
    void onRecvLayoutChanged(const QJsonObject& message);

    // What the local tool panel announces goes out to the others.
    void onSendAdded(ToolWidget* window);
    void onSendRemoved(ToolWidget* window, const QString& id, const QString& component);
    void onSendDataChanged(ToolWidget* window, const QString& id, const QString& component, const QJsonObject& data);
    void onSendLayoutChanged(ToolWidget* window);
    void onSendVideoLayoutChanged(const QString& component, const QString& id, const QJsonObject& layout);
    // The host's request that everybody open a tool, sent as it stands.
    void onSendOpenTool(QJsonObject message);
    // The data a window's message carries: the given data, else the tool's own state, and the
    // tool's open modes.
    static QJsonObject dataToJson(ToolWidget* window, const QJsonObject& data);

    static bool isLayerId(const QString& id);
    static bool hasLayerZ(const QString& id);

    // Whiteboard: an outgoing packet of the board (UI thread), the 150 ms flush, a received batch.
    void onBrushDataSended(const QString& clientId, const QByteArray& packet, int eventType);
    void flushBoardData();
    void holdBoardForRejoin() override;
    void onBrushDataRecved(const QString& senderId, const QJsonObject& data);
    void recvBrushData(const QJsonObject& item);
    qint64 lastDataId() const { return m_lastDataId.load(); }

    // Late join: the board restores from a snapshot, or replays its history at once.
    void sendBrushCreation();
    void syncBrushHistoryData(const QString& path) override;
    void recvSnapLoadFinished(bool ok) override;
    bool restoring() const { return m_restoring.load(); }
    bool takeSnapshotMissed() override { return m_snapMissed.exchange(false); }
    // Until the jobs and workers have done what was handed to them (tests and teardown).
    void waitForWorkers();

signals:
    void layerAdded(const QJsonObject& message, const QVariant& layout);
    void layerRemoved(const QString& id);
    void layerStarted(const QJsonObject& message);
    void videoAreaEnabled(bool enabled);
    void toolAdded(const QJsonObject& message, const QVariant& layout);
    void toolRemoved(const QJsonObject& message);
    void toolDataChanged(const QJsonObject& message);
    void layoutChanged(const QJsonObject& message, const QVariant& layout);

private:
    friend class ToolsRecvThread;
    void log(int level, const QString& text) const;
    void analytics(const QString& event, const QList<std::pair<QString, QString>>& properties) const;
    qint64 now() const;
    bool fromHost(const QString& senderId) const;
    bool hostOnly(const QJsonObject& message) const;
    void recvFullList(const QJsonObject& message);
    void sendBrushData(const QJsonArray& items);
    // The whiteboard addresses the history it sends one late joiner to that joiner's board.
    static bool forAnotherBoard(const QJsonObject& item, const QString& ownBoard);
    // A unit names the participant whose board made it; the conference names who sent it live,
    // the service who posted it in the full list.
    bool inSendersName(const QJsonObject& item, const QByteArray& sender) const;
    // Who posted each of the full list's `items` stored board units, from its "batches" in the
    // items' order; none for a unit past them, which is the service's own.
    static QList<std::optional<QByteArray>> storedSenders(const QJsonArray& batches, qsizetype items);
    void applyBoardItem(const QJsonObject& item);
    void keepInHistory(const QJsonObject& item);
    // The replay of the restore in progress; a replay scheduled for an earlier full list that
    // starts only after a newer one has begun leaves the newer one alone.
    void replayHistory(bool snapOpened);
    void endRestore(bool replay, quint64 restore, bool snapOpened);
    bool insideSnapFolder(const QString& path) const;

    SyncDataRoad m_road;
    std::atomic<int> m_z{300300};
    std::atomic<bool> m_layersAnnounced{false};
    std::atomic<int> m_pendingFullLists{0};

    // Outgoing board packets: the 150 ms batch and what was held while the conference was away.
    std::mutex m_sendLock;
    QJsonArray m_sendBuffer;
    QJsonArray m_held;
    qsizetype m_heldBytes = 0;
    bool m_heldForRejoin = false;  // until the rejoined meeting's resynchronisation
    QTimer m_flush;

    // Received board data.
    std::atomic<qint64> m_lastDataId{0};
    std::mutex m_historyLock;
    QList<QJsonObject> m_history;
    std::atomic<bool> m_restoring{false};
    std::atomic<qint64> m_restoreSince{0};
    std::atomic<quint64> m_restore{0};  // counts the full lists that began a restore
    std::atomic<bool> m_snapRetried{false};
    std::atomic<bool> m_snapWanted{false};  // the restore in progress asked for a snapshot
    std::atomic<bool> m_snapMissed{false};  // a restore ended without the snapshot it asked for

    std::unique_ptr<BrushRecvThread> m_brushRecv;
    std::unique_ptr<ToolsRecvThread> m_toolsRecv;
    std::unique_ptr<SyncJobs> m_jobs;
};
