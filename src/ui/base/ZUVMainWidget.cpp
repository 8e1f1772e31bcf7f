/*
 * Turns a plain widget into a titled top-level window and reports its life through signals. The
 * constructor sets the window flags, the frameless helper and a 1280 by 720 minimum, which
 * resetMinimumSize later fits to a given screen. Qt's events pass through event(), which emits the
 * matching signal and then lets the base class handle the event, so listeners run before handlers
 * such as showEvent. The first show also links the native window's screen changes to
 * onScreenChanged.
 */
#include "ZUVMainWidget.h"

#include "AppData.h"
#include "FramelessHelper.h"
#include "MacHelper.h"
#include "util/Singleton.h"
#include "util/UiLog.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <QWindowStateChangeEvent>

ZUVMainWidget::ZUVMainWidget(QWidget* parent) : ZUVWidgetExt(parent)
{
    // Qt::Window keeps this a window of its own even when it has a parent. With
    // CustomizeWindowHint Qt drops its default title bar hints, so each button wanted has to be
    // listed.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                   Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
    framelessHelper = new FramelessHelper(this);
    framelessHelper->activateOn(this);
    framelessHelper->setTitleHeight(static_cast<unsigned>(Singleton<AppData>::instance()->Scale(32)));
    framelessHelper->setWidgetMovable(true);
    framelessHelper->setWidgetResizable(true);
    framelessHelper->setRubberBandOnMove(true);
    framelessHelper->setRubberBandOnResize(true);
    framelessHelper->setRatioOnResize(false);
    framelessHelper->setResizableOnTopEdge(false);
    framelessHelper->setResizableOnLeftEdge(true);
    framelessHelper->setResizableOnRightEdge(true);
    framelessHelper->setResizableOnTopLeftEdge(false);
    framelessHelper->setResizableOnTopRightEdge(false);
    framelessHelper->setRatio(16, 9);
    setMinimumSize(1280, 720);
    setMouseTracking(true);
}

void ZUVMainWidget::addCentralView(QWidget* view)
{
    centralView = view;
    // The layout and the event filter must be set before this call. Without a layout the view is
    // merely remembered in centralView: it is neither placed nor filtered.
    if (view && contentLayout) {
        contentLayout->addWidget(view);
        if (viewEventFilter)
            view->installEventFilter(viewEventFilter);
    }
}

QSize ZUVMainWidget::minimumSizeFor(const QSize& available, const QSize& currentMinimum)
{
    if (available.height() > 779)
        return currentMinimum;
    // Height alone decides, and the width follows at 16:9, cut to a whole number. An available
    // height of 700 gives 640 and 640 * 1280 / 720 = 1137, while 780 or more keeps the current
    // minimum.
    const int height = available.height() - 60;
    const int width = static_cast<int>(static_cast<double>(height) * 1280.0 / 720.0);
    return QSize(width, height);
}

void ZUVMainWidget::resetMinimumSize(QScreen* screen)
{
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    qCInfo(lcZuvUi) << "resetMinimumSize" << available;
    if (available.width() == 0 || available.height() == 0)
        return;
    setMinimumSize(minimumSizeFor(available.size(), minimumSize()));
    // A lower minimum does not shrink a window by itself, so the window is brought down to it
    // here.
    resize(minimumSize());
    qCInfo(lcZuvUi) << "resetMinimumSize" << minimumSize();
}

void ZUVMainWidget::setAppIconAndTitle(QIcon icon, const QString& title)
{
    if (icon.isNull())
        icon = QIcon("app.ico");
    if (!icon.isNull())
        setWindowIcon(icon);
    if (!title.isEmpty())
        setWindowTitle(title);
    setWindowTitle(MacHelper::getBundleName());
}

void ZUVMainWidget::onScreenChanged(QScreen* screen)
{
    UiOutputLog(3, QString("[%1],value:%2.").arg("onScreenChanged").arg(2));
    emit screenChanged(screen);
}

void ZUVMainWidget::onResolutionChanged(int value)
{
    UiOutputLog(3, QString("[%1],value:%2.").arg("onResolutionChanged").arg(value));
}

bool ZUVMainWidget::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Move: emit moved(); break;
    case QEvent::Resize: emit resized(); break;
    case QEvent::Show:
        // Shown by the program while minimised, it comes back. Qt's own show events (an expose
        // that came before the window manager minimised the window) are no such ask: taken as
        // one, they undid the minimising.
        if (!event->spontaneous() && isMinimized())
            showNormal();
        // Qt drops repaints of a top-level window that lacks WA_Mapped, so the flag is set by hand
        // here, in showEvent and on leaving the minimised state.
        setAttribute(Qt::WA_Mapped);
        emit visibleChanged(true);
        break;
    case QEvent::Hide: emit visibleChanged(false); break;
    case QEvent::WindowActivate: emit activated(); break;
    case QEvent::WindowDeactivate: emit deactivated(); break;
    case QEvent::WindowStateChange: {
        const auto old = static_cast<QWindowStateChangeEvent*>(event)->oldState();
        UiOutputLog(2, QString("[%1] old state:%2, is minimized:%3.")
                           .arg("event")
                           .arg(static_cast<int>(old))
                           .arg(isMinimized() ? 1 : 0));
        if (!isMinimized())
            setAttribute(Qt::WA_Mapped);
        emit windowStateChanged();
        break;
    }
    default: break;
    }
    return ZUVWidgetExt::event(event);
}

void ZUVMainWidget::paintEvent(QPaintEvent*)
{
    // The base painting is not called, so no style sheet background shows, just black behind the
    // content.
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
}

// A close event arrives accepted, so doing nothing lets the close go ahead.
void ZUVMainWidget::closeEvent(QCloseEvent*) {}

void ZUVMainWidget::showEvent(QShowEvent* event)
{
    setAttribute(Qt::WA_Mapped);
    // The native window exists by the time of a show, which it need not in the constructor.
    // Connecting once keeps later shows from doubling screenChanged.
    if (firstShow) {
        if (QWindow* handle = windowHandle())
            connect(handle, &QWindow::screenChanged, this, &ZUVMainWidget::onScreenChanged);
        firstShow = false;
    }
    ZUVWidgetExt::showEvent(event);
}
