#pragma once

#include <QColor>
#include <QObject>
#include <QSize>
#include <QString>
#include <functional>

class QWidget;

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
    enum Error {
        EnvLessThanWin7 = 1,
        DwmDisabled = 2,
        NoSelection = 3,
        DirectXTooOld = 4,
        ReadShapeFileFailed = 6,
    };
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
    // Whether the board shows and takes drawing.
    virtual void setVisible(bool visible) { m_visible = visible; }
    virtual void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isVisible() const { return m_visible; }
    bool isEnabled() const { return m_enabled; }
    // The meeting's values; nothing to do while the board has no library view.
    virtual void setMoxAppId(const QString&) {}
    virtual void setMeetingToken(const QString&) {}
    virtual void setMeetingDomain(const QString&) {}
    virtual void setBackgroundImage(const QString&, const QString&, QSize) {}
    virtual void checkEnvSupport() {}
    virtual void refloatWidgets() {}

signals:
    void modeChanged(QBrushHelper::Mode mode);
    // Colour as 0x00BBGGRR.
    void colorChanged(QBrushHelper::Mode mode, int color);
    void widthChanged(QBrushHelper::Mode mode, float width);
    void brushError(QBrushHelper::Error error);
    void historySyncFinished();
    void hideAuthorLabel(const QString& userId);
    void updateAuthorLabel(const QString& userId, int x, int y);
    void updateMovedAuthorLabel(const QString& userId, float x, float y);
    void loadSnapFinished(bool ok, int code);
    void errorMessage(int code, const QString& text);

private:
    bool m_visible = false;
    bool m_enabled = true;
};

// The whiteboard library's entry as the meeting window uses it: it makes the board of a meeting.
// The whiteboard host bridge installs its maker; until then a board is this least one.
class QSketchSdk {
public:
    using Maker = std::function<QBrushHelper*(const QString& boardId, bool synergy, int canvasSizeHint, QWidget* parent)>;
    static QSketchSdk* instance();
    void setMaker(Maker maker) { m_maker = std::move(maker); }
    void init(const QString&, const QString&) {}
    // Null on failure.
    QBrushHelper* createBrushHelper(const QString& boardId, bool synergy, int canvasSizeHint, QWidget* parent);

private:
    Maker m_maker;
};
