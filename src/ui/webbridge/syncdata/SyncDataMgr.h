#pragma once

// The meeting window's synchronised-data manager: the tool windows and layers of the meeting area
// travel as free-layout messages (one JSON object each) through the conference. Sending builds the
// messages; receiving drops our own and, for tools and layers, any sender but a host, then tells
// the video manager and the tool panel through signals. The layout a signal carries is the
// message's layout object. Main thread.

#include <QJsonObject>
#include <QObject>
#include <QVariant>
#include <atomic>
#include <functional>

#include "FreeLayoutSync.h"

// What the manager asks of the meeting; the default goes to the conference manager.
struct SyncDataRoad {
    std::function<void(const QString& json)> sendFreeLayout;
    std::function<void()> getFreeLayouts;
    std::function<bool()> isMeHost;
    std::function<bool(const QString& uid)> isUserHost;
    std::function<QString()> selfUserId;
    std::function<qint64()> now;  // milliseconds since the epoch
    std::function<void(int level, const QString& text)> log;
};

SyncDataRoad makeDefaultSyncDataRoad();

class SyncDataMgr : public QObject, public FreeLayoutSync {
    Q_OBJECT
public:
    explicit SyncDataMgr(QObject* parent = nullptr, SyncDataRoad road = makeDefaultSyncDataRoad());

    // One message: "changeMode" only when given, the time as decimal text.
    void sendSyncData(const QString& id, const QString& type, const QString& component, const QString& changeMode,
                      const QJsonObject& data, const QJsonObject& layout);
    void sendLayerScreenCastEnabled(bool visible) override;
    void sendVideoLayerTypeChanged(const QString& type) override;
    void sendVideoAreaEnabled(bool enabled) override;
    void syncFreeLayouts() override;
    void recvData(const QString& senderId, const QJsonObject& message) override;

    // A window layout as sent: tool and video windows stacked above everything sent or seen.
    QJsonObject layoutToJson(QJsonObject layout);
    // A received layout; raises the stacking counter to what the tool and video layers hold.
    QJsonObject jsonToLayout(const QJsonObject& layout);
    int zCounter() const { return m_z.load(); }
    bool layersAnnounced() const { return m_layersAnnounced; }

    void onRecvAdded(const QJsonObject& message, bool fromList);
    void onRecvRemoved(const QJsonObject& message);
    void onRecvDataChanged(const QString& senderId, const QJsonObject& message);
    void onRecvLayoutChanged(const QJsonObject& message);

    static bool isLayerId(const QString& id);
    static bool hasLayerZ(const QString& id);

signals:
    void layerAdded(const QJsonObject& message, const QVariant& layout);
    void layerRemoved(const QString& id);
    void layerStarted(const QJsonObject& message);
    void videoAreaEnabled(bool enabled);
    void toolAdded(const QJsonObject& message, const QVariant& layout);
    void toolRemoved(const QJsonObject& message);
    void toolDataChanged(const QJsonObject& message);
    void layoutChanged(const QJsonObject& message, const QVariant& layout);
    // Whiteboard data, for the whiteboard's receive path.
    void boardDataReceived(const QString& senderId, const QJsonObject& data);

private:
    void log(int level, const QString& text) const;

    SyncDataRoad m_road;
    std::atomic<int> m_z{300300};
    bool m_layersAnnounced = false;
};
