#pragma once

// The layers of the meeting area and the whiteboard's ids as they travel in synchronised data.

#include <QList>
#include <QString>
#include <utility>

namespace ToolLayerIds {

inline const QString kBoardId = QStringLiteral("main-big-blackboard");
inline const QString kBoardComponent = QStringLiteral("big-blackboard");
inline const QString kBoardLayer = QStringLiteral("layer_blackboard_id");

// Layers whose "change" starts them (the layer name table).
bool isLayerId(const QString& id);
// Layers with an announced z, in ascending order of their ids: what the host announces.
const QList<std::pair<QString, int>>& layerZ();
bool hasLayerZ(const QString& id);

}  // namespace ToolLayerIds
