#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "brush2/sm/states/freeline/FreeLineState.h"

namespace Brush2 {

class DrawFreeEraserOperation2;
class DrawFreeEraserOperation3;
class Shape;

struct tagFreeEraserStateSessionInfo {
    int sessionId = 0;
    std::shared_ptr<DrawFreeEraserOperation3> operation;
};

// The eraser tool. Model 1 cuts strokes (one undo step per gesture); model 2 deletes whole
// shapes through delete events, one session per gesture.
class FreeEraserState : public FreeLineState {
public:
    static constexpr const char* NAME = "FreeEraserState";
    FreeEraserState(StatePool* pool, const std::string& contextId);
    std::string getName() override { return NAME; }
    State* triggerEvent(BrushContext* context, State* current, Event* event) override;
    int getEraserModel() const { return m_eraserModel; }

private:
    void changeEraserModel(ToolEvent* event);
    void doEraser2(BrushContext* context, MotionEvent* event);
    void doEraser3(BrushContext* context, MotionEvent* event);
    void sendDeleteEvent(BrushContext* context, const std::vector<std::shared_ptr<Shape>>& hits,
                         bool alreadyHit, int sessionId);
    void triggerDeleteEvent(BrushContext* context, ToolEvent* event);

    bool m_showEffect = false;
    int m_eraserModel = 0;
    std::map<std::string, std::map<int, std::shared_ptr<DrawFreeEraserOperation2>>> m_operations2;
    std::map<std::string, tagFreeEraserStateSessionInfo> m_sessions;
};

}  // namespace Brush2
