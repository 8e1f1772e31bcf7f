// Joins a tool window's frame, its plug-in and its content widget: closing, minimising, moves and
// reloads of the frame, and the plug-in's data, commands, attributes and share button.
#include <QDateTime>
#include <QJsonDocument>
#include <QPointer>
#include <QTimer>

#include "AppData.h"
#include "ConferenceManager.h"
#include "dialogs/CustomMessageDialog.h"
#include "dialogs/HeapModal.h"
#include "LayoutJson.h"
#include "native/MacWindowPicker.h"
#include "native/MeetingShareManagerMac.h"
#include "MoreToolPanel.h"
#include "QUIService.h"
#include "ZUVWebWidget.h"
#include "util/Singleton.h"

namespace {

QString compact(const QJsonObject& o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// One plug-in serves every window of its tool: a signal is this frame's when it names its widget,
// or names none once that widget is gone.
bool matches(const QPointer<QWidget>& content, QWidget* argument)
{
    return content ? argument == content.data() : argument == nullptr;
}

}  // namespace

// Handlers hold the frame and widget as QPointers, since the plug-in can outlive both and goes on
// signalling for its other windows; each handler tests them before use where it needs them. The
// connections last as long as the sender and this panel, and nothing here replaces an earlier one,
// so a second call for the same frame would make every handler run twice.
void MoreToolPanel::connectPlugin2Widget(IToolPlugin* plugin, QPointer<ToolFrame> frame, QPointer<QWidget> widget,
                                         bool byStarted)
{
    if (!plugin || !frame || !widget) return;
    ToolFrame* f = frame.data();
    connect(f, &ZUVWidget::closed, this, [this, frame] {
        log(2, QStringLiteral("[%1] receive close event").arg(QStringLiteral("operator()")));
        onWidgetClosed(frame.data());
    });
    // The plug-in is looked up through the frame at the time of closing, not captured, and it may
    // be handed null when the content widget has already gone.
    connect(f, &ToolFrame::preclosed, this, [frame, widget] {
        if (frame && frame->toolPlugin()) frame->toolPlugin()->closeWidget(widget.data());
    });
    // The task bar is refreshed whether or not the removal is passed on; isNeedSync decides only
    // about the event.
    connect(f, &ToolFrame::removed, this, [this, frame] {
        if (frame && frame->isNeedSync(false)) emit m_events.removed(frame.data(), frame->widgetId(), frame->pluginId());
        updateTaskBarStatus();
    });
    connect(f, &ToolFrame::minimized, this, [this] { updateTaskBarStatus(); });
    // A new layout is passed on only from the host and only in room mode 2; for everyone else a
    // move changes just their own task bar.
    connect(f, &ToolFrame::layoutChanged, this, [this, frame] {
        if (frame && frame->isNeedSync(true) && isHost() && roomMode() == 2) emit m_events.layoutChanged(frame.data());
        updateTaskBarStatus();
    });
    // The extra test of w matters once the content is gone: matches would then accept a null
    // widget, and data without a sender must not go out under this frame's ids. The request
    // handler below does accept that case.
    connect(plugin, &IToolPlugin::dataSended, this, [this, frame, widget](QWidget* w, const QJsonObject& data) {
        if (frame && w && matches(widget, w) && frame->isNeedSync(false))
            emit m_events.dataChanged(frame.data(), frame->widgetId(), frame->pluginId(), data);
    });
    connect(plugin, &IToolPlugin::dataRequested, this, [this, frame, widget](QWidget* w, const QJsonObject& data) {
        if (frame && matches(widget, w)) returnDataRequested(frame.data(), data);
    });
    connect(f, &ToolFrame::reload, this, [widget] {
        if (auto* web = qobject_cast<ZUVWebWidget*>(widget.data())) web->reload();
    });
    connect(plugin, &IToolPlugin::parentWidgetAttrChanged, this,
            [this, frame, widget](QWidget* w, const QString& title, const QString& touchMode, float x, float y,
                                  float width, float height, int resizable, int minimizable, int maximizable,
                                  int reloadable, int minimized) {
                if (frame && matches(widget, w))
                    onParentWidgetAttrChanged(frame.data(), title, touchMode, x, y, width, height, resizable,
                                              minimizable, maximizable, reloadable, minimized);
            });
    // Exactly one of the two signals is wired. With byStarted the frame is announced as created
    // when the plug-in reports its start; without it the plug-in's visibility signal shows or
    // hides the frame and nothing is announced. Both need the widget alive, so neither uses
    // matches.
    if (byStarted) {
        connect(plugin, &IToolPlugin::started, this, [this, frame, widget](QWidget* w) {
            if (!frame || !widget || w != widget.data()) return;
            if (frame->isNeedSync(false)) emit m_events.created(frame.data());
            updateTaskBarStatus();
        });
    } else {
        connect(plugin, &IToolPlugin::widgetVisibled, this, [this, frame, widget](QWidget* w, bool visible) {
            if (!frame || !widget || w != widget.data()) return;
            frame->setVisible(visible);
            updateTaskBarStatus();
        });
    }
    connect(plugin, &IToolPlugin::sigShareBtnEvent, this, [this, frame, widget](QWidget* w, bool checked) {
        if (frame && frame->toolPlugin() && matches(widget, w)) shareButtonToggled(frame, widget, checked);
    });
}

// Fills in what the request leaves out and keeps what it gives. A request with neither id nor
// component is taken as bare content and wrapped: {"cmd":"onSomethingAdded","a":1} becomes
// {"data":{"a":1}} plus id, component, layout, type "add", changeMode "replace" and timestamp.
// With "id":"7" in it, the fields stay at the top level and the id remains "7". The frame must not
// be null; the time comes in as an argument and is written as decimal text.
QJsonObject MoreToolPanel::somethingAdded(const ToolFrame* frame, const QJsonObject& request, qint64 nowMs)
{
    QJsonObject copy = request;
    copy.remove(QStringLiteral("cmd"));
    QJsonObject result = copy.contains(QLatin1String("id")) || copy.contains(QLatin1String("component"))
                             ? copy
                             : QJsonObject{{QStringLiteral("data"), copy}};
    if (!copy.contains(QLatin1String("id"))) result.insert(QStringLiteral("id"), frame->widgetId());
    if (!copy.contains(QLatin1String("component"))) result.insert(QStringLiteral("component"), frame->pluginId());
    if (!copy.contains(QLatin1String("layout")))
        result.insert(QStringLiteral("layout"), layoutDataToJson(frame->layoutData()));
    if (!copy.contains(QLatin1String("type"))) result.insert(QStringLiteral("type"), QStringLiteral("add"));
    if (!copy.contains(QLatin1String("changeMode"))) result.insert(QStringLiteral("changeMode"), QStringLiteral("replace"));
    if (!copy.contains(QLatin1String("timestamp"))) result.insert(QStringLiteral("timestamp"), QString::number(nowMs));
    return result;
}

// A request is either a command or a typed one: once "cmd" is present, "type" is not looked at,
// even if the command is unknown. The command name is matched without regard to case, the types
// exactly. Whatever matches nothing is dropped without an answer.
void MoreToolPanel::returnDataRequested(ToolFrame* frame, const QJsonObject& request)
{
    if (!frame || !frame->toolPlugin()) return;
    if (request.contains(QLatin1String("cmd"))) {
        const QString cmd = request.value(QLatin1String("cmd")).toString();
        if (cmd.compare(QLatin1String("onSomethingAdded"), Qt::CaseInsensitive) != 0) return;
        const QJsonObject result = somethingAdded(frame, request, QDateTime::currentMSecsSinceEpoch());
        // The answer is a call of the page's own function, so only web content gets one.
        if (auto* web = qobject_cast<ZUVWebWidget*>(frame->centerWidget()))
            web->invokeJavaScript(QStringLiteral("onSomethingAdded"), compact(result));
        return;
    }
    if (!request.contains(QLatin1String("type"))) return;
    const QString type = request.value(QLatin1String("type")).toString();
    if (type == QLatin1String("onSomethingRemoved")) {
        // The order counts: the handler of removed still reads the frame's widget and plug-in ids,
        // and the handler of closed then gives the frame to onWidgetClosed.
        emit frame->removed();
        emit frame->closed();
    } else if (type == QLatin1String("onShowMinimize")) {
        frame->triggerClicked(QStringLiteral("btnMinimize"));
    } else if (type == QLatin1String("onShowMaximize")) {
        frame->triggerClicked(QStringLiteral("btnMaximize"));
    } else if (type == QLatin1String("onShowRestore")) {
        frame->triggerClicked(QStringLiteral("btnRestore"));
    } else if (type == QLatin1String("OpenImage")) {
        // The hook is optional; with none set the request does nothing.
        if (m_road.addBoardImage) m_road.addBoardImage(request.value(QLatin1String("path")).toString());
    }
}

// Changes only what the plug-in names: an empty string or -1 leaves that attribute as it is. As -1
// is the mark for "unchanged", it cannot be asked for as a coordinate.
void MoreToolPanel::onParentWidgetAttrChanged(ToolFrame* frame, const QString& title, const QString& touchMode,
                                              float x, float y, float width, float height, int resizable,
                                              int minimizable, int maximizable, int reloadable, int minimized)
{
    if (!frame || !frame->toolPlugin()) return;
    if (!title.isEmpty()) frame->setTitle(title);
    if (!touchMode.isEmpty()) {
        // The mode is recorded whatever its text; only "all" and "host" also act on the mask, and
        // another value leaves the mask as it was.
        frame->setProperty("wnd_touch_mode", touchMode);
        if (touchMode.compare(QLatin1String("all"), Qt::CaseInsensitive) == 0) {
            frame->setEnabled(true);
            if (QWidget* content = frame->centerWidget()) content->setEnabled(true);
            frame->setMaskVisible(false);
        } else if (touchMode.compare(QLatin1String("host"), Qt::CaseInsensitive) == 0) {
            // In "host" mode the mask stays off for the host, in room mode 1 and for frames
            // IsTipOpenType accepts. Anyone else gets it, unless the tool is local in the current
            // scene.
            if (isHost() || roomMode() == 1 || IsTipOpenType(frame))
                frame->setMaskVisible(false);
            else
                frame->setMaskVisible(!frame->isLocalTool(sceneName()));
        }
    }
    // One side given alone keeps the other: width 800 with height -1 resizes to 800 by
    // relHeight(). The move below treats x and y in the same way.
    if (width != -1 || height != -1)
        frame->resize(width == -1 ? frame->relWidth() : width, height == -1 ? frame->relHeight() : height);
    if (x != -1 || y != -1) frame->move(x == -1 ? frame->relX() : x, y == -1 ? frame->relY() : y);
    if (resizable != -1) frame->setResizable(resizable != 0);
    if (minimizable != -1) {
        frame->setMinimizable(minimizable != 0);
        frame->setMinimizableFromConf(minimizable != 0);
    }
    if (maximizable != -1) {
        frame->setMaximizable(maximizable != 0);
        frame->setMaximizableFromConf(maximizable != 0);
    }
    if (reloadable != -1) frame->setReloadable(reloadable != 0);
    // Only 1 acts; 0 does not restore a minimised frame. It comes last, so the size, place and
    // button settings of the same call are already in force.
    if (minimized == 1) frame->triggerClicked(QStringLiteral("btnMinimize"));
}

// Unchecking stops sharing at once. Checking goes through three gates, namely whether a share can
// start, whether the window has an id, and whether the user agrees to switch; a refusal at any of
// them unchecks the button again so that it does not show a share that never began. The caller has
// already tested the frame.
void MoreToolPanel::shareButtonToggled(QPointer<ToolFrame> frame, QPointer<QWidget>, bool checked)
{
    ConferenceManager* cm = ConferenceManager::getInstance();
    if (!checked) {
        cm->stopShare();
        return;
    }
    if (!cm->canStartShare()) {
        frame->updateBrowserShareBtn(false);
        return;
    }
    const quint64 window = frame->shareWindowId();
    if (window == 0) {  // not on the screen yet: nothing to share
        frame->updateBrowserShareBtn(false);
        return;
    }
    AppData* app = Singleton<AppData>::instance();
    // The question is put only when another window is being shared; checking the button of the
    // window already shared goes straight on.
    if (cm->isSelfSharing() && app->shareSource.id != window) {
        QPointer<MoreToolPanel> self(this);
        auto* ask = new CustomMessageDialog(m_road.mainWindow ? m_road.mainWindow() : nullptr);
        ask->setMessage(tr("Share Window"),
                        tr("Currently undergoing screen sharing, do you want to switch to this window for sharing"),
                        true);
        ask->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        const std::optional<int> answer = execHeapModal(ask);
        // The panel or the frame may be gone by the time the dialog returns. `this` cannot be
        // tested for that, hence self, and no member or frame may be touched before this line.
        if (!answer || !self || !frame) return;
        if (*answer != 1) {
            frame->updateBrowserShareBtn(false);
            return;
        }
    }
    // A first share builds the sharer's toolbar panel; a switched one keeps the panel it has.
    if (!cm->isSelfSharing()) MeetingShareManagerMac::setAppShareIndex(unsigned(window));
    // The source is complete before startAppShare and the update signal, so whatever reads it from
    // then on finds this window and not the previous one.
    app->shareSource.type = 1;
    app->shareSource.id = window;
    // The computer's sound goes along only when the user ticked it for this share, in the selection;
    // the frame goes round this window from the start, not round an earlier share's place.
    app->shareSource.shareComputerSound = false;
    app->shareSource.rect = MacWindowPicker::getWindowBounds(std::uint32_t(window));
    // The window's number travels in a pointer-typed argument; it is not an address.
    cm->startAppShare(reinterpret_cast<void*>(quintptr(window)));
    if (QUIService* ui = QUIService::getInstance()) emit ui->SgnUpdateShareInfo();
    // The frame's timer is used again for each share, so the previous watch is disconnected first;
    // otherwise its handler, holding the older window id, would run beside the new one.
    if (QTimer* timer = frame->shareTimer()) {
        timer->stop();
        timer->disconnect(this);
        timer->start(2000);
        // Each tick compares the shared window with the one captured here. If window 42 was shared
        // and the user switches to 57, the next tick of 42's frame sees the other id, unchecks its
        // button and stops the timer. A button already unchecked just ends the watch.
        connect(timer, &QTimer::timeout, this, [frame, window, timer] {
            if (!frame) return;
            AppData* app = Singleton<AppData>::instance();
            const bool sharing = ConferenceManager::getInstance()->isSelfSharing() && app->shareSource.id == window;
            if (frame->getBrowserCheckBtnStatus() && sharing) return;
            if (frame->getBrowserCheckBtnStatus()) frame->updateBrowserShareBtn(false);
            timer->stop();
        });
    }
}
