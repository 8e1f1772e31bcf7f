/*
 * Surrounds a tool's widget with a title bar, buttons and a content area, and keeps its place and
 * size in m_layout as fractions of a reference area. Title-bar clicks and layouts given from
 * outside change m_layout first, and updateView() then applies it to the window and its buttons;
 * mouse drags move the window first and write the fractions back. The layoutChanged signal reports
 * the result to listeners. A frame sits inside a parent or, with m_canMoveOut, is a window of its
 * own, and many methods branch on that. MeetingToolWidget is the second kind and also takes the
 * system's minimize, maximize and close into m_layout. Questions about the meeting go through one
 * set of hooks that all frames share.
 */
#include "ToolFrame.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

#include <cmath>

#include "LayoutJson.h"
#include "ZUVWebWidget.h"
#include "util/Utils.h"

namespace {

ToolFrameRoad& roadSlot()
{
    // Built on first use, so the hooks can be set or read whatever the order in which static
    // objects are initialized.
    static ToolFrameRoad road;
    return road;
}

// A fraction of a length in pixels: the product in single precision, rounded up.
int fractionOf(int length, float fraction)
{
    // Half of 101 pixels is 50.5 and gives 51.
    return int(std::ceil(float(length) * fraction));
}

QString sceneOf(int roomMode)
{
    // The result is a key into m_config.modes. Room mode 2 gives "class"; every other value gives
    // "meeting".
    return roomMode == 2 ? QStringLiteral("class") : QStringLiteral("meeting");
}

bool sameText(const QString& a, const char* b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

}  // namespace

// Applies to frames that already exist as well, since they read the shared slot at each call and
// keep no copy.
void setToolFrameRoad(ToolFrameRoad road)
{
    roadSlot() = std::move(road);
}

ToolFrame::ToolFrame(IToolPlugin* plugin, IToolPlugin::Config& config, QWidget* parent, const Layout* layout,
                     const QString& widgetId, bool canMoveOut)
    : ZUVWidget(canMoveOut ? nullptr : parent), m_canMoveOut(canMoveOut)
{
    // m_config has to be settled before init(), which builds the title and reads the close rule
    // from it. The config passed in replaces the plug-in's only when a layout comes with it.
    if (plugin) m_config = plugin->m_config;
    if (layout) m_config = config;
    init(plugin, layout, widgetId);
}

ToolFrame::ToolFrame(IToolPlugin* plugin, QWidget* parent, const Layout* layout, const QString& widgetId,
                     bool canMoveOut)
    : ZUVWidget(canMoveOut ? nullptr : parent), m_canMoveOut(canMoveOut)
{
    init(plugin, layout, widgetId);
}

void ToolFrame::init(IToolPlugin* plugin, const Layout* layout, const QString& widgetId)
{
    m_plugin = plugin;
    m_layout = plugin ? plugin->m_config.layout : Layout();
    // A layout passed in wins over the plug-in's. Both have to be in place before initWidgets(),
    // which reads the title bar's visibility and the size limits from m_layout.
    if (layout) m_layout = *layout;
    if (plugin) {
        // Taken from the plug-in's config and not from the layout passed in. m_layout's flags
        // change with the user's role, while these two keep what the tool was configured to allow.
        m_maximizableFromConf = plugin->m_config.layout.maximizable;
        m_minimizableFromConf = plugin->m_config.layout.minimizable;
    }
    initWidgets();
    // An id given by the caller comes first, then the fixed id of a singleton, so that its copies
    // share one; any other frame gets a fresh UUID. setCenterWidget() hands the id to a web page,
    // so it must be known by then.
    if (!widgetId.isEmpty())
        m_widgetId = widgetId;
    else if (plugin && plugin->m_config.singleton)
        m_widgetId = plugin->m_config.singletonId;
    else
        m_widgetId = QUuid::createUuid().toString();
}

ToolFrame::~ToolFrame()
{
    log(3, QStringLiteral("[%1] deallocated widgetid:[%2] can move out[%3]")
               .arg(QStringLiteral("~ToolWidget"), m_widgetId)
               .arg(m_canMoveOut ? 1 : 0));
}

void ToolFrame::log(int level, const QString& text) const
{
    if (roadSlot().log) roadSlot().log(level, text);
}

QString ToolFrame::pluginId() const
{
    return m_plugin ? m_plugin->m_config.id : QString();
}

void ToolFrame::initWidgets()
{
    setAttribute(Qt::WA_MouseTracking);
    // Gives the frame a native window even inside a parent; shareWindowId() relies on that handle.
    setAttribute(Qt::WA_NativeWindow);
    // The style sheets in setMovable() and setBackgroundColor() select the frame by this name, and
    // the title bar by its own.
    setObjectName(QStringLiteral("ToolWidget"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 2);
    outer->setSpacing(0);

    m_titleBar = new QWidget(this);
    m_titleBar->setObjectName(QStringLiteral("ToolTitle"));
    m_titleBar->setAttribute(Qt::WA_StyledBackground);
    m_titleBar->setFixedHeight(30);
    m_titleBar->setCursor(Qt::ArrowCursor);
    m_titleBar->setMouseTracking(true);
    auto* bar = new QHBoxLayout(m_titleBar);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(0);
    bar->addSpacing(5);
    m_titleLabel = new QLabel(m_titleBar);
    m_titleLabel->setMouseTracking(true);
    m_titleLabel->setText(QCoreApplication::translate("QApplication", m_config.component.toUtf8().constData()));
    bar->addWidget(m_titleLabel, 1);
    // All title-bar buttons report to the one slot onClicked(), which tells them apart by the
    // sender. They take no focus, so a click leaves the keyboard with the tool.
    auto makeButton = [&](const char* name, const char* tip) {
        auto* b = new QToolButton(m_titleBar);
        b->setObjectName(QLatin1String(name));
        b->setFixedSize(30, 30);
        b->setFocusPolicy(Qt::NoFocus);
        b->setToolTip(tr(tip));
        bar->addWidget(b);
        connect(b, &QToolButton::clicked, this, &ToolFrame::onClicked);
        return b;
    };
    m_reloadBtn = makeButton("toolButtonReload", QT_TR_NOOP("Reload"));
    m_minimizeBtn = makeButton("toolButtonMini", QT_TR_NOOP("Minimize"));
    m_restoreBtn = makeButton("ToolRestore", QT_TR_NOOP("Restore"));
    m_maximizeBtn = makeButton("ToolMaximize", QT_TR_NOOP("Maximize"));
    m_closeBtn = makeButton("toolButtonClose", QT_TR_NOOP("Close"));
    outer->addWidget(m_titleBar);
    m_titleBar->setVisible(m_layout.actionBarVisible);

    m_content = new QWidget(this);
    m_content->setMouseTracking(true);
    m_contentLayout = new QVBoxLayout(m_content);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    m_contentLayout->setSpacing(0);
    outer->addWidget(m_content, 1);

    // The limits are fractions, turned into pixels against the reference area as it is at
    // construction. A pair counts only if both its values are above zero; otherwise the frame has
    // no such limit from the layout.
    if (m_layout.scalable) {
        if (m_layout.minWidth > 0 && m_layout.minHeight > 0) setMinimumSize(m_layout.minWidth, m_layout.minHeight);
        if (m_layout.maxWidth > 0 && m_layout.maxHeight > 0) setMaximumSize(m_layout.maxWidth, m_layout.maxHeight);
    }
    connect(this, &ZUVWidget::doubleClicked, this, &ToolFrame::onDoubleClicked);
    const QString id = pluginId();
    if (id != QLatin1String("camera") && id != QLatin1String("share")) setProperty("videorender", false);
    updateStyle(this);
    connect(this, &ZUVWidget::visibleChanged, this, &ToolFrame::sendVisibleChangedJS);
    // A separate window has the system's frame and buttons, so the frame's own title bar is
    // hidden. The 100 by 100 minimum comes after the layout's limits and replaces their minimum.
    if (m_canMoveOut) {
        setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowMinimizeButtonHint |
                       Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
        m_titleBar->hide();
        QWidget::setMinimumSize(100, 100);
    }
    // Closing may be left to the page: with this set, the close button only emits preclosed.
    // setCenterWidget() can still turn it on for a web page that asks for it.
    m_closeByH5 = m_config.layout.isCloseByH5;
}

QToolButton* ToolFrame::button(const QString& name) const
{
    return m_titleBar->findChild<QToolButton*>(name);
}

// --- the hub's view --------------------------------------------------------------------------------

QJsonObject ToolFrame::layout() const
{
    return layoutDataToJson(m_layout);
}

void ToolFrame::setLayoutEx(const QJsonObject& json)
{
    // Starts from the current layout, so a value that jsonToLayoutData() does not touch stays as
    // it is.
    Layout l = m_layout;
    jsonToLayoutData(json, l);
    setLayoutEx(l);
}

void ToolFrame::setVisible(bool visible)
{
    ZUVWidget::setVisible(visible);
}

QList<ToolOpenMode> ToolFrame::modes() const
{
    QList<ToolOpenMode> out;
    for (const auto& m : m_config.modes) out.append({m.name, m.remoteOpenType, m.localOpenType, m.local});
    return out;
}

// --- geometry --------------------------------------------------------------------------------------

QRect ToolFrame::referenceRect() const
{
    // Without a parent, fractions refer to a fixed area at the origin. An embedded frame uses the
    // tools' operating area in its parent's coordinates, and a movable one that has a parent uses
    // that parent's rectangle on the screen.
    if (!parentWidget()) return QRect(0, 0, kFreeWidth, kFreeHeight);
    if (!m_canMoveOut) return ToolWidget::operateArea();
    const QWidget* p = parentWidget();
    return QRect(p->mapToGlobal(QPoint(0, 0)), p->size());
}

// With an area that starts at x 100 and is 800 wide, a fraction of 0.25 gives 100 + 200 = 300.
QPoint ToolFrame::convertPoint(float x, float y) const
{
    const QRect r = referenceRect();
    return QPoint(r.x() + fractionOf(r.width(), x), r.y() + fractionOf(r.height(), y));
}

QSize ToolFrame::convertSize(float width, float height) const
{
    const QRect r = referenceRect();
    return QSize(fractionOf(r.width(), width), fractionOf(r.height(), height));
}

// The reverse of the conversion to pixels: x 300 in an area that starts at 100 and is 800 wide
// gives 200 / 800 = 0.25. Pixels were rounded up, so a round trip can change a fraction slightly:
// 0.3 of 101 is 31 pixels, which reads back as about 0.307.
void ToolFrame::convertPoint(const QPoint& pos, float& x, float& y) const
{
    if (!parentWidget()) {
        x = float(pos.x()) / kFreeWidth;
        y = float(pos.y()) / kFreeHeight;
        return;
    }
    // Until the area is known the fractions stay as they are.
    const QRect a = ToolWidget::operateArea();
    // This also keeps the division below from dividing by zero.
    if (a.width() <= 0 || a.height() <= 0) return;
    x = float(pos.x() - a.x()) / float(a.width());
    y = float(pos.y() - a.y()) / float(a.height());
}

void ToolFrame::convertSize(const QSize& size, float& width, float& height) const
{
    if (!parentWidget()) {
        width = float(size.width()) / kFreeWidth;
        height = float(size.height()) / kFreeHeight;
        return;
    }
    const QRect a = ToolWidget::operateArea();
    if (a.width() <= 0 || a.height() <= 0) return;
    width = float(size.width()) / float(a.width());
    height = float(size.height()) / float(a.height());
}

// Takes the fractions as given, without holding the frame inside the area; the overload for a
// pixel position does that.
void ToolFrame::move(float x, float y)
{
    m_layout.left = x;
    m_layout.top = y;
    // A separate window keeps its place on the screen; only the fractions follow.
    if (m_canMoveOut) return;
    QWidget::move(convertPoint(x, y));
}

void ToolFrame::resize(float width, float height)
{
    // While maximized, the width and height passed in are not stored, so m_layout still holds the
    // size to go back to on restore.
    if (m_layout.maximized) {
        if (m_canMoveOut) {
            if (!(windowState() & Qt::WindowMaximized)) showMaximized();
        } else {
            QWidget::setGeometry(ToolWidget::operateArea());
        }
        return;
    }
    m_layout.width = width;
    m_layout.height = height;
    // m_layout keeps the fractions asked for even where the least size makes the window larger, so
    // a small area does not change the stored layout.
    QWidget::resize(convertSize(width, height).expandedTo(leastSize()));
}

// Smaller, its layout squeezes its controls to nothing or pushes them out of view (a browser's
// bar its share switch), where no click reaches them.
QSize ToolFrame::leastSize() const
{
    // QWidget::layout() is named in full because the frame's own layout() returns JSON. The larger
    // value wins in each direction: a need of 240 by 80 gives 240 by 100. Without a layout the
    // size is invalid, and 100 by 100 remains.
    const QLayout* own = QWidget::layout();
    const QSize need = own ? own->minimumSize() : QSize();
    return QSize(100, 100).expandedTo(need);
}

void ToolFrame::setGeometry(float x, float y, float width, float height)
{
    move(x, y);
    resize(width, height);
}

void ToolFrame::move(const QPoint& at)
{
    QPoint pos = at;
    // Holds an embedded frame inside the operating area: in an area from 0 to 800, a frame 300
    // wide dropped at x 600 ends at 500. The fractions are then taken from the corrected place,
    // not from the one asked for.
    if (embedded()) {
        const QRect a = ToolWidget::operateArea();
        const int w = QWidget::width(), h = QWidget::height();
        if (pos.x() < a.x())
            pos.setX(a.x());
        else if (pos.x() + w > a.x() + a.width())
            pos.setX(a.x() + a.width() - w);
        if (pos.y() < a.y())
            pos.setY(a.y());
        else if (pos.y() + h > a.y() + a.height())
            pos.setY(a.y() + a.height() - h);
    }
    QWidget::move(pos);
    convertPoint(pos, m_layout.left, m_layout.top);
}

void ToolFrame::resize(const QSize& wanted)
{
    QSize size = wanted;
    // The room left depends on where the frame is now, so a caller that changes both must move
    // first. In a parent 800 wide, a frame at x 500 can be at most 299 wide.
    if (embedded()) {
        const QPoint p = QWidget::pos();
        const QSize s = parentWidget()->size();
        if (size.width() > s.width() - 1 - p.x()) size.setWidth(s.width() - 1 - p.x());
        if (size.height() > s.height() - 1 - p.y()) size.setHeight(s.height() - 1 - p.y());
    }
    // Comes after the limit above, so the least size wins where the parent leaves too little room.
    size = size.expandedTo(leastSize());
    QWidget::resize(size);
    // Reads the size the window really took, since Qt may have held it to the minimum or maximum
    // size.
    convertSize(QWidget::size(), m_layout.width, m_layout.height);
}

// The limit is converted to pixels once per call and does not follow when the area changes later;
// the maximum and the fixed size below work the same way.
void ToolFrame::setMinimumSize(float width, float height)
{
    QWidget::setMinimumSize(convertSize(width, height));
}

void ToolFrame::setMaximumSize(float width, float height)
{
    QWidget::setMaximumSize(convertSize(width, height));
}

void ToolFrame::setFixedSize(float width, float height)
{
    QWidget::setFixedSize(convertSize(width, height));
}

// Computes the pixels again from the stored fractions, which lets the frame follow when its area
// changes. It hides QWidget::updateGeometry(), which has another job.
void ToolFrame::updateGeometry()
{
    move(m_layout.left, m_layout.top);
    if (m_layout.maximized) {
        if (m_canMoveOut) {
            showMaximized();
        } else {
            move(0.0f, 0.0f);
            QWidget::setGeometry(ToolWidget::operateArea());
        }
        return;
    }
    move(m_layout.left, m_layout.top);
    resize(m_layout.width, m_layout.height);
}

// Brings the window and its buttons in line with m_layout. Callers change the flags first and then
// call this.
void ToolFrame::updateView()
{
    if (m_layout.minimized) {
        // A separate window the system has already minimized is left alone: hiding it would take
        // it off the taskbar, where the user restores it.
        if (!(m_canMoveOut && (windowState() & Qt::WindowMinimized))) QWidget::setVisible(false);
    } else {
        // Showing the frame runs event(), which in ToolFrame calls this method again. By then
        // isHidden() is false, so it goes no deeper. An embedded frame whose parent is not visible
        // is left hidden.
        if (isHidden()) {
            if (m_canMoveOut || !parentWidget() || parentWidget()->isVisible())
                QWidget::setVisible(true);
        }
        if (m_layout.maximized) {
            if (m_canMoveOut) {
                if (!(windowState() & Qt::WindowMaximized)) showMaximized();
            } else {
                QWidget::setGeometry(ToolWidget::operateArea());
            }
        } else if (m_canMoveOut) {
            // The window leaves the maximized or minimized state before it takes its normal size.
            // It is not moved, because a separate window keeps its place on the screen.
            if (windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)) showNormal();
            resize(m_layout.width, m_layout.height);
        } else {
            move(m_layout.left, m_layout.top);
            resize(m_layout.width, m_layout.height);
        }
    }
    m_closeBtn->setVisible(m_layout.closable);
    m_minimizeBtn->setVisible(m_layout.minimizable);
    m_reloadBtn->setVisible(m_layout.refreshable);
    // Restore and Maximize exclude each other: the maximized flag decides which one shows, and
    // neither does if the frame is not maximizable.
    m_restoreBtn->setVisible(m_layout.maximizable && m_layout.maximized);
    m_maximizeBtn->setVisible(m_layout.maximizable && !m_layout.maximized);
    if (auto* web = qobject_cast<ZUVWebWidget*>(m_centerWidget.data()); web && m_layout.refreshable)
        web->addRefreshButton();
}

void ToolFrame::setLayoutEx(const Layout& l)
{
    // Only place, size and these two flags are taken from the layout given; button flags and
    // limits stay. The flags come first because resize() reads maximized.
    m_layout.minimized = l.minimized;
    m_layout.maximized = l.maximized;
    if (l.height != m_layout.height || l.width != m_layout.width) resize(l.width, l.height);
    // A maximized layout does not overwrite the stored place and size, which are needed for
    // restore.
    if (!l.maximized) {
        m_layout.left = l.left;
        m_layout.top = l.top;
        m_layout.width = l.width;
        m_layout.height = l.height;
    }
    log(3, QStringLiteral("[%1] x:%2, y:%3, w:%4, h:%5.")
               .arg(QStringLiteral("setLayoutEx"))
               .arg(l.left)
               .arg(l.top)
               .arg(l.width)
               .arg(l.height));
    updateView();
    if (!m_layout.minimized) QWidget::raise();
}

// Takes a position in the parent's coordinates and picks the edge a drag would resize. A band of 5
// pixels counts as the edge: for a frame at x 100 and 200 wide, 100 to 104 is left and 295 to 299
// is right.
void ToolFrame::updatePos(const QPoint& pos)
{
    if (m_canMoveOut || !m_layout.scalable) return;
    const QRect g = QWidget::geometry();
    const int L = g.left(), T = g.top(), R = g.right(), B = g.bottom();
    const int x = pos.x(), y = pos.y();
    const bool left = x >= L && x <= L + 4, right = x >= R - 4 && x <= R;
    const bool top = y >= T && y <= T + 4, bottom = y >= B - 4 && y <= B;
    Qt::CursorShape cursor = Qt::ArrowCursor;
    // Corners are tested before single edges, or they could never be chosen. The codes are 0 top,
    // 1 bottom, 2 left, 3 right, 4 top left, 5 bottom left, 6 top right, 7 bottom right and 8
    // none; the switch in mouseMoveEvent() depends on them.
    if (left && top) {
        m_resizeEdge = 4, cursor = Qt::SizeFDiagCursor;
    } else if (right && bottom) {
        m_resizeEdge = 7, cursor = Qt::SizeFDiagCursor;
    } else if (left && bottom) {
        m_resizeEdge = 5, cursor = Qt::SizeBDiagCursor;
    } else if (right && top) {
        m_resizeEdge = 6, cursor = Qt::SizeBDiagCursor;
    } else if (left) {
        m_resizeEdge = 2, cursor = Qt::SizeHorCursor;
    } else if (right) {
        m_resizeEdge = 3, cursor = Qt::SizeHorCursor;
    } else if (top) {
        m_resizeEdge = 0, cursor = Qt::SizeVerCursor;
    } else if (bottom) {
        m_resizeEdge = 1, cursor = Qt::SizeVerCursor;
    } else {
        m_resizeEdge = 8;
    }
    setCursor(cursor);
}

// --- state -----------------------------------------------------------------------------------------

void ToolFrame::activate()
{
    // Remembered before the flag is cleared, so that raising a frame that was already open does
    // not report a change of layout from here.
    const bool was = m_layout.minimized;
    m_layout.minimized = false;
    updateView();
    QWidget::raise();
    if (was) emit layoutChanged();
}

void ToolFrame::setMinimized()
{
    m_layout.minimized = true;
    // Goes through the button's click so that handleClick() sends the same signals as for the
    // user. click() works on a hidden button too, but not on a disabled one.
    m_minimizeBtn->click();
}

// These names are separate from the buttons' object names. A name not listed here has no button:
// the current layout is applied again and reported.
void ToolFrame::triggerClicked(const QString& name)
{
    if (name == QLatin1String("btnMaximize"))
        m_maximizeBtn->click();
    else if (name == QLatin1String("btnMinimize"))
        m_minimizeBtn->click();
    else if (name == QLatin1String("btnRestore"))
        m_restoreBtn->click();
    else if (name == QLatin1String("btnReload"))
        m_reloadBtn->click();
    else
        handleClick(nullptr);
}

void ToolFrame::onClicked()
{
    // sender() is valid only inside a slot run by a signal, so it is read here, and handleClick()
    // can also be called directly with null.
    handleClick(qobject_cast<QToolButton*>(sender()));
}

void ToolFrame::handleClick(QToolButton* b)
{
    if (b && b == m_closeBtn) {
        // The frame stays open here; whoever handles preclosed decides about closing.
        if (m_closeByH5) {
            emit preclosed();
            return;
        }
        // The close event announces the removal: once per close.
        close();
    } else if (b && b == m_reloadBtn) {
        emit reload();
    } else if (b && b == m_restoreBtn) {
        m_layout.minimized = false;
        m_layout.maximized = false;
        updateView();
        QWidget::raise();
        emit layoutChanged();
    } else if (b && b == m_minimizeBtn) {
        m_layout.minimized = true;
        // Listeners hear of minimized while the frame is still in view, and of layoutChanged once
        // it is hidden.
        emit minimized();
        updateView();
        emit layoutChanged();
    } else if (b && b == m_maximizeBtn) {
        m_layout.minimized = false;
        m_layout.maximized = true;
        updateView();
        QWidget::raise();
        emit layoutChanged();
    } else {
        updateView();
        if (!m_layout.minimized) QWidget::raise();
        emit layoutChanged();
    }
}

void ToolFrame::onDoubleClicked()
{
    if (m_config.type == 1 || (m_plugin && m_plugin->m_config.type == 1)) {
        emit layoutChanged();
        return;
    }
    // Forgets the press that was part of the double click; otherwise the next mouse move would
    // drag the frame.
    m_pressPos = QPoint(0, 0);
    if (!m_layout.maximizable) return;
    const bool wasMinimized = m_layout.minimized;
    m_layout.maximized = !m_layout.maximized;
    m_layout.minimized = false;
    updateView();
    QWidget::raise();
    emit layoutChanged();
    if (wasMinimized) emit layoutChanged();
}

// --- buttons and flags -----------------------------------------------------------------------------

void ToolFrame::setTitle(const QString& title)
{
    // The label shows the title in an embedded frame; a separate window hides its bar and shows
    // the window title instead.
    m_titleLabel->setText(title);
    setWindowTitle(title);
}

void ToolFrame::setTitleBarVisible(bool visible)
{
    m_layout.actionBarVisible = visible;
    m_titleBar->setVisible(visible);
}

void ToolFrame::setClosable(bool v)
{
    m_layout.closable = v;
    m_closeBtn->setVisible(v);
}

void ToolFrame::setMinimizable(bool v)
{
    m_layout.minimizable = v;
    m_minimizeBtn->setVisible(v);
}

void ToolFrame::setMaximizable(bool v)
{
    m_layout.maximizable = v;
    m_maximizeBtn->setVisible(v);
}

void ToolFrame::setReloadable(bool v)
{
    m_layout.refreshable = v;
    m_reloadBtn->setVisible(v);
}

// Hides or brings back the buttons without touching the flags, so a later call with true shows
// just those the layout allows.
void ToolFrame::updateTitle(bool show)
{
    m_closeBtn->setVisible(show && m_layout.closable);
    m_minimizeBtn->setVisible(show && m_layout.minimizable);
    m_restoreBtn->setVisible(show && m_layout.maximizable && m_layout.maximized);
    m_maximizeBtn->setVisible(show && m_layout.maximizable && !m_layout.maximized);
    m_reloadBtn->setVisible(show && m_layout.refreshable);
}

void ToolFrame::setMovable(bool movable)
{
    m_layout.movable = movable;
    // By its object name: the frame's class is not called so, and a class selector left the frame
    // and its title bar unpainted, the title's black over whatever lay under the window. A frame
    // left see-through keeps its title bar grey: under it lies the class's navy, not the board,
    // which is a window of its own.
    setStyleSheet(movable ? QStringLiteral("#ToolWidget{background-color:#D3D3D3}")
                          : QStringLiteral("#ToolWidget{background-color:transparent}"
                                           " #ToolTitle{background-color:#D3D3D3}"));
}

void ToolFrame::setBackgroundColor(const QColor& color)
{
    // Alpha is dropped and the number padded to six digits: red 0, green 128, blue 255 is 80ff in
    // hex and becomes 0080ff. A widget has one style sheet, so this replaces the one from
    // setMovable(), and the later call of the two holds.
    setStyleSheet(QStringLiteral("#ToolWidget{background-color: #%1;}")
                      .arg(QString::number(color.rgb() & 0xFFFFFF, 16).rightJustified(6, QLatin1Char('0'))));
}

// --- content ---------------------------------------------------------------------------------------

void ToolFrame::setCenterWidget(QWidget* widget)
{
    if (!widget) return;
    if (!widget->windowTitle().isEmpty()) setTitle(widget->windowTitle());
    m_centerWidget = widget;
    if (auto* web = qobject_cast<ZUVWebWidget*>(widget)) {
        // The page gets the frame's id as its own, so both are known by the same one.
        web->setWebCtrlId(m_widgetId);
        if (web->property("closeByH5").toBool()) m_closeByH5 = true;
    }
    // The slot is looked up by name, so the frame need not know the widget's class, and a widget
    // without it is not connected.
    if (widget->metaObject()->indexOfSlot("onSlotDragUp()") >= 0)
        connect(this, SIGNAL(dragUp()), widget, SLOT(onSlotDragUp()));
    // Makes the widget a child of m_content, so it is destroyed with the frame unless
    // removeCenterWidget() takes it out first.
    m_contentLayout->addWidget(widget);
    initBrowserWidget();
}

void ToolFrame::removeCenterWidget()
{
    // Only while it is still ours: an owner that already took its view back keeps it where it put it.
    if (QWidget* w = m_centerWidget.data(); w && w->parentWidget() == m_content) {
        // Without a parent the widget is hidden and outlives the frame; from here on its owner has
        // to delete it. m_centerWidget still points to it.
        m_contentLayout->removeWidget(w);
        w->setParent(nullptr);
    }
}

void ToolFrame::initBrowserWidget()
{
    if (!m_content || !m_centerWidget) return;
    // Every browser's switch is known, also in a copy opened for another's browser (of its
    // plug-in's kind): a share refused there turns it back off.
    m_shareBtn = m_centerWidget->findChild<QToolButton*>(QStringLiteral("toolButtonShare"));
    if (m_config.type != 4) return;
    if (!m_shareTimer) m_shareTimer = new QTimer(this);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    const auto& bb = m_config.browserbar;
    // The content's controls are found by object name, letter for letter. One that is missing is
    // skipped, so a browser need not have them all.
    auto show = [this](const char* name, bool on) {
        if (QWidget* w = m_centerWidget->findChild<QWidget*>(QLatin1String(name))) w->setVisible(on);
    };
    show("toolButtonLeft", bb.back);
    show("toolButtonRight", bb.forward);
    show("toolButtonReflesh", bb.reload);
    show("toolButtonHost", bb.home);
    show("lineEditUrl", bb.url);
    show("toolButtonShare", bb.share);
    show("labelShare", bb.share);
}

void ToolFrame::setMaskVisible(bool visible)
{
    if (auto* web = qobject_cast<ZUVWebWidget*>(m_centerWidget.data())) web->setEnabled(!visible);
}

void ToolFrame::sendVisibleChangedJS(bool visible)
{
    // A web page receives {"visible":true} or {"visible":false}; other content is told nothing.
    if (auto* web = qobject_cast<ZUVWebWidget*>(m_centerWidget.data()))
        web->invokeJavaScript(QStringLiteral("onVisibilityChanged"),
                              QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("visible"), visible}})
                                                    .toJson(QJsonDocument::Compact)));
}

