#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "brush2/BrushGeometry.h"
#include "brush2/shape/addins/binluabind/ScriptBinding.h"
#include "brush2/property/BrushProperty.h"
#include "icore/ChangeJournal.h"
#include "icore/Matrix.h"

namespace BrushProto {
class Shape;
}

namespace Brush2 {

class Anchor;
class BrushContext;
struct BrushShapeChangedInfo;

enum tagBrushShapeType : int {
    SHAPE_BASE = 0,
    SHAPE_2D = 1000,
    SHAPE_SVG = 1002,
    SHAPE_IMAGE = 1003,
    SHAPE_BACKGROUND = 1004,
    SHAPE_TEXT = 1005,
    SHAPE_RECT = 1006,
    SHAPE_DRAG_RECT = 1007,
    SHAPE_MASK_LAYER = 1010,
    SHAPE_GROUP = 1011,
    SHAPE_COMBINATION = 1012,
    SHAPE_LINE = 2001,
    SHAPE_LINE2 = 2002,
    SHAPE_MAGIC_LINE = 2003,
    SHAPE_SMILE_LINE = 2004,
    SHAPE_STRAIGHT_LINE = 2005,
    SHAPE_SVG_LINE = 2006,
    SHAPE_PEN_LINE = 2007,
    SHAPE_ARC_LINE = 2008,
    SHAPE_DAZZLING_LINE = 2009,
    SHAPE_DOTTED_LINE = 2010,
    SHAPE_ART_LINE1 = 2011,
    SHAPE_ART_LINE2 = 2012,
    SHAPE_ART_LINE4 = 2013,
    SHAPE_ART_LINE3 = 2014,
    SHAPE_ERASER_LINE = 2015,
    SHAPE_ANCHOR_RECT = 3001,
};

enum AnchorType : int {
    ANCHOR_ROTATE = 2,
    ANCHOR_LEFT = 4,
    ANCHOR_TOP_LEFT = 5,
    ANCHOR_TOP = 6,
    ANCHOR_TOP_RIGHT = 7,
    ANCHOR_RIGHT = 8,
    ANCHOR_BOTTOM_RIGHT = 9,
    ANCHOR_BOTTOM = 10,
    ANCHOR_BOTTOM_LEFT = 11,
    ANCHOR_CUSTOM = 12,
};

enum tagBrushShapeMetaType : int { META_SCALE_X = 2, META_SCALE_Y = 4, META_SCALE = 8, META_ROTATE = 16 };

class Shape;
using AnchorCallback = void (*)(Shape*, Anchor*, const char*);

// A shape of a page: a node of the page's shape tree. A page's root is a plain shape; the
// drawing shapes derive from it and add their graphics.
class Shape : public std::enable_shared_from_this<Shape>, public bin::IScriptObjectHost {
public:
    static constexpr const char* kScriptClass = "ShapeWrapper";
    explicit Shape(BrushContext* context);
    Shape(const Shape& source, BrushContext* context, bool deep);
    Shape& operator=(const Shape&) = delete;
    virtual ~Shape();

