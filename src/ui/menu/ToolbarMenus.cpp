/*
 * Builds the popup menus of the meeting bars and passes the user's pick on. A show method asks
 * m_road for the current state, adds the entries that state allows, connects the menu's triggered
 * signal and ends in popupBarMenu, which places and opens it. Entries carry a number in their "id"
 * property, and the click handlers read that number, not the label. The menus open without
 * blocking, so a caller gets the menu back while it is still on screen, or null where nothing was
 * built. Quality and speed picks leave as signals, while the other picks go to handlers of this
 * class or to a slot of the widget.
 */
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

#include "AppData.h"
#include "CustomMenu.h"
#include "MenuLinks.h"
#include "ToolsList.h"
#include "MeetingMenuManager.h"
#include "hubs/ToolPanelHub.h"
#include "util/Singleton.h"

// The menus of the meeting window's bars.

namespace {

// The three helpers differ only in translation context. A text is looked up under its context, so
// moving a string from one helper to another loses its translation even when the wording stays the
// same.
QString app(const char* text)
{
    return QCoreApplication::translate("QApplication", text);
}
QString mm(const char* text)
{
    return QCoreApplication::translate("MenuManager", text);
}
QString tb(const char* text)
{
    return QCoreApplication::translate("TitleBarView", text);
}

}  // namespace

// Call this last, once the entries are in: the height used to open upwards comes from the menu's
// size hint, which grows with its content. The hooks for hiding and showing must also be connected
// before popup, or the first show signal would be missed.
void MeetingMenuManager::popupBarMenu(CustomMenu* menu, QWidget* widget, QToolButton* button, QPoint point, bool above,
                                      bool screenTopFallback, bool aboutTo)
{
    QPoint at(point.x(), point.y());
    // The point is the bottom edge of a menu that opens upwards: with point y 900 and a menu 200
    // high, the top lands at 700.
    if (above) at.setY(point.y() - menu->sizeHint().height());
    // A menu that would start above its screen drops below the button instead. With the screen top
    // at 0, point y 150, a menu 200 high and a button 40 high, the top would be -50, so it becomes
    // 150 + 40 = 190. The comparison uses the top of the screen that holds the point, since that
    // need not be 0 with several monitors.
    if (screenTopFallback)
        if (QScreen* screen = QGuiApplication::screenAt(point); screen && at.y() < screen->geometry().top())
            at.setY(point.y() + (button ? button->height() : 0));
    // The widget is a plain QWidget here, so its slots are looked up by name at run time. A widget
    // may have one of them, both or neither; testing first avoids Qt's warning about connecting to
    // a missing slot.
    if (aboutTo && widget) {
        const QMetaObject* meta = widget->metaObject();
        if (meta->indexOfSlot("onSlotMenuAboutToHide()") >= 0)
            connect(menu, SIGNAL(aboutToHide()), widget, SLOT(onSlotMenuAboutToHide()));
        if (meta->indexOfSlot("onSlotMenuAboutToShow()") >= 0)
            connect(menu, SIGNAL(aboutToShow()), widget, SLOT(onSlotMenuAboutToShow()));
    }
    // Unlike exec, popup returns at once, so the caller goes on while the menu is open and the
    // pick arrives later through triggered.
    menu->popup(at);
}

void MeetingMenuManager::showToolPanelAbove(QWidget* widget, QPoint point)
{
    // With plug-ins the tool panel stands in for the menu, centred above the point.
    ToolPanelHub* hub = ToolPanelHub::getInstance();
    // The hub and its panel may each be absent; then nothing is shown and the caller still gets no
    // menu.
    QWidget* panel = hub ? hub->panelWidget() : nullptr;
    if (!panel) return;
    // Installing the same filter again does not double it: Qt just moves it to the front, so
    // repeated openings are harmless to event delivery.
    if (widget) panel->installEventFilter(widget);
    hub->setOtherToolsVisible(true);
    // Centres the panel on the point with a gap of 10 above it. For point (500, 800) and a panel
    // of 300 by 200, the corner is (500 - 150, 800 - 200 - 10) = (350, 590).
    auto place = [point](QWidget* p) {
        const QRect g = p->geometry();
        p->move(point.x() - g.width() / 2, point.y() - g.height() - 10);
    };
    // Placed before showing so it does not appear at its old spot, and again after, because
    // showing can lay the panel out and change the size the position depends on.
    place(panel);
    panel->show();
    place(panel);
    // A third placement catches a size that settles only once the event loop has run. The panel
    // may be destroyed within those 50 ms, hence the QPointer; with this as context, the timer's
    // call is dropped if the manager goes first.
    QTimer::singleShot(50, this, [panel = QPointer<QWidget>(panel), place] {
        if (panel) place(panel);
    });
}

