/*
 * Builds the meeting's pop-up menus and carries out the entries clicked in them. A show method
 * reads users or devices through m_road, fills a CustomMenu whose actions carry a command number
 * in the "id" property, and returns while the menu is still open. The click arrives later through
 * QMenu::triggered: participant entries reach onMoreMenuClicked, which asks mayRun first, and
 * device entries reach onSlotDeviceMenuClicked. An id must therefore mean the same where an entry
 * is added and where it is handled. The camera menu, its click handler and the capture callback
 * share m_selectedCameras and AppData's multi-camera flag.
 */
#include "MeetingMenuManager.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QWidgetAction>
#include <QtDebug>
#include <thread>

#include "AppData.h"
#include "CustomMenu.h"
#include "MenuManagerMac.h"
#include "hubs/QUIService.h"
#include "hubs/ToastManager.h"
#include "util/MacWidgetHelper.h"
#include "util/Singleton.h"

namespace {

// Looks the text up in the "VideoTools" context, while at() below uses "QApplication". A text
// moved from one helper to the other loses its translation unless the other context has it too; Qt
// then returns the source text unchanged.
QString vt(const char* text)
{
    return QCoreApplication::translate("VideoTools", text);
}

QString at(const char* text)
{
    return QCoreApplication::translate("QApplication", text);
}

// Without a toast manager the message is dropped silently, so callers need no check of their own.
void toast(int type, const QString& text)
{
    if (ToastManager* t = ToastManager::getInstance()) t->showToast(type, text, QPoint(0, 0), Qt::AlignBottom);
}

QUIService* ui()
{
    return QUIService::getInstance();
}

}  // namespace

// The action is a child of the menu and goes away with it. The number stored as "id" is all a
// click handler has to tell the entries apart. A selected entry gets selectedIconPath even when
// showIcon is false, because that icon is set last.
void AddMenuAction(const QString& iconPath, const QString& text, int id, QMenu* menu, bool showIcon, bool selected,
                   const QString& selectedIconPath)
{
    if (!menu) return;
    const QString path = showIcon ? iconPath : QString();
    auto* action = new QAction(QIcon(path), text, menu);
    action->setProperty("id", QVariant(id));
    if (selected) action->setIcon(QIcon(selectedIconPath));
    menu->addAction(action);
}

void AddMenuHeading(QMenu* menu, QWidget* row)
{
    if (!menu || !row) return;
    auto* heading = new QWidgetAction(menu);
    // The action takes ownership of the row, so the row is deleted along with the menu. When the
    // check above returns early, the row still belongs to the caller.
    heading->setDefaultWidget(row);
    // A disabled action is neither triggered nor highlighted and keeps the menu open when clicked.
    heading->setEnabled(false);
    menu->addAction(heading);
    // The action passes its state to the row; a disabled row would grey its picture.
    row->setEnabled(true);
}

// Leaves out the "default" alias, in any letter case, because it stands for another device in the
// list. Ids "Default", "usb1" and "usb2" give 2; a list with "default" alone gives 0, which the
// menus treat as having no device.
int realDeviceCount(const QList<MenuDevice>& list)
{
    int n = 0;
    for (const MenuDevice& d : list)
        if (d.id.compare(QLatin1String("default"), Qt::CaseInsensitive) != 0) ++n;
    return n;
}

// A null road is replaced by the default one, so the methods use m_road without checking it. It is
// shared, not owned alone, because the chat mute thread keeps its own reference.
MeetingMenuManager::MeetingMenuManager(std::shared_ptr<MenuRoad> road)
    : m_road(road ? std::move(road) : makeDefaultMenuRoad())
{
}

