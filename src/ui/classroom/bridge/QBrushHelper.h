#pragma once

#include <QColor>
#include <QObject>

// One whiteboard board of the meeting window, as the classroom bars drive it. The whiteboard host
// bridge derives the real board from it; every operation here does nothing, as the real one does
// while the board has no library view. Main thread.
class QBrushHelper : public QObject {
    Q_OBJECT
public:
    enum Mode {
        Text = 0,
        FreePen = 1,
        Line = 2,
        Ellipse = 3,
        Rectangle = 4,
        Mouse = 5,
        Select = 6,
        Laser = 7,
        Eraser = 8,
        Other = 9,
    };
    Q_ENUM(Mode)
    enum Error { NoSelection = 3 };
    Q_ENUM(Error)

    explicit QBrushHelper(QObject* parent = nullptr);

    virtual void changeMode(Mode mode);
    virtual void clear();
    virtual void del();
    virtual void setEraserSize(int size);
    virtual void setPenWidth(int width);
    virtual void setPenColor(const QColor& color);
    virtual void setFontSize(int size);
    virtual void setFontColor(const QColor& color);
    // 0 arrow ... 3 circle, 4 rectangle ... 14 trapezoid.
    virtual void setSVGFile(int index);

signals:
    void modeChanged(QBrushHelper::Mode mode);
    // Colour as 0x00BBGGRR.
    void colorChanged(QBrushHelper::Mode mode, int color);
    void widthChanged(QBrushHelper::Mode mode, float width);
    void brushError(QBrushHelper::Error error);
};