void ToolFrame::updateBrowserShareBtn(bool checked)
{
    if (!m_shareBtn) return;
    // Without the block, setChecked() would emit the button's signals, and a change made by the
    // program would pass for one made by the user.
    const QSignalBlocker block(m_shareBtn);
    m_shareBtn->setChecked(checked);
}

bool ToolFrame::getBrowserCheckBtnStatus() const
{
    return m_shareBtn && m_shareBtn->isChecked();
}

quint64 ToolFrame::shareWindowId() const
{
    // The frame's own native window, also where it is a child of the class window: the window
    // it sits in would show the others the whole class, with the tool a small part of it.
    if (!testAttribute(Qt::WA_WState_Created) || !internalWinId()) return 0;
    // internalWinId() returns the handle without creating a window, as winId() would. It is cut to
    // 32 bits, which are all that a window handle on Windows uses.
    return quint64(quint32(internalWinId()));
}

// --- synchronisation queries -----------------------------------------------------------------------

bool ToolFrame::isNeedSync(bool directly) const
{
    // Switched off here, synchronization is off whatever the config or the content says.
    if (!m_syncEnabled) return false;
    const ToolFrameRoad& r = roadSlot();
    if (r.meetingPlugins && r.meetingPlugins()) {
        if (!m_plugin || m_config.local) return false;
        const QString scene = sceneOf(r.roomMode ? r.roomMode() : 1);
        const auto it = m_config.modes.constFind(scene);
        // A scene without a mode of its own is synchronized. With a mode whose remoteOpenType is
        // "tip" and which is not local, the answer is false for directly and true otherwise.
        if (it == m_config.modes.constEnd()) return true;
        return directly ? sameText(it->remoteOpenType, "directly") : !it->local;
    }
    // Without meeting plug-ins the content's properties decide: content marked local or isWindow
    // stays with this user, as does a frame that can move out.
    if (!m_centerWidget || m_canMoveOut) return false;
    if (m_centerWidget->property("local").toBool()) return false;
    return !m_centerWidget->property("isWindow").toBool();
}