// Opens the menu of a video tile, with entries chosen by room mode, by the local user's role and
// by whose tile it is. Returns null when either the tile's user or the local user is unknown. The
// menu deletes itself on closing, so the caller must not hold the returned pointer beyond that.
CustomMenu* MeetingMenuManager::showVideoMoreMenu(std::wstring streamId, std::wstring userId, QWidget* tile,
                                                  QPushButton*, QPoint point)
{
    const QString uid = QString::fromStdWString(userId);
    const std::optional<MenuUser> user = m_road->user(uid);
    const std::optional<MenuUser> me = m_road->self();
    if (!user || !me) {
        m_road->log(5, QStringLiteral("[%1]:no user data get,uid=%2.").arg(QStringLiteral("showVideoMoreMenu"), uid));
        return nullptr;
    }
    auto* menu = new CustomMenu(tile, nullptr, -1);
    auto add = [menu](const QString& text, int id) { AddMenuAction(QString(), text, id, menu, false, false); };
    // Offers the opposite of the user's present state: a muted user gets "Unmute Audio" with id 1,
    // an unmuted one "Mute Audio" with id 0. The ids name the wanted result, so a click does what
    // the entry says even if the state has changed since. Passing false leaves out the camera
    // entry.
    auto addDevices = [&](bool camera) {
        if (user->audioMuted)
            add(at("Unmute Audio"), 1);
        else
            add(at("Mute Audio"), 0);
        if (!camera) return;
        if (user->videoOn)
            add(at("Stop Video"), 2);
        else
            add(at("Start Video"), 3);
    };
    // In room mode 2 only the host gets entries from this block. The host's own tile carries the
    // commands for the whole room, such as ids 44 to 46, and another participant's tile carries
    // those for that person.
    if (m_road->roomMode() == 2) {
        if (!m_road->isMeHost()) {
        } else if (user->self || user->host) {
            if (Singleton<AppData>::instance()->currentVideoLayout != 3) add(vt("Reset view"), 43);
            add(vt("Unmute all"), 45);
            add(vt("Mute all"), 44);
            if (m_road->isMeetingStageEnabled()) add(vt("Downstage all"), 46);
        } else {
            if (m_road->isBrushEnabledWithAuthorize()) {
                if (user->authorized)
                    add(vt("Deauthorize"), 48);
                else
                    add(vt("Authorize"), 47);
            }
            // Device entries are offered here only for a participant who is on stage.
            if (user->onStage) addDevices(true);
            add(vt("Rewards"), 52);
            if (user->handUp) add(at("Hand Down"), 10);
            if (m_road->isMeetingStageEnabled() && user->onStage) add(vt("Downstage"), 51);
        }
    } else if (user->self) {
        addDevices(true);
    } else if (m_road->isMeHost() && !user->host) {
        // A SIP participant gets the audio entry but no camera entry.
        addDevices(!user->sip);
    }
    if (m_road->canFullscreenProjector()) addProjectorMenu(userId, streamId, tile, menu);
    // The actions know only their command; the user they apply to is kept on the menu, where
    // onSlotMoreMenuClicked reads it back. Without this property the command would run with an
    // empty user id.
    menu->setProperty("uid", uid);
    if (tile) connect(menu, SIGNAL(aboutToHide()), tile, SLOT(onSlotMenuAboutToHide()));
    connect(menu, &QMenu::triggered, this, &MeetingMenuManager::onSlotMoreMenuClicked);
    // Puts the menu's right edge 8 pixels to the right of the point. With x = 500 and a width of
    // 180 the menu starts at 328 and ends at 508. The size hint is used because the menu has not
    // been laid out before it is first shown.
    menu->popup(QPoint(point.x() - menu->sizeHint().width() + 8, point.y()));
    return menu;
}

// Holds projector entries only, so no menu is made when the projector cannot go full screen; the
// caller then gets null.
CustomMenu* MeetingMenuManager::showShareMoreMenu(std::wstring streamId, std::wstring userId, QWidget* tile,
                                                  QPushButton*, QPoint point)
{
    if (!m_road->canFullscreenProjector()) return nullptr;
    auto* menu = new CustomMenu(tile, nullptr, -1);
    addProjectorMenu(userId, streamId, tile, menu);
    menu->setProperty("uid", QString::fromStdWString(userId));
    if (tile) connect(menu, SIGNAL(aboutToHide()), tile, SLOT(onSlotMenuAboutToHide()));
    menu->popup(QPoint(point.x() - menu->sizeHint().width() + 8, point.y()));
    return menu;
}

