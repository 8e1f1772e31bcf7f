/*
 * Keeps a tree of shapes in which a parent shares ownership of its children and they point back
 * weakly. Drawing, moving, visibility, teardown and records run from a shape down through its
 * children, and several of these also reach the parts of its anchors, which the shape owns as raw
 * pointers. The list order of the children is their drawing order, and addShape without append
 * keeps it by z index. A parent may also hold an index of child ids, which is marked invalid when
 * it no longer matches the list and is counted again at the next lookup.
 */
#include "brush2/shape/Shape.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "BrushShape.pb.h"
#include "brush2/BrushContext.h"
#include "brush2/BrushView.h"
#include "brush2/Scene.h"
#include "brush2/callback/BrushShapeCallback.h"
#include "brush2/shape/anchor/Anchor.h"
#include "brush2/shape/factory/ShapeFactory.h"
#include "common/BrushConfigNew.h"

namespace Brush2 {

namespace {
// Shapes are made on the render thread and, for snapshots and tests, on others: atomic.
std::atomic<int> g_shapeNumber{0};

// Null when the context, its scene or the canvas is absent; callers then keep their defaults.
BrushCanvas* canvasOf(BrushContext* context)
{
    Scene* scene = context ? context->getScene() : nullptr;
    return scene ? scene->getCanvas() : nullptr;
}
}  // namespace

Shape::Shape(BrushContext* context) : m_context(context)
{
    createId();
    m_matrix = std::make_shared<Draw2d::Matrix>();
    // Remembers the zoom at creation, against which getLineWidth may later scale the width.
    // Without a canvas it stays 1.
    if (BrushCanvas* canvas = canvasOf(context)) m_createCanvasScaleX = canvas->getScaleX();
}

// Members not listed start from their defaults: the copy has no parent, no child index and no
// counted flags, and it needs a rebuild, so it does not rely on what the source has already drawn.
Shape::Shape(const Shape& source, BrushContext* context, bool deep)
    : std::enable_shared_from_this<Shape>(),
      m_selected(source.m_selected),
      m_clicked(source.m_clicked),
      m_cloned(true),
      m_width(source.m_width),
      m_color(source.m_color),
      m_context(context),
      m_visible(source.m_visible),
      m_enableChange(source.m_enableChange),
      m_shapeId(source.m_shapeId),
      m_shapeType(source.m_shapeType),
      m_degrees(source.m_degrees),
      m_enableClean(source.m_enableClean),
      m_isDestory(source.m_isDestory),
      m_isCreating(source.m_isCreating),
      m_createCanvasScaleX(source.m_createCanvasScaleX),
      m_metaType(source.m_metaType),
      m_layerType(source.m_layerType),
      m_enableSelect(source.m_enableSelect),
      m_zIndex(source.m_zIndex),
      m_savedZIndex(source.m_savedZIndex),
      m_nextChildZ(source.m_nextChildZ)
{
    // The values go into a matrix object of the copy's own; sharing the pointer would make a move
    // of one shape move the other.
    m_matrix = std::make_shared<Draw2d::Matrix>();
    m_matrix->setMatrix(source.m_matrix->getMatrix());
    // The copied children still have no parent here, since weak_from_this is empty until a shared
    // pointer owns the new shape. The clone method calls adoptChildren once that is so.
    for (const auto& child : source.m_children)
        if (child)
            if (auto copy = child->clone(context, deep)) m_children.push_back(std::move(copy));
    for (Anchor* anchor : source.m_anchors)
        if (anchor)
            if (Anchor* copy = anchor->clone(context, this)) m_anchors.push_back(copy);
    // Replaces the id taken from the source, so that both can be listed on one page and told
    // apart.
    createId();
}

Shape::~Shape()
{
    // Runs before destroyAnchors because it walks the anchors and their parts, which are deleted
    // next.
    Shape::destory();
    destroyAnchors();
    for (auto& child : m_children)
        if (child) child->m_parent.reset();
}

std::shared_ptr<Shape> Shape::clone(BrushContext* context, bool deep)
{
    auto copy = std::make_shared<Shape>(*this, context, deep);
    copy->adoptChildren();
    return copy;
}

// Needs a shape already owned by a shared pointer; called from a constructor it would give the
// children an empty parent.
void Shape::adoptChildren()
{
    const std::weak_ptr<Shape> self = weak_from_this();
    for (auto& child : m_children)
        if (child) child->m_parent = self;
}

void Shape::cloneProperties(std::shared_ptr<Shape> target)
{
    if (!target) return;
    target->m_width = m_width;
    target->geometryChanged();
    target->m_color = m_color;
}

void Shape::createId()
{
    char buf[255] = {};
    // With the prefix "ab" and a counter at 6 the id is "ab_7". The atomic increment gives two
    // threads different numbers.
    std::snprintf(buf, sizeof buf, "%s_%d", m_context ? m_context->getRandomId().c_str() : "",
                  ++g_shapeNumber);
    m_shapeId = buf;
    childIdChanged();
}

void Shape::setShapeId(std::string id)
{
    m_shapeId = std::move(id);
    childIdChanged();
}

void Shape::updateShapeId(std::string id)
{
    // Parts of anchors get ids derived from the owner's: for the owner "ab_7" the top left
    // anchor's part becomes "ab_7_5". Whoever changes an id through setShapeId leaves the parts'
    // ids as they were.
    m_shapeId = id;
    childIdChanged();
    for (auto it = m_anchors.rbegin(); it != m_anchors.rend(); ++it)
        if (Shape* part = (*it)->getShape())
            part->updateShapeId(id + "_" + std::to_string((*it)->getAnchorType()));
}

// Binary search over the z-ordered children: the same place as a scan from the back for the
// first child not above the new one, without a quadratic page load.
void Shape::addShape(std::shared_ptr<Shape> child, bool append)
{
    if (!child) return;
    if (append) {
        m_children.push_back(child);
    } else {
        // Automatic numbers leave gaps of m_zIndexStep: with the default step the first three such
        // children get 0, 1000 and 2000. The number is given before the place is searched, as the
        // search depends on it.
        if (child->m_zIndex < 0) {
            child->setZIndex(m_nextChildZ);
            m_nextChildZ += m_zIndexStep;
        }
        // A listed child has this shape as its parent: only then is the list searched, so a
        // page of n shapes is not loaded in n * n steps.
        if (child->m_parent.lock().get() == this &&
            std::find(m_children.begin(), m_children.end(), child) != m_children.end())
            return;
        const int z = child->m_zIndex;
        // A child not below the last one skips this search and is pushed at the end, the usual
        // case for new shapes. Otherwise it goes after its equals: z 1000 among 0, 1000 and 2000
        // lands between 1000 and 2000.
        if (m_children.empty() || !m_children.back() || z < m_children.back()->m_zIndex) {
            // Null entries are skipped by the scan; with none the children are sorted.
            const bool hasNull = std::find(m_children.begin(), m_children.end(), nullptr) != m_children.end();
            auto at = m_children.begin();
            if (!hasNull) {
                at = std::upper_bound(
                    m_children.begin(), m_children.end(), z,
                    [](int value, const std::shared_ptr<Shape>& s) { return value < s->m_zIndex; });
            } else {
                for (auto it = m_children.rbegin(); it != m_children.rend(); ++it)
                    if (*it && (*it)->m_zIndex <= z) {
                        // The base of a reverse iterator is the element after the one it names, so
                        // the insertion falls just above the child found. If none is found, the
                        // child goes to the front.
                        at = it.base();
                        break;
                    }
            }
            m_children.insert(at, child);
        } else {
            m_children.push_back(child);
        }
    }
    // Set before the two calls below, so that didAddToSuperview can already reach the parent.
    child->m_parent = weak_from_this();
    childAdded(child.get());
    child->didAddToSuperview();
}

void Shape::removeShape(const std::shared_ptr<Shape>& child)
{
    if (!child) return;
    // From the top: undo takes away the newest shape first.
    auto rit = std::find(m_children.rbegin(), m_children.rend(), child);
    if (rit == m_children.rend()) return;
    auto it = std::prev(rit.base());
    // Holds the child through the rest of the removal: the list may have had the last owner, and
    // the argument may itself refer to the list entry erased next.
    std::shared_ptr<Shape> keep = *it;
    m_children.erase(it);
    // Told after the erase, since childRemoved expects the list to be one shorter than the index.
    childRemoved(keep.get());
    keep->m_parent.reset();
    keep->didRemoveFromSuperview();
}

bool Shape::isShapeExist(const std::shared_ptr<Shape>& child) const
{
    return std::find(m_children.begin(), m_children.end(), child) != m_children.end();
}

std::shared_ptr<Shape> Shape::findShape(const std::string& id)
{
    if (id.empty()) return nullptr;
    if (id == m_shapeId) {
        // Shares the existing ownership; an anchor's rectangle part, owned by no shared
        // pointer, comes back as a pointer that owns nothing.
        if (auto self = weak_from_this().lock()) return self;
        return std::shared_ptr<Shape>(std::shared_ptr<Shape>(), this);
    }
    // Both ways answer with the upper of two children sharing an id. Only direct children are
    // looked at, not grandchildren.
    if (m_childIndex) return indexedChild(id);
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it)
        if (*it && (*it)->m_shapeId == id) return *it;
    return nullptr;
}