// In plug-in mode the tool panel opens instead and the result is null, so null here does not mean
// that nothing appeared.
CustomMenu* MeetingMenuManager::showBottomMoreMenu(QWidget* widget, QToolButton* button, QPoint point,
                                                   Qt::Alignment flags)
{
    const MenuState st = m_road->menuState();
    if (st.pluginMode) {
        showToolPanelAbove(widget, point);
        return nullptr;
    }
    auto* menu = new CustomMenu(widget, button, -1);
    auto icon = [this](const char* key) { return m_road->iconPath(QLatin1String(key)); };
    // Only the host sees the join requests, and only with module 3 valid. The badge text decides
    // the icon alone; the entry is there with or without waiting requests.
    if (m_road->isMeetingModuleValid(3) && m_road->isMeHost())
        AddMenuAction(icon(st.admissionBadge.isEmpty() ? "IconApplyJoin" : "IconApplyJoinBadge"), app("ApplyJoin"), 27,
                      menu, true, false);
    if (m_road->isMeetingModuleValid(11)) AddMenuAction(icon("IconMainNotes"), mm("Notes"), 29, menu, true, false);
    AddMenuAction(icon("IconMainSettings"), mm("Settings"), 31, menu, true, false);
    if (!st.feedbackUrl.isEmpty() && st.canFeedback)
        AddMenuAction(icon("IconMainFeedback"), mm("Feedback"), 28, menu, true, false);
    connect(menu, &QMenu::triggered, this, &MeetingMenuManager::onSlotShareMoreMenuClicked);
    // The alignment is compared as a whole, so only a bare Qt::AlignTop opens upwards; AlignTop
    // combined with another flag opens downwards.
    popupBarMenu(menu, widget, button, point, flags == Qt::AlignTop, false, true);
    return menu;
}

// Picks from this menu go to the widget's own slot and not to a handler of this class, so a new id
// added here has to be understood by that widget.
CustomMenu* MeetingMenuManager::showTitlebarMoreMenu(QWidget* widget, QToolButton* button, QPoint point)
{
    const MenuState st = m_road->menuState();
    auto* menu = new CustomMenu(widget, button, -1);
    auto icon = [this](const char* key) { return m_road->iconPath(QLatin1String(key)); };
    // The mode switch is left out while the user shares or where several room modes are not
    // supported. Room mode 1 gets the entry with id 605, every other mode the one with id 604.
    if (!st.selfSharing && st.multiRoomSupported) {
        if (m_road->roomMode() == 1)
            AddMenuAction(icon("IconClassMode"), tb("Teach Mode"), 605, menu, true, false);
        else
            AddMenuAction(icon("IconMeetingMode"), tb("Meeting Mode"), 604, menu, true, false);
    }
    // With two screens neither full-screen entry is offered; otherwise the current state picks
    // exactly one of ids 54 and 53.
    if (!st.dualScreen) {
        if (st.mainFullScreen)
            AddMenuAction(icon("IconCollapseAll"), tb("Exit Full Screen"), 54, menu, true, false);
        else
            AddMenuAction(icon("IconFullScreen"), tb("Full Screen"), 53, menu, true, false);
    }
    auto* skin = new QAction(QIcon(icon("IconSkin")), app("Skin"), menu);
    // This action is made by hand, so its id has to be set here too; without it a handler reading
    // the property would get 0.
    skin->setProperty("id", 38);
    menu->addAction(skin);
    AddMenuAction(icon("IconAbout"), app("About"), 624, menu, true, false);
    // The signature must match the slot's text exactly. A widget without this slot still gets the
    // menu, but this method then connects its picks to nothing.
    if (widget && widget->metaObject()->indexOfSlot("onMoreMenuClicked(QAction*)") >= 0)
        connect(menu, SIGNAL(triggered(QAction*)), widget, SLOT(onMoreMenuClicked(QAction*)));
    popupBarMenu(menu, widget, button, point, false, false, false);
    return menu;
}