// Opens the menu with icons for one participant. The local user gets device entries, renaming and,
// unless host, raising or lowering the hand. The host gets the management entries for others, and
// anyone else gets at most the chat entry. Returns null when user data is missing or when no entry
// would apply.
CustomMenu* MeetingMenuManager::showMoreMenuEx(std::wstring userId, QWidget* parent, QPushButton* button,
                                               QPoint point, Qt::Alignment alignment)
{
    const QString uid = QString::fromStdWString(userId);
    const std::optional<MenuUser> user = m_road->user(uid);
    const std::optional<MenuUser> me = m_road->self();
    if (!user || !me) {
        m_road->log(5, QStringLiteral("[%1]:no user data get,uid=%2.").arg(QStringLiteral("showMoreMenuEx"), uid));
        return nullptr;
    }
    auto* menu = new CustomMenu(parent, nullptr, -1);
    auto add = [&](const char* key, const QString& text, int id) {
        auto* action = new QAction(QIcon(m_road->iconPath(QLatin1String(key))), text, parent ? static_cast<QObject*>(parent) : menu);
        action->setProperty("id", id);
        menu->addAction(action);
    };
    auto devices = [&] {
        if (user->audioMuted)
            add("IconMicroOpen", at("Unmute Audio"), 1);
        else
            add("IconMicroClose", at("Mute Audio"), 0);
        // Leaves only the lambda: a SIP user has no camera entry, but the entries after devices()
        // are still added.
        if (user->sip) return;
        if (user->videoOn)
            add("IconCameraClose", at("Stop Video"), 2);
        else
            add("IconCameraOpen", at("Start Video"), 3);
    };
    if (user->self) {
        devices();
        add("IconNameEdit", at("Rename"), 6);
        if (!m_road->isMeHost()) {
            if (user->handUp)
                add("IconHandDown", at("Hand Down"), 10);
            else
                add("IconHandup", at("Hand Up"), 9);
        }
    } else if (m_road->isMeHost()) {
        devices();
        add("IconNameEdit", at("Rename"), 6);
        if (!user->sip && m_road->roomMode() != 2) add("IconSetHost", at("Set Host"), 7);
        add("IconKickout", at("Remove"), 8);
        if (user->handUp) add("IconHandDown", at("Hand Down"), 10);
    } else if (m_road->isMeetingModuleValid(2)) {
        add("IconChat", at("Chat"), 13);
    } else {
        // A menu that was never shown is never closed, so it would not delete itself and has to be
        // deleted here.
        delete menu;
        return nullptr;
    }
    int x = point.x(), y = point.y();
    // For right alignment the point is the menu's right edge: x = 600 with a width of 200 opens at
    // 400.
    if (alignment == Qt::AlignRight) x -= menu->sizeHint().width();
    menu->setProperty("uid", uid);
    connect(menu, &QMenu::triggered, this, &MeetingMenuManager::onSlotMoreMenuClicked);
    // screenAt() returns null for a point outside every screen, for example after the shift to the
    // left; the primary screen's limits are used then.
    QScreen* screen = QGuiApplication::screenAt(QPoint(x, y));
    if (!screen) screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    m_road->log(3, QStringLiteral("[%1]:1.rt.bottom.y=%2, y=%3, hei=%4.")
                       .arg(QStringLiteral("showMoreMenuEx"))
                       .arg(available.bottom())
                       .arg(y)
                       .arg(menu->height()));
    // When the menu would run past the bottom of the usable screen area, it opens above the button
    // instead. QRect's bottom minus top is the height less one. With y = 900, a menu 200 high and
    // a button 30 high, the new y is 900 - 200 - 29 - 11 = 660.
    if (y + menu->sizeHint().height() > available.bottom()) {
        const QRect b = button ? button->geometry() : QRect();
        y = y - menu->sizeHint().height() - (b.bottom() - b.top()) - 11;
    }
    m_road->log(3, QStringLiteral("[%1]:2=%2, y=%3.").arg(QStringLiteral("showMoreMenuEx")).arg(x).arg(y));
    menu->popup(QPoint(x, y));
    return menu;
}

// Tells whether a participant gets a "more" button: always for oneself, and for others only if the
// local user is host and the other is not. While either user is unknown the answer is no.
bool MeetingMenuManager::needShowMoreButton(std::wstring userId)
{
    const QString uid = QString::fromStdWString(userId);
    const std::optional<MenuUser> user = m_road->user(uid);
    const std::optional<MenuUser> me = m_road->self();
    if (!user || !me) return false;
    if (uid == me->id) return true;
    return m_road->isMeHost() && !user->host;
}

void MeetingMenuManager::onSlotMoreMenuClicked(QAction* action)
{
    // The menu is found through sender(), so this slot works only when invoked by a menu's signal.
    // On a direct call sender() is null and nothing happens.
    auto* menu = qobject_cast<QMenu*>(sender());
    if (!action || !menu) return;
    onMoreMenuClicked(action->property("id").toInt(), menu->property("uid").toString().toStdWString(), nullptr);
}

void MeetingMenuManager::onSlotShareMoreMenuClicked(QAction* action)
{
    if (!action) return;
    const int id = action->property("id").toInt();
    m_road->log(3, QStringLiteral("[%1],menu id:%2.").arg(QStringLiteral("onSlotShareMoreMenuClicked")).arg(id));
    // Ids 401 to 599 stand for tools, and the tool to open is named by the action's "PluginId"
    // property. They end here even when that name is empty; other ids go on as ordinary commands
    // without a user id.
    if (id > 400 && id < 600) {
        const QString tool = action->property("PluginId").toString();
        m_road->log(3, QStringLiteral("[%1],menu plugin Id:%2.").arg(QStringLiteral("onSlotShareMoreMenuClicked"), tool));
        if (!tool.isEmpty()) m_road->openTool(tool);
        return;
    }
    onMoreMenuClicked(id, std::wstring(), nullptr);
}

