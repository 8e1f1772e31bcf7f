#pragma once

#include <QPointer>
#include <QRectF>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "sdk/BrushEvent.h"
#include "sdk/BrushV2TextMarker.h"
#include "sdk/SketchExport.h"

namespace Brush2 {
class IBrushView;
}
namespace gfx {
class TextMarker;
}
class BrushV2Window;

// One shape change as the host sees it.
class SKETCH_EXPORT BrushV2ShapeInfo {
public:
    QString shapeId;
    uint64_t shapeType = 0;
    uint64_t operationType = 0;
    QRectF rect;  // unrotated bounds in view pixels
    float degrees = 0;
    bool isUp = false;
    float lineWidth = 0;
    int color = 0;
    std::shared_ptr<BrushV2TextMarker> textMarker;
    bool own = false;  // reported for this board's own user (a change of its selection included)
};

// View notifications, on the render thread; every method is optional. remote: the change came
// from another participant or a replay.
class SKETCH_EXPORT BrushV2EventDelegate {
public:
    virtual ~BrushV2EventDelegate() = default;
    virtual void onStateChanged(const std::string&, uint64_t /*eventType*/, int, int, float, float, bool /*remote*/) {}
    virtual void onColorChanged(const std::string&, int /*name*/, int /*handle*/, int /*color*/, bool) {}
    virtual void onWidthChanged(const std::string&, int /*name*/, int /*handle*/, float /*width*/, bool) {}
    virtual void onUndoRedoChanged(const std::string&, bool /*undo*/, bool /*redo*/, bool) {}
    virtual void onClearChanged(const std::string&, bool /*clear*/, bool) {}
    virtual void onEraserChanged(const std::string&, bool /*eraser*/, bool) {}
    virtual void onUnGroupChanged(const std::string&, bool /*group*/, bool /*unGroup*/, bool) {}
    virtual void onToolEventChanged(const BrushToolEvent&, bool) {}
    virtual void onMotionEventChanged(const BrushMotionEvent&, uint64_t /*currentState*/, bool) {}
    virtual void onPageChanged(const std::string&, int /*pageNo*/, int /*pageCount*/, bool) {}
    virtual void onCanvasChanged(const std::string&, float /*scale*/, bool /*isScaling*/, bool) {}
    virtual void onCanvasMoved(const std::string&, float, float, float, float, bool /*isMoving*/, bool) {}
    virtual void onSyncHistoryState(bool /*begins*/) {}
    virtual void onRecvNetData() {}
};

// Shape notifications, on the render thread; both methods optional.
class SKETCH_EXPORT BrushV2ShapeDelegate {
public:
    virtual ~BrushV2ShapeDelegate() = default;
    virtual void onShapeChanged(const BrushV2ShapeInfo&, bool /*remote*/) {}
    virtual void onSelectNothing() {}
};

class DefaultBrushEventCallback;
class BrushV2ShapeCallbackImpl;

// The host's handle of one whiteboard. Made on the main thread by SketchSdk::newBrushView; lives
// until destroy() and the last reference are gone.
class SKETCH_EXPORT BrushV2View : public std::enable_shared_from_this<BrushV2View> {
public:
    using ResultCallback = std::function<void(const BrushResultValue&)>;

    // Null when the business id already has a whiteboard.
    static std::shared_ptr<BrushV2View> create(const std::string& uuid, int businessId, bool synergy,
                                               int canvasWidth, int canvasHeight);
    virtual ~BrushV2View();

    virtual void postMotionEvent(const BrushMotionEvent& event);
    void postMotionEvent1(void* coreMotionEvent);
    void postToolEvent(const BrushToolEvent& event);
    void postToolEvent(const BrushToolEvent& event, std::any userData, ResultCallback callback);
    // A tool event's data travel with its type (queries such as 1033 need the property code).
    BrushResultValue sendEventObtainReslut(const BrushEvent& event);
    // The particles alive on the board (its lasers' trails), told on the render thread; not told
    // when the board has gone by then. For the time marks of the tests.
    void countLiveParticles(std::function<void(uint32_t)> told);
    // The board's visible texts as drawing lays them out, told on the render thread as
    // "<texts> <characters> <glyphs drawn> <hash>" (an FNV-1a hash of their UTF-16 units, hex);
    // not told when the board has gone by then. For the time marks of the tests.
    void describeTexts(std::function<void(const std::string&)> told);
    // The page's shapes other than lines, and its selected lines, told on the render thread as
    // "<id>,<type>,<degrees>,<centre x>,<centre y>,<selected>[,<turn handle x>,<turn handle y>]"
    // joined by ";", in the surface's points, the handle while the shape is selected; not told when
    // the view is gone.
    void describeShapes(std::function<void(const std::string&)> told);
    void postKeyEvent(const BrushEvent& event);
    void postShape2dEvent(const BrushShape2dEvent* event);
    void setIsServer(bool isServer);
    void startNetworkSync(uint64_t type);
    void setMaskLayerImageDir(const std::string& dir);
    // The folder of the user's own mask pictures as the library keeps it (ends in "/"; empty when none).
    std::string getMaskLayerImageDir() const;
    int getViewWidth() const;
    int getViewHeight() const;
    bool isBindWindow() const;
    BrushV2Window* getBindWindow() const;
    void __linkWindow(BrushV2Window* window);
    void* __getNativeView() const { return m_brushView; }
    Brush2::IBrushView* nativeView() const { return m_brushView; }
    int businessId() const { return m_businessId; }
    const std::string& contextId() const { return m_uuid; }
    // False with "未解除绑定" while a window is linked; nothing is torn down then.
    bool destroy();
    bool isDestroyed() const { return m_destroyed; }
    const std::string& lastError() const { return m_lastError; }

    std::shared_ptr<BrushV2EventDelegate> brushEventDelegate() const;
    void setBrushEventDelegate(const std::shared_ptr<BrushV2EventDelegate>& delegate);
    std::shared_ptr<BrushV2ShapeDelegate> brushV2ShapeDelegate() const;
    void setBrushV2ShapeDelegate(const std::shared_ptr<BrushV2ShapeDelegate>& delegate);

    // Pixels per inch of the primary screen, in the view's pixels (points times the backing
    // scale), since the core measures its pointer distances in those; from the logical DPI (96
    // without one) when the screen reports no physical width.
    static float screenPixelDensity();

protected:
    BrushV2View();
    bool init(const std::string& uuid, int businessId, bool synergy, int canvasWidth, int canvasHeight);

private:
    Brush2::IBrushView* m_brushView = nullptr;
    QPointer<BrushV2Window> m_brushWindow;
    int m_businessId = 0;
    std::string m_uuid;
    bool m_synergy = false;
    bool m_destroyed = false;
    // Backing scale of the screen: the host speaks window points, the core view pixels.
    float m_scale = 1;
    std::unique_ptr<DefaultBrushEventCallback> m_eventCallback;
    std::unique_ptr<BrushV2ShapeCallbackImpl> m_shapeCallback;
    mutable std::mutex m_delegateMutex;
    std::weak_ptr<BrushV2EventDelegate> m_brushEventDelegate;
    std::weak_ptr<BrushV2ShapeDelegate> m_brushV2ShapeDelegate;
    std::string m_lastError;
};