bool ToolFrame::isLocalTool(const QString& scene) const
{
    const ToolFrameRoad& r = roadSlot();
    if (r.meetingPlugins && r.meetingPlugins()) {
        // A frame without a plug-in counts as local, but a scene without a mode does not, in line
        // with isNeedSync().
        if (!m_plugin || m_config.local) return true;
        const auto it = m_config.modes.constFind(scene);
        return it != m_config.modes.constEnd() && it->local;
    }
    if (!m_centerWidget) return false;
    if (m_centerWidget->property("local").toBool()) return true;
    return m_centerWidget->property("isWindow").toBool();
}

bool ToolFrame::isTipOpenType(const QString& scene) const
{
    // A scene without a mode is not opened by tip; upper and lower case make no difference.
    const auto it = m_config.modes.constFind(scene);
    return it != m_config.modes.constEnd() && sameText(it->remoteOpenType, "tip");
}

bool ToolFrame::canOpenByHostOnly() const
{
    return sameText(m_config.visibleMode, "host");
}

// --- events ----------------------------------------------------------------------------------------

bool ToolFrame::event(QEvent* e)
{
    if (e->type() == QEvent::Close) {
        log(2, QStringLiteral("[%1],emit removed").arg(QStringLiteral("event")));
        // Sent before the base class handles the close, while the frame and its content still
        // exist.
        emit removed();
    } else if (e->type() == QEvent::Show) {
        // The layout may have changed while the frame was hidden, so it is applied again on each
        // show.
        updateView();
    }
    return ZUVWidget::event(e);
}

