#include "AppData.h"

#include "dialogs/CustomMessageBox.h"
#include "util/Singleton.h"
#include "util/UiLog.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

namespace {
AppDataHooks& hookStore()
{
    static AppDataHooks hooks;
    return hooks;
}
} // namespace

AppData::AppData(QObject* parent) : QObject(parent) {}
AppData::~AppData() = default;

QString AppData::videoLayerType() const
{
    std::lock_guard lock(m_videoLayerTypeLock);
    return m_videoLayerType;
}

void AppData::setVideoLayerType(const QString& type)
{
    std::lock_guard lock(m_videoLayerTypeLock);
    m_videoLayerType = type;
}

void AppData::setHooks(AppDataHooks hooks) { hookStore() = std::move(hooks); }
const AppDataHooks& AppData::hooks() { return hookStore(); }

void AppData::noteTipShowing(const void* tip, bool showing)
{
    if (showing)
        m_tipsShowing.insert(tip);
    else
        m_tipsShowing.remove(tip);
}

void AppData::initialize() {}

void AppData::uninitialize()
{
    meetingLeft = true;
    uninitialized = true;
    modalWidgetParent = nullptr;
    secondMainWindow = nullptr;
    selfVideoMuted = true;
    selfAudioMuted = true;
    unreadChatCount = 0;
    if (hooks().clearRoster)
        hooks().clearRoster();
}

void AppData::reset()
{
    meetingLeft = false;
    uninitialized = false;
    // The last meeting may have ended with no word that its computer sound stopped.
    shareComputerSound = false;
    selfVideoMuted = true;
    selfAudioMuted = true;
    preferredVideoLayout = VideoLayoutGrid;
    currentVideoLayout = VideoLayoutGrid;
}

int AppData::dpiScale(int value)
{
    Singleton<AppData>::instance();
    return value;
}

int AppData::Scale(int value) { return value; }
int AppData::Scale(int value, QWidget*) { return value; }
int AppData::Scale(int value, const QPoint&) { return value; }
int AppData::getDpiFromDeviceCaps() { return 96; }
int AppData::GetDPI(QWidget*) { return 96; }
int AppData::GetDPI(const QPoint&) { return 96; }
float AppData::GetDPIScale(QWidget*) { return 1.0f; }
bool AppData::IsOnlyOneDPI() { return true; }
bool AppData::isWin7AeroDisabled() { return false; }
bool AppData::IsWindows10OrGreater() { return false; }
bool AppData::isWin11() { return false; }

QWidget* AppData::mainWindow()
{
    if (!modalWidgetParent || !modalWidgetParent->inherits("MeetingMainWindow"))
        return nullptr;
    return qobject_cast<QWidget*>(modalWidgetParent);
}

QObject* AppData::getModalWidgetParent() { return modalWidgetParent; }

QString AppData::applicationDirPath()
{
    return appDirPath.isEmpty() ? QCoreApplication::applicationDirPath() : appDirPath;
}

void AppData::setApplicationDirPath(const QString& path) { appDirPath = path; }

int AppData::GetInitalLayoutByRoomMode(int roomMode)
{
    if (roomMode != 1)
        return VideoLayoutListTop;
    if (hooks().isViewOtherSharing && hooks().isViewOtherSharing())
        return VideoLayoutListTop;
    return preferredVideoLayout;
}

int AppData::GetUserNumberInCalling()
{
    const auto records = invitedUsers.values();
    int count = 0;
    for (const auto& record : records) {
        if (record && hooks().inviteStatus && hooks().inviteStatus(*record) == 0)
            ++count;
    }
    UiOutputLog(2, QString("[%1]in, list size:%2, num:%3.")
                       .arg("GetUserNumberInCalling")
                       .arg(invitedUsers.size())
                       .arg(count));
    return count;
}

bool AppData::IsMemberFull()
{
    const int max = maxMembers;
    const int participants = hooks().participantsCount ? hooks().participantsCount() : 0;
    const int total = participants + GetUserNumberInCalling();
    UiOutputLog(2, QString("[%1],max:%2,total:%3.").arg("IsMemberFull").arg(max).arg(total));
    if (total < max)
        return false;
    QString text = tr("MeetingFullBeforeInvite");
    if (text == QLatin1String("MeetingFullBeforeInvite")) // no translation installed
        text = QStringLiteral("The meeting is full (at most %1 members).");
    CustomMessageBox(mainWindow(), QApplication::translate("QApplication", "Warning"), text.arg(max), QMessageBox::Ok, QMessageBox::NoIcon, 400, 200, true);
    return true;
}
