// Tool windows by id: creation for received tools and the video manager's windows, removal with its
// announcement, layouts, the task bar menu's actions and the bulk closes.
#include <QAction>

#include "BreakoutCoordinator.h"
#include "LayoutJson.h"
#include "MeetingDialog.h"
#include "MoreToolPanel.h"
#include "SideTaskbar.h"
#include "ToolAvailability.h"
#include "ToolPluginMgr.h"
#include "UiConstants.h"

bool MoreToolPanel::IsTipOpenType(const ToolFrame* frame) const
{
    return frame && frame->isTipOpenType(sceneName());
}

// m_closeAllowed is narrower than setClosable. In room mode 1 a participant's copy of the host's
// tool is movable and closable here, but m_closeAllowed stays false unless the tool is local;
// onRecvToolRemoved sets it before closing. In other modes such a copy is also fixed in place,
// unless it opens as a tip.
void MoreToolPanel::updateWidgetProperty(ToolFrame* frame) const
{
    if (!frame) return;
    const bool host = isHost();
    const bool local = frame->isLocalTool(sceneName());
    bool movable = true;
    if (!host && roomMode() != 1) movable = local || IsTipOpenType(frame);
    frame->setMovable(movable);
    frame->setClosable(movable);
    frame->m_closeAllowed = host || local;
}

ToolWidget* MoreToolPanel::create(const QString& widgetId, const QString& pluginId, QWidget* content,
                                  const QPoint* pos, const QJsonObject& json)
{
    return createFrame(widgetId, pluginId, content, pos, json);
}

// Returns null, with nothing registered, when the plug-in is unknown or makes no content. It does
// not look for an existing window: a second one with the same id would take over the map entry, so
// look with findFrame first, as openToolPlugin does.
ToolFrame* MoreToolPanel::createFrame(const QString& widgetId, const QString& pluginId, QWidget* content,
                                      const QPoint* pos, const QJsonObject& json)
{
    log(2, QStringLiteral("[%1]in:widget id:%2, plugin id:%3").arg(QStringLiteral("create"), widgetId, pluginId));
    const auto plugin = m_registry->find(pluginId);
    if (!plugin) return nullptr;
    log(2, QStringLiteral("[%1]start create content widget, widget id:%2.").arg(QStringLiteral("create"), widgetId));
    // Noted before content may be filled in below, because afterwards an owner's view and a page
    // made here look the same. It decides later whether closing gives the content back.
    const bool handedIn = content != nullptr;
    if (!content) content = plugin->createWidget(QSize(0, 0), true);
    if (!content) return nullptr;

    IToolPlugin::Config cfg;
    bool known = false;
    if (!json.isEmpty()) {
        // An h5 window starts from the registry's configuration, and the message's layout is then
        // read over it.
        if (pluginId.compare(QLatin1String("h5"), Qt::CaseInsensitive) == 0)
            if (const auto h5 = m_registry->find(QStringLiteral("h5"))) cfg = h5->m_config;
        if (json.contains(QLatin1String("layout"))) {
            jsonToLayoutData(json.value(QLatin1String("layout")).toObject(), cfg.layout);
            known = true;
        }
        const QJsonObject data = json.value(QLatin1String("data")).toObject();
        if (data.contains(QLatin1String("modes"))) jsonToModes(data, cfg.modes);
    }
    // Only a message with a "layout" counts as a configuration of its own; otherwise cfg is
    // replaced whole by GetPluginConfig's, where an empty id means that none was found.
    if (!known) {
        cfg = GetPluginConfig(widgetId, pluginId);
        known = !cfg.id.isEmpty();
    }
    cfg.type = plugin->m_config.type;
    const IToolPlugin::Config::Layout* layout = known ? &cfg.layout : nullptr;
    ToolFrame* frame = nullptr;
    if (roomMode() == 2)
        frame = new ToolFrame(plugin.data(), cfg, m_road.contentWidget ? m_road.contentWidget() : nullptr, layout,
                              widgetId, false);
    else
        frame = new MeetingToolWidget(plugin.data(), cfg, nullptr, layout, widgetId);
    frame->m_contentHandedIn = handedIn;
    if (pos) frame->move(*pos);
    frame->setCenterWidget(content);
    const bool host = isHost();
    // With a known layout a button is switched on here only for a host and only if the layout
    // permits it. A size counts only when both sides are set: width 800 with height 0 leaves the
    // frame's size alone.
    if (known) {
        if (cfg.layout.maximizable) frame->setMaximizable(host);
        if (cfg.layout.minimizable) frame->setMinimizable(host);
        if (cfg.layout.refreshable) frame->setReloadable(host);
        if (cfg.layout.width > 0 && cfg.layout.height > 0) frame->resize(cfg.layout.width, cfg.layout.height);
    } else {
        frame->setMaximizable(host);
        frame->setMinimizable(host);
        frame->setReloadable(host);
    }
    frame->updateTitle(host || roomMode() == 1);
    updateWidgetProperty(frame);
    // Keyed by the frame's own id, which onWidgetClosed uses to find the entry again.
    m_toolWidgets.insert(frame->widgetId(), frame);
    connectPlugin2Widget(plugin.data(), frame, content, false);
    log(2, QStringLiteral("[%1]out:widget id:%2, plugin id:%3").arg(QStringLiteral("create"), widgetId, pluginId));
    return frame;
}

