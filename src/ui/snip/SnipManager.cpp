/*
 * Runs a region screenshot: a panel with a frozen picture covers each screen, and the user picks,
 * adjusts and annotates an area on one of them. Mouse events go from a panel to its controller,
 * which converts the position to global coordinates, feeds its selection and redraws from what
 * that holds. The manager's captureState() keeps a second screen from starting a selection.
 * Confirming, cancelling, closing a panel or a screen change leads to endCapture(), which takes
 * the panels down before it posts the notification.
 */
#include "SnipManager.h"

#include "SnipScreen.h"
#include "SnipViews.h"
#include "platform/system/NotificationCenter.h"

#include <QBuffer>
#include <QClipboard>
#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QtDebug>

namespace {

double primaryHeight()
{
    QScreen* primary = QGuiApplication::primaryScreen();
    return primary ? primary->geometry().height() : 0;
}

}  // namespace

SnipWindow::SnipWindow(QScreen* screen)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::X11BypassWindowManagerHint | Qt::NoDropShadowWindowHint)
{
    setObjectName(QStringLiteral("SnipWindow"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Without tracking, moves would arrive only while a button is down and the hover highlight
    // would not follow the mouse.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    if (screen) {
        setScreen(screen);
        setGeometry(screen->geometry());
    }
}

SnipWindow::~SnipWindow()
{
    qInfo() << "snip window dealloc";
}

void SnipWindow::mousePressEvent(QMouseEvent* event)
{
    if (mouseDelegate) mouseDelegate->mouseDown(event->globalPosition(), 1);
}

// Qt sends press, release and then the double click, so the first click has already gone through
// with count 1. On a hovered window it selects that window, and the double click then delivers it.
void SnipWindow::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (mouseDelegate) mouseDelegate->mouseDown(event->globalPosition(), 2);
}

void SnipWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (mouseDelegate) mouseDelegate->mouseUp(event->globalPosition());
}

void SnipWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (!mouseDelegate) return;
    if (event->buttons() & Qt::LeftButton)
        mouseDelegate->mouseDragged(event->globalPosition());
    else
        mouseDelegate->mouseMoved(event->globalPosition());
}

void SnipWindow::keyPressEvent(QKeyEvent* event)
{
    // Tested before the forwarding below, so Escape cancels even while a text box has the focus.
    if (event->key() == Qt::Key_Escape) {
        qInfo() << "Escape has been pressed";
        hide();
        SnipManager::sharedInstance()->endCapture();
        return;
    }
    // The panel holds the keyboard grab: typing belongs to the text field that has the focus. A key
    // the field ignores comes back up to here and stops.
    QWidget* field = focusWidget();
    // The flag stops a loop: a key the field ignores travels up to this handler again and would
    // otherwise be sent down once more.
    if (field && field != this && !m_forwarding) {
        m_forwarding = true;
        QCoreApplication::sendEvent(field, event);
        m_forwarding = false;
        return;
    }
    QWidget::keyPressEvent(event);
}

void SnipWindow::closeEvent(QCloseEvent* event)
{
    // Closed from outside (a meeting's end closes every window): only hidden, the capture would
    // stay on and refuse every later start.
    QWidget::closeEvent(event);
    SnipManager::sharedInstance()->endCapture();
}

// m_selection is built from m_display, so m_display must stay declared before it in the class.
SnipWindowController::SnipWindowController(QScreen* screen, const QList<SnipUtil::WindowInfo>& windows,
                                           double primaryHeight)
    : m_screen(screen),
      m_display(screen ? SnipUtil::cgWindowRectToScreenRect(QRectF(screen->geometry()), primaryHeight) : QRectF()),
      m_primaryHeight(primaryHeight),
      m_selection(m_display, windows, primaryHeight)
{
    m_window = new SnipWindow(screen);
    m_window->mouseDelegate = this;
    m_view = new SnipView(&m_selection, m_display, m_window);
    m_view->setGeometry(0, 0, int(m_display.width()), int(m_display.height()));
}

// The window has no parent, so it is deleted here, while m_selection, which the view was given a
// pointer to, still exists.
SnipWindowController::~SnipWindowController()
{
    delete m_window.data();
}

QPointF SnipWindowController::global(QPointF desktop) const
{
    return SnipUtil::fromDesktop(desktop, m_primaryHeight);
}

