/*
 * Joins several shapes under one frame in two ways. ShapeGroup holds them as children and fits its
 * frame round their screen bounds whenever one is added or removed. ShapeCombination refers to
 * shapes by a list that stores each one's corners as fractions of the frame, and after a move,
 * turn or resize it maps those fractions back through its matrix to place them. Its m_state steers
 * this: at 0 turns and resizes leave the shapes alone, at 1 they follow, and 2 marks a combination
 * taken out of the context on deselection until it is selected again.
 */
#include "brush2/shape/ShapeGroup.h"

#include <cmath>

#include "BrushShape.pb.h"
#include "brush2/BrushContext.h"
#include "brush2/Scene.h"

namespace Brush2 {

namespace {
// A child's corners, each placed by `place` (a canvas point to a point of the frame).
template <typename Place>
CombinationChildShapeInfo childInfo(const std::shared_ptr<Shape>& s, Place place)
{
    CombinationChildShapeInfo info(s);
    info.lt = place(s->getAnchorPoint(ANCHOR_TOP_LEFT));
    info.lb = place(s->getAnchorPoint(ANCHOR_BOTTOM_LEFT));
    info.rt = place(s->getAnchorPoint(ANCHOR_TOP_RIGHT));
    info.rb = place(s->getAnchorPoint(ANCHOR_BOTTOM_RIGHT));
    return info;
}
// The record holds a turned frame that can be kept: nine finite values of an invertible turn.
bool turnedFrameIn(const BrushProto::Shape& in)
{
    // The remainder folds whole turns away, so 360 or 720 degrees counts as upright and 450 as 90.
    if (std::fabs(std::remainder(in.degrees(), 360.0f)) <= 0.005f || in.matrix_size() < 9) return false;
    for (int i = 0; i < 9; ++i)
        if (!std::isfinite(in.matrix(i))) return false;
    const float det = in.matrix(0) * in.matrix(4) - in.matrix(1) * in.matrix(3);
    return std::isfinite(det) && std::fabs(det) > 1e-12f;
}
}  // namespace

ShapeGroup::ShapeGroup(BrushContext* context) : RectShape(context)
{
    m_shapeType = SHAPE_GROUP;
}

std::shared_ptr<Shape> ShapeGroup::clone(BrushContext* context, bool deep)
{
    auto copy = std::make_shared<ShapeGroup>(*this, context, deep);
    copy->adoptChildren();
    return copy;
}

void ShapeGroup::getScreenBounds(Region& region)
{
    if (m_children.empty()) {
        region = Region();
        return;
    }
    // Starts from a real child's region, as an empty one would pull its own default point into the
    // union.
    Region acc;
    m_children.front()->getScreenBounds(acc);
    for (auto& child : m_children) {
        if (!child) continue;
        Region r;
        child->getScreenBounds(r);
        acc.u(r);
    }
    region = acc;
}

// Screen bounds are in view coordinates and have to be converted before they can serve as anchor
// targets. Without a canvas the frame stays as it is.
void ShapeGroup::updateBounds()
{
    if (m_deferBounds) return;
    Region r;
    getScreenBounds(r);
    BrushCanvas* c = canvas();
    if (!c) return;
    Point tl, br;
    c->viewToCanvas(r.p1.x, r.p1.y, &tl.x, &tl.y);
    c->viewToCanvas(r.p2.x, r.p2.y, &br.x, &br.y);
    moveAnchorTo(ANCHOR_TOP_LEFT, tl);
    moveAnchorTo(ANCHOR_BOTTOM_RIGHT, br);
}

void ShapeGroup::init(std::vector<std::shared_ptr<Shape>>& shapes)
{
    // Holds back the fit that addShape does for each child, so the frame is fitted once, round all
    // of them.
    m_deferBounds = true;
    for (auto& s : shapes) addShape(s, false);
    m_deferBounds = false;
    updateBounds();
}

void ShapeGroup::addShape(std::shared_ptr<Shape> child, bool append)
{
    Shape::addShape(std::move(child), append);
    updateBounds();
}

void ShapeGroup::removeShape(const std::shared_ptr<Shape>& child)
{
    Shape::removeShape(child);
    updateBounds();
}

bool ShapeGroup::deserialize(const BrushProto::Shape& in)
{
    // Keeps any addShape call during loading from refitting the frame before the record is
    // complete.
    m_deferBounds = true;
    RectShape::deserialize(in);
    // A child's z index in the group is where it stood on the page: ungrouping (which swaps in the
    // saved one) puts it back there, as for a group made here, not at the 0 a fresh shape had.
    for (auto& child : m_children)
        if (child) child->saveZIndex();
    m_deferBounds = false;
    // A turned group's frame stands turned about its children as the record has it. Fitted again
    // around their upright box with the turned matrix kept, it came back skewed: its handles, its
    // hit test and every later frame of it were out of place. An upright one is fitted as before.
    if (!turnedFrameIn(in)) updateBounds();
    return true;
}

void ShapeGroup::setMatrix(std::shared_ptr<Draw2d::Matrix> m)
{
    // The matrix goes to the children; the group's own m_matrix is not changed here.
    for (auto& child : m_children)
        if (child) child->setMatrix(m);
}

void ShapeGroup::destory()
{
    for (auto& child : m_children)
        if (child) child->destory();
}

void ShapeGroup::rebuild()
{
    for (auto& child : m_children)
        if (child) child->rebuild();
}

ShapeCombination::ShapeCombination(BrushContext* context) : RectShape(context)
{
    m_shapeType = SHAPE_COMBINATION;
    m_frameColor = 0;
    Scene* scene = context ? context->getScene() : nullptr;
    if (scene) m_zIndex = scene->getZOrderManager()->requestLevel(effects::LEVEL_BRUSH);
    // All bits set, as noteChildren only ever clears bits.
    setMetaType(-1);
}

ShapeCombination::ShapeCombination(const ShapeCombination& other, BrushContext* context, bool deep)
    : RectShape(other, context, deep),
      m_childShapeTypes(other.m_childShapeTypes),
      m_hasTextShape(other.m_hasTextShape)
{
    // The copy refers to its own clones, not to the shapes of the original, so m_childInfos is
    // built anew. A shape that cannot be cloned is dropped.
    std::vector<std::shared_ptr<Shape>> clones;
    for (const CombinationChildShapeInfo& info : other.m_childInfos) {
        if (!info.shape) continue;
        std::shared_ptr<Shape> copy = info.shape->clone(context, deep);
        if (!copy) continue;
        if (context) context->addShape(copy, false);
        clones.push_back(copy);
    }
    // The frame was copied along with its matrix, so the fallback only records fractions and does
    // not move it.
    if (!placeInFrame(clones)) updateBounds(clones, false);
    m_state = 1;
    // Comes last, since child ids are derived from the finished m_childInfos.
    setShapeId(m_shapeId);
}

std::shared_ptr<Shape> ShapeCombination::clone(BrushContext* context, bool deep)
{
    auto copy = std::make_shared<ShapeCombination>(*this, context, deep);
    copy->initAnchors();
    return copy;
}

void ShapeCombination::noteChildren(const std::vector<std::shared_ptr<Shape>>& shapes)
{
    for (auto& s : shapes) {
        if (!s) continue;
        m_childShapeTypes.push_back(s->getShapeType());
        // An operation remains only if each child supports it: one child without META_ROTATE
        // removes it for the whole.
        m_metaType &= s->getMetaType();
        if (s->getShapeType() == SHAPE_TEXT) m_hasTextShape = true;
    }
    // Stretching along one axis is ruled out whatever the children support.
    m_metaType &= ~(META_SCALE_X | META_SCALE_Y);
}

void ShapeCombination::init(std::vector<std::shared_ptr<Shape>>& shapes)
{
    noteChildren(shapes);
    updateBounds(shapes, true);
    m_state = 1;
}

// Records the corners through the inverse matrix, so it also works for a turned frame. In an
// upright frame (100, 100)-(300, 200), a corner at (200, 150) becomes (0.5, 0.5). The old list is
// replaced only if every value is finite.
bool ShapeCombination::placeInFrame(const std::vector<std::shared_ptr<Shape>>& shapes)
{
    bool finite = true;
    auto local = [&](const Point& p) {
        Point out;
        m_matrix->inverseMapPoint(p.x, p.y, out.x, out.y);
        finite = finite && std::isfinite(out.x) && std::isfinite(out.y);
        return PointF{out.x, out.y, 0};
    };
    std::vector<CombinationChildShapeInfo> infos;
    for (auto& s : shapes)
        if (s) infos.push_back(childInfo(s, local));
    // A frame of no area (a damaged record) places nothing: the caller fits a fresh one.
    if (!finite) return false;
    m_childInfos = std::move(infos);
    return true;
}

// Fits an upright box round the shapes. The fractions are recorded only while the list is empty,
// so a later call does not overwrite them; moveFrame decides whether the frame itself goes to the
// box.
void ShapeCombination::updateBounds(std::vector<std::shared_ptr<Shape>>& shapes, bool moveFrame)
{
    Region box;
    bool first = true;
    for (auto& s : shapes) {
        if (!s) continue;
        Region r;
        s->getScreenBounds(r);
        if (first)
            box = r;
        else
            box.u(r);
        first = false;
    }
    BrushCanvas* c = canvas();
    if (!c) return;
    Point tl, br;
    c->viewToCanvas(box.p1.x, box.p1.y, &tl.x, &tl.y);
    c->viewToCanvas(box.p2.x, box.p2.y, &br.x, &br.y);
    if (m_childInfos.empty()) {
        const float w = br.x - tl.x, h = br.y - tl.y;
        auto rel = [&](const Point& p) {
            // For a box (100, 50)-(300, 150), the point (150, 100) becomes (0.25, 0.5). A box
            // without width or height gives 0 on that axis instead of a division by zero.
            return PointF{w != 0 ? (p.x - tl.x) / w : 0, h != 0 ? (p.y - tl.y) / h : 0, 0};
        };
        for (auto& s : shapes)
            if (s) m_childInfos.push_back(childInfo(s, rel));
    }
    if (moveFrame) {
        moveAnchorTo(ANCHOR_TOP_LEFT, tl);
        moveAnchorTo(ANCHOR_BOTTOM_RIGHT, br);
    }
}

void ShapeCombination::updateChild(float angle, bool skipText)
{
    for (CombinationChildShapeInfo& info : m_childInfos) {
        auto* s = dynamic_cast<Shape2D*>(info.shape.get());
        if (!s || (skipText && s->getShapeType() == SHAPE_TEXT)) continue;
        // The turn comes before setBounds, which keeps a shape's angle and only fits its two
        // corners; the other way round, the turn could carry the corners off their places.
        if (std::fabs(angle) > 0.0001f) s->rotate(angle);
        Point lt, rb;
        m_matrix->mapPoint(info.lt.x, info.lt.y, lt.x, lt.y);
        m_matrix->mapPoint(info.rb.x, info.rb.y, rb.x, rb.y);
        s->setBounds(lt, rb);
        s->updateAnchors();
    }
}

void ShapeCombination::move(float dx, float dy)
{
    Shape2D::move(dx, dy);
    updateChild(0, false);
}

void ShapeCombination::rotate(float angle)
{
    Shape::rotate(angle);
    // The children turn by the same angle as the frame and are then set on their mapped corners.
    if (m_state != 0) updateChild(angle, false);
}

void ShapeCombination::beforeModify(int type)
{
    Shape2D::beforeModify(type);
    // Each child saves its own matrix, which roolbackChildPos needs to undo a refused change.
    for (CombinationChildShapeInfo& info : m_childInfos)
        if (auto* s = dynamic_cast<Shape2D*>(info.shape.get())) s->beforeModify(type);
}

// Accepts or refuses the change as a whole. The frame is checked first, then the children are
// placed and checked, and a single refusal takes everything back. With replay set, the children's
// check is skipped and, once m_state is not 0, the result is true.
bool ShapeCombination::afterModify(int type, bool replay)
{
    const bool ok = Shape2D::afterModify(type, replay);
    if (m_state == 0) return ok;
    bool children = true;
    if (ok) {
        updateChild(0, false);
        if (!replay)
            for (CombinationChildShapeInfo& info : m_childInfos)
                if (auto* s = dynamic_cast<Shape2D*>(info.shape.get()))
                    children = s->afterModify(type, replay) && children;
    }
    if (replay || (ok && children)) return true;
    roolbackChildPos();
    return false;
}

void ShapeCombination::roolbackChildPos()
{
    for (CombinationChildShapeInfo& info : m_childInfos)
        if (auto* s = dynamic_cast<Shape2D*>(info.shape.get())) {
            s->roolbackModify();
            s->updateAnchors();
        }
    roolbackModify();
}

void ShapeCombination::didAddToSuperview()
{
    // In state 2 the combination is meant to stay out of the context, so it takes itself out again
    // when added.
    if (m_state == 2 && m_context) m_context->removeShape(shared_from_this());
}

void ShapeCombination::destory()
{
    Shape2D::destory();
    // Only a cloned combination takes its children down with it; otherwise they keep their
    // drawings.
    if (m_cloned)
        for (CombinationChildShapeInfo& info : m_childInfos)
            if (info.shape) info.shape->destory();
}

void ShapeCombination::rebuild()
{
    Shape2D::rebuild();
    for (CombinationChildShapeInfo& info : m_childInfos)
        if (info.shape) info.shape->rebuild();
}

// Counterpart of rebuildChild. The list still holds the shapes after they leave the context, which
// is what lets rebuildChild add them back.
void ShapeCombination::destoryChild()
{
    for (CombinationChildShapeInfo& info : m_childInfos) {
        if (!info.shape) continue;
        info.shape->destory();
        if (m_context) m_context->removeShape(info.shape);
    }
}

void ShapeCombination::rebuildChild()
{
    for (CombinationChildShapeInfo& info : m_childInfos) {
        if (!info.shape) continue;
        info.shape->rebuild();
        if (m_context) m_context->addShape(info.shape, false);
    }
}

bool ShapeCombination::hasChild(const std::shared_ptr<Shape>& shape) const
{
    for (const CombinationChildShapeInfo& info : m_childInfos)
        if (info.shape == shape) return true;
    return false;
}

// A child without a parent counts as removed, and an empty list gives true.
bool ShapeCombination::allChildRemove() const
{
    for (const CombinationChildShapeInfo& info : m_childInfos)
        if (info.shape && info.shape->getParent()) return false;
    return true;
}

void ShapeCombination::setShapeId(std::string id)
{
    Shape::setShapeId(id);
    // Children that are not clones keep their ids, since serialize refers to them by id. For
    // clones, id "a" gives "a_0", "a_1" and so on by list position.
    if (!m_cloned) return;
    for (size_t i = 0; i < m_childInfos.size(); ++i)
        if (m_childInfos[i].shape) m_childInfos[i].shape->setShapeId(id + "_" + std::to_string(i));
}

void ShapeCombination::setSelected(bool selected)
{
    if (selected) {
        Shape2D::setSelected(true);
        if (m_state == 2) {
            // Set before the shape is added again, because didAddToSuperview removes it while the
            // state is 2.
            m_state = 1;
            Shape2D::rebuild();
            if (m_context) m_context->addShape(shared_from_this(), false);
        }
        return;
    }
    Shape2D::setSelected(false);
    // Calls the base version by name, so only the frame's drawing goes and the children of a clone
    // keep theirs.
    Shape2D::destory();
    if (m_state != 0) {
        m_state = 2;
        // shared_from_this throws if no shared_ptr owns the object, hence the check.
        if (m_context && !weak_from_this().expired()) m_context->removeShape(shared_from_this());
    }
}

void ShapeCombination::doShapeChanged(BrushShapeChangedInfo& info)
{
    info.childTypes = m_childShapeTypes;
    Shape::doShapeChanged(info);
}

void ShapeCombination::onDraw()
{
    if (!m_needsRebuild) return;
    BrushContext* local = m_context ? m_context->getLocalContext() : nullptr;
    if (local && local->isInSelection(this)) RectShape::onDraw();
    // Lowered even when nothing was drawn, so the frame appears only after something such as
    // setSelected asks again.
    m_needsRebuild = false;
}

bool ShapeCombination::serialize(BrushProto::Shape& out)
{
    Shape2D::serialize(out);
    BrushProto::ShapeCombination* ext = out.MutableExtension(BrushProto::shapeCombination);
    // Only ids are written, not the shapes, and a missing shape leaves an empty entry.
    for (const CombinationChildShapeInfo& info : m_childInfos)
        ext->add_childshapeid(info.shape ? info.shape->getShapeId() : std::string());
    return true;
}

bool ShapeCombination::deserialize(const BrushProto::Shape& in)
{
    Shape2D::deserialize(in);
    if (!in.HasExtension(BrushProto::shapeCombination)) return true;
    Scene* scene = m_context ? m_context->getScene() : nullptr;
    std::vector<std::shared_ptr<Shape>> found;
    // The shapes must already be in the scene at this point; an id that is not found is left out.
    for (const std::string& id : in.GetExtension(BrushProto::shapeCombination).childshapeid())
        if (auto s = scene ? scene->findShape(id) : nullptr) found.push_back(s);
    // A turned record's frame, turned as it was, keeps the children where they are inside it.
    // Fitted again around them (a frame made afresh is upright), a turned frame was skewed, and
    // every later move or undo of it put the children out of shape. An upright one is fitted.
    noteChildren(found);
    const bool turned = std::fabs(std::remainder(getRotate(), 360.0f)) > 0.005f;
    if (!turned || in.matrix_size() < 9 || !placeInFrame(found)) updateBounds(found, true);
    m_state = 1;
    return true;
}

}  // namespace Brush2
