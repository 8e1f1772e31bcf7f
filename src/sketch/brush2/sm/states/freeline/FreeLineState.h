#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "brush2/BrushGeometry.h"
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

class BrushMouseHitCallback;
class DrawLineOperation;
class Scene;

// The pen tool and every context's base state: a down starts a stroke per pointer (keyed by
// context and pointer), moves extend it, the up ends it. The new stroke's id is written into
// the event so a peer's replay makes the same shape.
class FreeLineState : public State {
public:
    static constexpr const char* NAME = "FreeLineState";
    FreeLineState(StatePool* pool, const std::string& contextId);

    bool serialize(BrushProto::State& out) override;
    bool deserialize(BrushContext* context, const BrushProto::State& in) override;
    State* triggerEvent(BrushContext* context, State* current, Event* event) override;
    void outState(BrushContext* context, Event* event) override;
    void leftFor(BrushContext* context, State* next) override;
    std::string getName() override { return NAME; }
    int getLineType() const { return m_lineType; }
    virtual std::shared_ptr<DrawLineOperation> createOperation(BrushContext* context, PointF& point);
    // The running stroke of the key, or a stroke of the same context named in the event's frame.
    std::shared_ptr<DrawLineOperation> getDrawLineOperation(BrushContext* context, const std::string& key,
                                                            MotionEvent* event);

protected:
    // The view's cursor feedback when the event is local and the window shows cursors.
    BrushMouseHitCallback* localCursor(BrushContext* context) const;
    // Ends a stroke whose release went elsewhere where it stood; one of another page is only forgotten.
    static void endCutOff(BrushContext* context, const std::shared_ptr<DrawLineOperation>& open);

    std::map<std::string, std::shared_ptr<DrawLineOperation>> m_drawLineOperations;
    int m_lineType = LINE_NORMAL;
    bool m_useLineCursor = true;
};

class FillLineState : public FreeLineState {
public:
    static constexpr const char* NAME = "FillLineState";
    using FreeLineState::FreeLineState;
    std::string getName() override { return NAME; }
    std::shared_ptr<DrawLineOperation> createOperation(BrushContext* context, PointF& point) override;
};

class SmileLineState : public FreeLineState {
public:
    static constexpr const char* NAME = "SmileLineState";
    using FreeLineState::FreeLineState;
    std::string getName() override { return NAME; }
    std::shared_ptr<DrawLineOperation> createOperation(BrushContext* context, PointF& point) override;
};

// Every entry into the tool reserves two fresh brush levels that its strokes share.
class DazzlingLineState : public FreeLineState {
public:
    static constexpr const char* NAME = "DazzlingLineState";
    using FreeLineState::FreeLineState;
    std::string getName() override { return NAME; }
    void inState(BrushContext* context, Event* event, bool notify) override;
    std::shared_ptr<DrawLineOperation> createOperation(BrushContext* context, PointF& point) override;
    int getLineZOrder() const { return m_lineZOrder; }
    int getEffectZOrder() const { return m_effectZOrder; }

private:
    int m_lineZOrder = 0, m_effectZOrder = 0;
};

// Keeps its pair of levels per page unless another drawing has taken a newer level.
class MagicLineState : public FreeLineState {
public:
    static constexpr const char* NAME = "MagicLineState";
    using FreeLineState::FreeLineState;
    std::string getName() override { return NAME; }
    void inState(BrushContext* context, Event* event, bool notify) override;
    std::shared_ptr<DrawLineOperation> createOperation(BrushContext* context, PointF& point) override;
    void createZOrder(BrushContext* context, bool force);
    int getLineZOrder() const { return m_lineZOrder; }
    int getEffectZOrder() const { return m_effectZOrder; }

private:
    int m_lineZOrder = 0, m_effectZOrder = 0;
    // The page the two levels belong to, by id: a page deleted may leave its address to the next.
    std::optional<int> m_zOrderSceneId;
};

}  // namespace Brush2
