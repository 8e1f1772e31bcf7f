#include "WhiteboardSync.h"

#include "QBrushHelper.h"
#include "sdk/BrushV2NetHelper.h"

SyncDataRoad withWhiteboard(SyncDataRoad road)
{
    road.board.exists = [] { return QSketchSdk::instance()->hasBoard(); };
    road.board.id = [] { return 1; };
    road.board.clientId = [] { return QSketchSdk::instance()->boardClientId(); };
    road.board.recv = [](const QString& clientId, const QByteArray& packet) {
        QSketchSdk::instance()->recvData(clientId, packet);
    };
    road.board.contextId = [](const QByteArray& packet) -> std::optional<QByteArray> {
        std::string contextId;
        if (!BrushV2NetHelper::unitContextId(packet.constData(), int(packet.size()), contextId)) return std::nullopt;
        return QByteArray::fromStdString(contextId);
    };
    road.board.netEvent = [](int event) { QSketchSdk::instance()->postBoardNetEvent(event); };
    road.board.loadSnap = [](const QString& path) { QSketchSdk::instance()->loadBoardSnap(path); };
    return road;
}

void connectWhiteboard(SyncDataMgr* manager)
{
    if (!manager) return;
    // Emitted on the library's io worker: the manager takes it queued on its own thread.
    QObject::connect(QSketchSdk::instance(), &QSketchSdk::dataSended, manager, &SyncDataMgr::onBrushDataSended,
                     Qt::UniqueConnection);
}
