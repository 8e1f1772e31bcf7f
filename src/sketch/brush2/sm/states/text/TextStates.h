#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "brush2/BrushGeometry.h"
#include "brush2/sm/core/State.h"
#include "icore/Event.h"
#include "icore/TextMarker.h"

namespace Brush2 {

class OperationGroup;
class TextShape;
class TextUpdateState;

// The text tool: a press opens a text in the host's editor or makes a new one (dragged out
// with word wrap, placed by a click without, unless the click ends the text being edited);
// peers replay the creation from the frames.
class TextState : public State {
public:
    static constexpr const char* NAME = "TextState";
    explicit TextState(StatePool* pool) : State(pool) {}
    ~TextState() override;
    void outState(BrushContext* context, Event* event) override;
    State* triggerEvent(BrushContext* context, State* current, Event* event) override;
    void setupReachableStates() override;
    std::string getName() override { return NAME; }
    void hideLocalTextShape(BrushContext* context, bool commit);

private:
    void triggerMotionEvent(BrushContext* context, MotionEvent* event);
    void localMotion(BrushContext* context, MotionEvent* event);
    void remoteMotion(BrushContext* context, MotionEvent* event);
    std::shared_ptr<TextShape> createText(BrushContext* context, Point at, std::shared_ptr<OperationGroup>& group);
    bool isMouseMoved(BrushContext* context, float x, float y);

    float m_downX = 0, m_downY = 0;
    std::string m_pointerKey;
    std::shared_ptr<OperationGroup> m_creatingGroup;
    std::shared_ptr<TextShape> m_editedText;
    std::unordered_map<std::string, std::shared_ptr<OperationGroup>> m_remoteGroups;
    TextUpdateState* m_textUpdateState = nullptr;
    bool m_wordWrap = true;
    // Without word wrap: the pointer whose press ended the text being edited, which starts none.
    bool m_endingPress = false;
    // The local editor was closed (6033) while a new text was still pressed out: its release takes it back.
    bool m_dropCreation = false;
};

// 7001 from another participant's editor: the new text and box, or the removal of an emptied
// text. Found by name; registered for no code.
class TextUpdateState : public State {
public:
    static constexpr const char* NAME = "TextUpdateState";
    explicit TextUpdateState(StatePool* pool) : State(pool) {}
    State* triggerEvent(BrushContext* context, State* current, Event* event) override;
    std::string getName() override { return NAME; }
    // Runs outside the text or inverted are clamped to 1 .. length (inclusive), empty ones
    // dropped; a size that is not finite or not positive takes the context's text size.
    static void textEvent2TextMarker(BrushContext* context, TextEvent* event, gfx::TextMarker* marker);
};

}  // namespace Brush2