// Only a host announces the removal, and with existingOnly just when a window is there. component
// names the tool in the announcement when no window can.
void MoreToolPanel::removeToolWidget(const QString& widgetId, bool send, bool existingOnly, const QString& component)
{
    log(2, QStringLiteral("[%1], widget id:%2, need send freelayout:%3.")
               .arg(QStringLiteral("removeToolWidget"), widgetId)
               .arg(send ? 1 : 0));
    ToolFrame* frame = findFrame(widgetId, QString());
    if (send && isHost()) {
        if (!existingOnly || frame)
            emit m_events.removed(frame, widgetId, frame ? frame->pluginId() : component);
    }
    if (frame) {
        // A page the tool made goes with its window; a view handed in goes back to its owner.
        if (frame->m_contentHandedIn) frame->removeCenterWidget();
        // Called directly, not through close(), so m_closeAllowed is not consulted here. It may
        // also open a tool held back at the HTML5 limit, now that a window is free.
        onWidgetClosed(frame);
    } else {
        log(5, QStringLiteral("[%1], not find widget, widget id:%2.").arg(QStringLiteral("removeToolWidget"), widgetId));
    }
    updateTaskBarStatus();
    log(2, QStringLiteral("[%1] end.").arg(QStringLiteral("removeToolWidget")));
}

void MoreToolPanel::changeToolWidgetLayout(const QString& widgetId, const QJsonObject& json)
{
    Layout layout;
    // Starts from the window's present layout, so that a json naming only some values is read over
    // the current ones and not over defaults.
    if (ToolFrame* frame = findFrame(widgetId, QString())) layout = frame->layoutData();
    jsonToLayoutData(json, layout);
    changeToolWidgetLayout(widgetId, layout);
}

void MoreToolPanel::changeToolWidgetLayout(const QString& widgetId, Layout& layout)
{
    ToolFrame* frame = findFrame(widgetId, QString());
    // With no window under this id the layout is not dropped: it goes out as a signal under the
    // "camera" name.
    if (!frame) {
        log(5, QStringLiteral("[%1], not find widget, widget id:%2.")
                   .arg(QStringLiteral("changeToolWidgetLayout"), widgetId));
        emit m_events.videoLayoutChanged(QStringLiteral("camera"), widgetId, layoutDataToJson(layout));
        return;
    }
    frame->setLayoutEx(layout);
    if (frame->pluginId() == QLatin1String("camera")) frame->setMovable(layout.movable);
    emit frame->layoutChanged();
}

// layout is left as it came when neither a window nor the plug-in is found, so the caller must set
// it beforehand.
void MoreToolPanel::toolWidgetLayout(const QString& widgetId, const QString& pluginId, Layout& layout) const
{
    if (ToolFrame* frame = findFrame(widgetId, pluginId)) {
        layout = frame->layoutData();
    } else if (const auto plugin = m_registry->find(pluginId)) {
        layout = plugin->m_config.layout;
    }
}

void MoreToolPanel::resizeToolWidgets()
{
    for (const auto& frame : m_toolWidgets)
        if (frame && !frame->canMoveOut()) frame->updateGeometry();
}

