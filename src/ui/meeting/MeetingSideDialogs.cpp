// The meeting window's side dialogs opened from the bars and menus: renaming a participant, the
// settings and the invitation. Main thread.

#include <QLineEdit>

#include "ConferenceManager.h"
#include "MeetingInvitationDialog.h"
#include "MeetingMainWindow.h"
#include "MeetingMenuManager.h"
#include "MeetingServices.h"
#include "NameChangeDialog.h"
#include "analytics/SensorsDataInMeeting.h"
#include "SettingsDialog.h"
#include "hubs/QUIService.h"
#include "util/Singleton.h"
#include "util/Utils.h"

namespace {

void log(int level, const QString& text)
{
    ConferenceManager::getInstance()->outputLog(level, text);
}

}  // namespace

void MeetingMainWindow::connectSideDialogs()
{
    if (QUIService* ui = QUIService::getInstance()) {
        connect(ui, &QUIService::settingBtnClicked, this, &MeetingMainWindow::onSettingBtnClicked);
        connect(ui, &QUIService::inviteBtnClicked, this, &MeetingMainWindow::onInviteDlgBtnClicked);
    }
    connect(Singleton<MeetingMenuManager>::instance(), &MeetingMenuManager::sigChangeNickName, this,
            &MeetingMainWindow::onNameChangedMenuClick);
}

void MeetingMainWindow::onNameChangedMenuClick(const QString& userId, const QString& name, QWidget* parent)
{
    log(3, QStringLiteral("onNameChangedMenuClick"));
    NameChangeDialog dialog(name, parent ? parent : this);
    log(2, QStringLiteral("[%1]:popup dialog[name change].").arg(QStringLiteral("onNameChangedMenuClick")));
    if (dialog.exec() != 1) return;
    const QString newName = dialog.getNewName().trimmed();
    if (newName.isEmpty()) {
        m_services->showToast(0, tr("The nickname cannot be spaces."));
        return;
    }
    m_services->changeNickName(userId, newName);
}

void MeetingMainWindow::onSettingBtnClicked(int index)
{
    log(3, QStringLiteral("onSettingBtnClicked"));
    auto* dialog = qobject_cast<SettingsDialog*>(m_pSettingsDlg.data());
    if (!dialog) {
        // It deletes itself on close: the next click makes a new one.
        dialog = new SettingsDialog(this);
        m_pSettingsDlg = dialog;
    }
    dialog->setCurrPageIndex(index);
    dialog->show();
    dialog->raise();
}

void MeetingMainWindow::onInviteDlgBtnClicked()
{
    log(3, QStringLiteral("onInviteDlgBtnClicked"));
    if (!m_pInviteDlg) m_pInviteDlg = new MeetingInvitationDialog(this);
    m_pInviteDlg->showNormal();
    m_pInviteDlg->raise();
    setDialogCenter(m_pInviteDlg, nullptr);
    SensorsDataInMeeting::addEventValue("com_meeting_invite", "", "type", std::string("link"));
}