void Shape::indexChildrenById()
{
    // The new index starts invalid and is filled by the first lookup. A second call keeps the one
    // in place.
    if (!m_childIndex) m_childIndex = std::make_unique<ChildIndex>();
}

void Shape::childAdded(Shape* child)
{
    if (!m_childIndex) return;
    std::lock_guard lock(m_childIndex->mutex);
    ChildIndex& index = *m_childIndex;
    // Runs after the insertion, so a sound index is exactly one short: 5 counted against 6 listed.
    // Any other difference means the list was changed elsewhere, and the next lookup counts again.
    if (!index.valid || index.size + 1 != m_children.size()) {
        index.valid = false;
        return;
    }
    // With two children of one id the answer depends on their order: rebuilt then.
    if (!index.ids.emplace(child->m_shapeId, child).second) index.valid = false;
    index.size = m_children.size();
}

void Shape::childRemoved(Shape* child)
{
    if (!m_childIndex) return;
    std::lock_guard lock(m_childIndex->mutex);
    ChildIndex& index = *m_childIndex;
    // The map holds one child per id, so with duplicates it cannot tell which child would answer
    // once this one is gone; a new count settles it.
    if (!index.valid || index.duplicates || index.size != m_children.size() + 1) {
        index.valid = false;
        return;
    }
    auto it = index.ids.find(child->m_shapeId);
    if (it == index.ids.end() || it->second != child) {
        index.valid = false;
        return;
    }
    index.ids.erase(it);
    index.size = m_children.size();
}

