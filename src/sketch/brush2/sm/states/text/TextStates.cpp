#include "brush2/sm/states/text/TextStates.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "brush2/BrushContext.h"
#include "brush2/Scene.h"
#include "brush2/operation/anchor/MoveAnchorOperation.h"
#include "brush2/operation/creation/ShapeOperations.h"
#include "brush2/operation/editing/ClipboardOperations.h"
#include "brush2/shape/TextShape.h"
#include "brush2/sm/states/StateEvents.h"
#include "common/StringUtils.h"
#include "icore/RichEdit.h"

namespace Brush2 {

TextState::~TextState()
{
    // Closed unsaved: a tool that goes leaves no editor holding the shape.
    if (m_editedText) m_editedText->hideEditView(false, nullptr);
    m_editedText.reset();
}

void TextState::setupReachableStates()
{
    *m_reachable = *m_pool->getReachableStates();
    (*m_reachable)[6033] = this;
}

void TextState::hideLocalTextShape(BrushContext* context, bool commit)
{
    // The editor hands the committed text back to the shape itself (the host's editor from its
    // own thread, once it has read it): the shape is closed first, so an emptied text deletes
    // itself and tells the peers instead of keeping a space for the editor.
    if (m_editedText) m_editedText->hideEditView(commit, context ? context->getContextId().c_str() : nullptr);
    m_editedText.reset();
    m_creatingGroup.reset();
}

void TextState::outState(BrushContext* context, Event* event)
{
    State::outState(context, event);
    if (event && event->getEventType() == 6021) return;
    // A text still being pressed out, its release gone to the next tool, was never opened in
    // the editor and holds nothing: it goes with its undo step, as a click's does, on this board
    // and on the peers' (which leave the tool on the same event). One begun on another page is
    // only forgotten (its page may be gone: only what this page holds is touched).
    if (m_creatingGroup) {
        const bool here = m_editedText && m_creatingGroup->getContext() == context &&
                          context->getScene()->findShape(m_editedText->getShapeId()) == m_editedText;
        if (here && m_creatingGroup->isAdd()) context->revertOperation(m_creatingGroup);
        m_creatingGroup.reset();
        m_editedText.reset();
    }
    for (const auto& [id, group] : m_remoteGroups) {
        if (!group || group->getContext() != context) continue;
        auto text = std::dynamic_pointer_cast<TextShape>(context->getScene()->findShape(id));
        if (text && text->getIsCreating() && group->isAdd()) context->revertOperation(group);
    }
    hideLocalTextShape(context, true);
    m_pointerKey.clear();
    m_remoteGroups.clear();
    m_endingPress = false;
    m_dropCreation = false;
}

State* TextState::triggerEvent(BrushContext* context, State* current, Event* event)
{
    if (!context || !event) return this;
    const int code = event->getEventType();
    if (code == 1056) {
        if (auto* tool = eventOf<ToolEvent>(*this, event)) {
            m_wordWrap = tool->getIntData1() != 1;
            BrushLog::w(NAME, "TextState::triggerEvent TOOL_TEXT intData = %d", tool->getIntData1());
        }
        return this;
    }
    if (code == 7001) {
        if (!m_textUpdateState) m_textUpdateState = dynamic_cast<TextUpdateState*>(m_pool->getState(TextUpdateState::NAME));
        if (m_textUpdateState) m_textUpdateState->triggerEvent(context, this, event);
        return current;
    }
    if (code == 6033) {
        auto* tool = eventOf<ToolEvent>(*this, event);
        if (!tool) return current;
        // A text still being pressed out has no editor to close: its release takes it back, with
        // the revert mark the peers' copies wait for (this command reaches no peer).
        if (m_creatingGroup)
            m_dropCreation = true;
        else
            hideLocalTextShape(context, tool->getIntData1() != 1);
        return current;
    }
    if (code <= 2000 || code >= 2999 || code == 2004) return this;
    auto* motion = eventOf<MotionEvent>(*this, event);
    if (!motion) return this;
    const std::string key = std::string(motion->getContextId()) + "_" + std::to_string(motion->getPointId());
    if (code == 2001 && m_pointerKey.empty()) {
        m_downX = motion->getX();
        m_downY = motion->getY();
        m_pointerKey = key;
    } else if (key != m_pointerKey) {
        motion->setIsSave(false);
        motion->setIsSend(false);
        return this;
    } else if (code == 2003) {
        m_pointerKey.clear();
    }
    triggerMotionEvent(context, motion);
    return this;
}

void TextState::triggerMotionEvent(BrushContext* context, MotionEvent* event)
{
    if (m_eventSource == EVENT_SOURCE_LOCAL)
        localMotion(context, event);
    else
        remoteMotion(context, event);
}

std::shared_ptr<TextShape> TextState::createText(BrushContext* context, Point at,
                                                 std::shared_ptr<OperationGroup>& group)
{
    Scene* page = context->getScene();
    BrushGlobalProperty* global = context->getGlobalProperty();
    const bool bg = global && global->shape2dInBgLayer;
    const unsigned short z =
        page->getZOrderManager()->requestLevel(effects::LayerLevel(bg ? 10 : 1010));
    auto op = std::make_shared<DrawTextOperation>(context, at, z, bg ? 0 : 1, m_wordWrap);
    group = std::make_shared<OperationGroup>(context, op);
    context->pushOperation(group);
    return std::dynamic_pointer_cast<TextShape>(op->getShape());
}

bool TextState::isMouseMoved(BrushContext* context, float x, float y)
{
    if (!m_editedText) return false;
    BrushCanvas* canvas = context->getScene()->getCanvas();
    float ax = x, ay = y, bx = m_downX, by = m_downY;
    canvas->canvasToView(x, y, &ax, &ay);
    canvas->canvasToView(m_downX, m_downY, &bx, &by);
    const double dx = static_cast<double>(ax) - bx, dy = static_cast<double>(ay) - by;
    return dx * dx >= 25 && dy * dy >= 25;
}

void TextState::localMotion(BrushContext* context, MotionEvent* event)
{
    const Point p(event->getX(), event->getY());
    const int code = event->getEventType();
    bool revert = false;
    if (m_endingPress && code != 2001) {
        // Nothing of it is the peers' or the history's: it made no text.
        event->setIsSave(false);
        event->setIsSend(false);
        if (code == 2003) m_endingPress = false;
        return;
    }
    if (code == 2001) {
        std::shared_ptr<Shape> hit = context->getSelectionManager()->hitTest(p.x, p.y);
        const bool visible = hit && hit->getVisible();
        const bool editing = m_editedText != nullptr;
        hideLocalTextShape(context, true);
        auto text = std::dynamic_pointer_cast<TextShape>(hit);
        m_endingPress = false;
        m_dropCreation = false;
        if (text && visible) {
            m_editedText = text;
            m_creatingGroup.reset();
        } else if (editing && !m_wordWrap) {
            // A click beside the text being edited ends it: placing a new one there too left an
            // empty text open where the click landed, as every click places one.
            m_endingPress = true;
            event->setIsSave(false);
            event->setIsSend(false);
            return;
        } else {
            Point at = p;
            if (!m_wordWrap) {
                BrushProperty* property = context->getProperty();
                const float h = (property ? property->fontSizeF : 0) * context->getScene()->getCanvas()->getCanvasWidth();
                at = Point(p.x - h / 2, p.y - h);
            }
            m_editedText = createText(context, at, m_creatingGroup);
            if (m_editedText) {
                m_editedText->setIsCreating(true);
                m_editedText->destory();
            }
        }
    } else if (code == 2002) {
        if (m_wordWrap && m_creatingGroup && m_editedText)
            m_creatingGroup->appendOperation(std::make_shared<MoveAnchorOperation>(context, m_editedText, p));
    } else if (code == 2003 && m_editedText) {
        const std::string id = m_editedText->getShapeId();
        // Undone during the press: the text is off the page, and the editor must not open on it
        // (what was typed there reached no peer, and a redo brought the text back empty there).
        // Its step leaves the redo list too, as a click's leaves the undo list.
        const bool undone = m_creatingGroup && !m_creatingGroup->isAdd();
        const bool dropped = std::exchange(m_dropCreation, false) && m_creatingGroup;
        if (undone || dropped || (m_wordWrap && m_creatingGroup && !isMouseMoved(context, p.x, p.y))) {
            context->revertOperation(m_creatingGroup);
            m_editedText.reset();
            revert = true;
        } else {
            context->getSelectionManager()->clearSelection(!m_wordWrap);
            m_editedText->setIsChanging(false);
            m_editedText->setMouseUp(true);
            m_editedText->showEditView(context->getContextId().c_str());
            m_editedText->setIsCreating(false);
        }
        m_creatingGroup.reset();
        ShapeFrame f(id.c_str());
        f.setRevert(revert);
        event->addShape(f);
        return;
    }
    if (m_editedText) event->addShape(ShapeFrame(m_editedText->getShapeId().c_str()));
}

void TextState::remoteMotion(BrushContext* context, MotionEvent* event)
{
    const Point p(event->getX(), event->getY());
    const int code = event->getEventType();
    BVector<ShapeFrame>& frames = event->getShape();
    const char* where = m_wordWrap ? "TextState::triggerRemoteMotionEvent" : "TextState::triggerRemoteMotionEventDisableWordWarp";
    const char* phase = code == 2001 ? "MOTION_DOWN" : code == 2002 ? "MOTION_MOVE" : "MOTION_UP";
    if (code != 2001 && code != 2002 && code != 2003) return;
    if (frames.size() == 0) {
        BrushLog::d(NAME, "%s error %s shape.size = 0", where, phase);
        return;
    }
    const std::string id = frames[0].getShapeId();
    Scene* page = context->getScene();
    if (code == 2001) {
        std::shared_ptr<Shape> existing = page->findShape(id);
        if (existing) {
            // An id on the page names an existing text to open, never a second shape.
            if (!std::dynamic_pointer_cast<TextShape>(existing))
                BrushLog::e(NAME, "%s refused text: shapeId = %s exists", where, id.c_str());
            m_remoteGroups[id] = nullptr;
            return;
        }
        std::shared_ptr<OperationGroup> group;
        std::shared_ptr<TextShape> text = createText(context, p, group);
        if (!text) return;
        text->setShapeId(id);
        text->destory();
        m_remoteGroups[id] = group;
        text->setIsCreating(true);
        return;
    }
    auto it = m_remoteGroups.find(id);
    if (code == 2002) {
        if (!m_wordWrap) return;
        if (it == m_remoteGroups.end()) {
            BrushLog::d(NAME, "%s error MOTION_MOVE map can't find shapeId = %s", where, id.c_str());
            return;
        }
        if (!it->second) return;
        std::shared_ptr<Shape> shape = page->findShape(id);
        if (!shape) {
            BrushLog::d(NAME, "%s error MOTION_MOVE rootShape can't find shapeId = %s", where, id.c_str());
            return;
        }
        it->second->appendOperation(std::make_shared<MoveAnchorOperation>(context, shape, p));
        return;
    }
    if (it == m_remoteGroups.end() || !it->second) {
        BrushLog::d(NAME, "%s error MOTION_UP map can't find shapeId = %s", where, id.c_str());
        return;
    }
    if (frames[0].getRevert()) {
        // Undone during the press, it waits for a redo: taken from the redo list as well.
        context->revertOperation(it->second);
        m_remoteGroups.erase(it);
        return;
    }
    auto text = std::dynamic_pointer_cast<TextShape>(page->findShape(id));
    if (!text) {
        BrushLog::d(NAME, "%s error MOTION_UP rootShape can't find shapeId = %s", where, id.c_str());
        return;
    }
    text->setIsChanging(false);
    text->setIsCreating(false);
    text->setMouseUp(true);
    context->getSelectionManager()->clearSelection(true);
}

void TextUpdateState::textEvent2TextMarker(BrushContext* context, TextEvent* event, gfx::TextMarker* marker)
{
    if (!context || !event || !marker) return;
    const float w = context->getScene()->getCanvas()->getCanvasWidth();
    const std::u16string text = StringUtils::to_utf16_replacing(event->textData.data);
    marker->text.setData(reinterpret_cast<const short*>(text.data()), static_cast<int>(text.size()));
    const int length = static_cast<int>(text.size());
    BrushProperty* property = context->getProperty();
    const float fallback = property ? property->fontSizeF : 0.016875f;
    for (const TextStyleEvent& style : event->styles) {
        gfx::TextStyleField run;
        run.start = std::max(style.start, 1);
        run.end = std::min(style.end, length);
        if (run.start > run.end) continue;
        const TextMarkupEvent& m = style.markup;
        float size = m.fontSizeF;
        if (w > 0 && size * w < 1) size = static_cast<float>(m.fontSizeI) / w;
        if (!std::isfinite(size) || size <= 0) size = fallback;
        run.markup.family = gfx::BString(m.family.c_str());
        run.markup.fontSizeF = size;
        run.markup.bold = m.bold;
        run.markup.italic = m.italic;
        run.markup.background = m.background;
        run.markup.underline = m.underline;
        run.markup.overline = m.overline;
        run.markup.strikethrough = m.strikethrough;
        run.markup.fontColor = m.fontColor;
        run.markup.backgroundColor = m.backgroundColor;
        run.markup.underlineColor = m.underlineColor;
        run.markup.overlineColor = m.overlineColor;
        run.markup.strikethroughColor = m.strikethroughColor;
        marker->styles.push_back(run);
    }
}

State* TextUpdateState::triggerEvent(BrushContext* context, State* current, Event* event)
{
    auto* textEvent = eventOf<TextEvent>(*this, event);
    if (!context || !textEvent || textEvent->getEventType() != 7001) return current;
    Scene* page = context->getScene();
    auto text = std::dynamic_pointer_cast<TextShape>(page->findShape(textEvent->shape.getShapeId()));
    if (!text) return current;
    const float w = page->getCanvas()->getCanvasWidth(), h = page->getCanvas()->getCanvasHeight();
    const ShapeFrame& f = textEvent->shape;
    Point start(f.getStartX() * w, f.getStartY() * h), end(f.getEndX() * w, f.getEndY() * h);
    gfx::TextMarker marker;
    textEvent2TextMarker(context, textEvent, &marker);
    if (f.getRevert()) {
        context->pushOperation(std::make_shared<DeleteShapeOperation>(context, text, false));
        return current;
    }
    text->setMouseUp(true);
    // A text open in this view's editor stays hidden under it.
    if (!text->isShowEditView()) text->setVisible(f.getVisible());
    text->remoteUpdateText(start, end, marker);
    if (text->getVisible()) text->onShapeChanged(6, true, context->getContextId().c_str());
    return current;
}

}  // namespace Brush2
