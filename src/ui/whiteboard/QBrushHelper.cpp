/*
 * Runs a whiteboard inside a Qt parent and connects it with the meeting's data channel.
 * QBrushHelper::create builds the library's view and native window, binds them and installs the
 * shared delegates; after that, tool, colour and size calls become numbered events posted to the
 * view, and the bridge's signals report changes back. QSketchSdk creates boards, passes packets in
 * both directions and keeps a mutex-guarded pointer to the current board. Callbacks may come from
 * library threads, so results that touch a board are handed to the main thread first.
 */
#include "QBrushHelper.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QImage>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QWidget>
#include <cmath>

#include "BrushCallbacks.h"
#include "HintHelper.h"
#include "QBrushRichEditor.h"
#include "sdk/BrushEvent.h"
#include "sdk/BrushV2Log.h"
#include "sdk/BrushV2NetHelper.h"
#include "sdk/BrushV2View.h"
#include "sdk/BrushV2Window.h"
#include "sdk/SdkConfig.h"
#include "sdk/SketchSdk.h"

Q_DECLARE_LOGGING_CATEGORY(lcWhiteboard)

struct QBrushHelper::Private {
    QPointer<QWidget> parent;
    std::shared_ptr<BrushV2View> view;
    // A child of the parent widget, which may delete it before this helper goes; QPointer then
    // turns null, and the methods check for that.
    QPointer<BrushV2Window> window;
    std::shared_ptr<QBrushRichEditor> richEditor;
};

namespace {

constexpr double kRatio = double(QBrushHelper::kCanvasWidth) / QBrushHelper::kCanvasHeight;
constexpr double kMargin = 60;
constexpr double kPictureSide = 200;

const QStringList& templateEntries()
{
    // The order is a contract: the position is the index given to setSVGFile, and it travels in
    // the event, where modeOfState reads 3 as Ellipse and 4 as Rectangle. Add new shapes at the
    // end.
    static const QStringList entries{
        "/files/shapes/arrow",    "/files/shapes/bubble",        "/files/shapes/hand-pointer",
        "/files/shapes/circle",   "/files/shapes/rectangle",     "/files/shapes/heart",
        "/files/shapes/light",    "/files/shapes/man",           "/files/shapes/star",
        "/files/shapes/umbrella", "/files/shapes/triangle",      "/files/shapes/parallelogram",
        "/files/shapes/rhombus",  "/files/shapes/right_triangle", "/files/shapes/trapezoid"};
    return entries;
}

BrushToolEvent toolEvent(uint64_t type, int int1 = 0, int int2 = 0, float float2 = 0, std::string text = {})
{
    return BrushToolEvent(type, int1, int2, 0, float2, std::move(text));
}

// The set-parameter command: no preset handle, the explicit size or colour.
BrushToolEvent parameter(int key, int color, float size)
{
    return BrushToolEvent(1045, key, color, -1.0f, size, std::string());
}

}  // namespace

QBrushHelper::QBrushHelper(QObject* parent) : QObject(parent), d(std::make_unique<Private>())
{
    // Modes are emitted on the library's render thread and delivered queued; Qt can copy the
    // argument into a queued call only if the type is registered.
    qRegisterMetaType<QBrushHelper::Mode>("QBrushHelper::Mode");
}

QBrushHelper::~QBrushHelper()
{
    // The parent's events no longer concern a board going away (its editor leaves the parent).
    if (d->parent) d->parent->removeEventFilter(this);
    // Must precede the teardown. It takes the lock that postBoardNetEvent and loadBoardSnap hold
    // while they use the board, so a call in progress finishes first and later ones find no board.
    QSketchSdk::instance()->clearCurrent(this);
    SketchSdk* sdk = SketchSdk::get();
    BrushV2Window* window = d->window.data();
    // Unbinds before either side is removed. The widget itself is deleted last, because the
    // library calls before it are still given its pointer.
    if (d->view) sdk->unbindWindow(window);
    if (window) sdk->deleteBrushWindow(window);
    if (d->view) sdk->deleteBrushView(d->view);
    if (window) {
        window->destory();
        delete window;
    }
    d.reset();
}