// Decides by the role held at the time of the click, not when the menu was built, so someone who
// lost the host role while the menu was open is refused. Ids not listed in the switch need no role
// here. A refusal is logged and the command is dropped.
bool MeetingMenuManager::mayRun(int id, const QString& userId)
{
    bool hostOnly = false;
    switch (id) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 6:
        case 10:
        case 49:
        case 50:
            // On oneself anyone may; on another participant only the host.
            hostOnly = !m_road->self() || m_road->self()->id != userId;
            break;
        case 7:
        case 8:
        case 22:
        case 23:
        case 43:
        case 44:
        case 45:
        case 46:
        case 47:
        case 48:
        case 51:
        case 52:
        case 606:
        case 607:
            hostOnly = true;
            break;
        default:
            break;
    }
    if (!hostOnly || m_road->isMeHost()) return true;
    m_road->log(2, QStringLiteral("[%1]:command %2 needs the host role.").arg(QStringLiteral("onMoreMenuClicked")).arg(id));
    return false;
}

// Runs one command, whichever menu it came from. Commands that share a case differ by the
// comparison with id, which becomes the flag passed on.
void MeetingMenuManager::onMoreMenuClicked(int id, std::wstring userId, QWidget* widget)
{
    m_road->log(3, QStringLiteral("[%1],menu id:%2.").arg(QStringLiteral("onMoreMenuClicked")).arg(id));
    const QString uid = QString::fromStdWString(userId);
    if (!mayRun(id, uid)) return;
    // Looks the user up again at the time of the click, since the participant may have left while
    // the menu was open. The command is then logged and skipped.
    auto withUser = [&](auto fn) {
        if (const std::optional<MenuUser> user = m_road->user(uid))
            fn(*user);
        else
            m_road->log(5, QStringLiteral("[%1]:no user data get,uid=%2.").arg(QStringLiteral("onMoreMenuClicked"), uid));
    };
    switch (id) {
        case 0:
        case 1:
            // The last argument is true for switching off: id 0, "Mute Audio", passes true and id
            // 1 passes false. The second argument selects the device, 2 for audio here and 0 for
            // video in the next case.
            m_road->controlUserDevice(uid, 2, id == 0);
            break;
        case 2:
        case 3:
            m_road->controlUserDevice(uid, 0, id == 2);
            break;
        case 6:
            withUser([&](const MenuUser& u) { emit sigChangeNickName(uid, u.name, widget); });
            break;
        case 7:
            makeNewHost(userId);
            break;
        case 8:
            m_road->kickout(widget, uid);
            break;
        case 9:
        case 10:
            m_road->raiseUserHand(uid, id == 9);
            break;
        case 13:
            if (ui()) emit ui()->meetingChatBtnClicked();
            // The chat badge is cleared even when there is no UI service to receive the signal.
            m_road->clearChatBadge();
            break;
        case 14:
            if (ui()) emit ui()->inviteBtnClicked();
            break;
        case 16:
        case 17:
        case 18:
        case 19:
        case 20:
        case 21:
            m_road->recordCommand(id);
            break;
        case 22:
        case 23:
            m_road->setLocalRecordPrivilege(id == 22 ? 0 : 1);
            break;
        case 25:
            if (ui()) emit ui()->inviteBtnClicked();
            m_road->invitationAnalytics(QStringLiteral("link"));
            break;
        case 26:
            m_road->showUserSelector();
            m_road->invitationAnalytics(QStringLiteral("call"));
            break;
        case 27:
            if (ui()) emit ui()->showApplyJoinViewMenuClicked();
            break;
        case 28:
            if (ui()) ui()->onHelpBtnClicked();
            break;
        case 29:
            if (ui()) emit ui()->openNoteMenuClicked();
            break;
        case 30:
            m_road->switchDisplayMode(0);
            break;
        case 31:
            if (ui()) emit ui()->settingBtnClicked(0);
            break;
        case 32:
            if (ui()) emit ui()->endMeetingBtnClicked();
            break;
        case 41:
        case 42:
            m_road->setLiveWithBoard(id == 42);
            break;
        case 43:
            m_road->resetAllFreeLayoutVideos();
            break;
        case 44:
            if (ui()) emit ui()->SgnMuteAll();
            break;
        case 45:
            if (ui()) emit ui()->SgnUnMuteAll();
            break;
        case 46:
            m_road->downstageAll();
            break;
        case 47:
        case 48:
            // As the entry reads: a toggle of the state now would undo a change made while the menu was open.
            withUser([&](const MenuUser&) { m_road->authorize(uid, id == 47); });
            break;
        case 49:
        case 50:
            // Unlike ids 0 and 1, both of these ids toggle: the direction comes from the user's
            // state now, so an unmuted user is muted and a muted one unmuted.
            withUser([&](const MenuUser& u) { m_road->controlUserDevice(uid, 2, !u.audioMuted); });
            break;
        case 51:
            m_road->downstage(uid);
            break;
        case 52:
            // Sends the new total, not an increment: a user with 3 rewards is set to 4.
            withUser([&](const MenuUser& u) { m_road->reward(uid, u.reward + 1); });
            break;
        case 601:
        case 602:
            emit sigLiveMenuClicked();
            break;
        case 603:
            emit sigLivePreviewClicked();
            break;
        case 606:
        case 607:
            // The server call blocks until it answers or times out: on a thread of its own, holding
            // the road, so the meeting window goes on (as the participant list's mute does).
            std::thread([road = m_road, uid, mute = id == 606] { road->muteUserChat(uid, mute); }).detach();
            break;
        default:
            break;
    }
}

