// Opening tools: from the tool box, the note menu, pages and menus; web tools through their hosting
// plug-in, library tools directly, singletons activated, the HTML5 window limit.
#include <QApplication>
#include <QJsonDocument>
#include <QUuid>

#include "BreakoutCoordinator.h"
#include "LayoutJson.h"
#include "MeetingDialog.h"
#include "ZUVWebWidget.h"
#include "MoreToolPanel.h"
#include "QUIService.h"
#include "ToolAvailability.h"
#include "ToolPluginMgr.h"
#include "util/Utils.h"

namespace {

// Ignores case, unlike the plain == tests on tool ids elsewhere, so "Host" and "host" both match.
bool isText(const QString& value, const char* word)
{
    return value.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// An unset callback gives an empty string; calling it directly would throw.
QString text(const std::function<QString()>& f)
{
    return f ? f() : QString();
}

}  // namespace

// Counts open frames by the type of the plug-in that drives them, not by the tool's own
// configuration. Empty entries and frames without a plug-in are skipped.
int MoreToolPanel::getHtmlPaneToolCount() const
{
    int n = 0;
    for (const auto& frame : m_toolWidgets)
        if (frame && frame->toolPlugin() && frame->toolPlugin()->m_config.type == 0) ++n;
    return n;
}

// The limit is itself refused: with the fallback of 10, nine open windows allow one more and ten
// do not.
bool MoreToolPanel::htmlLimitReached() const
{
    const int limit = m_road.h5MaxCount ? m_road.h5MaxCount() : 10;
    return getHtmlPaneToolCount() >= limit;
}

// True means the caller must stop. The warning is shown only if an ask callback is set, but the
// refusal holds either way.
bool MoreToolPanel::refusedAtHtmlLimit()
{
    if (!htmlLimitReached()) return false;
    const QString text = tr("The H5 widget has been opened too more");
    if (m_road.ask)
        m_road.ask(m_road.mainWindow ? m_road.mainWindow() : nullptr, QApplication::translate("QApplication", "Warning"),
                   text, false);
    return true;
}

// Opens a tool of any kind. openTool first starts the web tools and hands back their
// configuration; the two page dialogs are then handled here, and last come library tools and
// singletons that are already open. startText reaches library tools only, because web tools get
// the start text that openTool builds.
void MoreToolPanel::openToolWidget(const QString& toolId, const QString* startText, bool asWindow)
{
    if (refusedAtHtmlLimit()) return;
    const IToolPlugin::Config cfg = openTool(toolId, asWindow);
    if (cfg.type == 3 && (toolId == QLatin1String("CloudDrive") || toolId == QLatin1String("ResCenter"))) {
        if (MeetingDialog* dialog = toolId == QLatin1String("CloudDrive") ? cloudDiskDialog() : resCenterDialog()) {
            dialog->setReloadable(cfg.layout.refreshable);
            // Only a dialog that was hidden is centred and reported to analytics; one already on
            // screen is just restored or raised, so repeated clicks do not count as new openings.
            if (!dialog->isVisible()) {
                dialog->show();
                dialog->raise();
                setDialogCenter(dialog, m_road.mainWindow ? m_road.mainWindow() : nullptr);
                if (m_road.analytics)
                    m_road.analytics(QStringLiteral("com_meeting_add_component"), cfg.id, cfg.component);
            }
            if (dialog->isMinimized())
                dialog->showNormal();
            else
                dialog->raise();
            // Applied on every opening, so a dialog the user has resized goes back to this size.
            dialog->resize(QSize(720, 640));
        }
    }
    const auto plugin = m_registry->find(toolId);
    if (plugin) {
        // A windowless tool has no frame to look for, so it is started each time. Others are
        // started only when findFrame finds nothing to activate.
        if (plugin->m_config.windowless) {
            plugin->start(startText);
        } else if (ToolFrame* open = findFrame(cfg.singletonId, toolId)) {
            open->activate();
        } else {
            plugin->start(startText);
        }
    } else if (cfg.singleton) {
        // Reached by web tools, which are not in the registry as plug-ins. When openTool declined
        // to start a second copy of a singleton, this brings the existing window forward.
        if (ToolFrame* open = findFrame(cfg.singletonId, toolId)) open->activate();
    }
}

// Starts types 2 and 4 through a hosting plug-in and returns the configuration whether or not
// anything was started, since openToolWidget still needs its type and singleton fields. An id
// without a custom configuration gives a default Config.
IToolPlugin::Config MoreToolPanel::openTool(const QString& toolId, bool asWindow)
{
    if (!m_registry->isCustomConfig(toolId)) return IToolPlugin::Config();
    const IToolPlugin::Config cfg = m_registry->customConfig(toolId);
    // Type 4 runs in the "browser" plug-in and type 2 in "h5". Without the host nothing below is
    // reached, not even the menu entries such as "setting".
    const auto host = m_registry->find(cfg.type == 4 ? QStringLiteral("browser") : QStringLiteral("h5"));
    if (!host) return cfg;
    if (cfg.type != 2 && cfg.type != 4) return cfg;

    const IToolPlugin::Config::Layout& l = cfg.layout;
    // These keys describe the window to the hosting plug-in. The branches below may overwrite some
    // of them, as insert replaces an existing key: DiceBeta ends up with width 0.2 and x 0.05
    // whatever its layout says.
    QJsonObject start{{"title", cfg.title},
                      {"width", double(l.width)},
                      {"height", double(l.height)},
                      {"x", double(l.left)},
                      {"y", double(l.top)},
                      {"resizable", l.scalable},
                      {"minimizable", l.minimizable},
                      {"maximizable", l.maximizable},
                      {"reloadable", l.refreshable},
                      {"touchMode", cfg.touchMode},
                      {"local", cfg.local},
                      {"singletonId", cfg.singletonId},
                      {"PluginId", cfg.id},
                      {"isWindow", cfg.local || asWindow}};
    QString url = m_road.replaceUrl ? m_road.replaceUrl(cfg.url) : cfg.url;
    const QString appId = text(m_road.moxAppId);
    QString route, server = text(m_road.meetingToolsServer);
    if (toolId == QLatin1String("TextCollabor")) {
        start.insert("touchMode", "all");
        route = QStringLiteral("text");
        server = text(m_road.marketServer);
    } else if (toolId == QLatin1String("DiceBeta") || toolId == QLatin1String("ClockBeta")) {
        const bool dice = toolId == QLatin1String("DiceBeta");
        start.insert("touchMode", "host");
        route = dice ? QStringLiteral("dice") : QStringLiteral("timer");
        start.insert("width", 0.2);
        start.insert("height", 0.4);
        start.insert("x", dice ? 0.05 : 0.3);
        start.insert("y", 0.1);
    } else if (toolId == QLatin1String("setting")) {
        // This and the next three ids are menu commands rather than pages: they trigger their
        // action and return before any window is started.
        if (QUIService* ui = QUIService::getInstance()) emit ui->settingBtnClicked(0);
        return cfg;
    } else if (toolId == QLatin1String("live_link_id")) {
        if (QUIService* ui = QUIService::getInstance()) emit ui->showApplyJoinViewMenuClicked();
        return cfg;
    } else if (toolId == QLatin1String("help_id")) {
        if (QUIService* ui = QUIService::getInstance()) ui->onHelpBtnClicked();
        return cfg;
    } else if (toolId == QLatin1String("group_discussion_id")) {
        showBreakoutRoomDlg();
        emit BreakoutCoordinator::instance()->SgnShowBreakoutRoomBtn(isHost());
        return cfg;
    }
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Server and route matter only when the configuration has no address. DiceBeta then gets
    // server + "/?mox-app-id=A&uuid=U#/dice" for app id A and uuid U. The three-argument arg()
    // substitutes in one pass, so a percent sign inside appId is not taken for a placeholder.
    if (url.isEmpty()) url = server + QStringLiteral("/?mox-app-id=%1&uuid=%2#/%3").arg(appId, uuid, route);
    // These two ids replace even a configured address, so the test must come after the url has
    // been settled.
    if (isText(toolId, "ResCenter"))
        url = text(m_road.marketServer) + QStringLiteral("/#/resources");
    else if (isText(toolId, "CloudDrive"))
        url = text(m_road.cloudDriveServer) + QStringLiteral("/?mox-app-id=%1").arg(appId);
    start.insert("url", url);
    // A singleton that is already open is not started again; openToolWidget activates its frame
    // from the returned configuration.
    if (cfg.singleton && findFrame(cfg.singletonId, QString())) return cfg;
    const QString startText = QString::fromUtf8(QJsonDocument(start).toJson(QJsonDocument::Compact));
    // The pointer refers to a local string and is valid only until this method returns.
    host->start(&startText);
    if ((cfg.local || start.value("isWindow").toBool()) && m_road.analytics)
        m_road.analytics(QStringLiteral("com_meeting_add_component"), cfg.id, cfg.component);
    return cfg;
}

// Restoring a minimised frame changes the layout, so the host announces it; a frame that is merely
// raised is not announced. The task bar is refreshed even for a null frame.
void MoreToolPanel::activateToolWidget(ToolFrame* frame)
{
    if (frame) {
        if (frame->isMinimized()) {
            frame->activate();
            if (isHost()) emit m_events.layoutChanged(frame);
        } else {
            frame->show();
            frame->raise();
        }
    }
    updateTaskBarStatus();
}

// A window that is not a ToolFrame casts to null, which leaves only the task bar refresh.
void MoreToolPanel::activateToolWidget(ToolWidget* window)
{
    activateToolWidget(dynamic_cast<ToolFrame*>(window));
}

// Wraps a widget that a plug-in has just shown in a frame of the panel. It works as a slot only:
// the plug-in is taken from sender(), so a plain call finds none and returns. What the frame
// should look like is read from the widget's dynamic properties, which must be set before the
// signal is emitted.
void MoreToolPanel::onWidgetShowed(QWidget* widget)
{
    auto* plugin = qobject_cast<IToolPlugin*>(sender());
    if (!plugin || !widget) return;
    // The singleton id comes first, so a singleton's frame is given an id that stays the same
    // between openings; the web control's id serves the rest.
    QString widgetId = widget->property("singletonId").toString();
    if (widgetId.isEmpty()) widgetId = widget->property("webCtrlId").toString();
    const QVariant windowFlag = widget->property("isWindow");
    const bool asWindow = windowFlag.isValid() && windowFlag.toBool();

    IToolPlugin::Config cfg;
    bool hasLayout = false;
    const QString pluginConfig = widget->property("pluginConfig").toString();
    if (!pluginConfig.isEmpty()) {
        // The component's own plug-in supplies the base, and the layout and modes sent with the
        // widget are then written over it.
        if (const auto base = m_registry->find(widget->property("componentName").toString())) cfg = base->m_config;
        const QJsonObject o = QJsonDocument::fromJson(pluginConfig.toUtf8()).object();
        if (o.contains(QLatin1String("layout"))) {
            jsonToLayoutData(o.value(QLatin1String("layout")).toObject(), cfg.layout);
            hasLayout = true;
        }
        const QJsonObject data = o.value(QLatin1String("data")).toObject();
        if (data.contains(QLatin1String("modes"))) jsonToModes(data, cfg.modes);
        if (cfg.layout.layer.isEmpty()) cfg.layout.layer = QStringLiteral("layer_tools_id");
    }
    const QString configured = widget->property("PluginId").toString();
    // The stored configuration is a fallback for widgets that brought no layout. It replaces cfg
    // as a whole, including modes read above.
    if (!hasLayout && !configured.isEmpty() && m_registry->isCustomConfig(configured)) {
        const IToolPlugin::Config c = m_registry->customConfig(configured);
        const QString mode = c.visibleMode;
        // With visibleMode "host", for instance, a participant who is not the host is not given
        // this configuration, and the frame is built with a null layout.
        const bool accepted = isText(mode, "all") || (isHost() ? isText(mode, "host") : isText(mode, "non_host"));
        if (accepted) {
            cfg = c;
            hasLayout = true;
        }
    }
    const QVariant local = widget->property("local");
    if (local.isValid() && local.toBool()) cfg.local = true;

    ToolFrame* frame = nullptr;
    const IToolPlugin::Config::Layout* layout = hasLayout ? &cfg.layout : nullptr;
    // Mode 2 places frames inside the content widget; other modes get a MeetingToolWidget without
    // a parent.
    if (roomMode() == 2)
        frame = new ToolFrame(plugin, cfg, m_road.contentWidget ? m_road.contentWidget() : nullptr, layout, widgetId,
                              asWindow);
    else
        frame = new MeetingToolWidget(plugin, cfg, nullptr, layout, widgetId);
    // An unset property reads as empty text while a stored false reads as "false", so the test
    // tells "not given" from "no" and leaves the frame's own setting alone in the first case.
    if (!widget->property("minimizable").toString().isEmpty())
        frame->setMinimizable(widget->property("minimizable").toBool());
    if (!widget->property("maximizable").toString().isEmpty())
        frame->setMaximizable(widget->property("maximizable").toBool());
    updateWidgetProperty(frame);
    frame->m_closeAllowed = true;
    frame->setCenterWidget(widget);
    // Stored under the id the frame reports, which is also the one logged; an entry with the same
    // id is replaced.
    m_toolWidgets.insert(frame->widgetId(), frame);
    log(3, QStringLiteral("[%1]:widget id:%2, plugin id:%3")
               .arg(QStringLiteral("onWidgetShowed"), frame->widgetId(), plugin->m_config.id));
    connectPlugin2Widget(plugin, frame, widget, true);
    if (roomMode() == 1) {
        // Centred after show(); the other modes leave placement to updateView().
        frame->show();
        setWidgetCenter(frame, m_road.mainWindow ? m_road.mainWindow() : nullptr);
    } else {
        frame->updateView();
    }
}

// The cloud drive and the resource centre: pages in dialogs of the panel's own, made on first use.
MeetingDialog* MoreToolPanel::pageDialog(bool cloudDrive)
{
    // The slot is a QPointer held by reference: it turns null when the dialog is destroyed, and
    // the next call then builds a new one.
    QPointer<MeetingDialog>& slot = cloudDrive ? m_cloudDrive : m_resCenter;
    if (slot) return slot;
    auto* page = new ZUVWebWidget(nullptr, QString(), QString(), QSize(720, 640));
    page->setWebCtrlId(cloudDrive ? QStringLiteral("cloud_drive_id") : QStringLiteral("res_repository_id"));
    page->setWebCtrlComponent(cloudDrive ? QStringLiteral("cloud_drive") : QStringLiteral("res_repository"));
    if (cloudDrive) page->setAcceptDrops(true);
    page->loadUrl(cloudDrive ? text(m_road.cloudDriveServer) + QStringLiteral("/?mox-app-id=%1").arg(text(m_road.moxAppId))
                             : text(m_road.marketServer) + QStringLiteral("/#/resources"));
    // The context must stay "MeetingChatView", because translations are looked up by context and
    // text together.
    const QString title = cloudDrive ? QCoreApplication::translate("MeetingChatView", "CloudDrive")
                                     : QCoreApplication::translate("MeetingChatView", "ResCenter");
    auto* dialog = new MeetingDialog(page, title, m_road.mainWindow ? m_road.mainWindow() : nullptr);
    slot = dialog;
    if (cloudDrive)
        dialog->setCloudDriveWndStyle();
    else
        dialog->setResCenterWndStyle();
    connect(dialog, &MeetingDialog::Reload, page, &ZUVWebWidget::reload);
    // Calls from the page go straight to the bridge; the guarded pointer keeps a destroyed page
    // from being passed on as the caller.
    QPointer<ZUVWebWidget> guarded(page);
    connect(page, &ZUVWebWidget::sigJsCalled, this,
            [this, guarded](const QString& method, const QJsonObject& data, const QString& callbackId) {
                if (guarded && m_road.bridge) m_road.bridge(method, data, callbackId, guarded.data());
            });
    dialog->resize(QSize(720, 640));
    return dialog;
}

MeetingDialog* MoreToolPanel::cloudDiskDialog()
{
    return pageDialog(true);
}

MeetingDialog* MoreToolPanel::resCenterDialog()
{
    log(3, QStringLiteral("[%1]").arg(QStringLiteral("getResCenterWidget")));
    return pageDialog(false);
}

// The last argument asks for a window of its own, which openTool passes on as isWindow.
void MoreToolPanel::onMyNoteMenuClicked()
{
    openToolWidget(QStringLiteral("note_id"), nullptr, true);
}