QString QBrushHelper::resourceRoot()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources/sketchsdk_runtime");
}

QString QBrushHelper::maskLayerFolder()
{
    // The trailing slash is part of the value, and create makes the folder before it passes it to
    // the view.
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/mask/");
}

QString QBrushHelper::templatePath(int index)
{
    // The empty result is the "no such template" answer that setSVGFile tests. Index 3 gives
    // files/shapes/circle/shape.svg under the resource root.
    if (index < 0 || index >= templateEntries().size()) return {};
    return QDir::cleanPath(resourceRoot() + templateEntries().at(index) + QStringLiteral("/shape.svg"));
}

void QBrushHelper::create(const QString& boardId, bool, QWidget* parent, int, int)
{
    // A second call on the same helper does nothing while its window exists.
    if (d->window) return;
    SketchSdk* sdk = SketchSdk::get();
    auto config = std::make_shared<SdkConfig>();
    config->rootResDir = resourceRoot().toStdString();
    sdk->initSdk(config);
    const QRect frame = parent ? parent->rect() : QRect();
    // Collaborative: every participant draws in a context of its own.
    d->view = sdk->newBrushView(boardId.toStdString(), brushId(), true, kCanvasWidth, kCanvasHeight);
    // A mask layer naming a picture of the user's own finds it here; the built-in ones lie under
    // the resource root's "mask/".
    if (d->view) {
        QDir().mkpath(maskLayerFolder());
        d->view->setMaskLayerImageDir(maskLayerFolder().toStdString());
    }
    d->window = sdk->newBrushWindow(frame);
    d->window->setObjectName(QStringLiteral("BoardSurface"));
    // The hint object is shared by all boards, so it is pointed at this surface and its shown flag
    // reset; the new board can then show the hint once again.
    HintHelper* hint = HintHelper::shareInstance();
    hint->setBrushView(d->window);
    hint->setAlreadyShown(false);
    // The surface stays hidden until setVisible(true), and it is placed below its sibling widgets.
    d->window->hide();
    if (parent) {
        d->window->setParent(parent);
        d->window->setGeometry(frame);
        d->window->lower();
    }
    // A refused binding (another surface holds the render thread's) leaves this surface blank: the
    // board says so and is not taken as the meeting's, so nothing counts on it drawing.
    const bool bound = d->view && sdk->bindWindow(d->view, d->window);
    if (d->view && !bound)
        qCWarning(lcWhiteboard).noquote() << "[create] board" << boardId
                                          << "not bound to its surface, it draws nothing:"
                                          << QString::fromStdString(d->window->lastError());
    // The board's surface is opaque here (a see-through one needs a compositor): it is cleared
    // with the white the board shows over.
    setBackgoundColor(boardColor());
    BrushV2Log::shareInstance()->setLevel(1);
    BrushV2Log::shareInstance()->setDelegate(QBrushLogDelegate::shareInstance());
    d->richEditor = std::make_shared<QBrushRichEditor>(QRectF(), nullptr);
    d->window->setRichEditDelegate(d->richEditor);
    d->parent = parent;
    if (d->view) {
        d->view->setBrushEventDelegate(QBrushEventCallback::shareInstance());
        d->view->setBrushV2ShapeDelegate(QBrushShapeCallback::shareInstance());
    }
    // A new board refuses drawing until it is enabled, whatever the board before it allowed.
    QBrushTouchDelegate::shareInstance()->setIsTouchAllowed(false);
    // Nor does it inherit the last board's selection: after a history replay the same shape id
    // can be back, and Delete would remove a shape nobody selected.
    QBrushShapeCallback::shareInstance()->setSelectedShapeId(QString());
    d->window->setBrushV2TouchesDelegate(QBrushTouchDelegate::shareInstance());
    QBrushEventCallbackBridge* bridge = QBrushEventCallback::shareInstance()->getCallbackBridge();
    // The bridge outlives the boards. With this helper as receiver, Qt drops these connections
    // when the helper is destroyed.
    connect(bridge, &QBrushEventCallbackBridge::modeChanged, this, &QBrushHelper::modeChanged);
    // Here the receiver is the lasting QSketchSdk object, so a second board would add a second
    // connection; UniqueConnection keeps it to one noteMode call per change.
    connect(bridge, &QBrushEventCallbackBridge::modeChanged, QSketchSdk::instance(), &QSketchSdk::noteMode,
            Qt::UniqueConnection);
    connect(bridge, &QBrushEventCallbackBridge::colorChanged, this, &QBrushHelper::colorChanged);
    connect(bridge, &QBrushEventCallbackBridge::widthChanged, this, &QBrushHelper::widthChanged);
    connect(bridge, &QBrushEventCallbackBridge::historySyncFinished, this, &QBrushHelper::historySyncFinished);
    connect(bridge, &QBrushEventCallbackBridge::hideAuthorLabel, this, &QBrushHelper::hideAuthorLabel);
    connect(bridge, &QBrushEventCallbackBridge::updateAuthorLabel, this, &QBrushHelper::updateAuthorLabel);
    connect(bridge, &QBrushEventCallbackBridge::updateMovedAuthorLabel, this, &QBrushHelper::updateMovedAuthorLabel);
    // The board keeps its frame as the meeting window resizes its parent.
    if (parent) parent->installEventFilter(this);
    // Relies on d->parent being set above; without a parent it returns at once.
    updateGeometry();
    // Done last: once registered, other threads can reach the board through QSketchSdk, and by now
    // its delegates and signals are in place.
    if (bound) {
        QSketchSdk::instance()->setCurrent(this, boardId);
        QSketchSdk::instance()->startFramesMark();
    }
}