void ToolFrame::mousePressEvent(QMouseEvent* e)
{
    if (embedded() && m_layout.movable && e->button() == Qt::LeftButton) {
        QWidget::raise();
        // Also serves as the mark of a drag in progress: (0, 0) means no button is held, and
        // mouseMoveEvent() tests for that.
        m_pressPos = e->position().toPoint();
    }
    ZUVWidget::mousePressEvent(e);
}

void ToolFrame::mouseMoveEvent(QMouseEvent* e)
{
    if (!embedded() || !m_layout.movable || m_layout.maximized) {
        ZUVWidget::mouseMoveEvent(e);
        return;
    }
    // The frame moves under the pointer, so the position is taken in the parent's coordinates,
    // which geometry() and the operating area use too.
    const QPoint p = mapToParent(e->position().toPoint());
    if ((e->buttons() & Qt::LeftButton) && m_pressPos != QPoint(0, 0)) {
        const QRect g = QWidget::geometry(), a = ToolWidget::operateArea();
        int L = g.left(), T = g.top(), R = g.right(), B = g.bottom();
        const QSize minS = minimumSize().expandedTo(leastSize()), maxS = maximumSize();
        // The right edge stays and the left follows the pointer within the size limits. With R at
        // 499 and a minimum width of 100, L stops at 400. Without the limit, resize() would
        // enforce the minimum from the left and push the right edge along.
        auto leftEdge = [&] {
            L = std::max(a.x(), p.x());
            if (R + 1 - L > maxS.width())
                L = R + 1 - maxS.width();
            else if (R + 1 - L < minS.width())
                L = R + 1 - minS.width();
        };
        auto topEdge = [&] {
            T = std::max(a.y(), p.y());
            if (B + 1 - T > maxS.height())
                T = B + 1 - maxS.height();
            else if (B + 1 - T < minS.height())
                T = B + 1 - minS.height();
        };
        // No size limits are needed for the right and bottom edges: the corner at the top left
        // stays, and resize() and Qt hold the size.
        auto rightEdge = [&] { R = std::min(a.x() + a.width(), p.x()) - 1; };
        auto bottomEdge = [&] { B = std::min(a.y() + a.height(), p.y()) - 1; };
        // The edge was chosen by updatePos() before the button went down and does not change
        // during the drag, even if the pointer leaves the band.
        switch (m_resizeEdge) {
        case 0: topEdge(); break;
        case 1: bottomEdge(); break;
        case 2: leftEdge(); break;
        case 3: rightEdge(); break;
        case 4: leftEdge(), topEdge(); break;
        case 5: leftEdge(), bottomEdge(); break;
        case 6: rightEdge(), topEdge(); break;
        case 7: rightEdge(), bottomEdge(); break;
        default: {
            // No edge was chosen, so the whole frame moves, by the distance between the pointer
            // and the point where it was pressed. A pointer above the operating area also emits
            // dragUp, which content with the matching slot receives.
            move(QWidget::pos() + e->position().toPoint() - m_pressPos);
            if (p.y() < a.y()) emit dragUp();
            ZUVWidget::mouseMoveEvent(e);
            return;
        }
        }
        // Move comes before resize because resize() measures the room left from the current place.
        // The +1 is there because right() is left() plus the width less one.
        move(QPoint(L, T));
        resize(QSize(R - L + 1, B - T + 1));
    } else {
        updatePos(p);
    }
    ZUVWidget::mouseMoveEvent(e);
}