// The alignment argument is unused: this menu opens above the point whatever the caller passes.
CustomMenu* MeetingMenuManager::showInviteMenu(QWidget* widget, QToolButton* button, QPoint point, Qt::Alignment)
{
    const MenuState st = m_road->menuState();
    auto* menu = new CustomMenu(widget, button, -1);
    AddMenuAction(m_road->iconPath("IconLinkInvite"), mm("Link Invite"), 25, menu, true, false);
    // In a breakout room only the link invitation remains.
    if (!st.inBreakout) AddMenuAction(m_road->iconPath("IconCallInvite"), mm("Call Invite"), 26, menu, true, false);
    connect(menu, &QMenu::triggered, this, &MeetingMenuManager::onSlotShareMoreMenuClicked);
    popupBarMenu(menu, widget, button, point, true, false, true);
    return menu;
}

// The two layouts exclude each other: one flag, liveWithBoard, marks 42 when set and 41 when not,
// so exactly one entry carries the tick. The alignment is unused and the menu opens upwards.
CustomMenu* MeetingMenuManager::showLiveMenu(QWidget* widget, QToolButton* button, QPoint point, Qt::Alignment)
{
    const MenuState st = m_road->menuState();
    auto* menu = new CustomMenu(widget, button, -1);
    AddMenuHeading(menu, new QLabel(app("Live Layout")));
    const QString selected = m_road->iconPath(QStringLiteral("IconSelected"));
    AddMenuAction(QString(), app("Whiteboard/Video/Share"), 42, menu, false, st.liveWithBoard, selected);
    AddMenuAction(QString(), app("Video/Share"), 41, menu, false, !st.liveWithBoard, selected);
    connect(menu, &QMenu::triggered, this, &MeetingMenuManager::onSlotShareMoreMenuClicked);
    popupBarMenu(menu, widget, button, point, true, false, true);
    return menu;
}

// The caller's source ids become the entry ids unchanged, and current is compared with them. For
// sources 1 and 2 with current 2, the second entry is ticked; a current that matches none leaves
// all unticked.
CustomMenu* MeetingMenuManager::showLivePlayQualityMenu(QWidget* widget, QToolButton* button,
                                                        const QList<QPair<int, QString>>& sources, int current,
                                                        QPoint point, Qt::Alignment flags)
{
    auto* menu = new CustomMenu(widget, button, -1);
    const QString selected = m_road->iconPath(QStringLiteral("IconSelected"));
    for (const auto& [id, name] : sources) AddMenuAction(QString(), name, id, menu, false, id == current, selected);
    connect(menu, &QMenu::triggered, this, &MeetingMenuManager::onSlotVideoQualityMenuClicked);
    popupBarMenu(menu, widget, button, point, flags == Qt::AlignTop, false, false);
    return menu;
}

// The current speed is passed as an entry id from 612 to 616 and not as a factor: 615 ticks
// "VideoSpeed100", while a value such as 1 would tick nothing.
CustomMenu* MeetingMenuManager::showLivePlaySpeedMenu(QWidget* widget, QToolButton* button, QPoint point, int current,
                                                      Qt::Alignment flags)
{
    auto* menu = new CustomMenu(widget, button, -1);
    const QString selected = m_road->iconPath(QStringLiteral("IconSelected"));
    // The table's order is the order on screen, and the texts are translation keys resolved in the
    // loop below.
    const std::pair<int, const char*> speeds[] = {
        {612, "VideoSpeed200"}, {613, "VideoSpeed150"}, {614, "VideoSpeed120"}, {615, "VideoSpeed100"}, {616, "VideoSpeed50"}};
    for (const auto& [id, key] : speeds) AddMenuAction(QString(), app(key), id, menu, false, id == current, selected);
    connect(menu, &QMenu::triggered, this, &MeetingMenuManager::onSlotVideoSpeedMenuClicked);
    popupBarMenu(menu, widget, button, point, flags == Qt::AlignTop, false, false);
    return menu;
}