std::shared_ptr<BrushV2View> QBrushHelper::view() const
{
    return d->view;
}
BrushV2Window* QBrushHelper::window() const
{
    return d->window.data();
}
QWidget* QBrushHelper::surface() const
{
    return d->window.data();
}
std::shared_ptr<QBrushRichEditor> QBrushHelper::richEditor() const
{
    return d->richEditor;
}

QRectF QBrushHelper::frameFor(const QSizeF& parent)
{
    // Fits the largest rectangle of the canvas's proportions into the parent's height and its
    // width less kMargin. The board is centred in that area and then moved 2 to the right. In a
    // parent 1060 wide with height to spare, the board is 1000 wide at x = 2, which leaves 58 free
    // on its right.
    const double H = parent.height();
    const double A = parent.width() - kMargin;
    // A parent too small for the margin has no room for the board.
    if (H <= 0 || A <= 0) return {};
    double w = A;
    double h = A / kRatio;
    // The area is wider than the canvas's shape, so the height sets the limit and the width
    // follows from it.
    if (A / H > kRatio) {
        w = kRatio * H;
        h = H;
    }
    return QRectF((A - w) / 2 + 2, (H - h) / 2, w, h);
}

bool QBrushHelper::eventFilter(QObject* watched, QEvent* event)
{
    // Qt sends the resize event after the new size is in force, so updateGeometry can read it from
    // the parent. The event is not consumed; the parent still handles it.
    if (watched == d->parent && event->type() == QEvent::Resize) updateGeometry();
    return QObject::eventFilter(watched, event);
}

void QBrushHelper::updateGeometry()
{
    if (!d->parent || !d->window) return;
    // The empty frame of a too small parent gives the window zero size, and a later resize
    // restores it.
    const QRectF f = frameFor(QSizeF(d->window->parentWidget() ? d->window->parentWidget()->size() : QSize()));
    d->window->setGeometry(qRound(f.x()), qRound(f.y()), qRound(f.width()), qRound(f.height()));
}