void ToolFrame::mouseReleaseEvent(QMouseEvent* e)
{
    if (m_layout.movable && e->button() == Qt::LeftButton) {
        m_pressPos = QPoint(0, 0);
        updatePos(mapToParent(e->position().toPoint()));
        // A drag is reported once, when the button is released, and not at each mouse move.
        emit layoutChanged();
    }
    ZUVWidget::mouseReleaseEvent(e);
}

void ToolFrame::showEvent(QShowEvent* e)
{
    // However the frame came to be shown, it is no longer minimized, and listeners are told so.
    m_layout.minimized = false;
    emit layoutChanged();
    ZUVWidget::showEvent(e);
}

void ToolFrame::hideEvent(QHideEvent* e)
{
    log(2, QStringLiteral("[%1],toolwidget hide, id:%2").arg(QStringLiteral("hideEvent"), m_widgetId));
    // Not the base's: a hidden frame tells its page nothing.
    QWidget::hideEvent(e);
}

// --- the separate window ---------------------------------------------------------------------------

MeetingToolWidget::MeetingToolWidget(IToolPlugin* plugin, IToolPlugin::Config& config, QWidget*, const Layout* layout,
                                     const QString& widgetId)
    : ToolFrame(plugin, config, nullptr, layout, widgetId, true)
{
    // The parent argument is not used: the window is its own top level. The system moves it, so it
    // counts as movable whatever the layout says.
    m_layout.movable = true;
}

