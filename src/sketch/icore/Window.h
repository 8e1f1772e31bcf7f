#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace Brush2 {
class AbsRichEdit;
class AbsRichEditBuilder;
class BaseBrushView;
class RichEditViewBuilder;
}  // namespace Brush2

namespace gfx {

// A pointer event captured by a window: position, event code, pointer id.
struct WindowMotionEvent {
    int x = 0;
    int y = 0;
    int eventType = 0;
    int pointId = 0;
};

// What the engine and the view need of any render target. Slot order is part of the contract.
class IWindow {
public:
    using WindowListener = std::function<void(IWindow*)>;
    using FlagListener = std::function<void(IWindow*, bool)>;
    using MotionCallback = std::function<void(IWindow*, WindowMotionEvent&)>;

    virtual ~IWindow() = default;
    virtual void* getWindowId() = 0;
    virtual int getWidth() = 0;
    virtual int getHeight() = 0;
    virtual float getHiDpiRatio() = 0;
    virtual bool getVisible() = 0;
    virtual void setVisible(bool visible) = 0;
    virtual int getTransparentWindow() { return m_transparentMode; }
    virtual void onFrame(int x, int y, int w, int h, void* pixels);
    virtual void* getContext() { return nullptr; }

    void setMotionEventCallback(MotionCallback cb) { m_motionCallback = std::move(cb); }
    void setTransparentCallback(FlagListener cb) { m_transparentCallback = std::move(cb); }
    void addSizeChangeListener(WindowListener l);
    void addCloseListener(WindowListener l);
    void addHideListener(FlagListener l);
    void addFocusChangeListener(FlagListener l);
    void cleanSizeChangeListener();
    void cleanCloseListener() { m_closeListeners.clear(); }
    void cleanHideListener() { m_hideListeners.clear(); }
    void cleanFocusChangeListener() { m_focusListeners.clear(); }
    void onSizeChange();

protected:
    int m_transparentMode = 0;
    std::vector<WindowListener> m_closeListeners;
    // The render thread adds the view's listener as it binds while the host's thread may be
    // calling them (the end of a live resize).
    std::mutex m_sizeMutex;
    std::vector<WindowListener> m_sizeListeners;
    std::vector<FlagListener> m_hideListeners;
    std::vector<FlagListener> m_focusListeners;
    MotionCallback m_motionCallback;
    FlagListener m_transparentCallback;
};

}  // namespace gfx

namespace Brush2 {

using tagBRUSH_CURSOR_TYPE = int;  // cursor kinds 0..11, 0 the ordinary arrow

// What the whiteboard needs of an interactive window.
class IBrushWindow : public gfx::IWindow {
public:
    virtual bool moveWindow(int x, int y, int w, int h) = 0;
    virtual bool setWindowPos(void* after, int x, int y, int w, int h, unsigned int flags) = 0;
    virtual void setEnableTransparent(bool enable) = 0;
    virtual bool getEnableTransparent() = 0;
    virtual void setAbsRichEditBuilder(AbsRichEditBuilder* builder) = 0;
    virtual AbsRichEdit* getAbsRichEdit() = 0;
    virtual void setRichEditViewBgColor(unsigned int color) = 0;
    virtual unsigned int getRichEditViewBgColor() = 0;
    virtual bool enableCursor() = 0;
    virtual void setCursor(tagBRUSH_CURSOR_TYPE cursor) = 0;
    virtual void resetCursor() = 0;
    virtual void setWindowHideCallback(std::function<void(gfx::IWindow*, bool)> cb) = 0;
    virtual void setWindowCloseCallback(std::function<void(gfx::IWindow*)> cb) = 0;
};

// Common base of concrete windows: the binding to one view and the editor background colour.
class BaseBrushWindow : public IBrushWindow {
public:
    void setRichEditViewBgColor(unsigned int color) override { m_richEditBgColor = color; }
    unsigned int getRichEditViewBgColor() override { return m_richEditBgColor; }
    virtual RichEditViewBuilder* getRichEditViewBuilder() = 0;
    virtual bool isBind() { return m_view != nullptr; }
    virtual void bindView(BaseBrushView* view) { m_view = view; }
    virtual void unbindView() { m_view = nullptr; }
    virtual BaseBrushView* getBrushView() { return m_view; }

private:
    BaseBrushView* m_view = nullptr;
    unsigned int m_richEditBgColor = 0xFFFFFF;
};

}  // namespace Brush2
