#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <unordered_map>
#include <mutex>
#include <string>
#include <vector>

#include "brush2/BrushGeometry.h"
#include "brush2/SceneCallback.h"
#include "brush2/ShapeBoundsIndex.h"
#include "brush2/draw2d/BrushCanvas.h"
#include "graphics/IBrushGraphicsBuilder.h"
#include "graphics/ZOrderManager.h"

namespace BrushProto {
class Scene;
}

namespace Brush2 {

class BrushCallback;
class BrushContext;
class Effect;
class Shape;
class BrushView;
struct BrushShapeChangedInfo;

// One page: the contexts of the participants known on it, its shapes under a root shape, its
// own canvas and z-order counters. Every event of the page enters through handleEvent.
class Scene {
public:
    Scene(std::string localContextId, SceneCallback* view);
    Scene(const Scene& other);
    Scene& operator=(const Scene&) = delete;
    ~Scene();
    Scene* clone() const { return new Scene(*this); }
    void init() {}

    BrushContext* addContext(const std::string& contextId);
    BrushContext* getContext(const std::string& contextId) const;
    void delContext(const std::string& contextId);
    bool isContextExist(const std::string& contextId) const { return m_contexts.count(contextId) != 0; }
    std::vector<std::string> getAllContextId() const;
    BrushContext* getLocalContext() const { return m_localContext; }
    size_t getContextCount() const { return m_contexts.size(); }
    BrushContext* findContext(Event* event);

    void handleEvent(Event* event, tagEventSource source);
    void syncEvent(Event* event);
    // The settings command 1045: a pen, text or view-wide property.
    void settingProperty(BrushContext* context, Event* event, tagEventSource source);

    void addShape(std::shared_ptr<Shape> shape, bool append);
    void removeShape(const std::shared_ptr<Shape>& shape);
    void removeShape(int shapeType);
    void onShapesChanges(bool added);
    bool isLastShape(const std::shared_ptr<Shape>& shape) const;
    std::shared_ptr<Shape> findShape(const std::string& id) const;
    std::shared_ptr<Shape> getRootShape() const { return m_rootShape; }
    std::vector<std::shared_ptr<Shape>>* getShapes();
    // The shapes, in page order, that may meet the box: strokes whose bounds meet it and every
    // other shape; the caller tests each one itself.
    void shapesNear(const HitTest::FastRegion& box, std::vector<std::shared_ptr<Shape>>& out);
    void clean();
    bool getEnableClean() const { return m_enableClean; }
    // Completes a shape's change report with where it came from and where it is, for the host.
    void doShapeChangedCallback(Shape* shape, BrushShapeChangedInfo& info);
    Shape* getLastChangedShape() const { return m_lastChangedShape; }
    bool getEnableEraser() const { return m_enableEraser; }

    bool isInOthersSelection(BrushContext* context, const Shape* shape) const;
    void removeSelectedShapes(BrushContext* context, const std::shared_ptr<Shape>& shape);
    void clearAllSelection();

    // One frame of the page: the root shape's before-draw, draw and after-draw walks.
    void draw(float dt);
    // Builds the geometry of the page's finished strokes from shape `from` on, in the order a
    // frame draws them; stops at the first shape that is not a finished stroke. Draws nothing.
    // Returns where it stopped (a `from` past the end starts again at 0).
    size_t buildFinishedStrokes(size_t from);
    void refresh();
    void setVisible(bool visible);
    bool getVisible() const { return m_visible; }
    // An event is being handled on this page (it may be nested): the page must outlive it.
    bool isHandlingEvent() const { return m_handling > 0; }
    void updateViewSize(float w, float h, float ratio);
    float getViewWidth() const { return m_sceneCallback ? m_sceneCallback->getViewWidth() : 0; }
    float getViewHeight() const { return m_sceneCallback ? m_sceneCallback->getViewHeight() : 0; }
    BrushCanvas* getCanvas() { return &m_canvas; }
    void getScreenBounds(Region& out);

    void serialize(BrushProto::Scene& out) const;
    void deserialize(const BrushProto::Scene& in);

    void recordCurOptCntSmallImage();
    bool isCurOptCntChangeSmallImage() const;
    void recordCurOptCntBigImage();
    bool isCurOptCntChangeBigImage() const;
    void refreshUndoRedoClean();

    bool pageInfo(int* cur, int* count) { return m_sceneCallback && m_sceneCallback->pageInfo(cur, count); }
    BrushProperty* addContextProperty(const std::string& id)
    {
        return m_sceneCallback ? m_sceneCallback->addContextProperty(id) : nullptr;
    }
    BrushProperty* getContextProperty(const std::string& id)
    {
        return m_sceneCallback ? m_sceneCallback->getContextProperty(id) : nullptr;
    }
    BrushGlobalProperty* getGlobalProperty()
    {
        return m_sceneCallback ? m_sceneCallback->getGlobalProperty() : nullptr;
    }
    BrushStateNotifyBiz* getBrushStateNotifyBiz()
    {
        return m_sceneCallback ? m_sceneCallback->getBrushStateNotifyBiz() : nullptr;
    }
    effects::IBrushGraphicsBuilder* getGraphicsBuilder();
    gfx::IWorld* getWorld();
    // The page's effect holder, made on first need from the view's builder; null without one.
    Effect* getEffects();
    // Lets go of the holder (before the builder that made its effect goes).
    void dropEffects() { m_effects.reset(); }

    int getSceneId() const { return m_sceneId; }
    // The host's data callback of this page; null unless the host set one.
    BrushCallback* getCallback() const { return m_callback.load(); }
    void setCallback(BrushCallback* callback) { m_callback.store(callback); }
    SceneCallback* getSceneCallback() const { return m_sceneCallback; }
    SceneCallback* getBrushView() const { return m_sceneCallback; }
    effects::ZOrderManager* getZOrderManager() { return &m_zOrderManager; }
    tagEventSource getEventSource() const { return m_eventSource; }

private:
    int m_sceneId;
    std::string m_localContextId;
    std::shared_ptr<std::recursive_mutex> m_shapeMutex;
    std::shared_ptr<Shape> m_rootShape;
    bool m_visible = false;
    std::map<std::string, BrushContext*> m_contexts;
    BrushContext* m_localContext = nullptr;
    effects::ZOrderManager m_zOrderManager;
    SceneCallback* m_sceneCallback;
    std::atomic<BrushCallback*> m_callback{nullptr};
    std::shared_ptr<Effect> m_effects;
    bool m_enableClean = false;
    bool m_enableEraser = false;
    BrushCanvas m_canvas;
    // A new page handles nothing yet: local until the first event says otherwise.
    Shape* m_lastChangedShape = nullptr;
    tagEventSource m_eventSource = EVENT_SOURCE_LOCAL;
    std::string m_eventContextId;
    int m_handling = 0;
    int m_curOptCntSmallImage = -1;
    int m_curOptCntBigImage = -1;

    // The page flags' counts over the root's children, kept per added and removed shape so an
    // add or remove costs the same on a full page as on an empty one; rebuilt whenever the list
    // was changed some other way (its size then differs from what was counted).
    struct FlagCounts {
        int clearable = 0, erasable = 0, groups = 0, singles = 0;
        size_t counted = 0;
    };
    void countShape(Shape* shape, int sign);
    void recountShapes();
    FlagCounts m_counts;
    // Tells pages (and their recounts) apart in the shapes they counted.
    static uint64_t newCountingId();
    uint64_t m_countingId = newCountingId();
    ShapeBoundsIndex m_bounds;
};

}  // namespace Brush2