    virtual std::shared_ptr<Shape> clone(BrushContext* context, bool deep);
    virtual void cloneProperties(std::shared_ptr<Shape> target);
    virtual void beforeDraw();
    virtual void draw();
    virtual void drawAnchors();
    virtual void afterDraw();
    virtual float getLineWidth(bool toView);
    virtual void setWidth(HandleValue<float>& width)
    {
        m_width = width;
        geometryChanged();
    }
    virtual void setColor(HandleValue<unsigned int>& colour) { m_color = colour; }
    virtual void setZIndex(int z)
    {
        m_savedZIndex = m_zIndex;
        m_zIndex = z;
    }
    virtual void rotate(float degrees);
    virtual void onMove(float dx, float dy, const char* uuid);
    virtual void move(float dx, float dy);
    virtual bool hitTest(float, float) { return false; }
    virtual Anchor* hitAnchorTest(float x, float y);
    virtual Point getCenterPoint();
    // Canvas corners of the shape; the plain shape leaves both unchanged.
    virtual void getBounds(Point*, Point*) {}
    virtual void setBounds(Point, Point) {}
    virtual void getScreenBounds(Region& region);
    virtual void getTargetBounds(Point* first, Point* second) { getBounds(first, second); }
    virtual bool selectable() const { return m_enableSelect; }
    virtual bool isGroupType() const { return false; }
    // append: push last, no check. Otherwise a negative z-index takes the next automatic one, a
    // listed child is not added again, and the child goes after the last child not above it.
    virtual void addShape(std::shared_ptr<Shape> child, bool append);
    virtual void removeShape(const std::shared_ptr<Shape>& child);
    virtual bool isShapeExist(const std::shared_ptr<Shape>& child) const;
    virtual void didAddToSuperview() {}
    virtual void didRemoveFromSuperview() {}
    virtual Point getAnchorPoint(int type) const;
    virtual void initAnchors() {}
    virtual void updateAnchors() {}
    virtual void resetMat();
    virtual std::shared_ptr<Draw2d::Matrix> getMatrix() const { return m_matrix; }
    virtual void setMatrix(std::shared_ptr<Draw2d::Matrix> m)
    {
        if (m) m_matrix = std::move(m);
        geometryChanged();
    }
    virtual void setMatrixWithCopy(std::shared_ptr<Draw2d::Matrix> m)
    {
        if (m) m_matrix->setMatrix(m->getMatrix());
    }
    virtual bool serializable() const { return true; }
    // Bounds kept by the page follow the journal: every change of points, width or matrix
    // object is noted (the matrix notes its own value changes).
    void geometryChanged() const { Draw2d::ChangeJournal::note(this); }
    // The existing pointer form; both write the same record.
    bool serialize(BrushProto::Shape* out) { return out ? serialize(*out) : false; }
    virtual bool serialize(BrushProto::Shape& out);
    virtual bool deserialize(const BrushProto::Shape& in);
    virtual void destory();
    virtual void rebuild();
    virtual bool getIsDestory() const { return m_isDestory; }
    virtual void setVisible(bool visible);
    virtual bool getVisible() const { return m_visible; }
    // "%s_%d": the context's random id and a process-wide running number from 1.
    virtual void createId();
    virtual void updateShapeId(std::string id);
    virtual void setShapeId(std::string id);
    virtual Anchor* findAnchor(const std::string& id);
    // Empty for an empty id; this shape (sharing its ownership) for its own id; else the last
    // direct child with it.
    virtual std::shared_ptr<Shape> findShape(const std::string& id);
    virtual bool getEnableEraser() const { return true; }
    virtual void setMouseIn(bool in);
    virtual bool getMouseIn() const { return m_mouseIn; }
    virtual void onClicked(bool clicked) { m_clicked = clicked; }
    virtual bool getIsClicked() const { return m_clicked; }
    virtual void setShapeType(int type) { m_shapeType = type; }
    virtual int getShapeType() const { return m_shapeType; }
    virtual void setMetaType(int meta) { m_metaType = meta; }
    virtual int getMetaType() const { return m_metaType; }
    virtual float getCreateCanvasScaleX() const { return m_createCanvasScaleX; }
    virtual void updateColor(HandleValue<unsigned int>& colour);
    virtual void updateWidth(HandleValue<float>& width);
    virtual void setLayerType(int layer) { m_layerType = layer; }
    virtual int getLayerType() const { return m_layerType; }
    // Tells the host through the page that this shape changed (operation types 0 to 8).
    void onShapeChanged(int operationType, bool isUp, const char* uuid);
    virtual void setSelected(bool selected);
    virtual void doShapeChanged(BrushShapeChangedInfo& info);
    virtual Anchor* newAnchor(int, Point, AnchorCallback, bool) { return nullptr; }
    virtual bool isDraw() { return true; }
    virtual void onDraw() {}

    virtual float getRotate() const { return m_degrees; }
    // The angle alone, for a stand-in that takes another shape's matrix with it.
    void setRotateValue(float degrees) { m_degrees = degrees; }
    virtual void zoom(float, float, float) {}
    // Whether the shape has an anchor of the type (the page reports the rotation handle).
    virtual bool hasAnchor(int type) const { return getAnchor(type) != nullptr; }

