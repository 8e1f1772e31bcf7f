#pragma once

#include <functional>
#include <memory>
#include <string>

#include "brush2/property/BrushProperty.h"
#include "brush2/state/StateManager.h"
#include "icore/Event.h"

namespace Brush2 {

class Scene;
class BrushCanvas;
class BrushStateNotifyBiz;
class BrushShapeCallback;
class BrushMouseHitCallback;
class BrushMaskLayerEventCallback;
class RichEditViewBuilder;
class IDownloader;

// The answer of a view command or query; zero-initialised, copied by value.
struct BrushResult {
    int intData1 = 0;
    int intData2 = 0;
    float floatData1 = 0;
    float floatData2 = 0;
    void* userData = nullptr;
    // The answer of a query that answers with text (the page data of 1022).
    std::string text;
    // The render thread did not answer within the query's wait (a long frame); the query still
    // runs when the thread gets to it, its answer is dropped.
    bool busy = false;
};

// How pages reach their view. Slot order is fixed.
class SceneCallback {
public:
    virtual ~SceneCallback() {}
    virtual int createSceneId() = 0;
    virtual bool pageInfo(int* curPage, int* pageCount) = 0;
    virtual Scene* getPage(int pageNo) = 0;
    virtual bool addPage(int pageNo, tagEventSource source) = 0;
    virtual bool delPage(int pageNo, tagEventSource source) = 0;
    virtual bool gotoPage(int pageNo, bool animation, tagEventSource source) = 0;
    virtual bool copyPage(int pageNo, tagEventSource source) = 0;
    virtual bool movePage(int from, int to, tagEventSource source) = 0;
    virtual BrushProperty* addContextProperty(std::string contextId) = 0;
    virtual void delContextProperty(std::string contextId) = 0;
    virtual BrushProperty* getContextProperty(std::string contextId) = 0;
    virtual BrushGlobalProperty* getGlobalProperty() = 0;
    virtual StateManager* getStateManager(std::string contextId) = 0;
    virtual std::shared_ptr<GlobalStateMachine> getGlobalStateMachine() = 0;
    virtual BrushCanvas* getCanvas() = 0;
    virtual bool getSynergy() = 0;
    virtual void syncEvent(Event* event) = 0;
    virtual IDownloader* getDownloader() = 0;
    virtual BrushStateNotifyBiz* getBrushStateNotifyBiz() = 0;
    virtual BrushShapeCallback* getBrushShapeCallback() = 0;
    virtual BrushMaskLayerEventCallback* getMaskLayerCallback() = 0;
    virtual BrushMouseHitCallback* getBrushMouseHitCallback() = 0;
    virtual bool isSyncingHistory() = 0;
    virtual bool isOpeningPorject() = 0;
    virtual RichEditViewBuilder* getRichEditViewBuilder() = 0;
    virtual void saveMode(Event* event) = 0;
    virtual float getViewWidth() = 0;
    virtual float getViewHeight() = 0;
    virtual float getViewRatio() = 0;
};

}  // namespace Brush2
