/*
 * Draws rectangles in two ways: RectState makes one from a press and stretches it while the
 * pointer moves, and DragRectState places a whole set from one command and can take it back. Both
 * collect their operations in an OperationGroup and remember the page it began on, since that page
 * may be gone by the next event. Shape ids made locally are written into the event, and boards
 * replaying the event apply them, so the same rectangle has one id everywhere.
 */
#include "brush2/sm/states/rect/RectStates.h"

#include <rapidjson/document.h>

#include <cmath>

#include "brush2/BrushContext.h"
#include "brush2/Scene.h"
#include "brush2/callback/BrushShapeCallback.h"
#include "brush2/operation/anchor/MoveAnchorOperation.h"
#include "brush2/operation/creation/ShapeOperations.h"
#include "brush2/shape/Shape.h"
#include "brush2/sm/states/LivePages.h"
#include "brush2/sm/states/StateEvents.h"
#include "common/JsonUtils.h"

namespace Brush2 {

// The state stays current after the release, which has no case here, so the next press starts
// another rectangle.
State* RectState::triggerEvent(BrushContext* context, State* current, Event* event)
{
    CreationState::triggerEvent(context, current, event);
    auto* motion = dynamic_cast<MotionEvent*>(event);
    if (!motion || !context) return this;
    const Point point(motion->getX(), motion->getY());
    switch (motion->getEventType()) {
        case 2001: {
            // Peers must know the rectangle by the sender's id, or every later command by id
            // (select, move, delete, copy) misses it there: the id travels in the press.
            const bool replayed = m_eventSource != EVENT_SOURCE_LOCAL && motion->getShape().size() > 0;
            const std::string id = replayed ? motion->getShape()[0].getShapeId() : "";
            if (replayed && context->getScene()->findShape(id)) {
                BrushLog::e(NAME, "RectState::triggerEvent refused rectangle: shapeId = %s exists", id.c_str());
                // A refused press must also forget the previous rectangle, or the moves that
                // follow would stretch that one.
                m_group.reset();
                m_shape.reset();
                break;
            }
            // Both corners start at the press point, so the rectangle has no size until the first
            // move.
            auto create = std::make_shared<DrawRectOperation>(context, point, point);
            m_shape = create->getShape();
            if (m_shape && replayed) m_shape->updateShapeId(id);
            if (m_shape && !replayed) motion->addShape(ShapeFrame(m_shape->getShapeId().c_str()));
            m_group = std::make_shared<OperationGroup>(context, create);
            m_pageId = context->getScene()->getSceneId();
            context->pushOperation(m_group);
            break;
        }
        case 2002:
            // Pressed on another page, which may be gone since: the rectangle stays as it was
            // when the page was turned, and the rest of the drag stretches nothing.
            if (m_group && !sameContext(context, m_group->getContext(), m_pageId)) {
                m_group.reset();
                m_shape.reset();
            }
            // The group was pushed at the press and keeps growing here, so press and drag remain
            // one operation.
            if (m_group && m_shape) m_group->appendOperation(std::make_shared<MoveAnchorOperation>(context, m_shape, point));
            break;
        default:
            break;
    }
    return this;
}

void DragRectState::revertOperation(BrushContext* context)
{
    // Moving the group out first means a second call finds nothing, even if the page is gone and
    // no revert takes place.
    std::shared_ptr<OperationGroup> group = std::move(m_group);
    m_group.reset();
    if (!group) return;
    // Placed on another page: taken back there while that page and its context are there.
    if (BrushContext* owner = liveContext(context, group->getContext(), m_pageId, m_contextId))
        owner->revertOperation(group);
}

// Only one set exists at a time: the previous one is reverted before the new, empty group replaces
// it. Page and context ids are stored beside the group so that revertOperation can check them
// before using the group's context.
void DragRectState::startSet(BrushContext* context)
{
    revertOperation(context);
    m_group = std::make_shared<OperationGroup>(context, std::vector<std::shared_ptr<Operation>>{});
    m_pageId = context->getScene()->getSceneId();
    m_contextId = context->getContextId();
}

// Returns the id of the new rectangle, or an empty text if the id is taken or no shape was made.
// Needs startSet first, because it appends to m_group without a check.
std::string DragRectState::place(BrushContext* context, int id, const std::string& shapeId, Point p1, Point p2,
                                 float degrees, bool selected, bool enableSelect, bool enableRotate, bool enableResize)
{
    if (!shapeId.empty() && context->getScene()->findShape(shapeId)) {
        BrushLog::e(NAME, "DragRectState::triggerEvent refused rectangle: shapeId = %s exists", shapeId.c_str());
        return "";
    }
    auto op = std::make_shared<DrawDragRectOperation>(context, p1, p2, degrees, selected, enableSelect, enableRotate,
                                                      enableResize);
    if (!op->getShape()) return "";
    // The sender's id is set before the callback runs, so the host hears the final id.
    if (!shapeId.empty()) op->getShape()->setShapeId(shapeId);
    m_group->appendOperation(op);
    SceneCallback* view = context->getScene()->getSceneCallback();
    BrushShapeCallback* callback = view ? view->getBrushShapeCallback() : nullptr;
    if (callback) callback->onShapeCreate(id, op->getShape()->getShapeId().c_str());
    return op->getShape()->getShapeId();
}

namespace {
bool finite(const rapidjson::Value& item, const char* key)
{
    // The member must exist, as rapidjson's operator[] does not allow a missing key; callers test
    // HasMember first.
    return item[key].IsNumber() && std::isfinite(item[key].GetDouble());
}

// Empty parts are kept: "a,,b" gives "a", "" and "b", and an empty text gives one empty part. The
// ids are matched by position, so dropping a gap would shift all that follow.
std::vector<std::string> splitIds(const std::string& text)
{
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t comma; (comma = text.find(',', start)) != std::string::npos; start = comma + 1)
        out.push_back(text.substr(start, comma - start));
    out.push_back(text.substr(start));
    return out;
}
}  // namespace

