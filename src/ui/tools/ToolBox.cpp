// The tool box: construction, the tool configuration, the grid of tool buttons, icons and the
// new-feature marks.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QPainter>
#include <QSpacerItem>
#include <QStyleOption>
#include <QStandardPaths>
#include <QToolButton>
#include <QUrl>
#include <utility>

#include "ApplyJoinService.h"
#include "AppConfig.h"
#include "AppData.h"
#include "BreakoutCoordinator.h"
#include "BundleInfo.h"
#include "MoreToolPanel.h"
#include "QMeetingService.h"
#include "QUIService.h"
#include "SideTaskbar.h"
#include "ToolAvailability.h"
#include "ToolPluginMgr.h"
#include "UiConstants.h"
#include "util/MacWidgetHelper.h"
#include "util/Singleton.h"
#include "util/Utils.h"
#include "window/TranslucentWindow.h"

namespace {

bool isText(const QString& value, const char* word)
{
    return value.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

}  // namespace

// The parameter road is moved from in the initialiser list, so the body reads m_road. No button is
// made here: the grid stays empty, and is not yet the panel's layout, until initWidgets runs.
MoreToolPanel::MoreToolPanel(QWidget* parent, ToolHostRoad road, ToolPluginMgr* registry)
    : ClassroomToolPanel(parent), m_road(std::move(road)), m_registry(registry ? registry : toolPluginMgr())
{
    setToolFrameRoad({m_road.roomMode, m_road.meetingPlugins, m_road.log});
    setObjectName(QStringLiteral("MoreToolPanel"));
    m_mainGrid = new QGridLayout;
    if (m_road.meetingPlugins && m_road.meetingPlugins()) m_mainGrid->setSizeConstraint(QLayout::SetFixedSize);
    zuv::platform::makeTranslucentWindow(this, 8);
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    if (QUIService* ui = QUIService::getInstance()) {
        connect(ui, &QUIService::openNoteMenuClicked, this, &MoreToolPanel::onMyNoteMenuClicked);
        connect(ui, &QUIService::shareViewMiniBtnClicked, this, &MoreToolPanel::onShareToolWidgetMinimized);
        // Text that is no JSON object, or an empty one, opens nothing, but the task bar is still
        // brought up to date.
        connect(ui, &QUIService::SgnOpenPluginClicked, this, [this](const QString& json) {
            const QJsonObject o = QJsonDocument::fromJson(json.toUtf8()).object();
            if (!o.isEmpty()) openOfferedTool(o);
            updateTaskBarStatus();
        });
    }
    // Queued, so the dialog work starts from the event loop after the code that emitted the signal
    // has returned.
    connect(BreakoutCoordinator::instance(), &BreakoutCoordinator::SgnShowBreakoutRoomDlg, this,
            &MoreToolPanel::onBreakoutRoomShown, Qt::QueuedConnection);
    if (QMeetingService* meeting = QMeetingService::getInstance())
        connect(meeting, &QMeetingService::liveStatusChanged, this, [this](int status) {
            if (auto* b = findChild<QToolButton*>(QStringLiteral("live_link"))) b->setEnabled(status == 1);
        }, Qt::QueuedConnection);
    // The live-link button's badge: waiting link requests (the admission hub's object tells).
    if (auto* admission = dynamic_cast<QObject*>(ApplyJoinService::getInstance());
        admission && admission->metaObject()->indexOfSignal("sig_updateBadge(QString)") >= 0)
        connect(admission, SIGNAL(sig_updateBadge(QString)), this, SLOT(onApplyJoinBadge(QString)));
    // The bar may not exist yet at this point. m_connectedTaskbar remembers which bar has its
    // click connected, so that later code can tell a connected bar from a new one.
    if (SideTaskbar* bar = sideTaskbar()) {
        m_connectedTaskbar = bar;
        connect(bar, &SideTaskbar::clicked, this, &MoreToolPanel::showTaskbarMenu);
    }
    ReloadStyleSheet(this, QSS_PATH_FORMAT.arg(QLatin1String(metaObject()->className())),
                     Singleton<AppData>::instance()->getDpiFromDeviceCaps());
    LoadPluginsFromJson();
    // Published last, once the tool list is loaded, so whoever reaches the panel through the hub
    // finds the registry filled.
    ToolPanelHub::setInstance(this);
}

MoreToolPanel::~MoreToolPanel()
{
    log(3, QStringLiteral("[%1]").arg(QStringLiteral("~MoreToolPanel")));
    // Another panel may have installed itself meanwhile; its entry must survive this one's end.
    if (ToolPanelHub::getInstance() == this) ToolPanelHub::setInstance(nullptr);
    // A window that may move out of the meeting window is a window of its own, no child of it: it
    // goes with the panel, with what it shows, as a class's windows go with the meeting window.
    const QMap<QString, QPointer<ToolFrame>> frames = std::exchange(m_toolWidgets, {});
    // The loop walks a map already taken out of m_toolWidgets, so a frame whose deletion calls
    // back into the panel finds no entries and cannot disturb the iteration. Frames with a parent
    // are left for that parent to delete.
    for (const QPointer<ToolFrame>& frame : frames)
        if (frame && !frame->parent()) delete frame.data();
    // Plug-ins outlive the panel (a library's root object is the same for every load): none keeps
    // it as its host, and the next meeting window's panel connects them again. Those a tool list
    // fetched meanwhile left out too: a later list brings the same object back.
    for (const QPointer<IToolPlugin>& plugin : std::as_const(m_hostedPlugins)) {
        // A plug-in that another panel has taken over has a different handler by now, and its host
        // and flag must stay as they are.
        if (!plugin || plugin->m_pEventHandler != this) continue;
        plugin->m_pEventHandler = nullptr;
        // This panel's own signal connections end with it as a QObject; clearing the flag is what
        // lets the next initWidgets connect the plug-in again.
        plugin->m_bConnected = false;
    }
}

// Its style sheet's rounded plate: a translucent window gets no background painted for it, and
// with a compositor nothing else paints under the buttons.
void MoreToolPanel::paintEvent(QPaintEvent*)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

void MoreToolPanel::log(int level, const QString& text) const
{
    if (m_road.log) m_road.log(level, text);
}

bool MoreToolPanel::isHost() const
{
    // The callbacks of the road may be empty. Without this one the local user counts as no host,
    // and roomMode falls back to 1, the meeting.
    return m_road.isHost && m_road.isHost();
}

int MoreToolPanel::roomMode() const
{
    return m_road.roomMode ? m_road.roomMode() : 1;
}

QString MoreToolPanel::sceneName() const
{
    return ::sceneName(roomMode());
}

QString MoreToolPanel::breakoutSceneName() const
{
    return m_road.inBreakoutRoom && m_road.inBreakoutRoom() ? QStringLiteral("group") : QStringLiteral("conference");
}

SideTaskbar* MoreToolPanel::sideTaskbar() const
{
    // When the road has a callback its answer is final: a null from it does not lead to the search
    // below.
    if (m_road.sideTaskbar) return qobject_cast<SideTaskbar*>(m_road.sideTaskbar());
    // The toolbar manager makes the side task bar beside the panel.
    return parentWidget() ? parentWidget()->findChild<SideTaskbar*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

bool MoreToolPanel::LoadPluginsFromJson()
{
    const QString path = m_road.itemConfigPath ? m_road.itemConfigPath() : QString();
    qInfo() << "LoadPluginsFromJson,path:" << path;
    // Language and environment are set before either list is read, so both the fetched and the
    // bundled one are loaded with them in place.
    if (m_road.language) m_registry->setLanguage(m_road.language());
    if (m_road.environment) m_registry->setEnvironment(m_road.environment());
    QFile file(path);
    // An empty path, a file that does not open and content the registry refuses all end in the
    // same way: the error is posted and the bundled list is loaded. The result is true in that
    // case too, so it does not tell which list is in use.
    if (!path.isEmpty() && file.open(QIODevice::ReadOnly) && m_registry->loadFromJson(file.readAll())) return true;
    if (m_road.postErrorLog)
        m_road.postErrorLog(QStringLiteral("ERROR-PLUGIN-CONFIG-PARSER-FAIL"), QStringLiteral("file no exists or json err"));
    qDebug() << "no itemConfig read local json";
    m_registry->load(BundleInfo::toolConfigFile());
    return true;
}

bool MoreToolPanel::passesFilter(const QString& category, const QString& visibleMode,
                                 const QMap<QString, IToolPlugin::Config::Mode>& modes,
                                 const QSet<QString>& activeScenes, bool toolBoxEnabled, bool host,
                                 const QString& scene) const
{
    // With the tool box switched off only categories containing "others" remain. The later checks
    // narrow further: modes is matched with "class" or "meeting", activeScenes with "group" or
    // "conference", and an empty set of either restricts nothing. A host in a plain meeting is
    // thus refused a tool whose modes hold only "class". An empty or unknown visibleMode passes.
    if (!toolBoxEnabled && !category.contains(QLatin1String("others"), Qt::CaseInsensitive)) return false;
    if (isText(visibleMode, "none")) return false;
    if (isText(visibleMode, "host") && !host) return false;
    if (isText(visibleMode, "non_host") && host) return false;
    if (!modes.isEmpty() && !modes.contains(scene)) return false;
    if (!activeScenes.isEmpty() && !activeScenes.contains(breakoutSceneName())) return false;
    return true;
}

QToolButton* MoreToolPanel::makeToolButton(const QString& objectName, const QString& toolId, const QString& text,
                                           const QString& tip)
{
    auto* b = new QToolButton(this);
    b->setObjectName(objectName);
    // The configured text is itself the translation key; without a translation it is shown
    // unchanged.
    b->setText(QApplication::translate("QApplication", text.toUtf8().constData()));
    b->setToolTip(tip);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // onToolPanelClicked reads this property to learn which tool to open. The object name cannot
    // serve for that, since for configured tools it is the component and not the id.
    b->setProperty("PluginId", toolId);
    return b;
}

// Fills the grid anew from the registry for the current role, scene and switches: plug-ins first,
// then configured tools, grouped by category where categories exist. It has to run again when one
// of these inputs changes, because the filters are applied only here.
void MoreToolPanel::initWidgets()
{
    ClearLayout(m_mainGrid);
    m_mainGrid->setContentsMargins(0, 0, 0, 0);
    m_mainGrid->setSpacing(0);
    const bool host = isHost();
    const bool enabled = !m_road.toolBoxEnabled || m_road.toolBoxEnabled();
    const QString scene = sceneName();
    const QList<ToolCategory> categories = m_registry->categories();
    const QString newui = categories.isEmpty() ? QStringLiteral("0") : QStringLiteral("1");

    int n = 0;
    for (const auto& plugin : m_registry->plugins()) {
        if (!plugin) continue;
        // Done before any filter, so a plug-in without a button still has its host and its signals
        // connected, and can be opened by a received message.
        plugin->m_pEventHandler = this;
        if (!m_hostedPlugins.contains(plugin.data())) m_hostedPlugins.append(plugin.data());
        // Rebuilding the grid meets the same plug-ins again; without the flag each pass would add
        // another connection and the slots would run several times for one signal.
        if (!plugin->m_bConnected) {
            IToolPlugin* p = plugin.data();
            connect(p, &IToolPlugin::actived, this, &MoreToolPanel::onWidgetActived);
            connect(p, &IToolPlugin::tipsShowed, this, &MoreToolPanel::onTipsShowed);
            connect(p, &IToolPlugin::widgetShowed, this, &MoreToolPanel::onWidgetShowed);
            plugin->m_bConnected = true;
        }
        const IToolPlugin::Config& c = plugin->m_config;
        // With no button this only records the icon's path, so iconPaths also covers tools the
        // filter leaves out.
        updateIcons(nullptr, c.icon, c.id);
        if (!c.showInToolBox ||
            !passesFilter(c.category, c.visibleMode, c.modes, c.activeScenes, enabled, host, scene))
            continue;
        QToolButton* b = makeToolButton(c.id, c.id, c.component, c.description);
        // Five buttons to a row: the eighth, n = 7, goes to row 1, column 2.
        m_mainGrid->addWidget(b, n / 5, n % 5);
        ++n;
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        updateIcons(b, c.icon, c.id);
        // Slots run in the order they were connected, so the pop-up closes before
        // onToolPanelClicked opens the tool.
        connect(b, &QToolButton::clicked, this, &QWidget::close);
        connect(b, &QToolButton::clicked, this, &MoreToolPanel::onToolPanelClicked);
    }

    // Configured tools, by their sort number.
    QList<IToolPlugin::Config> items;
    for (const QString& id : m_registry->customIds()) {
        const IToolPlugin::Config c = m_registry->customConfig(id);
        if (c.enable && c.showInToolBox) items.append(c);
    }
    // Stable, so tools with equal sort numbers keep the order of customIds.
    std::stable_sort(items.begin(), items.end(), [](const IToolPlugin::Config& a, const IToolPlugin::Config& b) {
        return a.layout.sort < b.layout.sort;
    });
    QMap<QString, QGridLayout*> grids;
    // The item count serves as the next row for headers and category grids, and the span of -1
    // reaches the last column. With 7 plug-in buttons in rows 0 and 1, the first header goes to
    // row 7 and its grid, the eighth item added after it, to row 8.
    auto append = [this](QLayout* layout) { m_mainGrid->addLayout(layout, m_mainGrid->count(), 0, 1, -1); };
    for (const IToolPlugin::Config& c : items) {
        updateIcons(nullptr, c.icon, c.id);
        if (!passesFilter(c.category, c.visibleMode, c.modes, c.activeScenes, enabled, host, scene)) continue;
        QToolButton* b = makeToolButton(c.component, c.id, c.title, c.description);
        b->setProperty("newui", newui);
        QGridLayout* target = m_mainGrid;
        if (!categories.isEmpty() && !c.category.isEmpty()) {
            target = grids.value(c.category);
            // Header and grid are made at the first tool that passed the filter, so a category
            // with nothing to show leaves no empty title. Categories therefore appear in the order
            // of their lowest-sorted visible tool, not in the order of the list. A category id
            // missing from the list gets a grid without a header.
            if (!target) {
                for (const ToolCategory& cat : categories) {
                    if (cat.id != c.category) continue;
                    auto* title = new QLabel(QString(cat.title).remove(QLatin1Char('-')), this);
                    title->setFixedHeight(24);
                    title->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
                    title->setObjectName(QStringLiteral("label") + cat.id);
                    auto line = [this] {
                        auto* l = new QLabel(this);
                        l->setFixedSize(30, 1);
                        l->setStyleSheet(QStringLiteral("background-color: #DDDDDD;"));
                        return l;
                    };
                    auto* header = new QHBoxLayout;
                    header->setSpacing(16);
                    header->setContentsMargins(0, 0, 0, 13);
                    header->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
                    header->addWidget(line());
                    header->addWidget(title);
                    header->addWidget(line());
                    header->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
                    append(header);
                    break;
                }
                target = new QGridLayout;
                target->setVerticalSpacing(29);
                target->setHorizontalSpacing(0);
                target->setContentsMargins(0, 0, 0, 16);
                // setOtherToolsVisible recognises a category grid by this name, so the category id
                // has to stay part of it.
                target->setObjectName(QStringLiteral("layout") + c.category);
                append(target);
                grids.insert(c.category, target);
            }
        }
        // Counted within the target, so each category starts again at its own row 0.
        const int at = target->count();
        target->addWidget(b, at / 5, at % 5);
        // Only the starting state: the liveStatusChanged handler from the constructor switches the
        // button afterwards.
        if (c.id.contains(QLatin1String("live_link"), Qt::CaseInsensitive))
            b->setEnabled(m_road.inLiving && m_road.inLiving());
        // The dot needs both the configuration's mark and the road's word that the feature is
        // still new. The entry in newFeatureTools and the NewFeature property are taken back
        // together in onToolPanelClicked.
        if (c.isNew && m_road.isNewFeature && m_road.isNewFeature(c.id)) {
            ShowRedDot(b, 6, -6, 6);
            b->setProperty("NewFeature", true);
            Singleton<AppData>::instance()->newFeatureTools.insert(c.id, true);
        }
        updateIcons(b, c.icon, c.id);
        connect(b, &QToolButton::clicked, this, &QWidget::close);
        connect(b, &QToolButton::clicked, this, &MoreToolPanel::onToolPanelClicked);
    }
    // The live-link button is made again on a role or mode change, after its badge was told; an
    // empty badge leaves the button's new-feature dot as it is.
    if (const QString badge = m_road.linkRequestBadge ? m_road.linkRequestBadge() : QString(); !badge.isEmpty())
        onApplyJoinBadge(badge);
    // A widget takes a layout only once, so this happens on the first pass; later passes refill
    // the same grid.
    if (QWidget::layout() != m_mainGrid) setLayout(m_mainGrid);
    setProperty("newui", newui);
    // Style rules that select on newui do not follow a changed property by themselves, so the
    // style is applied again before the size is taken.
    updateStyle(this);
    QWidget::resize(sizeHint());
}

void MoreToolPanel::onApplyJoinBadge(const QString& badge)
{
    // No button, for instance when the filter left the tool out, means nothing to mark;
    // initWidgets asks for the badge again when it builds the next one.
    auto* b = findChild<QToolButton*>(QStringLiteral("live_link"));
    if (!b) return;
    if (badge.isEmpty())
        HideRedDot(b);
    else
        ShowRedDot(b, 6, -6, 6);
}

QString MoreToolPanel::iconFolder()
{
    // Climbs from the application's own data folder to its parent, then down to the folder named
    // by product_name and its "icons". QDir::cd leaves the path unchanged when the target does not
    // exist, so the result ends in "icons" only once that folder is there.
    QDir dir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    dir.cdUp();
    dir.cd(Singleton<AppConfig>::instance()->GetStringValue(QStringLiteral("product_name")));
    dir.cd(QStringLiteral("icons"));
    return QDir::cleanPath(dir.path());
}

void MoreToolPanel::updateIcons(QToolButton* button, const QString& icon, const QString& toolId)
{
    if (icon.isEmpty()) return;
    // Only the last part of the address counts, without its query: an icon ending in
    // /a/pen.png?v=2 is looked up as pen.png.
    const QString name = QUrl(icon).fileName();
    if (name.isEmpty()) return;
    const QString path = iconFolder() + QLatin1Char('/') + name;
    if (button && QFile::exists(path)) {
        // Quoted: a data folder may hold spaces or quotes, which end a bare url() of a sheet.
        QString quoted = path;
        // Backslashes go first; the other way round, those put before the quotes would be doubled
        // too. A folder named a"b becomes a\"b in the sheet.
        quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
        button->setStyleSheet(QStringLiteral("#%1{qproperty-icon: url(\"%2\"); }").arg(button->objectName(), quoted));
    }
    // Stored whether or not the file is there yet, so a reader of iconPaths has to check that it
    // exists.
    m_iconPaths.insert(toolId, path);
}

void MoreToolPanel::onToolPanelClicked()
{
    // sender() is set only while a signal is being delivered, so a direct call of this method does
    // nothing.
    QObject* from = sender();
    if (!from) return;
    const QString id = from->property("PluginId").toString();
    // The first click uses up the new-feature mark: entry, property and dot go together, and
    // SgnRedMarkUpdated lets other views follow.
    if (from->property("NewFeature").toBool()) {
        Singleton<AppData>::instance()->newFeatureTools.remove(id);
        if (auto* b = qobject_cast<QToolButton*>(from)) {
            b->setProperty("NewFeature", false);
            HideRedDot(b);
            if (QUIService* ui = QUIService::getInstance()) emit ui->SgnRedMarkUpdated();
        }
    }
    openToolWidget(id, nullptr, false);
}

void MoreToolPanel::setOtherToolsVisible(bool visible)
{
    for (int i = 0; i < m_mainGrid->count(); ++i) {
        QLayoutItem* item = m_mainGrid->itemAt(i);
        if (QWidget* w = item->widget()) {
            if (w->objectName().contains(QLatin1String("others"), Qt::CaseInsensitive)) w->setVisible(visible);
        } else if (QLayout* l = item->layout()) {
            if (!l->objectName().contains(QLatin1String("others"), Qt::CaseInsensitive)) continue;
            for (int j = 0; j < l->count(); ++j)
                if (QWidget* w = l->itemAt(j)->widget()) w->setVisible(visible);
        }
    }
    // Hidden buttons no longer count in the size hint, so the panel shrinks or grows to what is
    // left.
    QWidget::resize(sizeHint());
}

void MoreToolPanel::focusOutEvent(QFocusEvent* event)
{
    hide();
    ClassroomToolPanel::focusOutEvent(event);
}

ToolWidget* MoreToolPanel::find(const QString& widgetId, const QString& pluginId) const
{
    return findFrame(widgetId, pluginId);
}

ToolFrame* MoreToolPanel::findFrame(const QString& widgetId, const QString& pluginId) const
{
    log(2, QStringLiteral("[%1], widgetId:%2, pluginId:%3. ").arg(QStringLiteral("find"), widgetId, pluginId));
    const auto it = m_toolWidgets.constFind(widgetId);
    // A known window id ends the search even when its frame has been deleted; the result is then
    // null and the singleton rule below is not tried.
    if (it != m_toolWidgets.constEnd()) return it->data();
    if (pluginId.isEmpty()) return nullptr;
    const auto plugin = m_registry->find(pluginId);
    // A singleton tool has one window whatever id is asked for: with its window open as "a", a
    // search for "b" with the same plug-in id returns "a".
    if (plugin && plugin->m_config.singleton) {
        for (const auto& frame : m_toolWidgets)
            if (frame && frame->pluginId() == pluginId) return frame.data();
    }
    log(2, QStringLiteral("[%1], widgetId:%2 not found. ").arg(QStringLiteral("find"), widgetId));
    return nullptr;
}
