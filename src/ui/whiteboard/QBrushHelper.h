#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSize>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class QTimer;
class QWidget;
class BrushV2View;
class BrushV2Window;
class QBrushRichEditor;
class BrushToolEvent;
class BrushShape2dEvent;

// One whiteboard of the meeting window: owns the library's board view and drawing surface, keeps
// the surface framed in its parent widget, posts the tool operations and re-emits the library's
// notifications on the main thread. Without a library view every operation does nothing. The
// operations are virtual so the bars can be driven against a fake. Main thread.
class QBrushHelper : public QObject {
    Q_OBJECT
public:
    enum Mode {
        Text = 0,
        Curve = 1,
        FreePen = Curve,
        Line = 2,
        Ellipse = 3,
        Rectangle = 4,
        Mouse = 5,
        Selection = 6,
        Select = Selection,
        Laser = 7,
        Eraser = 8,
        Other = 9,
    };
    Q_ENUM(Mode)
    enum NetEvent { HistoryBegin = 0, HistoryEnd = 1 };
    Q_ENUM(NetEvent)
    enum Error {
        EnvLessThanWin7 = 1,
        DwmDisabled = 2,
        NoSelection = 3,
        DirectXTooOld = 4,
        ReadShapeFileFailed = 6,
    };
    Q_ENUM(Error)

    static constexpr int kCanvasWidth = 1800;
    static constexpr int kCanvasHeight = 1000;
    static constexpr int kTemplateCount = 15;

    explicit QBrushHelper(QObject* parent = nullptr);
    ~QBrushHelper() override;

    // Builds the library's view and surface inside parent once; a second call changes nothing.
    // Only a board whose surface is bound becomes the meeting's (QSketchSdk::hasBoard); a refused
    // binding is logged.
    void create(const QString& boardId, bool synergy, QWidget* parent, int = 1, int = 0);
    int brushId() const { return 1; }

    virtual void changeMode(Mode mode);
    void postNetEvent(NetEvent event);
    virtual void setEraserSize(int size);
    virtual void setPenWidth(int width);
    virtual void setPenColor(const QColor& color);
    virtual void setFontSize(int size);
    virtual void setFontColor(const QColor& color);
    void setBackgoundColor(const QColor& color);
    // 0 arrow ... 3 circle, 4 rectangle ... 14 trapezoid; another index is refused.
    virtual void setSVGFile(int index);
    // A picture, its shorter side 200 points, centred; a file that is no picture posts nothing.
    void addImage(const QString& path);
    // Opens a zipped board snapshot; loadSnapFinished tells how it went. Any thread.
    void loadSnapFile(const QString& path);

    // Fits the surface into its parent at the canvas' 1.8 ratio.
    void updateGeometry();
    // The surface's frame inside a parent of that size.
    static QRectF frameFor(const QSizeF& parent);
    // The picture shape's frame on a surface of that size; empty for a picture without area.
    static QRectF imageFrameFor(const QSizeF& picture, const QSizeF& surface);
    // The colour as the library takes it: bytes R, G, B, A in memory, alpha always 255.
    static quint32 encodeColor(const QColor& color);
    // The template file of an index, under the resource root; empty outside 0-14.
    static QString templatePath(int index);
    static QString resourceRoot();
    // The folder of the user's own mask-layer pictures, in the user's data folder.
    static QString maskLayerFolder();
    // The colour the board is cleared with. Overlays above it (hint, text editor) are native
    // windows with nothing see-through under them on X11 without a compositor: they fill with it.
    static QColor boardColor() { return QColor(Qt::white); }

