#pragma once

#include <QCursor>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "icore/Window.h"
#include "sdk/SketchExport.h"

class BrushV2View;
class BrushV2Window;
class BrushV2RichEditDelegate;
class BrushV2RichEditImpl;
class DisplayLink;
class MacRichEditBridge;
class QMouseEvent;
class QTouchEvent;

// Lets the host take mouse and touch input before the whiteboard does; true consumes the event
// (a consumed touch also lifts the contacts still down).
class SKETCH_EXPORT BrushV2TouchesDelegate {
public:
    virtual ~BrushV2TouchesDelegate() = default;
    virtual bool mouseDown(QMouseEvent*) { return false; }
    virtual bool mouseUp(QMouseEvent*) { return false; }
    virtual bool mouseMoved(QMouseEvent*) { return false; }
    virtual bool touched(QTouchEvent*) { return false; }
};

// The core-facing half of a drawing window. The render thread reads the size and writes the
// cursor type; both are atomics, the rest is set on the main thread before binding. The HiDPI
// ratio is the scale the window was made with, that of its pixel size.
class WindowImpl : public Brush2::BaseBrushWindow {
public:
    WindowImpl(BrushV2Window* owner, void* windowId, float scale);
    ~WindowImpl() override;

    void* getWindowId() override { return m_windowId; }
    int getWidth() override { return m_width.load(); }
    int getHeight() override { return m_height.load(); }
    float getHiDpiRatio() override;
    bool getVisible() override;
    void setVisible(bool visible) override;
    bool moveWindow(int, int, int, int) override { return false; }
    bool setWindowPos(void*, int, int, int, int, unsigned int) override { return false; }
    void setEnableTransparent(bool) override {}
    bool getEnableTransparent() override { return false; }
    void setAbsRichEditBuilder(Brush2::AbsRichEditBuilder*) override {}
    Brush2::AbsRichEdit* getAbsRichEdit() override;
    bool enableCursor() override { return true; }
    void setCursor(Brush2::tagBRUSH_CURSOR_TYPE cursor) override { m_cursorType.store(cursor); }
    void resetCursor() override { m_cursorType.store(0); }
    void setWindowHideCallback(std::function<void(gfx::IWindow*, bool)>) override {}
    void setWindowCloseCallback(std::function<void(gfx::IWindow*)>) override {}
    Brush2::RichEditViewBuilder* getRichEditViewBuilder() override { return m_viewBuilder.get(); }

    void setFrame(int width, int height)
    {
        m_width.store(width);
        m_height.store(height);
    }
    int getCursorType() const { return m_cursorType.load(); }
    MacRichEditBridge* bridge() const { return m_bridge.get(); }
    void setRichEditDelegate(std::shared_ptr<BrushV2RichEditDelegate> delegate);
    std::shared_ptr<BrushV2RichEditDelegate> richEditDelegate() const { return m_richEditDelegate; }

private:
    QPointer<BrushV2Window> m_owner;
    void* m_windowId;
    const float m_scale;
    std::shared_ptr<MacRichEditBridge> m_bridge;
    std::unique_ptr<Brush2::RichEditViewBuilder> m_viewBuilder;
    std::shared_ptr<BrushV2RichEditDelegate> m_richEditDelegate;
    std::atomic<int> m_width{0};
    std::atomic<int> m_height{0};
    std::atomic<int> m_cursorType{0};
};

// The surface one whiteboard is drawn on and takes mouse and touch input through. Main thread only,
// except the display link's ticks. Made by SketchSdk::newBrushWindow; the host places it in
// its widget tree before binding and calls destory before deleting it.
class SKETCH_EXPORT BrushV2Window : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCursorCount = 12;

    explicit BrushV2Window(const QRect& frame, QWidget* parent = nullptr);
    ~BrushV2Window() override;

    // Unbinds a view still bound (waiting as unbindView does), stops and joins the display link,
    // detaches the overlay and deletes the core-facing half.
    void destory(std::function<void()> completion = {});
    QCursor loadCursor(const QString& relativePath);
    void setRichEditDelegate(std::shared_ptr<BrushV2RichEditDelegate> delegate);
    std::shared_ptr<BrushV2RichEditDelegate> getRichEditDelegate() const;
    std::shared_ptr<BrushV2RichEditImpl> defaultRichEdit() const { return m_defaultRichEdit; }
    bool isBindView() const { return m_view != nullptr; }
    // False, with the reason in lastError(), when already bound ("当前窗口已经绑定 view 对象")
    // or not in a widget tree ("当前窗未添加到视图树"); nothing changes then.
    bool bindView(const std::shared_ptr<BrushV2View>& view);
    // Waits for the render thread to release the engine, at most a few seconds; directly when
    // that thread no longer runs.
    void unbindView();
    std::shared_ptr<BrushV2View> getBindView() const { return m_view; }
    void onPause();
    void onResume();
    QPointF mapToScene(const QPointF& point) const;
    void updateCursor();
    int activeCursorType() const { return m_activeCursor; }
    const QCursor& cursorFor(int type) const { return m_cursors[static_cast<size_t>(type)]; }
    void viewDidEndLiveResize();
    void setBrushV2TouchesDelegate(const std::shared_ptr<BrushV2TouchesDelegate>& delegate) { m_touches = delegate; }
    std::shared_ptr<BrushV2TouchesDelegate> brushV2TouchesDelegate() const { return m_touches.lock(); }
    const std::string& lastError() const { return m_lastError; }
    float contentScaleFactor() const { return m_scale; }
    WindowImpl* impl() const { return m_impl.get(); }
    DisplayLink* displayLink() const { return m_displayLink.get(); }
    bool isRunning() const { return m_running; }
    // Draw requests made by the display link so far.
    int frameRequests() const { return m_frameRequests.load(); }

    // The display link's tick: one frame request, and every third tick (over all windows) a
    // cursor check on the main queue.
    static void displayLinkOutputCallback(BrushV2Window* window);

    // Touch contacts now down, in the order they went down.
    int touchCount() const { return static_cast<int>(m_contacts.size()); }

protected:
    bool event(QEvent* event) override;
    // Unbinds, waiting for the render thread, before the native window goes with its top-level.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void storePixelSize();
    void postMotion(int type, int pointId, const QPointF& at);
    void handleTouch(QTouchEvent* event);
    void releaseTouches();
    int freePointId() const;

    // One touch contact: Qt's id, the whiteboard's pointer id and where it was last seen.
    struct TouchPoint {
        int qtId = 0;
        int pointId = 0;
        QPointF at;
    };

    std::shared_ptr<BrushV2View> m_view;
    // The native window the engine draws on while bound.
    QPointer<QWindow> m_surfaceWindow;
    std::unique_ptr<WindowImpl> m_impl;
    std::shared_ptr<BrushV2RichEditImpl> m_defaultRichEdit;
    std::unique_ptr<DisplayLink> m_displayLink;
    std::array<QCursor, kCursorCount> m_cursors;
    std::weak_ptr<BrushV2TouchesDelegate> m_touches;
    std::vector<TouchPoint> m_contacts;
    QTimer m_resizeEnd;
    float m_scale = 1.0f;
    bool m_running = false;
    int m_activeCursor = 0;
    std::atomic<int> m_frameRequests{0};
    std::string m_lastError;
};
