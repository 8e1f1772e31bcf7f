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
#include <utility>

#include "FreeLayoutSync.h"

class ToolWidget;

// What the manager asks of the meeting; the default goes to the conference manager.
struct SyncDataRoad {
    std::function<void(const QString& json)> sendFreeLayout;
    std::function<void()> getFreeLayouts;
    std::function<bool()> isMeHost;
    std::function<bool(const QString& uid)> isUserHost;
    std::function<QString()> selfUserId;
    std::function<qint64()> now;  // milliseconds since the epoch
    std::function<void(int level, const QString& text)> log;
    // A usage event with its text properties.
    std::function<void(const QString& event, const QList<std::pair<QString, QString>>& properties)> analytics;
    std::function<QString()> meetingId;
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
    // Any thread: the host announces the layers once, then the full list is asked for.
    void syncFreeLayouts() override;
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
    void analytics(const QString& event, const QList<std::pair<QString, QString>>& properties) const;

    SyncDataRoad m_road;
    std::atomic<int> m_z{300300};
    std::atomic<bool> m_layersAnnounced{false};
};