// The parent's map is keyed by the old id, so each change of m_shapeId must be followed by this
// call. A shape without a parent, as during construction, has nothing to mark.
void Shape::childIdChanged()
{
    std::shared_ptr<Shape> parent = m_parent.lock();
    if (!parent || !parent->m_childIndex) return;
    std::lock_guard lock(parent->m_childIndex->mutex);
    parent->m_childIndex->valid = false;
}

std::shared_ptr<Shape> Shape::indexedChild(const std::string& id)
{
    std::lock_guard lock(m_childIndex->mutex);
    ChildIndex& index = *m_childIndex;
    // Children changed behind the index (the list is handed out): counted again.
    if (!index.valid || index.size != m_children.size()) {
        index.ids.clear();
        index.duplicates = false;
        for (const auto& child : m_children) {
            if (!child) continue;
            auto [at, fresh] = index.ids.insert_or_assign(child->m_shapeId, child.get());
            (void)at;
            if (!fresh) index.duplicates = true;  // the later (upper) one answers, as a scan from the top
        }
        index.size = m_children.size();
        index.valid = true;
    }
    auto it = index.ids.find(id);
    // A valid index covers the whole list, so a missing id is answered without a scan.
    if (it == index.ids.end()) return nullptr;
    Shape* child = it->second;
    // The entry is checked against the child itself before use. If the id or parent no longer
    // agrees, the index is dropped and the scan below gives the answer.
    if (child->m_shapeId == id && child->m_parent.lock().get() == this)
        if (auto shared = child->weak_from_this().lock()) return shared;
    index.valid = false;
    for (auto c = m_children.rbegin(); c != m_children.rend(); ++c)
        if (*c && (*c)->m_shapeId == id) return *c;
    return nullptr;
}

