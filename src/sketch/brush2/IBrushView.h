#pragma once

#include <functional>
#include <string>

#include "icore/Event.h"

namespace gfx {
class IWindow;
class IWorld;
class Tex2d;
}  // namespace gfx

namespace effects {
class IBrushGraphicsBuilder;
}

namespace Brush2 {

struct BrushResult;
class IDownloader;
class BrushShapeCallback;
class BrushEventCallback;
class BrushMaskLayerEventCallback;

// What a joining participant asks for: 1 the current state only, anything else the full history.
enum tagNetSyncType : int { NET_SYNC_FULL = 0, NET_SYNC_CUR_STATE = 1 };

// How the platform layer and the render thread reach one whiteboard. Slot order is fixed.
class IBrushView {
public:
    virtual ~IBrushView() {}
    virtual bool isBinding() = 0;
    virtual void bindWindow(gfx::IWindow* window) = 0;
    virtual void unbindWindow() = 0;
    virtual int getBusinessId() = 0;
    virtual const char* getUuid() = 0;
    virtual gfx::IWorld* getWorld() = 0;
    virtual gfx::IWindow* getWindow() = 0;
    virtual void updateViewSize(float width, float height, float ratio) = 0;
    virtual void update() = 0;
    virtual void wakeUp() = 0;
    virtual void post(std::function<void()> fn) = 0;
    virtual void postIo(std::function<void()> fn) = 0;
    virtual int sendMotionEvent(MotionEvent* event, int pageNo) = 0;
    virtual void postToolEvent(ToolEvent* event, int pageNo) = 0;
    virtual void postKeyEvent(KeyEvent* event, int pageNo) = 0;
    virtual void postDragEvent(DragEvent* event, int pageNo) = 0;
    virtual void postShape2dEvent(Shape2dEvent* event, int pageNo) = 0;
    virtual BrushResult sendEventObtainResult(Event* event, int pageNo) = 0;
    virtual BrushResult sendToolEventObtainResult(EventType type, int pageNo, int intData1, int intData2,
                                                  float floatData1, float floatData2, const char* additional,
                                                  const char* additional2) = 0;
    virtual void postToolEvent(EventType type, int intData1, int intData2, float floatData1, float floatData2,
                               const char* additional, const char* additional2, void* userData,
                               void (*callback)(BrushResult*, void*), int pageNo) = 0;
    virtual void postKeyEvent(EventType type, int pageNo) = 0;
    virtual ToolEvent* getCurMode() = 0;
    virtual void setSlideSize(int x, int y, int width, int height) = 0;
    virtual void setIsServer(bool isServer) = 0;
    virtual void startNetworkSync(tagNetSyncType type) = 0;
    virtual void setDownloader(IDownloader* downloader) = 0;
    virtual void setBrushShapeCallback(BrushShapeCallback* callback) = 0;
    virtual BrushShapeCallback* getBrushShapeCallback() = 0;
    virtual void setBrushEventCallback(BrushEventCallback* callback) = 0;
    virtual void setMaskLayerCallback(BrushMaskLayerEventCallback* callback) = 0;
    virtual void setMaskLayerImageDir(std::string& dir) = 0;
    virtual void setGraphicsBuilder(effects::IBrushGraphicsBuilder* builder) = 0;
    // Our own, after the fixed slots: nothing of the view moves by itself (a page turning, an
    // offscreen picture being made, a history or project being loaded): with a quiet world its
    // frames may rest.
    virtual bool isQuiet() { return false; }
    // The engine under the bound window is down: the pictures still owed can never be drawn.
    virtual void failCaptures() {}
};

// What a window binds to.
class BaseBrushView : public IBrushView {
public:
    virtual void requestRender() = 0;
};

// Where a view hands its outgoing wire units (the scene manager).
class IBrushSendChannel {
public:
    virtual void send(int businessId, const std::string& clientUuid, const char* data, int size,
                      EventType type) = 0;

protected:
    ~IBrushSendChannel() = default;
};

}  // namespace Brush2