State* DragRectState::triggerEvent(BrushContext* context, State* current, Event* event)
{
    CreationState::triggerEvent(context, current, event);
    if (!context || !event) return current;
    const int code = event->getEventType();
    if (code == 1040) {
        auto* tool = eventOf<ToolEvent>(*this, event);
        if (!tool) return current;
        // The old set goes before the text is parsed, so a command with unusable text still
        // removes it and then pushes an empty group.
        startSet(context);
        rapidjson::Document doc;
        JsonUtils::strToJson(tool->getAdditional(), doc);
        if (doc.IsObject() && doc.HasMember("count") && doc["count"].IsInt() &&
            doc.HasMember("shapes") && doc["shapes"].IsArray()) {
            const auto& shapes = doc["shapes"];
            const int count = doc["count"].GetInt();
            // The sender's new ids travel in the command (one per rectangle made, in order), so
            // every board knows the rectangles by the same ids.
            const bool replayed = m_eventSource != EVENT_SOURCE_LOCAL;
            std::vector<std::string> ids;
            if (replayed && tool->getAdditional2()) ids = splitIds(tool->getAdditional2());
            std::string made;
            size_t next = 0;  // usable items so far
            // The smaller of `count` and the array size ends the loop: a count of 5 with 3 shapes
            // handles 3, and a negative count handles none.
            for (rapidjson::SizeType i = 0; i < shapes.Size() && static_cast<int>(i) < count; ++i) {
                const auto& item = shapes[i];
                // Each HasMember stands before the read of the same member, and short-circuiting
                // relies on that order. Only "is_rotate" may be absent, and then counts as true.
                const bool usable = item.IsObject() && item.HasMember("id") && item["id"].IsInt() &&
                                    item.HasMember("left") && finite(item, "left") && item.HasMember("top") &&
                                    finite(item, "top") && item.HasMember("right") && finite(item, "right") &&
                                    item.HasMember("bottom") && finite(item, "bottom") && item.HasMember("degrees") &&
                                    finite(item, "degrees") && item.HasMember("selected") &&
                                    item["selected"].IsBool() &&
                                    (!item.HasMember("is_rotate") || item["is_rotate"].IsBool());
                if (!usable) {
                    BrushLog::w(NAME, "DragRectState::triggerEvent skipped item %u: a member is missing or of another type",
                                static_cast<unsigned>(i));
                    continue;
                }
                const bool rotate = !item.HasMember("is_rotate") || item["is_rotate"].GetBool();
                // Ids go by usable items, not by array index: if item 1 of three is skipped, item
                // 2 takes ids[1]. When the list runs out, the empty text leaves the rectangle with
                // its own new id.
                const std::string wanted = next < ids.size() ? ids[next] : "";
                ++next;
                const std::string got = place(context, item["id"].GetInt(), wanted,
                                              Point(item["left"].GetFloat(), item["top"].GetFloat()),
                                              Point(item["right"].GetFloat(), item["bottom"].GetFloat()),
                                              item["degrees"].GetFloat(), item["selected"].GetBool(), true, rotate,
                                              true);
                // The comma depends on the item's position, not on `made` being empty: if the
                // first rectangle is refused and the second is "b", the text is ",b", and splitIds
                // still finds "b" in second place.
                made += (next > 1 ? "," : "") + got;
            }
            if (!replayed) tool->setAdditional2(made.c_str());
        } else {
            BrushLog::w(NAME, "DragRectState::triggerEvent no rectangles: the text has no count or shapes");
        }
        context->pushOperation(m_group);
    } else if (code == 6017) {
        auto* drag = eventOf<DragEvent>(*this, event);
        // An event of another kind leaves the existing set alone, because startSet comes only
        // after this check.
        if (!drag) return current;
        startSet(context);
        for (const tagDragShapeBean& bean : drag->getShapes())
            place(context, bean.id, "", Point(bean.left, bean.top), Point(bean.right, bean.bottom), bean.degrees,
                  bean.selected, bean.shapeFlag, bean.isRotate, bean.transformFlag);
        context->pushOperation(m_group);
    } else if (code == 1057 || code == 6018) {
        // Both codes take back the whole set; the selection is cleared even if there was no set to
        // revert.
        revertOperation(context);
        context->getSelectionManager()->clearSelection(true);
    }
    return current;
}

}  // namespace Brush2