bool MoreToolPanel::hasWidgetMinimized() const
{
    for (const auto& frame : m_toolWidgets)
        if (frame && frame->isMinimized()) return true;
    return false;
}

void MoreToolPanel::setTaskbarVisible(bool visible)
{
    log(3, QStringLiteral("[%1],in. visible:%2").arg(QStringLiteral("setTaskbarVisible")).arg(visible ? 1 : 0));
    SideTaskbar* bar = sideTaskbar();
    if (!bar) return;
    // With meetingPlugins on, the bar shows for a host in any mode and for everyone in mode 1.
    // Without it mode 2 is required as well, which leaves only the host there: a host in mode 1
    // then gets no bar.
    bool show = isHost() || roomMode() == 1;
    if (!(m_road.meetingPlugins && m_road.meetingPlugins())) show = show && roomMode() == 2;
    log(3, QStringLiteral("[%1], set sidebar visible:%2.").arg(QStringLiteral("setTaskbarVisible")).arg(show ? 1 : 0));
    bar->setVisible(show);
    bar->raise();
}

void MoreToolPanel::onTaskbarMenuClicked(QAction* action)
{
    if (!action) return;
    const QString id = action->property("id").toString();
    log(3, QStringLiteral("[%1],widget id:%2.").arg(QStringLiteral("onTaskbarMenuClicked"), id));
    if (id == QLatin1String("expand_all")) {
        restoreToolWidgets(0);
        return;
    }
    if (id == QLatin1String("collapse_all")) {
        collapseAllToolWidgets();
        return;
    }
    // Looked up again by id, since the window may have closed while the menu was open. One
    // restored in the meantime is only shown and raised, and nothing is announced for it.
    if (ToolFrame* frame = findFrame(id, QString())) {
        if (frame->isMinimized()) {
            frame->activate();
            if (isHost()) emit m_events.layoutChanged(frame);
        } else {
            frame->setVisible(true);
            frame->raise();
        }
    }
    updateTaskBarStatus();
}

QWidget* MoreToolPanel::getCloudDiskWidget()
{
    return cloudDiskDialog();
}

void MoreToolPanel::showBreakoutRoomDlg()
{
    log(3, QStringLiteral("[%1]").arg(QStringLiteral("showBreakoutRoomDlg")));
    // The breakout room dialog of the meeting window shows on this request; the group discussion's
    // new-feature mark goes with every showing (onBreakoutRoomShown).
    emit BreakoutCoordinator::instance()->SgnShowBreakoutRoomDlg();
}

void MoreToolPanel::onBreakoutRoomShown()
{
    if (m_road.unflagNewFeature) m_road.unflagNewFeature(GROUP_DISCUSSION_TOOL_ID);
}

void MoreToolPanel::onSendOpenPlugin(const QJsonObject& json)
{
    if (isHost()) emit m_events.toolAdded(json);
}

// Works in two steps, because a handler of closed may change m_toolWidgets and would invalidate
// the iterator of a running loop. The entries are taken out first and the signals sent afterwards;
// the weak pointers skip a frame that an earlier handler deleted.
void MoreToolPanel::closeLocalToolWidget()
{
    const QString scene = sceneName();
    QList<QPointer<ToolFrame>> taken;
    for (auto it = m_toolWidgets.begin(); it != m_toolWidgets.end();) {
        if (*it && (*it)->isLocalTool(scene) && (*it)->canOpenByHostOnly()) {
            taken.append(*it);
            it = m_toolWidgets.erase(it);
        } else {
            ++it;
        }
    }
    for (const auto& frame : taken)
        if (frame) emit frame->closed();
}

void MoreToolPanel::closeAllFreemoveWidget()
{
    QList<QPointer<ToolFrame>> taken;
    for (auto it = m_toolWidgets.begin(); it != m_toolWidgets.end();) {
        const QString id = *it ? (*it)->pluginId() : QString();
        // Camera and share windows stay open even if they can move out. An entry whose frame is
        // gone fails the first test and stays in the map; clearToolWidgets drops those.
        if (*it && (*it)->canMoveOut() && id != QLatin1String("camera") && id != QLatin1String("share")) {
            taken.append(*it);
            it = m_toolWidgets.erase(it);
        } else {
            ++it;
        }
    }
    for (const auto& frame : taken)
        if (frame) emit frame->closed();
}