    BrushContext* getContext() const { return m_context; }
    Shape* getParent() const { return m_parent.lock().get(); }
    int getChildCount() const { return static_cast<int>(m_children.size()); }
    std::vector<std::shared_ptr<Shape>>& getChildShapes() { return m_children; }
    // Makes this shape the parent of its children again: a copy takes them before it is shared,
    // and a page they were put back on and taken off again leaves them with no parent.
    void adoptChildren();
    // Keeps an index of the children by id, so findShape costs the same on a full page.
    void indexChildrenById();
    const std::string& getShapeId() const { return m_shapeId; }
    bool compare(const std::string& id) const { return id == m_shapeId; }
    int getZIndex() const { return m_zIndex; }
    int getSavedZIndex() const { return m_savedZIndex; }
    void saveZIndex() { m_savedZIndex = m_zIndex; }
    void restoreZIndex()
    {
        m_zIndex = m_savedZIndex;
        m_savedZIndex = -1;
    }
    void swapZIndex() { std::swap(m_zIndex, m_savedZIndex); }
    bool isSelected() const { return m_selected; }
    bool getEnableChange() const { return m_enableChange; }
    void setEnableChange(bool on) { m_enableChange = on; }
    bool getEnableClean() const { return m_enableClean; }
    void setEnableClean(bool on) { m_enableClean = on; }
    bool getIsCreating() const { return m_isCreating; }
    void setIsCreating(bool on);
    bool getIsChanging() const { return m_isChanging; }
    void setIsChanging(bool on);
    bool getNeedsRebuild() const { return m_needsRebuild; }
    void setMetaType(tagBrushShapeMetaType flag, bool on)
    {
        if (on)
            m_metaType |= flag;
        else
            m_metaType &= ~flag;
    }
    bool isSupportMeta(tagBrushShapeMetaType flag) const { return (m_metaType & flag) != 0; }
    void addAnchor(Anchor* anchor);
    void clearAnchors(bool all);
    void destroyAnchors();
    const std::vector<Anchor*>& getAnchors() const { return m_anchors; }
    Anchor* getAnchor(int type) const;
    float getAnchorWidth();
    HandleValue<unsigned int>& getColor() { return m_color; }
    HandleValue<float>& getWidth() { return m_width; }
    void setStrokeColor(int) {}
    void post(std::function<void()> task);
    Point inverseMapPoint(const Point* p) const;
    static bool isClockWise(Point a, Point b, Point c);
    // Shapes reach anchor scripts as "ShapeWrapper" objects; a copy starts without a proxy.
    bin::SScriptObject* GetScriptObject() override { return &m_scriptObject; }
    bin::IScriptExporter* GetExporter() const override { return ClassExporter(); }
    static bin::IScriptExporter*& ClassExporter();

    // The page that counted this shape's flags when it was listed, and those flags: taken back
    // as they were counted when the shape leaves the page.
    uint64_t m_countedBy = 0;
    uint8_t m_countedFlags = 0;

protected:
    bin::SScriptObject m_scriptObject;  // first, so it is cut last
    int m_zIndexStep = 1000;
    float m_unitExtent = 1.0f;
    float m_unitOrigin = 0.0f;
    std::vector<Anchor*> m_anchors;
    bool m_selected = false;
    bool m_mouseIn = false;
    bool m_clicked = false;
    bool m_needsRebuild = true;
    bool m_cloned = false;
    std::vector<std::shared_ptr<Shape>> m_children;
    std::shared_ptr<Draw2d::Matrix> m_matrix;
    HandleValue<float> m_width;
    HandleValue<unsigned int> m_color;
    BrushContext* m_context;
    bool m_visible = true;
    bool m_enableChange = true;
    std::string m_shapeId;
    int m_shapeType = 0;
    float m_degrees = 0;
    bool m_enableClean = true;
    bool m_isDestory = false;
    bool m_isCreating = false;
    bool m_isChanging = false;
    float m_createCanvasScaleX = 1.0f;
    int m_metaType = -1;
    int m_layerType = 1;
    bool m_enableSelect = true;
    std::weak_ptr<Shape> m_parent;
    int m_zIndex = 0;
    int m_savedZIndex = -1;
    int m_nextChildZ = 0;

    // Looked up by id among the children: kept by a page's root only, where a received stroke
    // asks for its id among thousands. Rebuilt whenever it cannot be trusted.
    struct ChildIndex {
        std::mutex mutex;
        std::unordered_map<std::string, Shape*> ids;
        size_t size = 0;
        bool valid = false;
        bool duplicates = false;
    };
    std::unique_ptr<ChildIndex> m_childIndex;
    void childAdded(Shape* child);
    void childRemoved(Shape* child);
    void childIdChanged();
    std::shared_ptr<Shape> indexedChild(const std::string& id);

    // The base draw walk, called directly (not through the table) on children.
    void drawTree();
    BrushGlobalProperty* globalProperty() const;
};

}  // namespace Brush2