bool MeetingMenuManager::makeNewHost(const std::wstring& userId)
{
    // Handled either way: a refusal for an open modal window must not let the caller hand over.
    if (m_road->hasModalWindow()) {
        m_road->log(3, QStringLiteral("[%1]: already have modal dialog.").arg(QStringLiteral("makeNewHost")));
        return true;
    }
    // The live stream has to be dealt with before changeHost(), while the local user is still
    // host. Declining the question leaves the stream running, and the host role is handed over all
    // the same.
    if (m_road->shouldStopLiveBeforeSetHost() && m_road->isMeHost() && m_road->isInLiving()) {
        if (m_road->askStopLive()) m_road->stopLive();
    }
    m_road->changeHost(QString::fromStdWString(userId));
    return true;
}

// Builds the label of a device. In an audio menu the "default" device named "Speakers" becomes
// "default (Speakers)", or just "default" if it has no name. Then the first "default" in the text,
// 7 characters long, is replaced by its own translation, which also covers names that already
// contain the word.
QString MeetingMenuManager::deviceText(const MenuDevice& device, bool audioMenu) const
{
    QString text = at(device.name.toUtf8().constData());
    if (audioMenu && device.id.compare(QLatin1String("default"), Qt::CaseInsensitive) == 0) {
        text = text.isEmpty() ? QCoreApplication::translate("MenuManager", "default")
                              : QCoreApplication::translate("MenuManager", "default (%1)").arg(text);
    }
    const int at0 = text.indexOf(QLatin1String("default"));
    if (at0 >= 0) text.replace(at0, 7, at("default"));
    return text;
}

// Call this before popup(), which emits aboutToShow at once; connected later, the parent would
// miss it. Both parent slots are optional: connecting by name to a missing slot would make Qt
// print a warning, so the meta object is asked first.
void MeetingMenuManager::connectDeviceMenu(CustomMenu* menu, QWidget* parent)
{
    if (parent) {
        const QMetaObject* meta = parent->metaObject();
        if (meta->indexOfSlot("onSlotMenuAboutToHide()") >= 0)
            connect(menu, SIGNAL(aboutToHide()), parent, SLOT(onSlotMenuAboutToHide()));
        if (meta->indexOfSlot("onSlotMenuAboutToShow()") >= 0)
            connect(menu, SIGNAL(aboutToShow()), parent, SLOT(onSlotMenuAboutToShow()));
    }
    connect(menu, &QMenu::triggered, this, &MeetingMenuManager::onSlotDeviceMenuClicked);
}

// The entries of one list share the same id, 200 for speakers or 300 for microphones, and "devid"
// tells which device was clicked. An empty position is not stored and reads back as an empty
// string.
void MeetingMenuManager::addDeviceEntries(CustomMenu* menu, QWidget* parent, const QList<MenuDevice>& list, int id,
                                          const QString& position, bool audioMenu)
{
    for (const MenuDevice& device : list) {
        auto* action = new QAction(deviceText(device, audioMenu), parent ? static_cast<QObject*>(parent) : menu);
        if (device.selected) action->setIcon(QIcon(m_road->iconPath(QStringLiteral("IconSelected"))));
        action->setProperty("id", id);
        action->setProperty("devid", device.id);
        if (!position.isEmpty()) action->setProperty("position", position);
        menu->addAction(action);
    }
}

