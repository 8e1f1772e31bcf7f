#pragma once

#include "SnipSelection.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

class QScreen;
class SnipView;
class SnipWindowController;
class AutoHeightTextView;

// One panel of the region screenshot: frameless, above everything, covering its screen exactly.
// It hands the mouse to its controller; Escape, or a close request, cancels the capture.
class SnipWindow : public QWidget {
    Q_OBJECT
public:
    explicit SnipWindow(QScreen* screen);
    ~SnipWindow() override;
    QPointer<SnipWindowController> mouseDelegate;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool m_forwarding = false;
};

// One screen of a running capture: its frozen picture, its selection and its views.
class SnipWindowController : public QObject {
    Q_OBJECT
public:
    SnipWindowController(QScreen* screen, const QList<SnipUtil::WindowInfo>& windows, double primaryHeight);
    ~SnipWindowController() override;

    void startCapture();
    void captureAppScreen();
    void onOK();
    void endEditText();
    void orderOut();

    void mouseDown(QPointF desktop, int clickCount);
    void mouseDragged(QPointF desktop);
    void mouseUp(QPointF desktop);
    void mouseMoved(QPointF desktop);

    SnipWindow* window() const { return m_window; }
    SnipView* view() const { return m_view; }
    const SnipSelection& selection() const { return m_selection; }
    QRectF displayFrame() const { return m_display; }
    QImage composed() const;  // the selection with its annotations, before the JPEG step
    // The selection's area of the display's picture with its annotations drawn in.
    static QImage compose(const QImage& origin, const SnipSelection& selection, const QRectF& display);

private:
    QPointF global(QPointF desktop) const;
    void redrawView(bool withImage);
    void setupToolClick();
    void openText(QPointF m);

    QPointer<QScreen> m_screen;
    QRectF m_display;  // global
    double m_primaryHeight;
    SnipSelection m_selection;
    QPointer<SnipWindow> m_window;
    SnipView* m_view = nullptr;
    QImage m_origin, m_dark;
    QRectF m_lastRect;
    QPointer<AutoHeightTextView> m_editText;
    QPointF m_textBegin;
};

// The region screenshot tool: a panel over every screen; ends with "kNotifyCaptureEnd", carrying
// the picture under "image" when the user confirmed, nothing when cancelled. Main thread.
class SnipManager : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kNotifyCaptureEnd = "kNotifyCaptureEnd";

    static SnipManager* sharedInstance();

    void startCapture();
    // Null image: cancelled.
    void endCapture(const QImage& image = {});
    void screenChanged(const QString& why);

    bool isWorking() const { return m_working; }
    int captureState() const;
    const std::vector<std::unique_ptr<SnipWindowController>>& controllers() const { return m_controllers; }

    // A mouse move on one panel: the others drop or take the highlight.
    void mouseMovedFrom(SnipWindowController* from);

private:
    SnipManager();
    void clearController();

    std::vector<std::unique_ptr<SnipWindowController>> m_controllers;
    bool m_working = false;
    QObject* m_desktopWatch = nullptr;
    int m_lastState = SnipSelection::Never;
};