    virtual void setVisible(bool visible);
    // Whether the drawing surface exists.
    bool isVisible() const;
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }

    // The meeting's values and the Windows-only environment: nothing to do on this platform.
    virtual void setMoxAppId(const QString&) {}
    virtual void setMeetingToken(const QString&) {}
    virtual void setMeetingDomain(const QString&) {}
    virtual void setBackgroundImage(const QString&, const QString&, QSize) {}
    void setBackgroundMaxed(const QString&, const QString&, QSize) {}
    void setBackgroundResized(const QString&, const QString&, QSize) {}
    void setRichEditViewBgColor(const QColor&) {}
    virtual void checkEnvSupport() {}
    void followParent() {}
    virtual void refloatWidgets() {}
    void refloatWidget(QWidget*) {}
    void addFloatWidget(QWidget*) {}
    void removeFloatWidget(QWidget*) {}

    // For the host and its tests: the library objects, null before create.
    std::shared_ptr<BrushV2View> view() const;
    BrushV2Window* window() const;
    // The drawing surface as a widget: the author points the board reports lie on it.
    QWidget* surface() const;
    std::shared_ptr<QBrushRichEditor> richEditor() const;

public slots:
    virtual void del();
    void undo();
    void redo();
    virtual void clear();
    void clearSelection() {}

signals:
    void modeChanged(QBrushHelper::Mode mode);
    // The library's colour value as it reports it.
    void colorChanged(QBrushHelper::Mode mode, int color);
    void widthChanged(QBrushHelper::Mode mode, float width);
    void brushError(QBrushHelper::Error error);
    void historySyncFinished();
    void hideAuthorLabel(const QString& userId);
    void updateAuthorLabel(const QString& userId, int x, int y);
    // The library has no source for it; declared for receivers.
    void updateMovedAuthorLabel(const QString& userId, float x, float y);
    void loadSnapFinished(bool ok, int code);
    void errorMessage(int code, const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Every tool event goes through here; a test may watch it.
    virtual void post(const BrushToolEvent& event);
    virtual void postShape(const BrushShape2dEvent& event);

private:
    struct Private;
    std::unique_ptr<Private> d;
    bool m_visible = false;
    bool m_enabled = true;
};

// The whiteboard library's entry: makes the meeting's boards, hands received packets to the
// library and re-emits its outgoing packets. One per process, kept until exit.
class QSketchSdk : public QObject {
    Q_OBJECT
public:
    // A test seam: boards made by another maker (a fake of the bars' tests).
    using Maker = std::function<QBrushHelper*(const QString& boardId, bool synergy, int canvasSizeHint, QWidget* parent)>;
    static QSketchSdk* instance();
    ~QSketchSdk() override;
    void setMaker(Maker maker) { m_maker = std::move(maker); }
    void init(const QString&, const QString&) {}
    bool isEnvSupport() const { return true; }

    QBrushHelper* createBrushHelper(const QString& boardId, bool synergy, int size, QWidget* parent);
    QBrushHelper* createBrushHelper(const QString& boardId, bool synergy, int canvasWidth, int canvasHeight,
                                    QWidget* parent);
    // One received packet for the boards; any thread.
    void recvData(const QString& clientId, const QByteArray& data);
    // Any thread (the library's io worker).
    void emitDataSended(const QString& clientId, const QByteArray& data);

    // The board now in the meeting, for the synchronised data; any thread.
    bool hasBoard() const;
    QString boardClientId() const;
    void postBoardNetEvent(int event);
    void loadBoardSnap(const QString& path);

signals:
    void dataSended(const QString& clientId, const QByteArray& data, int eventType);

private:
    friend class QBrushHelper;
    QSketchSdk() = default;
    void setCurrent(QBrushHelper* board, const QString& clientId);
    void clearCurrent(QBrushHelper* board);
    // Any thread: with time marks on, the board's lines are marked a moment after a change.
    void noteBoardChanged();
    // Main thread: the local tool as the library reports it back.
    void noteMode(QBrushHelper::Mode mode);
    // Main thread: with time marks on, the frames drawn are marked every second from the first board.
    void startFramesMark();

    Maker m_maker;
    std::atomic<bool> m_linesMarkPending{false};
    bool m_textTool = false;  // the current board's tool is the text tool; main thread
    QTimer* m_framesMark = nullptr;  // main thread
    mutable std::mutex m_lock;
    QBrushHelper* m_current = nullptr;
    QString m_currentId;
};