void SnipWindowController::startCapture()
{
    m_origin = SnipScreen::grab(m_screen);
    // A failed grab gives a black picture, so the panel still has something to show and the
    // capture goes on.
    if (m_origin.isNull()) {
        m_origin = QImage(QSize(int(m_display.width()), int(m_display.height())), QImage::Format_RGB32);
        m_origin.fill(Qt::black);
    }
    m_origin = m_origin.convertToFormat(QImage::Format_RGB32);
    m_dark = m_origin;
    {
        QPainter p(&m_dark);
        // The alpha is 84 of 255. The size is in pixels but the painter works in points, so at a
        // ratio of 2 the fill reaches past the picture and is clipped.
        p.fillRect(QRectF(QPointF(0, 0), QSizeF(m_dark.size())), QColor(0, 0, 0, int(0.33 * 255)));
    }
    m_view->setPictures(m_origin, m_dark);
    if (m_screen) m_window->setGeometry(m_screen->geometry());
    m_window->show();
    m_window->raise();
    captureAppScreen();
}

// Reads the cursor itself, so it also works for a screen that got no event; where the cursor is
// elsewhere, the highlight is dropped.
void SnipWindowController::captureAppScreen()
{
    const QPointF m = global(QCursor::pos());
    m_selection.mouseMoved(m);
    redrawView(SnipUtil::isPointInRect(m, m_display));
}

// Skips the redraw when the rectangle is the same in whole points: x 10.2 and 10.9 both count as
// 10. m_lastRect changes only with a redraw, so small steps add up until they cross a whole point.
void SnipWindowController::redrawView(bool withImage)
{
    const QRectF r = m_selection.captureRect();
    auto whole = [](const QRectF& a) {
        return QRect(int(a.x()), int(a.y()), int(a.width()), int(a.height()));
    };
    if (withImage && m_view->showsImage() && whole(m_lastRect) == whole(r)) return;
    if (!withImage && !m_view->showsImage()) return;
    m_view->setDrawing(withImage, SnipUtil::toPanel(r, m_display));
    m_lastRect = r;
}

void SnipWindowController::mouseMoved(QPointF desktop)
{
    Q_UNUSED(desktop);
    // The capture state is one for all screens: once a selection began anywhere, no screen hovers.
    if (m_selection.state() != SnipSelection::Hovering ||
        SnipManager::sharedInstance()->captureState() != SnipSelection::Hovering)
        return;
    captureAppScreen();
    SnipManager::sharedInstance()->mouseMovedFrom(this);
}

void SnipWindowController::mouseDown(QPointF desktop, int clickCount)
{
    const QPointF m = global(desktop);
    const SnipSelection::State before = m_selection.state();
    if (before == SnipSelection::Hovering &&
        SnipManager::sharedInstance()->captureState() != SnipSelection::Hovering)
        return;  // the selection is on another screen
    // The keyboard follows the panel the user works on (Escape, the text tool).
    m_window->activateWindow();
    m_window->grabKeyboard();
    if (clickCount == 2 && before != SnipSelection::Hovering) {
        onOK();
        return;
    }
    // With the text tool, a click inside the selection closes the open box, or opens one when
    // there is none; a click outside does nothing.
    if (before == SnipSelection::Annotating && m_selection.drawType() == SnipSelection::Text) {
        if (!SnipUtil::isPointInRect(m, m_selection.captureRect())) return;
        if (m_editText) {
            endEditText();
            return;
        }
        openText(m);
        return;
    }
    // The outcome can be dropped: it is Ok only for the double click handled above.
    m_selection.mouseDown(m, clickCount);
    if (before == SnipSelection::Hovering) {
        qInfo().noquote() << QStringLiteral("mouse down :(%1, %2)").arg(m.x()).arg(m.y());
        m_view->setupTool();
        setupToolClick();
    }
    if (m_selection.state() != SnipSelection::Annotating) m_view->hideToolkit();
}

void SnipWindowController::mouseDragged(QPointF desktop)
{
    const QPointF m = global(desktop);
    const SnipSelection::State state = m_selection.state();
    if (state == SnipSelection::Annotating && m_selection.drawType() == SnipSelection::Text) return;
    m_selection.mouseDragged(m);
    if (state == SnipSelection::Pressed || state == SnipSelection::Selecting) {
        redrawView(true);
    } else if (state == SnipSelection::Annotating) {
        if (m_view->pathView()) m_view->pathView()->update();
    } else if (state == SnipSelection::Selected && m_selection.tipVisible()) {
        // tipVisible() turns true once a drag has adjusted the selection, so a drag with direction
        // -1 redraws nothing.
        redrawView(true);
        m_view->showTip(desktop);
    }
}

