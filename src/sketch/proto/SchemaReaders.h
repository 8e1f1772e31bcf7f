#pragma once

#include <vector>

#include "BrushEvent.pb.h"
#include "BrushShape.pb.h"
#include "common/VirtualWidthAlgorithm.h"
#include "icore/Matrix.h"

namespace BrushProto {

// Reading rules every reader of the schema shares, where the wire leaves a field short or absent.

// A frame without `visible` is visible.
inline bool frameVisible(const ShapeFrame& frame) { return !frame.has_visible() || frame.visible(); }

// Nine matrix values by position: missing ones from the identity, extra ones ignored.
inline void readMatrix(const google::protobuf::RepeatedField<float>& values, Draw2d::Matrix& out) {
    out.setMatrixFrom(values.data(), values.size());
}

// One width per stored point: a short list is completed with the stroke's line width.
inline std::vector<float> readPointWidths(const PenLineShape& pen, int pointCount, float lineWidth) {
    return utils::completePointWidths(pen.pointswidth().data(), pen.pointswidth_size(), pointCount, lineWidth);
}

}  // namespace BrushProto