CustomMenu* MeetingMenuManager::showRecordTypeMenuEx(QWidget* widget, QToolButton* button, QPoint point,
                                                     Qt::Alignment flags)
{
    const MenuState st = m_road->menuState();
    // With neither kind of recording enabled there is nothing to offer, so this returns before a
    // menu is created.
    if (!st.localRecordEnabled && !st.cloudRecordEnabled) return nullptr;
    // Taken from the screen under the point and handed to the submenu as well, so both levels are
    // built for the same screen.
    const int dpi = Singleton<AppData>::instance()->GetDPI(point);
    auto* menu = new CustomMenu(widget, button, dpi);
    if (st.localRecordEnabled) {
        auto* local = new CustomMenu(menu, nullptr, dpi);
        // Closing the submenu must only hide it, because the outer menu, its parent, still refers
        // to it and may open it again. It is destroyed along with the outer menu.
        local->setAttribute(Qt::WA_DeleteOnClose, false);
        local->setProperty("class", QStringLiteral("recordMenu"));
        local->setTitle(app("Local record"));
        local->setIcon(QIcon(m_road->iconPath(QStringLiteral("IconLocalRecord"))));
        // Room mode 2 leaves out the single-stream entry, so its submenu holds id 20 alone.
        if (m_road->roomMode() != 2) AddMenuAction(QString(), app("RecordSingleStream"), 19, local, false, false);
        AddMenuAction(QString(), app("RecordMultiStream"), 20, local, false, false);
        menu->addMenu(local);
        connect(local, &QMenu::triggered, this, &MeetingMenuManager::onSlotMoreMenuClicked);
    }
    if (st.cloudRecordEnabled && !st.inBreakout)
        AddMenuAction(m_road->iconPath("IconCloudRecord"), app("CloudRecord"), 21, menu, true, false);
    // Qt also emits triggered on the outer menu for an action picked in a submenu. Without the
    // parent test a pick of 19 or 20 would be handled twice, once here and once by the submenu's
    // connection.
    connect(menu, &QMenu::triggered, this, [this, menu](QAction* action) {
        // Entries of the submenu report through the submenu itself.
        if (action && action->parent() == menu) onMoreMenuClicked(action->property("id").toInt(), {}, nullptr);
    });
    popupBarMenu(menu, widget, button, point, flags == Qt::AlignTop, true, true);
    return menu;
}

// Two parts share this menu: the controls of a running recording, then the choice of who may
// record. The controls depend on the recording state and can be missing; the permissions are there
// for everyone, greyed out for participants.
CustomMenu* MeetingMenuManager::showRecordSettingMenu(QWidget* widget, QToolButton* button, QPoint point,
                                                      Qt::Alignment flags)
{
    const MenuState st = m_road->menuState();
    auto* menu = new CustomMenu(widget, button, -1);
    const bool host = m_road->isMeHost();
    bool controls = false;
    auto icon = [this](const char* key) { return m_road->iconPath(QLatin1String(key)); };
    // For a host, a cloud recording takes precedence over the local one and offers only 18,
    // without pause or resume. For anyone else the local status alone decides.
    if (host && st.cloudRecording) {
        AddMenuAction(icon("IconRecordStop"), app("Complete"), 18, menu, true, false);
        controls = true;
    } else if (st.localRecordStatus != 1) {
        // The paused flag picks one of 17 and 16, and 18 follows in both cases.
        if (st.recordPaused)
            AddMenuAction(icon("IconRecordResume"), app("Resume"), 17, menu, true, false);
        else
            AddMenuAction(icon("IconRecordPause"), app("Pause"), 16, menu, true, false);
        AddMenuAction(icon("IconRecordStop"), app("Complete"), 18, menu, true, false);
        controls = true;
    }
    // Everybody sees who may record; only the host may change it, as the meeting server holds.
    if (controls) menu->addSeparator();
    AddMenuHeading(menu, new QLabel(app("Local Recording Permissions")));
    const QString selected = icon("IconSelected");
    // Privilege 0 ticks the first entry and 1 the second; any other value leaves both unticked.
    AddMenuAction(QString(), app("Only the host can record"), 22, menu, false, st.recordPrivilege == 0, selected);
    AddMenuAction(QString(), app("Allow all attendees to record"), 23, menu, false, st.recordPrivilege == 1,
                  selected);
    // Runs after the entries exist and finds them by id. An action without an id, such as the
    // separator, reads as 0 and is left as it is.
    if (!host)
        for (QAction* action : menu->actions())
            if (const int id = action->property("id").toInt(); id == 22 || id == 23) action->setEnabled(false);
    connect(menu, &QMenu::triggered, this, [this](QAction* action) {
        if (action) onMoreMenuClicked(action->property("id").toInt(), {}, nullptr);
    });
    popupBarMenu(menu, widget, button, point, flags == Qt::AlignTop, true, true);
    return menu;
}