void QBrushHelper::setVisible(bool visible)
{
    m_visible = visible;
    if (!d->window) return;
    if (visible && d->parent) {
        // show comes before showHint, which does nothing while the surface is hidden.
        d->window->show();
        HintHelper::shareInstance()->showHint();
    } else {
        d->window->hide();
    }
}

bool QBrushHelper::isVisible() const
{
    return d->window != nullptr;
}

void QBrushHelper::setEnabled(bool enabled)
{
    m_enabled = enabled;
    if (!d->window) return;
    // Must come before showHint, which returns without showing anything while touch is not
    // allowed.
    QBrushTouchDelegate::shareInstance()->setIsTouchAllowed(enabled);
    if (enabled) {
        HintHelper::shareInstance()->showHint();
        // The same event as changeMode(Curve): enabling a board selects the pen and does not bring
        // back the tool used before it was disabled.
        post(toolEvent(1002, 5));
    } else {
        // Dragging the canvas without scaling: the board only moves.
        post(toolEvent(1064, 3));
    }
}

void QBrushHelper::post(const BrushToolEvent& event)
{
    // The one gate for tool events: without a view they are dropped, which is why undo, redo and
    // clear need no check of their own.
    if (d->view) d->view->postToolEvent(event);
}

void QBrushHelper::changeMode(Mode mode)
{
    if (!d->view) return;
    // The events match the ones modeOfState reads back: Text goes out as 1056 and is reported as
    // Text under the same number.
    switch (mode) {
        case Text: post(toolEvent(1056, 1)); break;
        case Curve: post(toolEvent(1002, 5)); break;
        case Line: post(toolEvent(1003)); break;
        case Mouse: post(toolEvent(1064, 3)); break;
        case Selection: post(toolEvent(1001, 1)); break;
        case Laser: post(toolEvent(1037)); break;
        case Eraser: post(toolEvent(1009, 0, 2)); break;
        // The ellipse and rectangle come as shape templates (setSVGFile).
        default: post(toolEvent(0)); break;
    }
}

void QBrushHelper::postNetEvent(NetEvent event)
{
    // postBoardNetEvent casts a plain int to this type, so other values can arrive; they are
    // ignored.
    if (event == HistoryBegin) post(toolEvent(5003));
    else if (event == HistoryEnd) post(toolEvent(5004));
}

void QBrushHelper::undo()
{
    post(toolEvent(1015));
}
void QBrushHelper::redo()
{
    post(toolEvent(1016));
}
void QBrushHelper::clear()
{
    post(toolEvent(3007));
}

void QBrushHelper::del()
{
    if (!d->view) return;
    QBrushShapeCallback* shapes = QBrushShapeCallback::shareInstance().get();
    // The id is the last shape selected locally, as kept by QBrushShapeCallback; it is emptied
    // when that shape leaves the selection.
    const QString id = shapes->selectedShapeId();
    if (id.isEmpty()) {
        emit brushError(NoSelection);
        return;
    }
    post(toolEvent(1058, 0, 0, 0, id.toStdString()));
    // Forgets the id at once, so a second Delete reports NoSelection instead of posting the
    // removed shape again.
    shapes->setSelectedShapeId(QString());
}

quint32 QBrushHelper::encodeColor(const QColor& color)
{
    // The library takes opaque colours with blue above red, the reverse of Qt's order: 0xFD2C0A
    // becomes 0xFF0A2CFD.
    return 0xFF000000u | quint32(color.blue()) << 16 | quint32(color.green()) << 8 | quint32(color.red());
}

void QBrushHelper::setPenWidth(int width)
{
    if (!d->view) return;
    // The pen's width is spread over three keys, the ones modeOfWidthKey maps back to Curve.
    // Leaving one out would let the widths differ between them.
    for (int key : {1001, 1014, 1012}) post(parameter(key, 0, float(width)));
}

void QBrushHelper::setPenColor(const QColor& color)
{
    if (!d->view) return;
    // The colour goes to the three keys that modeOfColorKey maps to Curve; the size argument is
    // unused for colours and stays 0.
    for (int key : {2001, 2011, 2009}) post(parameter(key, int(encodeColor(color)), 0));
}