CustomMenu* MeetingMenuManager::showSpeakerDeviceMenuEx(QWidget* parent, QPoint point, Qt::Alignment alignment)
{
    // Held while the menu is built and popped up, not while it stays open, since popup() does not
    // wait. The parent's aboutToShow slot runs inside popup(), so it must not open another menu
    // that takes this lock: std::mutex is not recursive.
    std::lock_guard<std::mutex> lock(m_deviceLock);
    const std::optional<QList<MenuDevice>> list = m_road->speakers();
    // No list at all ends quietly, while a list without a real device tells the user so.
    if (!list) return nullptr;
    if (realDeviceCount(*list) == 0) {
        toast(0, at("no speaker device detected"));
        return nullptr;
    }
    auto* menu = new CustomMenu(parent, nullptr, -1);
    AddMenuHeading(menu, new QLabel(at("Select a Speaker")));
    addDeviceEntries(menu, parent, *list, 200, QString(), false);
    connectDeviceMenu(menu, parent);
    // Once per parent: the menu opens again and again over the same one.
    if (parent && parent->metaObject()->indexOfSlot("onSlotSpeakerMuteChanged(bool)") >= 0)
        connect(this, SIGNAL(sigSpeakerMuteChanged(bool)), parent, SLOT(onSlotSpeakerMuteChanged(bool)),
                Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
    // For top alignment the point marks the menu's lower edge: y = 700 with a height of 180 opens
    // at 520.
    if (alignment == Qt::AlignTop) point.ry() -= menu->sizeHint().height();
    menu->popup(point);
    return menu;
}

CustomMenu* MeetingMenuManager::showMicrophoneDeviceMenuEx(QWidget* parent, QPoint point, Qt::Alignment alignment)
{
    std::lock_guard<std::mutex> lock(m_deviceLock);
    const std::optional<QList<MenuDevice>> list = m_road->microphones();
    if (!list) return nullptr;
    if (realDeviceCount(*list) == 0) {
        toast(0, at("no microphone device detected"));
        return nullptr;
    }
    auto* menu = new CustomMenu(parent, nullptr, -1);
    AddMenuHeading(menu, new QLabel(at("Select a Microphone")));
    addDeviceEntries(menu, parent, *list, 300, QString(), false);
    connectDeviceMenu(menu, parent);
    if (alignment == Qt::AlignTop) point.ry() -= menu->sizeHint().height();
    menu->popup(point);
    return menu;
}

// Works out where a menu opens. For top alignment it sits above the point, but if that crosses the
// top of the screen it goes below the button. On a screen starting at 0, y = 100 with a menu 180
// high gives -80, so a button 40 high moves it to 140. A point on no screen is left uncorrected.
void MeetingMenuManager::placeBelowWhenAboveScreen(QPoint& at0, QPoint point, QToolButton* button, CustomMenu* menu,
                                                   Qt::Alignment alignment)
{
    at0 = point;
    if (alignment == Qt::AlignTop) at0.setY(point.y() - menu->sizeHint().height());
    if (QScreen* screen = QGuiApplication::screenAt(point); screen && at0.y() < screen->geometry().top())
        at0.setY(point.y() + (button ? button->height() : 0));
}

// Lists the cameras, then the multi-stream switch if that feature is on, then the settings entry.
// Returns null without a list, and also shows a toast when the list is empty.
CustomMenu* MeetingMenuManager::showVideoDeviceMenu(QWidget* parent, QToolButton* button, QPoint point,
                                                    Qt::Alignment alignment)
{
    const std::optional<QList<MenuDevice>> list = m_road->cameras();
    if (!list) return nullptr;
    if (list->isEmpty()) {
        toast(0, at("No camera device exists"));
        return nullptr;
    }
    AppData* appData = Singleton<AppData>::instance();
    auto* menu = new CustomMenu(parent, button, -1);
    AddMenuHeading(menu, new QLabel(at("Select a Camera")));
    // With several cameras allowed, the selection follows the capture callback and must survive
    // between openings. With one camera it is rebuilt below from the device marked as selected.
    if (!appData->multiCameraEnabled) m_selectedCameras.clear();
    const QString position = alignment == Qt::AlignTop ? QStringLiteral("bottom") : QStringLiteral("share");
    const QIcon selectedIcon(m_road->iconPath(QStringLiteral("IconSelected")));
    for (const MenuDevice& camera : *list) {
        auto* action = new QAction(deviceText(camera, false), parent ? static_cast<QObject*>(parent) : menu);
        action->setCheckable(true);
        bool checked = false;
        if (appData->multiCameraEnabled) {
            checked = m_selectedCameras.contains(camera.id);
        } else if (camera.selected) {
            m_selectedCameras = {camera.id};
            checked = true;
        }
        action->setChecked(checked);
        if (checked) action->setIcon(selectedIcon);
        action->setProperty("id", 100);
        action->setProperty("devid", camera.id);
        action->setProperty("position", position);
        menu->addAction(action);
    }
    menu->addSeparator();
    if (m_road->isMultiCamerasEnabled()) {
        auto* multi = new QAction(at("Add Multi Stream"), parent ? static_cast<QObject*>(parent) : menu);
        multi->setProperty("id", 33);
        // Turning the mode on needs the local video to be running. Once it is on with at least one
        // camera selected, the entry stays enabled with the video muted, so the mode can still be
        // turned off.
        multi->setEnabled(!appData->selfVideoMuted || (appData->multiCameraEnabled && !m_selectedCameras.isEmpty()));
        if (appData->multiCameraEnabled) multi->setIcon(selectedIcon);
        menu->addAction(multi);
    }
    auto* settings = new QAction(at("Video Settings"), parent ? static_cast<QObject*>(parent) : menu);
    settings->setProperty("id", 35);
    menu->addAction(settings);
    QPoint at0;
    // The position depends on the size hint, so this comes after the last entry has been added.
    placeBelowWhenAboveScreen(at0, point, button, menu, alignment);
    connectDeviceMenu(menu, parent);
    menu->popup(at0);
    return menu;
}

// Shows microphones and speakers together while computer audio is connected, otherwise only the
// entry to connect it. Both lists must be available or no menu opens. A list without a real device
// leaves its heading with nothing below it, and no toast is shown.
CustomMenu* MeetingMenuManager::showAudioDeviceMenu(QWidget* parent, QToolButton* button, QPoint point,
                                                    Qt::Alignment alignment)
{
    std::lock_guard<std::mutex> lock(m_deviceLock);
    const std::optional<QList<MenuDevice>> mics = m_road->microphones();
    const std::optional<QList<MenuDevice>> speakers = m_road->speakers();
    if (!mics || !speakers) return nullptr;
    AppData* appData = Singleton<AppData>::instance();
    auto* menu = new CustomMenu(parent, button, -1);
    const QString position = alignment == Qt::AlignTop ? QStringLiteral("bottom") : QStringLiteral("share");
    auto addFixed = [&](const QString& text, int id) {
        auto* action = new QAction(text, parent ? static_cast<QObject*>(parent) : menu);
        action->setProperty("id", id);
        menu->addAction(action);
    };
    if (appData->pcAudioConnected) {
        AddMenuHeading(menu, new QLabel(at("Select a Microphone")));
        if (realDeviceCount(*mics) > 0) addDeviceEntries(menu, parent, *mics, 300, position, true);
        menu->addSeparator();
        AddMenuHeading(menu, new QLabel(at("Select a Speaker")));
        if (realDeviceCount(*speakers) > 0) addDeviceEntries(menu, parent, *speakers, 200, position, true);
        if (m_road->isHowlingDetectorEnabled()) {
            menu->addSeparator();
            addFixed(at("Disconnect PC Audio"), 37);
        }
    } else {
        addFixed(at("Use PC Audio"), 36);
    }
    menu->addSeparator();
    addFixed(at("Audio Settings"), 34);
    connectDeviceMenu(menu, parent);
    qInfo() << "showAudioDeviceMenu" << "," << point;
    QPoint at0;
    placeBelowWhenAboveScreen(at0, point, button, menu, alignment);
    qInfo() << "showAudioDeviceMenu" << at0 << menu->sizeHint();
    menu->popup(at0);
    return menu;
}

// Handles clicks from the speaker, microphone, camera and audio menus. Entries without a device,
// such as the settings, have no "devid" and are told apart by id alone.
void MeetingMenuManager::onSlotDeviceMenuClicked(QAction* action)
{
    if (!action) return;
    AppData* appData = Singleton<AppData>::instance();
    const int id = action->property("id").toInt();
    const QString devid = action->property("devid").toString();
    const QString position = action->property("position").toString();
    switch (id) {
        case 33:
            setMultiCameraStatus(!appData->multiCameraEnabled);
            break;
        case 34:
        case 35:
            if (ui()) emit ui()->settingBtnClicked(id == 34 ? 1 : 2);
            break;
        case 36:
            m_road->muteLocalMicrophone(appData->micMutedToRestore);
            break;
        case 37:
            if (ui()) ui()->notifyPCAudioDisconnected(false);
            break;
        case 100:
            if (appData->multiCameraEnabled) {
                // Qt flips a checkable action before it emits triggered, so isChecked() is already
                // the new state: unchecked means the user just deselected this camera. Stopping
                // one leaves the switch here and sends no analytics.
                if (!action->isChecked()) {
                    m_road->stopMultiCameras(devid);
                    break;
                }
                // The camera is not added to the list here; onExternalVideoCaptureStateChanged
                // does that when the capture reports its state.
                if (!m_selectedCameras.contains(devid)) m_road->startMultiCameras(devid);
            } else {
                m_road->setVideoDevice(devid);
            }
            m_road->deviceAnalytics(QStringLiteral("com_meeting_change_video_status"), devid, position,
                                    appData->selfVideoMuted ? 0 : 1);
            break;
        case 200:
            m_road->setPlaybackDevice(devid);
            // A speaker has no mute state to report, so -1 is passed where the camera and
            // microphone send 0 for muted or 1 for on.
            m_road->deviceAnalytics(QStringLiteral("com_meeting_change_speaker_status"), devid, position, -1);
            break;
        case 300:
            m_road->setRecordingDevice(devid);
            m_road->deviceAnalytics(QStringLiteral("com_meeting_change_mic_status"), devid, position,
                                    appData->selfAudioMuted ? 0 : 1);
            break;
        default:
            break;
    }
}

// The order matters: running cameras are stopped while the old flag still says the mode is on, and
// the flag is set before checkFaceBeautyAndReplace(), which does nothing unless it is true.
// Listeners are told last, when the flag already has its new value.
void MeetingMenuManager::setMultiCameraStatus(bool enabled)
{
    m_road->log(3, QStringLiteral("[%1]:enabled:%2.").arg(QStringLiteral("setMultiCameraStatus")).arg(enabled ? 1 : 0));
    AppData* appData = Singleton<AppData>::instance();
    if (appData->multiCameraEnabled && !enabled) m_road->stopMultiCameras(QString());
    appData->multiCameraEnabled = enabled;
    checkFaceBeautyAndReplace();
    emit sigMultiCameraEnabled(enabled);
}

void MeetingMenuManager::checkFaceBeautyAndReplace()
{
    if (!Singleton<AppData>::instance()->multiCameraEnabled) return;
    // The toast appears only if turnOffCameraEffects() returns true.
    if (m_road->turnOffCameraEffects()) toast(6, at("NotSupportMultiVirtualBackgroundReplaceAndBeautyFilter"));
}

// Keeps m_selectedCameras in step with the cameras actually capturing. Any state but 0 adds the
// camera, once even if reported repeatedly, and 0 removes it. The window helper is notified
// afterwards, when the list is up to date.
void MeetingMenuManager::onExternalVideoCaptureStateChanged(QString cameraGuid, int state)
{
    m_road->log(3, QStringLiteral("[%1]:cameraGuid:%2, list size:%3.")
                       .arg(QStringLiteral("onExternalVideoCaptureStateChanged"), cameraGuid)
                       .arg(m_selectedCameras.size()));
    if (state != 0) {
        if (!m_selectedCameras.contains(cameraGuid)) m_selectedCameras.append(cameraGuid);
    } else {
        removeSelectedCamera(cameraGuid);
    }
    m_road->log(3, QStringLiteral("[%1]:list size:%2.")
                       .arg(QStringLiteral("onExternalVideoCaptureStateChanged"))
                       .arg(m_selectedCameras.size()));
    MacWidgetHelper::notifyExternalVideoCaptureStateChanged(cameraGuid, state);
}

// Makes the singleton the active menu manager and routes two native window events to it. Call it
// before those windows need their handlers.
MeetingMenuManager* installMenuManager()
{
    MeetingMenuManager* manager = Singleton<MeetingMenuManager>::instance();
    MenuManager::setInstance(manager);
    // The local camera switched off from a bar: the camera menu's published cameras go with it.
    NativeWindowHandlers handlers = MacWidgetHelper::nativeWindowHandlers();
    handlers.muteLocalVideo = [] { MenuManagerMac().muteLocalVideo(); };
    handlers.externalVideoCaptureStateChanged = [](const QString& cameraGuid, bool active) {
        MenuManagerMac().onExternalVideoCaptureStateChanged(cameraGuid, active);
    };
    // The set was read first and only two of its handlers were replaced, so writing it back keeps
    // those installed by others.
    MacWidgetHelper::setNativeWindowHandlers(std::move(handlers));
    return manager;
}
