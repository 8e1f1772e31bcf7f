#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "brush2/sm/states/freeline/FreeLineState.h"

namespace Brush2 {

class DrawFreeEraserOperation2;
class DrawFreeEraserOperation3;
class EraserCycleShape;
class Shape;

struct tagFreeEraserStateSessionInfo {
    int sessionId = 0;
    std::shared_ptr<DrawFreeEraserOperation3> operation;
};

// The eraser tool. Model 0 draws an eraser stroke through the pen machinery, model 1 cuts strokes
// (one undo step per gesture), model 2 deletes whole shapes through delete events, one session
// per gesture. A cursor per context and pointer follows the pointer.
class FreeEraserState : public FreeLineState {
public:
    static constexpr const char* NAME = "FreeEraserState";
    // Pointers of one context followed at once; a peer's further pointer ids are left out.
    static constexpr size_t kMaxPointers = 16;
    FreeEraserState(StatePool* pool, const std::string& contextId);
    std::string getName() override { return NAME; }
    State* triggerEvent(BrushContext* context, State* current, Event* event) override;
    void outState(BrushContext* context, Event* event) override;
    void leftFor(BrushContext* context, State* next) override;
    std::shared_ptr<DrawLineOperation> createOperation(BrushContext* context, PointF& point) override;
    int getEraserModel() const { return m_eraserModel; }
    bool getShowEffect() const { return m_showEffect; }
    // The cursor of a context's pointer, or null.
    std::shared_ptr<EraserCycleShape> findCycleShape(const std::string& contextId, int pointerId) const;
    // The pointers of all contexts that have a cursor, a cutting gesture or a deleting session.
    size_t followedPointers() const;

protected:
    virtual void triggerStyle(BrushContext* context, Event* event);
    virtual std::shared_ptr<EraserCycleShape> createCycleShape(BrushContext* context);

private:
    // Ends a cut whose release went elsewhere (up, and taken back when it cut nothing); one of
    // another page is only forgotten.
    static void endCut(BrushContext* context, const std::shared_ptr<DrawFreeEraserOperation2>& open);
    std::shared_ptr<EraserCycleShape> getCycleShape(BrushContext* context, const std::string& contextId,
                                                    int pointerId);
    void freeCycleShape(BrushContext* context, const std::string& contextId, int pointerId);
    void reportCursor(BrushContext* context);
    void changeEraserModel(ToolEvent* event);
    void doEraser2(BrushContext* context, MotionEvent* event);
    void doEraser3(BrushContext* context, MotionEvent* event);
    void sendDeleteEvent(BrushContext* context, const std::vector<std::shared_ptr<Shape>>& hits,
                         bool alreadyHit, int sessionId);
    void triggerDeleteEvent(BrushContext* context, ToolEvent* event);
    // Closes a deleting session as its release does: the closing event when it deleted
    // something, else its gesture taken back.
    void endDeleting(BrushContext* context, const tagFreeEraserStateSessionInfo& session);
    void endSession(const std::string& contextId, int pointerId);
    // Whether a context that follows `live` pointers may follow one more. A refusal is logged when
    // none was for kRefusalLogPeriod, with the count since, so a stuck or hostile input cannot fill the log.
    template <typename PointerMap>
    bool roomForPointer(const PointerMap& live, const std::string& contextId);
    static constexpr std::chrono::seconds kRefusalLogPeriod{10};
    std::optional<std::chrono::steady_clock::time_point> m_refusalLoggedAt;
    size_t m_refusedSinceLog = 0;

    std::map<std::string, std::map<int, std::shared_ptr<EraserCycleShape>>> m_cycleShapes;
    bool m_showEffect = false;
    std::string m_hoverContextId;
    int m_hoverPointerId = 0;
    int m_eraserModel = 0;
    std::map<std::string, std::map<int, std::shared_ptr<DrawFreeEraserOperation2>>> m_operations2;
    std::map<std::string, std::map<int, tagFreeEraserStateSessionInfo>> m_sessions;
};

}  // namespace Brush2
