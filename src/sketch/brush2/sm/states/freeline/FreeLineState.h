#pragma once

#include <string>

#include "brush2/sm/core/State.h"

namespace Brush2 {

enum LineType : int {
    LINE_NORMAL = 0,
    LINE_ART_PEN = 1,
    LINE_ART_MARKER = 2,
    LINE_ART_CRAYON = 3,
    LINE_ART_C2H4 = 4,
    LINE_PEN = 5
};

// The pen tool and every context's base state. It keeps the pen's line type across saves; the
// strokes themselves are drawn by the stroke operations of the line shapes.
class FreeLineState : public State {
public:
    static constexpr const char* NAME = "FreeLineState";
    FreeLineState(StatePool* pool, const std::string& contextId);

    bool serialize(BrushProto::State& out) override;
    bool deserialize(BrushContext* context, const BrushProto::State& in) override;
    State* triggerEvent(BrushContext* context, State* current, Event* event) override;
    std::string getName() override { return NAME; }
    int getLineType() const { return m_lineType; }

protected:
    int m_lineType = LINE_NORMAL;
    bool m_useLineCursor = true;
};

}  // namespace Brush2