Anchor* Shape::findAnchor(const std::string& id)
{
    for (auto it = m_anchors.rbegin(); it != m_anchors.rend(); ++it)
        if (Shape* part = (*it)->getShape())
            if (part->findShape(id)) return *it;
    return nullptr;
}

void Shape::beforeDraw()
{
    for (auto& child : m_children)
        if (child) child->beforeDraw();
}

void Shape::draw()
{
    drawTree();
}

void Shape::drawTree()
{
    // Own graphics first, then the anchors, then the children, so children lie over their parent's
    // anchors. An override of draw in a child is not reached from here, while its onDraw and
    // drawAnchors are.
    onDraw();
    drawAnchors();
    for (auto& child : m_children)
        if (child) child->drawTree();
}

void Shape::drawAnchors()
{
    for (Anchor* anchor : m_anchors)
        if (anchor) anchor->onDrawAnchor();
}

void Shape::afterDraw()
{
    for (auto& child : m_children)
        if (child) child->afterDraw();
}

BrushGlobalProperty* Shape::globalProperty() const
{
    return m_context ? m_context->getGlobalProperty() : nullptr;
}

float Shape::getLineWidth(bool toView)
{
    BrushCanvas* canvas = canvasOf(m_context);
    if (!canvas) return 0;
    BrushGlobalProperty* global = globalProperty();
    // When set, the width follows the zoom since creation. For a shape made at scale 2 on a canvas
    // now at 3, the view factor is 1.5 and the canvas factor 0.5; when not set, both are 3.
    const bool perCreation = global ? global->widthRelativeToCreateScale : true;
    // A creation scale of zero would divide by zero below, so it counts as 1.
    const float created = m_createCanvasScaleX != 0 ? m_createCanvasScaleX : 1.0f;
    float scale;
    float reference;
    if (toView) {
        scale = perCreation ? canvas->getScaleX() / created : canvas->getScaleX();
        reference = canvas->getViewWidth();
    } else {
        scale = perCreation ? 1.0f / created : canvas->getScaleX();
        reference = canvas->getCanvasWidth();
    }
    return BrushConfigNew::getInstance()->getSizePx(scale, m_width.value, reference);
}

void Shape::rotate(float degrees)
{
    if (degrees == 0) return;
    Point a, b;
    getBounds(&a, &b);
    const float cx = (a.x + b.x) / 2, cy = (a.y + b.y) / 2;
    // The centre of the bounds is brought to the origin, turned about and brought back; without
    // the two shifts the shape would swing around the origin. The centre is read before the matrix
    // changes.
    m_matrix->preTranslate(-cx, -cy);
    m_matrix->preRotate(degrees);
    m_matrix->preTranslate(cx, cy);
    m_degrees += degrees;
    // Wraps once: 350 plus 20 gives 10, and 10 minus 30 gives 340. Exactly 360 is kept as it is.
    if (m_degrees > 360)
        m_degrees -= 360;
    else if (m_degrees < 0)
        m_degrees += 360;
}

void Shape::onMove(float dx, float dy, const char* uuid)
{
    move(dx, dy);
    onShapeChanged(1, false, uuid);
}