void QBrushHelper::setFontSize(int size)
{
    if (d->view) post(parameter(4004, 0, float(size)));
}
void QBrushHelper::setFontColor(const QColor& color)
{
    if (d->view) post(parameter(4001, int(encodeColor(color)), 0));
}
void QBrushHelper::setBackgoundColor(const QColor& color)
{
    if (d->view) post(parameter(6004, int(encodeColor(color)), 0));
}
void QBrushHelper::setEraserSize(int size)
{
    if (d->view) post(parameter(1006, 0, float(size)));
}

void QBrushHelper::setSVGFile(int index)
{
    if (!d->view) return;
    const QString path = templatePath(index);
    // Stops here for an index outside the list, so no event carries an index without a template.
    if (path.isEmpty()) {
        qCWarning(lcWhiteboard) << "[setSVGFile] no shape template" << index;
        return;
    }
    QFile file(path);
    QString content;
    if (file.open(QIODevice::ReadOnly)) content = QString::fromUtf8(file.readAll());
    BrushToolEvent event(1010);
    event.intData1 = index;
    // The event carries the SVG text itself, not the path, together with the index.
    event.additional = content.toStdString();
    post(event);
}

QRectF QBrushHelper::imageFrameFor(const QSizeF& picture, const QSizeF& surface)
{
    // An unreadable file gives an image of size 0 x 0; the empty frame returned for it is what
    // addImage checks before it inserts anything.
    if (picture.width() <= 0 || picture.height() <= 0) return {};
    const float aspect = float(picture.width()) / float(picture.height());
    double w = kPictureSide;
    double h = kPictureSide;
    // The shorter side is kPictureSide and the longer one grows with the aspect. A 400 x 200
    // picture on a 1000 x 600 surface has aspect 2, so it becomes 400 x 200 at (300, 200); a 100 x
    // 200 one becomes 200 x 400.
    if (aspect > 1) w = std::trunc(aspect * kPictureSide);
    else h = std::trunc(kPictureSide / aspect);
    return QRectF(std::trunc((surface.width() - w) * 0.5), std::trunc((surface.height() - h) * 0.5), w, h);
}

void QBrushHelper::addImage(const QString& path)
{
    if (!d->view || !d->window) return;
    const QImage picture(path);
    const QRectF frame = imageFrameFor(QSizeF(picture.size()), QSizeF(d->window->size()));
    if (frame.isEmpty()) {
        qCWarning(lcWhiteboard) << "[addImage] not a readable picture, nothing inserted";
        return;
    }
    BrushShape2dEvent event(7101);
    event.background = false;
    // A file of this machine: the library opens only a "file://" address; a bare path would be taken
    // for a remote one and never fetched.
    BrushShape2dInfo info(BrushRect{frame.x(), frame.y(), frame.width(), frame.height()},
                          "file://" + path.toStdString());
    info.selected = false;
    info.enableRotate = true;
    info.userDefined = false;
    info.imageAlignType = 0;
    event.shapes->push_back(info);
    postShape(event);
}

void QBrushHelper::postShape(const BrushShape2dEvent& event)
{
    if (d->view) d->view->postShape2dEvent(&event);
}

void QBrushHelper::loadSnapFile(const QString& path)
{
    if (!d->view) return;
    BrushToolEvent event(6037);
    event.intData1 = 0;
    event.additional = path.toStdString();
    // The callback may run after the board is gone, so it holds a guarded pointer instead of this.
    QPointer<QBrushHelper> self(this);
    d->view->postToolEvent(event, {}, [self](const BrushResultValue& result) {
        qCInfo(lcWhiteboard) << "loadSnapFile_block_invoke" << "intData1:" << result.intData1
                             << ", intData2:" << result.intData2;
        const bool ok = result.intData1 == 1;
        const int code = result.intData2;
        // The board may go meanwhile: it is looked at on the main thread only.
        QMetaObject::invokeMethod(
            QSketchSdk::instance(),
            [self, ok, code] {
                // The queued call is tied to QSketchSdk, which outlasts the board, so it still
                // runs without one: loadSnapFinished is then skipped, but the board change is
                // noted.
                if (self) emit self->loadSnapFinished(ok, code);
                QSketchSdk::instance()->noteBoardChanged();
            },
            Qt::QueuedConnection);
    });
}