void SnipWindowController::mouseUp(QPointF desktop)
{
    const QPointF m = global(desktop);
    if (m_selection.state() == SnipSelection::Annotating && m_selection.drawType() == SnipSelection::Text) return;
    m_selection.mouseUp(m);
    if (m_selection.state() != SnipSelection::Annotating) {
        redrawView(true);
        m_view->showToolkit();
        m_view->hideTip();
        m_view->update();
        return;
    }
    if (m_view->pathView()) m_view->pathView()->update();
}

void SnipWindowController::setupToolClick()
{
    QPointer<SnipWindowController> self(this);
    m_view->toolContainer()->toolClick = [self](int tag) {
        if (!self) return;
        // Must come before toolClicked(): endEditText() does nothing once the tool is no longer
        // Text, and the typed words would miss the picture.
        self->endEditText();
        const SnipSelection::Outcome outcome = self->m_selection.toolClicked(tag);
        if (outcome == SnipSelection::Outcome::Cancel) {
            SnipManager::sharedInstance()->endCapture();
        } else if (outcome == SnipSelection::Outcome::Ok) {
            self->onOK();
        } else if (tag >= 2 && tag <= 6) {
            self->m_view->setupDrawPath();
            self->m_view->update();
        }
    };
}

void SnipWindowController::openText(QPointF m)
{
    auto* field = new AutoHeightTextView(m_view);
    // Global y grows upwards, so +12 puts the top edge above the click and centres the 24 high box
    // on it: a click at y 500 gives 512 down to 488.
    const QPointF topLeft = SnipUtil::toPanel(QPointF(m.x(), m.y() + 12), m_display);
    field->setGeometry(QRectF(topLeft, QSizeF(120, 24)).toRect());
    field->show();
    field->raise();
    field->setFocus();
    m_textBegin = QPointF(m.x(), m.y() + 12);
    m_editText = field;
}

void SnipWindowController::endEditText()
{
    if (m_selection.drawType() != SnipSelection::Text || !m_editText) return;
    AutoHeightTextView* field = m_editText;
    // Cleared first, so a call that comes back in here while the field is being hidden does not
    // add the text twice.
    m_editText = nullptr;
    // Uses the field's size at this moment, not the one it opened with. From (100, 512), a field
    // of 120 by 24 ends at (220, 488).
    const QPointF end(m_textBegin.x() + field->width(), m_textBegin.y() - field->height());
    m_selection.addText(m_textBegin, end, field->toPlainText());
    field->hide();
    field->deleteLater();
    if (m_view->pathView()) m_view->pathView()->update();
}

QImage SnipWindowController::composed() const
{
    return compose(m_origin, m_selection, m_display);
}

QImage SnipWindowController::compose(const QImage& origin, const SnipSelection& selection, const QRectF& display)
{
    const QRect r = selection.outputRect();
    if (r.isEmpty()) return {};
    // Shares the pixels until the painter writes, then detaches, so origin keeps no annotations.
    QImage picture = origin;
    {
        // The painter already works in points on a picture of a higher pixel density.
        QPainter p(&picture);
        p.setClipRect(QRectF(r));
        // The annotation in progress is not part of the picture.
        for (const SnipSelection::Annotation& a : selection.annotations()) DrawPath::drawShape(p, a, display);
    }
    // r is in points, while copy() takes pixels. At a ratio of 1.5, x 11 and width 101 become 16.5
    // and 151.5; rounded outwards, that is 152 pixels from 16.
    const double ratio = picture.devicePixelRatio();
    return picture.copy(QRectF(QPointF(r.topLeft()) * ratio, QSizeF(r.size()) * ratio).toAlignedRect());
}