// Children carry their own matrices in canvas terms, so each takes the same shift and then places
// its anchors anew. This shape's own anchors are not updated here.
void Shape::move(float dx, float dy)
{
    m_matrix->preTranslate(dx, dy);
    for (auto& child : m_children)
        if (child) {
            child->move(dx, dy);
            child->updateAnchors();
        }
}

Anchor* Shape::hitAnchorTest(float x, float y)
{
    // Searched from the back because drawAnchors paints the last one on top; of two overlapping
    // anchors the visible one is hit.
    for (auto it = m_anchors.rbegin(); it != m_anchors.rend(); ++it)
        if (*it && (*it)->hitTest(x, y)) return *it;
    return nullptr;
}

Point Shape::getCenterPoint()
{
    Point a, b;
    getBounds(&a, &b);
    return Point((a.x + b.x) / 2, (a.y + b.y) / 2);
}

void Shape::getScreenBounds(Region& region)
{
    Point a, b;
    getBounds(&a, &b);
    BrushCanvas* canvas = canvasOf(m_context);
    // Without a canvas the caller's region is left unchanged.
    if (!canvas) return;
    canvas->canvasToView(a.x, a.y, &region.p1.x, &region.p1.y);
    canvas->canvasToView(b.x, b.y, &region.p2.x, &region.p2.y);
}

Anchor* Shape::getAnchor(int type) const
{
    for (Anchor* anchor : m_anchors)
        if (anchor && anchor->getAnchorType() == type) return anchor;
    return nullptr;
}

Point Shape::getAnchorPoint(int type) const
{
    if (Anchor* anchor = getAnchor(type)) return anchor->getCenterPoint();
    // A missing anchor yields the centre, so the caller cannot tell the two cases apart by the
    // result; hasAnchor can.
    return const_cast<Shape*>(this)->getCenterPoint();
}

float Shape::getAnchorWidth()
{
    if (m_anchors.empty()) return 10;
    return m_anchors.front()->getAnchorWidth();
}

void Shape::resetMat()
{
    // Matrix and angle are reset together, since m_degrees records the turn held in the matrix.
    m_matrix->reset();
    m_degrees = 0;
}

Point Shape::inverseMapPoint(const Point* p) const
{
    Point out;
    if (!p) return out;
    // Goes through the virtual getter, so a derived shape that supplies another matrix is
    // honoured. A null point or matrix gives a default point.
    std::shared_ptr<Draw2d::Matrix> m = getMatrix();
    if (m) m->inverseMapPoint(p->x, p->y, out.x, out.y);
    return out;
}

bool Shape::isClockWise(Point a, Point b, Point c)
{
    // The sign of the cross product of ab and bc. With y pointing down, (0,0), (1,0), (1,1) gives
    // 1, hence true; points on one line give 0, hence false.
    return (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x) > 0;
}

void Shape::updateColor(HandleValue<unsigned int>& colour)
{
    m_color = colour;
    for (auto& child : m_children)
        if (child) child->updateColor(colour);
}

void Shape::updateWidth(HandleValue<float>& width)
{
    m_width = width;
    // Width counts towards the bounds the page keeps, so the change is noted; colour does not, and
    // updateColor notes nothing.
    geometryChanged();
    for (auto& child : m_children)
        if (child) child->updateWidth(width);
}

bool Shape::serialize(BrushProto::Shape& out)
{
    out.set_version(1);
    out.set_shapetype(m_shapeType);
    out.set_shapeid(m_shapeId);
    out.set_visible(getVisible());
    // Selection is not carried in a record: a shape read back starts unselected.
    out.set_selected(false);
    out.set_enableselect(selectable());
    out.set_enableclean(m_enableClean);
    out.set_zindex(m_zIndex);
    out.set_layertype(m_layerType);
    out.mutable_color()->set_handle(m_color.handle);
    out.mutable_color()->set_value(m_color.value);
    out.mutable_width()->set_handle(m_width.handle);
    out.mutable_width()->set_value(m_width.value);
    const float* m = m_matrix->getMatrix();
    for (int i = 0; i < 9; ++i) out.add_matrix(m[i]);
    out.set_degrees(m_degrees);
    out.set_metatype(static_cast<float>(getMetaType()));
    // Asked before the child record is added, so a skipped child leaves no empty entry behind.
    for (auto& child : m_children)
        if (child && child->serializable()) child->serialize(*out.add_childshapes());
    return true;
}