QSketchSdk* QSketchSdk::instance()
{
    // Kept until exit; the library's render thread stops with the application object.
    static QSketchSdk* sdk = [] {
        auto* made = new QSketchSdk();
        // The library's stop is hooked up only if the application object exists at the first call
        // of instance().
        if (QCoreApplication* app = QCoreApplication::instance())
            QObject::connect(app, &QObject::destroyed, [] { SketchSdk::get()->terminal(); });
        return made;
    }();
    return sdk;
}

QSketchSdk::~QSketchSdk()
{
    SketchSdk::get()->terminal();
}

QBrushHelper* QSketchSdk::createBrushHelper(const QString& boardId, bool synergy, int, QWidget* parent)
{
    // A maker, when set, replaces the whole creation, including the transport set-up in the
    // overload below. That overload tests it again because it can be called directly.
    if (m_maker) return m_maker(boardId, synergy, 0, parent);
    return createBrushHelper(boardId, synergy, 0, 0, parent);
}

QBrushHelper* QSketchSdk::createBrushHelper(const QString& boardId, bool synergy, int, int, QWidget* parent)
{
    if (m_maker) return m_maker(boardId, synergy, 0, parent);
    // Process-wide: the last board made owns the transport.
    QBrushNetCallback::shareInstance()->setSketchSDK(this);
    BrushV2NetHelper::shareInstance()->setDelegate(QBrushNetCallback::shareInstance());
    // Created after the transport is connected, because QBrushNetCallback::send drops packets
    // while it has no sdk. The parent owns the helper and deletes it with itself.
    auto* board = new QBrushHelper(parent);
    board->create(boardId, synergy, parent, 1, 0);
    return board;
}

void QSketchSdk::recvData(const QString& clientId, const QByteArray& data)
{
    const QByteArray id = clientId.toUtf8();
    SketchSdk::get()->recvData(id.constData(), data.constData(), int(data.size()));
    // Packets in either direction count as a change of the board; emitDataSended does the same for
    // outgoing ones.
    noteBoardChanged();
}

void QSketchSdk::emitDataSended(const QString& clientId, const QByteArray& data)
{
    // Runs on the thread that called QBrushNetCallback::send, so receivers living on another
    // thread get the signal queued under Qt's default connection.
    emit dataSended(clientId, data, 0);
    noteBoardChanged();
}

void QSketchSdk::setCurrent(QBrushHelper* board, const QString& clientId)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_current = board;
    m_currentId = clientId;
    // Reset under the same lock as the board pointer, so the flag does not carry over from the
    // board before.
    m_textTool = false;  // a new board starts in its base tool
}

void QSketchSdk::clearCurrent(QBrushHelper* board)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // A board that is no longer current must not clear its successor: if B was registered after A,
    // destroying A leaves B in place.
    if (m_current != board) return;
    m_current = nullptr;
    m_currentId.clear();
}

bool QSketchSdk::hasBoard() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_current != nullptr;
}

QString QSketchSdk::boardClientId() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_currentId;
}

// The board stays while the lock is held: its destructor takes it first.
void QSketchSdk::postBoardNetEvent(int event)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // The board is used with m_lock held, and the mutex is not recursive: code reached from here
    // on this thread must not call hasBoard, boardClientId or the other methods that lock it.
    if (m_current) m_current->postNetEvent(QBrushHelper::NetEvent(event));
}

void QSketchSdk::loadBoardSnap(const QString& path)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Without a current board the request is dropped, and no loadSnapFinished follows.
    if (m_current) m_current->loadSnapFile(path);
}
