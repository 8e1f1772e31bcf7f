#pragma once

#include <QHash>
#include <QObject>

#include <memory>

class QRubberBand;
class QWidget;

class FramelessHelperPrivate;

// Move and resize preferences of top-level windows. The window system keeps drawing the frame and
// does the moving; the helper stores the choices, marks attached windows for hover tracking and keeps
// a hidden rubber band per window while a rubber-band switch is on. Main thread.
class FramelessHelper : public QObject {
    Q_OBJECT
public:
    explicit FramelessHelper(QObject* parent = nullptr);
    ~FramelessHelper() override;

    void activateOn(QWidget* window);
    void removeFrom(QWidget* window);
    bool isActivatedOn(QWidget* window) const;
    QRubberBand* rubberBandOf(QWidget* window) const;

    void setWidgetMovable(bool on);
    bool widgetMovable() const;
    void setWidgetResizable(bool on);
    bool widgetResizable() const;
    void setRubberBandOnResize(bool on);
    bool rubberBandOnResize() const;
    void setRubberBandOnMove(bool on);
    bool rubberBandOnMove() const;
    void setRatioOnResize(bool on);
    bool ratioOnResize() const;
    void setResizableOnTopEdge(bool on);
    void setResizableOnLeftEdge(bool on);
    void setResizableOnRightEdge(bool on);
    void setResizableOnTopLeftEdge(bool on);
    void setResizableOnTopRightEdge(bool on);
    void setWidgetCanMoveOutsideScreen(bool on);
    quint16 switches() const;

    void setRatio(unsigned width, unsigned height);
    unsigned ratioWidth() const;
    unsigned ratioHeight() const;
    void setFullScreen(bool on);
    int fullScreen() const;

    static void setBorderWidth(unsigned width);
    static unsigned borderWidth();
    static void setTitleHeight(unsigned height);
    static unsigned titleHeight();

    void hideRubberWidget();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setSwitch(int bit, bool on);
    void updateRubberBands();
    std::unique_ptr<FramelessHelperPrivate> d;
};