bool Shape::deserialize(const BrushProto::Shape& in)
{
    m_shapeType = in.shapetype();
    m_shapeId = in.shapeid();
    childIdChanged();
    // Every writer puts these in; an absent one reads as its zero value, as in any record.
    setVisible(in.visible());
    setSelected(in.selected());
    m_enableSelect = in.enableselect();
    setEnableClean(in.enableclean());
    setZIndex(in.zindex());
    setLayerType(in.layertype());
    m_color.handle = in.color().handle();
    m_color.value = in.color().value();
    m_width.handle = in.width().handle();
    m_width.value = in.width().value();
    // The width was written straight into its field, past setWidth, so the change has to be noted
    // here.
    geometryChanged();
    // A record may carry fewer than nine values: read only those present.
    float* m = m_matrix->getMatrix();
    for (int i = 0; i < 9 && i < in.matrix_size(); ++i) m[i] = in.matrix(i);
    m_degrees = in.degrees();
    if (in.has_metatype()) {
        const float meta = in.metatype();
        // Converting a float outside the int range is undefined in C++, so NaN, infinities and too
        // large values become -1, the default.
        setMetaType(std::isfinite(meta) && meta > -2147483648.0f && meta < 2147483647.0f
                        ? static_cast<int>(meta)
                        : -1);
    }
    m_children.clear();
    if (m_childIndex) m_childIndex->valid = false;
    // Each child goes last as it is made (a later one may look an earlier one up on the page);
    // a record out of z order (a peer's may list the top first) is sorted once at the end rather
    // than shifting the whole list at every child. The order is the one adding them one by one
    // gives: by z index, equal ones as listed, automatic numbers in list order.
    bool inOrder = true;
    for (const BrushProto::Shape& rec : in.childshapes()) {
        std::shared_ptr<Shape> child = ShapeFactory::getInstance().getShape(m_context, rec);
        if (!child) continue;
        // Numbered here because addShape does not do it when appending. For records with z 2000, 0
        // and -1, the last gets 0 on a fresh shape, and the sorted order is the second, the third,
        // then the first.
        if (child->m_zIndex < 0) {
            child->setZIndex(m_nextChildZ);
            m_nextChildZ += m_zIndexStep;
        }
        if (!m_children.empty() && child->m_zIndex < m_children.back()->m_zIndex) inOrder = false;
        addShape(std::move(child), true);
    }
    if (!inOrder) {
        std::stable_sort(m_children.begin(), m_children.end(),
                         [](const std::shared_ptr<Shape>& a, const std::shared_ptr<Shape>& b) {
                             return a->m_zIndex < b->m_zIndex;
                         });
        // Sorting can change which of two children with one id is the upper one, so the index must
        // be counted again.
        if (m_childIndex) m_childIndex->valid = false;
    }
    return true;
}

void Shape::destory()
{
    // The shape stays in the tree and can come back: rebuild sets both flags the other way. Until
    // then an onDraw that tests m_needsRebuild, as the rectangle's does, makes nothing new.
    m_needsRebuild = false;
    m_isDestory = true;
    for (Anchor* anchor : m_anchors)
        if (Shape* part = anchor ? anchor->getShape() : nullptr) part->destory();
    for (auto& child : m_children)
        if (child) child->destory();
}

void Shape::rebuild()
{
    m_needsRebuild = true;
    m_isDestory = false;
    // Anchors come back only on a selected shape, matching setSelected, which tears their parts
    // down on deselection.
    if (m_selected)
        for (Anchor* anchor : m_anchors)
            if (anchor && anchor->getShape()) anchor->rebuild();
    for (auto& child : m_children)
        if (child) child->rebuild();
}