// The clipboard and the notification get the picture as decoded from the JPEG. If the selection is
// empty or the encoding fails, the image is null: the clipboard keeps its content and the capture
// ends like a cancelled one.
void SnipWindowController::onOK()
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    const QImage picture = composed();
    if (!picture.isNull()) picture.save(&buffer, "JPEG", 100);
    const QImage image = QImage::fromData(jpeg, "JPEG");
    if (!image.isNull()) QGuiApplication::clipboard()->setImage(image);
    QPointer<SnipWindowController> self(this);
    SnipManager::sharedInstance()->endCapture(image);
    // endCapture() schedules this controller for deletion, hence the weak pointer.
    if (self) self->orderOut();
}

void SnipWindowController::orderOut()
{
    if (m_window) {
        m_window->releaseKeyboard();
        m_window->hide();
    }
}

// The first call needs the application object, since the constructor reads the screens and
// connects to qApp.
SnipManager* SnipManager::sharedInstance()
{
    static SnipManager* instance = new SnipManager;  // lives as long as the process
    return instance;
}

SnipManager::SnipManager()
{
    // A display added, removed or reshaped cancels a capture: its panels no longer fit.
    auto watch = [this](QScreen* screen) {
        connect(screen, &QScreen::geometryChanged, this,
                [this] { screenChanged(QStringLiteral("geometry")); });
    };
    for (QScreen* s : QGuiApplication::screens()) watch(s);
    connect(qApp, &QGuiApplication::screenAdded, this, [this, watch](QScreen* s) {
        watch(s);
        screenChanged(QStringLiteral("added"));
    });
    connect(qApp, &QGuiApplication::screenRemoved, this,
            [this](QScreen*) { screenChanged(QStringLiteral("removed")); });
    // A switch to another desktop cancels too: the frozen picture no longer shows what is there.
    auto* desktops = new SnipScreen::DesktopWatch(this);
    connect(desktops, &SnipScreen::DesktopWatch::desktopChanged, this,
            [this] { screenChanged(QStringLiteral("desktop")); });
    m_desktopWatch = desktops;
}

// mouseDown() refuses to begin a second selection, so the first one found past Hovering speaks for
// all screens. With no controllers it gives the state the last capture ended in, or Never before
// the first.
int SnipManager::captureState() const
{
    for (const auto& c : m_controllers)
        if (c->selection().state() != SnipSelection::Hovering) return c->selection().state();
    return m_controllers.empty() ? m_lastState : SnipSelection::Hovering;
}

void SnipManager::startCapture()
{
    if (m_working) return;
    m_working = true;
    // Read before any panel exists, so none of them is in it.
    const QList<SnipUtil::WindowInfo> windows = SnipScreen::windowList();
    const double h = primaryHeight();
    for (QScreen* screen : QGuiApplication::screens()) {
        m_controllers.push_back(std::make_unique<SnipWindowController>(screen, windows, h));
        m_controllers.back()->startCapture();
    }
    if (!m_controllers.empty()) {
        // Lets Escape work before any click; mouseDown() later moves the grab to the panel in use.
        m_controllers.front()->window()->activateWindow();
        m_controllers.front()->window()->grabKeyboard();
    }
}

void SnipManager::mouseMovedFrom(SnipWindowController* from)
{
    if (captureState() != SnipSelection::Hovering) return;
    for (const auto& c : m_controllers) {
        if (c.get() == from || c->selection().state() != SnipSelection::Hovering) continue;
        // Not mouseMoved(), which would call back here.
        c->captureAppScreen();
    }
}

void SnipManager::screenChanged(const QString& why)
{
    qInfo().noquote() << "--space changed--" << why;
    if (m_working) endCapture();
}

void SnipManager::clearController()
{
    // Deleted later: the call may come from one of the panels' own event handlers.
    for (auto& c : m_controllers) {
        c->orderOut();
        // release() empties the unique_ptr, so clear() does not delete the controller at once.
        c.release()->deleteLater();
    }
    m_controllers.clear();
}

void SnipManager::endCapture(const QImage& image)
{
    if (!m_working) return;
    // Cleared first, so a nested call, such as from a panel being closed, returns above and the
    // end is posted once. The state is then read while the controllers still exist.
    m_working = false;
    m_lastState = captureState();
    clearController();
    qInfo().noquote() << "post endcapture:" << kNotifyCaptureEnd;
    QVariantMap info;
    if (!image.isNull()) info.insert(QStringLiteral("image"), image);
    // Posted last: receivers find the panels hidden and a new startCapture() is accepted.
    zuv::platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(kNotifyCaptureEnd), info);
}