MeetingToolWidget::MeetingToolWidget(IToolPlugin* plugin, QWidget*, const Layout* layout, const QString& widgetId)
    : ToolFrame(plugin, nullptr, layout, widgetId, true)
{
}

// Passes events to QWidget and not to ToolFrame::event(), which would emit removed a second time
// on close.
bool MeetingToolWidget::event(QEvent* e)
{
    if (e->type() == QEvent::WindowStateChange) {
        // The system has already minimized the window, so updateView() leaves it on the taskbar.
        // The page is told it is out of sight here, since the state changed without a hide.
        if (windowState() & Qt::WindowMinimized) {
            m_layout.minimized = true;
            updateView();
            emit layoutChanged();
            sendVisibleChangedJS(false);
            return false;
        }
        // The system's window state is copied into m_layout, so a maximize or restore from the
        // window's own buttons reaches listeners as well.
        m_layout.maximized = bool(windowState() & Qt::WindowMaximized);
        if (!m_layout.maximized) m_layout.minimized = false;
        emit layoutChanged();
        return QWidget::event(e);
    }
    if (e->type() == QEvent::Close) {
        // As long as closing is not allowed, a close request minimizes instead: updateView() hides
        // the window, and ignoring the event keeps it from closing.
        if (!m_closeAllowed) {
            m_layout.minimized = true;
            updateView();
            emit minimized();
            e->ignore();
            return false;
        }
        // The page is asked first and the window stays open. Only when neither check holds is
        // removed sent and the close carried out.
        if (m_closeByH5) {
            emit preclosed();
            e->ignore();
            return false;
        }
        emit removed();
        return QWidget::event(e);
    }
    return QWidget::event(e);
}