// Needs the user's own entry in the meeting and returns null without it. Each later block adds its
// entries on its own condition, so the length of the menu varies with role, room mode and valid
// modules.
CustomMenu* MeetingMenuManager::showShareMoreMenu(QWidget* widget, QToolButton* button, QPoint point,
                                                  Qt::Alignment flags)
{
    if (!m_road->self()) return nullptr;
    const MenuState st = m_road->menuState();
    const int dpi = Singleton<AppData>::instance()->GetDPI(point);
    // The menu itself is created without the button; the button is used only later, for its height
    // when the menu has to drop below it.
    auto* menu = new CustomMenu(widget, nullptr, dpi);
    auto icon = [this](const char* key) { return m_road->iconPath(QLatin1String(key)); };
    const bool host = m_road->isMeHost();
    if (m_road->isMeetingModuleValid(2))
        AddMenuAction(icon(st.chatBadge.isEmpty() ? "IconChat" : "IconChatBadge"), app("Chat"), 13, menu, true, false);
    if (st.invitationEnabled) {
        // With calls enabled the invitation becomes a submenu with 25 and 26; without them it is a
        // single entry with id 14.
        if (st.avCallEnabled) {
            auto* invite = new CustomMenu(menu, nullptr, dpi);
            // As with the recording submenu, closing may only hide it, since the outer menu still
            // holds it.
            invite->setAttribute(Qt::WA_DeleteOnClose, false);
            invite->setTitle(app("Invitation"));
            invite->setIcon(QIcon(icon("IconInvite")));
            AddMenuAction(icon("IconLinkInvite"), mm("Link Invite"), 25, invite, true, false);
            AddMenuAction(icon("IconCallInvite"), mm("Call Invite"), 26, invite, true, false);
            menu->addMenu(invite);
            connect(invite, &QMenu::triggered, this, &MeetingMenuManager::onSlotShareMoreMenuClicked);
        } else {
            AddMenuAction(icon("IconInvite"), app("Invitation"), 14, menu, true, false);
        }
    }
    // Notes appear only in room mode 2 with the note tool on. In plug-in mode the host does not
    // get the entry, while participants still do.
    if (m_road->roomMode() == 2 && st.noteTool && (!st.pluginMode || !host))
        AddMenuAction(icon("IconNotes"), mm("Notes"), 29, menu, true, false);
    if (m_road->isMeetingModuleValid(3) && host)
        AddMenuAction(icon(st.admissionBadge.isEmpty() ? "IconApplyJoin" : "IconApplyJoinBadge"), app("ApplyJoin"), 27,
                      menu, true, false);
    // The user must be allowed both to see the live control and to start a broadcast; living then
    // picks stop (602) or start (601).
    if (st.canShowLiveControl && st.canStartLive) {
        if (st.living)
            AddMenuAction(icon("IconStopLive"), app("Stop live"), 602, menu, true, false);
        else
            AddMenuAction(icon("IconStartLive"), app("Start live"), 601, menu, true, false);
    }
    if (m_road->isMeetingModuleValid(0)) AddMenuAction(icon("IconSettings"), app("Settings"), 31, menu, true, false);
    // The invitation submenu has its own connection, so only direct entries pass here; otherwise
    // 25 and 26 would run twice.
    connect(menu, &QMenu::triggered, this, [this, menu](QAction* action) {
        if (action && action->parent() == menu) onSlotShareMoreMenuClicked(action);
    });
    popupBarMenu(menu, widget, button, point, flags == Qt::AlignTop, true, true);
    return menu;
}