void Shape::setVisible(bool visible)
{
    m_visible = visible;
    for (Anchor* anchor : m_anchors)
        if (Shape* part = anchor ? anchor->getShape() : nullptr) part->setVisible(visible);
    // Overwrites each child's own flag: a child hidden on its own becomes visible once its parent
    // is shown.
    for (auto& child : m_children)
        if (child) child->setVisible(visible);
}

void Shape::setSelected(bool selected)
{
    m_selected = selected;
    for (Anchor* anchor : m_anchors) {
        if (!anchor || !anchor->getShape()) continue;
        anchor->setSelected(selected);
        if (selected)
            anchor->rebuild();
        else
            anchor->getShape()->destory();
    }
}

void Shape::setIsCreating(bool on)
{
    m_isCreating = on;
    for (auto& child : m_children)
        if (child) child->setIsCreating(on);
    for (Anchor* anchor : m_anchors)
        if (Shape* part = anchor ? anchor->getShape() : nullptr) part->setIsCreating(on);
}

void Shape::setIsChanging(bool on)
{
    m_isChanging = on;
    for (auto& child : m_children)
        if (child) child->setIsChanging(on);
    for (Anchor* anchor : m_anchors)
        if (Shape* part = anchor ? anchor->getShape() : nullptr) part->setIsChanging(on);
}

void Shape::setMouseIn(bool in)
{
    // Only entering or leaving asks for a rebuild; repeated calls with the same state cost
    // nothing.
    if (in != m_mouseIn) rebuild();
    m_mouseIn = in;
}

void Shape::addAnchor(Anchor* anchor)
{
    if (!anchor) return;
    // The shape takes ownership of the anchor. Custom types go to the back, so they are drawn over
    // the standard ones and hit first; standard types go to the front, each before the earlier
    // ones.
    if (anchor->getAnchorType() >= ANCHOR_CUSTOM)
        m_anchors.push_back(anchor);
    else
        m_anchors.insert(m_anchors.begin(), anchor);
}

void Shape::clearAnchors(bool all)
{
    // Compacts the list in place while reading it, as the write position never passes the read
    // position. Types 5, 12 and 6 without the all flag leave just 12; null entries are kept either
    // way.
    auto keep = m_anchors.begin();
    for (Anchor* anchor : m_anchors) {
        if (anchor && (all || anchor->getAnchorType() < ANCHOR_CUSTOM))
            delete anchor;
        else
            *keep++ = anchor;
    }
    m_anchors.erase(keep, m_anchors.end());
}

void Shape::destroyAnchors()
{
    for (Anchor* anchor : m_anchors) delete anchor;
    m_anchors.clear();
}

void Shape::post(std::function<void()> task)
{
    Scene* scene = m_context ? m_context->getScene() : nullptr;
    // The task is dropped without notice when there is no scene or its callback is not a
    // BrushView.
    if (auto* view = scene ? dynamic_cast<BrushView*>(scene->getSceneCallback()) : nullptr)
        view->post(std::move(task));
}

void Shape::onShapeChanged(int operationType, bool isUp, const char* uuid)
{
    Scene* scene = m_context ? m_context->getScene() : nullptr;
    SceneCallback* view = scene ? scene->getSceneCallback() : nullptr;
    if (!view || !view->getBrushShapeCallback()) return;
    BrushShapeChangedInfo info(m_shapeId.c_str(), getShapeType(), operationType);
    info.isUp = isUp;
    if (uuid) info.setUuid(uuid);
    // Type 4 is reported without width and colour. For the others the width is scaled by 1600, so
    // 0.01 is reported as 16.
    if (operationType != 4) {
        info.lineWidth = m_width.value * 1600;
        info.color = m_color.value;
    }
    // A virtual call, so a derived shape can alter the report before it goes to the scene.
    doShapeChanged(info);
}

void Shape::doShapeChanged(BrushShapeChangedInfo& info)
{
    if (m_context && m_context->getScene()) m_context->getScene()->doShapeChangedCallback(this, info);
}

}  // namespace Brush2
