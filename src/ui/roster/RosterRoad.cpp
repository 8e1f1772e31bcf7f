/*
 * Builds the table of functions through which the participant list reaches the running meeting, so
 * that the list itself touches no manager. conference() fills the members with small lambdas; most
 * hold the ConferenceManager pointer fetched once at the start, while a few go to the breakout
 * helper, the menu manager, the analytics or a dialog. Queries run when they are called, so the
 * table holds no copy of the meeting's state. SDK pointers are turned into optionals and QStrings
 * before they reach the caller.
 */
#include "RosterRoad.h"

#include <BreakoutHelper.h>
#include <ConferenceManager.h>
#include <MenuManager.h>
#include <analytics/SensorsDataInMeeting.h>
#include <dialogs/CustomMessageBox.h>
#include <zuvsdk/IMeetingInfo.h>
#include <zuvsdk/IParticipantInfo.h>

#include <QCoreApplication>

#include "dialogs/HeapModal.h"
#include "dialogs/RosterKickDialog.h"

namespace {

QString app(const char* key)
{
    return QCoreApplication::translate("QApplication", key);
}

}  // namespace

RosterRoad RosterRoad::conference()
{
    RosterRoad r;
    ConferenceManager* m = ConferenceManager::getInstance();
    // The lambdas capture the bare pointer by value, so a copy of the table works only as long as
    // the manager lives.
    r.roomMode = [m] { return m->roomMode(); };
    r.isMeHost = [m] { return m->isMeHost(); };
    r.isMeCreator = [m] { return m->isMeCreator(); };
    r.isNameLabelEditable = [m] { return m->isNameLabelEditable(); };
    r.isBrushEnabledWithAuthorize = [m] { return m->isBrushEnabledWithAuthorize(); };
    r.isChatModuleValid = [m] { return m->isMeetingModuleValid(2); };
    r.isMeetingLocked = [m] { return m->isMeetingLocked(); };
    r.isMeetingStageEnabled = [m] { return m->isMeetingStageEnabled(); };
    r.inBreakoutRoom = [] {
        BreakoutHelper* b = BreakoutHelper::getInstance();
        return b && b->isInBreakoutRoom();
    };
    r.isMySelf = [m](const QString& uid) { return m->isMySelf(uid); };
    r.ownUserId = [m] { return m->selfUserId(); };
    r.host = [m]() -> std::optional<Host> {
        ZUVSDK::IParticipantInfo* h = m->getHostInfo();
        // No host gives nullopt, which a caller can tell from a host whose id or name is merely
        // unknown: those come back as empty strings.
        if (!h) return std::nullopt;
        Host host;
        host.userId = h->getUserId() ? QString::fromWCharArray(h->getUserId()) : QString();
        host.name = h->getUserName() ? QString::fromWCharArray(h->getUserName()) : QString();
        host.self = m->isMySelf(host.userId);
        return host;
    };
    r.meeting = [m]() -> std::optional<Meeting> {
        ZUVSDK::IMeetingInfo* info = m->getMeetingInfo();
        if (!info) return std::nullopt;
        return Meeting{info->getLinkCount(), info->isChatWhiteList()};
    };
    r.lockMeeting = [m](bool lock) { m->lockMeeting(lock); };
    r.reclaimHost = [m] { m->reclaimHost(); };
    r.downstageAll = [m] { m->downstageAll(); };
    r.putDownAllHands = [m] { m->putDownAllHands(); };
    r.kickoutUser = [m](bool permanent, const QString& uid) {
        m->kickoutUser(permanent ? 1 : 0, uid.toStdWString());
    };
    r.authorize = [m](const QString& uid, bool on) { m->authorize(uid, on); };
    r.controlUserDevice = [m](const QString& uid, int device, bool mute) {
        m->controlUserDevice(uid.toStdWString(), device, mute);
    };
    r.reward = [m](const QString& uid, int value) { m->reward(uid, value); };
    r.raiseUserHand = [m](const QString& uid, bool raise) { m->raiseUserHand(uid.toStdWString(), raise); };
    r.downstage = [m](const QString& uid, bool onStage) { m->downstage(uid, onStage); };
    r.makeNewHost = [m](const QString& uid) {
        MenuManager* menus = MenuManager::getInstance();
        // The menu manager is asked first. changeHost() runs only when there is no menu manager or
        // its makeNewHost() answers false, so one request does not change the host twice.
        if (!menus || !menus->makeNewHost(uid.toStdWString())) m->changeHost(uid.toStdWString());
    };
    r.setUserChatMuted = [m](const QString& uid, bool mute) {
        if (mute)
            m->muteUserChat(uid, QString());
        else
            m->unmuteUserChat(uid, QString());
        return true;
    };
    r.askKick = [](QWidget* parent) -> std::optional<bool> {
        auto* dialog = new RosterKickDialog(parent);
        // The choice is read from the dialog through the callback below, so the dialog must not
        // delete itself on closing.
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        bool permanent = false;
        // 1 is QDialog::Accepted. Any other result is a cancel and gives nullopt, which differs
        // from an engaged false: that one means remove, but not for ever.
        if (execHeapModal(dialog, [&](RosterKickDialog& d) { permanent = d.kickForever; }) != 1) return std::nullopt;
        return permanent;
    };
    r.warn = [](QWidget* parent, const QString& text) {
        CustomMessageBox(parent, app("Warning"), text, QMessageBox::Ok, QMessageBox::NoIcon, 400, 200, true);
    };
    r.usage = [](const std::string& event, const std::string& userId, const std::string& key, int value) {
        SensorsDataInMeeting::addEventValue(event, userId, key, value);
    };
    r.log = [m](int level, const QString& text) { m->outputLog(level, text); };
    return r;
}