// Here current is a zero-based position in the zoom table and not an entry id, unlike in the speed
// menu.
CustomMenu* MeetingMenuManager::showShareVideoZoomMenu(QWidget* widget, QToolButton* button, QPoint point, int current)
{
    auto* menu = new CustomMenu(widget, button, -1);
    // An icon and a text need a common row, so the heading is a small widget with its own layout
    // instead of a bare label.
    auto* header = new QWidget;
    auto* layout = new QHBoxLayout(header);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto* zoomIcon = new QLabel(header);
    zoomIcon->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    AppData* appData = Singleton<AppData>::instance();
    // The picture is scaled to the widget's own scale, so the icon keeps pace with the text beside
    // it.
    const int side = appData->Scale(16, widget);
    zoomIcon->setPixmap(QPixmap(QStringLiteral(":/res/share/zoom_b.svg"))
                            .scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    auto* text = new QLabel(app("Shared Screen Zoom"), header);
    text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    layout->addWidget(zoomIcon);
    layout->addWidget(text);
    AddMenuHeading(menu, header);
    menu->addSeparator();
    const QString selected = m_road->iconPath(QStringLiteral("IconSelected"));
    // The ids must stay consecutive from 617 in this order, because the tick is worked out by
    // subtraction: current 2 matches 619 - 617 and ticks "100%".
    const std::pair<int, QString> zooms[] = {{617, app("AutoFit window")}, {618, QStringLiteral("50%")},
                                             {619, app("100%")},           {620, QStringLiteral("150%")},
                                             {621, QStringLiteral("200%")}, {622, QStringLiteral("300%")}};
    for (const auto& [id, label] : zooms) AddMenuAction(QString(), label, id, menu, false, id - 617 == current, selected);
    if (widget && widget->metaObject()->indexOfSlot("onMoreMenuClicked(QAction*)") >= 0)
        connect(menu, SIGNAL(triggered(QAction*)), widget, SLOT(onMoreMenuClicked(QAction*)));
    popupBarMenu(menu, widget, button, point, false, false, false);
    return menu;
}

// The signal carries the label next to the id, so a receiver can show the chosen quality without
// looking it up again.
void MeetingMenuManager::onSlotVideoQualityMenuClicked(QAction* action)
{
    if (action) emit sigLivePlayerQualityMenuClicked(action->property("id").toInt(), action->text());
}

void MeetingMenuManager::onSlotVideoSpeedMenuClicked(QAction* action)
{
    if (action) emit sigLivePlayerSpeedMenuClicked(action->property("id").toInt(), action->text());
}

namespace {
// Turns the meeting state into the words the tool rules compare with. Room mode 2 is "class" and
// all others are "meeting"; anyCase stays false unless the caller sets it.
ToolViewer viewerOf(MenuRoad& road, const MenuState& st)
{
    ToolViewer viewer;
    viewer.host = road.isMeHost();
    viewer.scene = road.roomMode() == 2 ? QStringLiteral("class") : QStringLiteral("meeting");
    viewer.scope = st.inBreakout ? QStringLiteral("group") : QStringLiteral("conference");
    return viewer;
}
}  // namespace

bool MeetingMenuManager::hasToolsList()
{
    const ToolRegistry registry = m_road->tools();
    // The leading :: is needed: inside the class the plain name finds this method, which takes no
    // arguments, and hides the free function.
    return ::hasToolsList(registry.toolBoxEnabled, registry.plugins, registry.customs,
                          viewerOf(*m_road, m_road->menuState()));
}

// Lists the offered plug-ins first, then the custom tools. Without any plug-in there is no menu,
// even if custom tools exist.
CustomMenu* MeetingMenuManager::showToolsListMenu(QWidget* widget, QToolButton* button, QPoint point,
                                                  Qt::Alignment flags, bool anyCase,
                                                  std::function<QIcon(const QString&)> rowIcon)
{
    const ToolRegistry registry = m_road->tools();
    if (registry.plugins.isEmpty()) return nullptr;
    auto* menu = new CustomMenu(widget, button, -1);
    ToolViewer viewer = viewerOf(*m_road, m_road->menuState());
    viewer.anyCase = anyCase;
    // One counter runs through both loops, so ids stay unique across plug-ins and custom tools and
    // the limit applies to their sum.
    int n = 0;
    auto add = [&](const CustomToolBoxItem& tool, const QString& text) {
        // Past the last tool id the entries would read as commands.
        if (n >= kMaxToolEntries) return;
        const QIcon image = rowIcon ? rowIcon(tool.icon) : QIcon(cachedToolIcon(tool.icon, registry.iconsFolder));
        auto* action = new QAction(image, text, menu);
        // The first entry gets 401 and the last possible one 401 + 198 = 599, just below the
        // commands. The number is only a position in this menu; the tool is identified by the
        // PluginId set next.
        action->setProperty("id", kFirstToolId + n);
        action->setProperty("PluginId", tool.id);
        menu->addAction(action);
        ++n;
    };
    // Plug-ins come in the key order of the map, without a look at their sort value, and their
    // labels come from the component name. The custom tools below are sorted and use their title.
    for (const ToolConfig& c : registry.plugins) {
        const CustomToolBoxItem tool = toolBoxItem(c);
        if (toolOffered(tool, viewer, true, false)) add(tool, app(tool.component.toUtf8().constData()));
    }
    QList<CustomToolBoxItem> boxes;
    GetCustomToolBoxs(boxes, registry.customs);
    // The category is checked for these tools only, so a custom tool in "others" is dropped while
    // a plug-in in it stays.
    for (const CustomToolBoxItem& tool : boxes)
        if (toolOffered(tool, viewer, true, true)) add(tool, app(tool.title.toUtf8().constData()));
    connect(menu, &QMenu::triggered, this, &MeetingMenuManager::onSlotShareMoreMenuClicked);
    popupBarMenu(menu, widget, button, point, flags == Qt::AlignTop, true, true);
    return menu;
}
