/*
 * Connects the UI controller, the item configuration, the in-meeting manager and the application
 * data to the conference manager. installConferenceUi() installs two adapter objects and a set of
 * lambdas; each call through them looks up the manager singleton again and forwards to it, so they
 * hold no meeting state of their own. Windows and invitation notices come from the factories
 * passed in, and an empty factory means that feature does nothing. The adapters live in function
 * statics and unregister themselves on destruction if they are still the installed ones.
 */
#include "ConferenceUiBinding.h"

#include <AppDataUiEnvironment.h>
#include <CItemConfigAPI.h>
#include <CZUVUIApp.h>
#include <ItemConfigContext.h>
#include <ZuvmeetingManager.h>

#include <QWidget>
#include <memory>

#include "AppData.h"
#include "ConferenceManager.h"
#include "ConferencePrompts.h"
#include "dialogs/CustomMessageBox.h"
#include "util/MacWidgetHelper.h"
#include "ParticipantJson.h"
#include "PluginMgr.h"
#include "StudentInfo.h"
#include "UiConstants.h"
#include "util/Singleton.h"

namespace {

// fromWCharArray() reads up to the terminator, so a null pointer has to be caught before it; it
// becomes an empty string.
QString fromWideText(const wchar_t* text)
{
    return text ? QString::fromWCharArray(text) : QString();
}

// Adds the conference manager and the window factories to the application-data half. The factories
// are fixed at construction, so changing them means installing a new environment.
class ConferenceUiEnvironment : public AppDataUiEnvironment {
public:
    explicit ConferenceUiEnvironment(ConferenceWindowFactories windows) : m_windows(std::move(windows)) {}
    // Torn down at process exit, possibly before the controller that reads it.
    ~ConferenceUiEnvironment() override
    {
        // The comparison matters on a second install: the new environment is already registered
        // when the old one is destroyed, and clearing without the check would remove the new one.
        if (CZUVUIApp::environment() == this) CZUVUIApp::setEnvironment(nullptr);
    }

    void conferenceInit(const ZUVSDK::tagInitParam& param, const ZUVSDK::tagSDKEngine& engine) override
    {
        ConferenceManager::getInstance()->init(param, engine);
    }
    void conferenceReInit() override { ConferenceManager::getInstance()->reInit(); }
    void conferenceUnInit() override { ConferenceManager::getInstance()->unInit(); }
    QString meetingUid() override { return ConferenceManager::getInstance()->getMeetingUid(); }
    QString moxAppId() override { return ConferenceManager::getInstance()->getMoxAppID(); }

    QWidget* createMainWindow() override { return m_windows.mainWindow ? m_windows.mainWindow() : nullptr; }
    QWidget* createSecondWindow() override
    {
        return m_windows.secondWindow ? m_windows.secondWindow() : nullptr;
    }
    // Called with null at teardown as well, which clears the modal parent and resets the share
    // state for the next meeting.
    void registerMainWindow(QWidget* window) override
    {
        AppData* appData = Singleton<AppData>::instance();
        appData->modalWidgetParent = window;
        appData->customizedShareState = 0;
    }
    // The user's drags keep the ratio; the program's own resizes stay exact.
    void makeMainWindowFixedRatio(QWidget* window) override { MacWidgetHelper::makeMainWindowFixedRatio(window); }
    void showDeviceTestWnd(QWidget* mainWindow) override
    {
        if (mainWindow && m_windows.deviceTest) m_windows.deviceTest(mainWindow);
    }
    // The window argument is not read: it may be going away on the main thread meanwhile.
    void addParticipantInvited(QWidget*, ZUVSDK::tagInvitedUser* user) override
    {
        // The checks run before any field is read: a null user, a missing handler or an empty id
        // drops the notice. Missing name or avatar texts are passed on as empty strings.
        if (!user || !m_windows.participantInvited) return;
        const QString id = fromWideText(user->userId);
        if (id.isEmpty()) return;
        m_windows.participantInvited(id, fromWideText(user->userName), fromWideText(user->avatarUrl));
    }
    void updateUserInviteStatus(QWidget*, const QString& userId, ZUVSDK::InviteStatus status) override
    {
        if (userId.isEmpty() || !m_windows.inviteStatusChanged) return;
        m_windows.inviteStatusChanged(userId, int(status));
    }

private:
    ConferenceWindowFactories m_windows;
};

// Answers the item configuration's questions about the current meeting. The meeting info can be
// null, so each method that uses it tests it first.
class ConferenceItemConfigContext : public ItemConfigContext {
public:
    ~ConferenceItemConfigContext() override
    {
        if (CItemConfigAPI::context() == this) CItemConfigAPI::setContext(nullptr);
    }
    QString meetingUid() override { return ConferenceManager::getInstance()->getMeetingUid(); }
    QString moxAppId() override { return ConferenceManager::getInstance()->getMoxAppID(); }
    QString currentLanguage() override { return ConferenceManager::getInstance()->currentLanguage(); }
    bool hasMeetingInfo() override { return ConferenceManager::getInstance()->getMeetingInfo() != nullptr; }
    QString serverRoute() override
    {
        ZUVSDK::IMeetingInfo* info = ConferenceManager::getInstance()->getMeetingInfo();
        return info ? fromWideText(info->getServerRoute()) : QString();
    }
    // False both when there is no meeting info and when the switch itself reports failure.
    bool switchServerRoute() override
    {
        ZUVSDK::IMeetingInfo* info = ConferenceManager::getInstance()->getMeetingInfo();
        return info && info->switchServerRoute();
    }
};

}  // namespace

// May be called again with other factories: the environment is replaced, the context is reused and
// the hooks are set anew. The defaulted argument gives an environment that creates no windows.
void installConferenceUi(ConferenceWindowFactories windows)
{
    static std::unique_ptr<ConferenceUiEnvironment> environment;
    static ConferenceItemConfigContext context;
    auto next = std::make_unique<ConferenceUiEnvironment>(std::move(windows));
    CZUVUIApp::setEnvironment(next.get());
    // The old environment is destroyed by this assignment, after the controller was pointed at the
    // new one, so the controller never holds a pointer to a deleted object.
    environment = std::move(next);
    CItemConfigAPI::setContext(&context);

    ConferenceManager* manager = ConferenceManager::getInstance();
    manager->setPrompts(ConferencePrompts::makeDefault());
    // The chat module follows the chat tool's own switch in the meeting's tool list.
    manager->setChatToolEnabledQuery([] { return PluginMgr::configOf(CHAT_TOOL_ID).enable; });
    // A departure tells the tools who left in the form pages and tools read participants in.
    manager->setParticipantJsonMaker(
        [](ZUVSDK::IParticipantInfo* participant, QJsonObject& out) { return makeParticipantJson(participant, out); });

    ZuvmeetingManager::UiHooks hooks;
    hooks.isSelfSharing = [] { return ConferenceManager::getInstance()->isSelfSharing(); };
    hooks.showWarning = [](const QString& title, const QString& text) {
        CustomMessageBox(nullptr, title, text, QMessageBox::Ok, QMessageBox::NoIcon, 400, 200, true);
    };
    ZuvmeetingManager::getInstance()->setUiHooks(std::move(hooks));

    // Starts from the hooks already installed and overwrites only those named below, so hooks set
    // elsewhere survive.
    AppDataHooks appHooks = AppData::hooks();
    appHooks.participantsCount = [] { return ConferenceManager::getInstance()->getParticipantsCount(); };
    appHooks.isViewOtherSharing = [] { return ConferenceManager::getInstance()->isViewOtherSharing(); };
    // Unlike its neighbours this one reads the record it is given and doesn't ask the conference
    // manager.
    appHooks.inviteStatus = [](const StudentInfo& record) { return record.inviteStatus; };
    appHooks.appName = [] { return ConferenceManager::getInstance()->getAppName(); };
    appHooks.thumbFilePath = [] { return ConferenceManager::getInstance()->thumbFilePath(); };
    // The command travels as a plain int and is cast back to the SDK's enum here, so callers must
    // pass values of LeaveMeetingCmd. The temporary wide string lives until the call returns.
    appHooks.leaveConference = [](int command, const QString& reason) {
        ConferenceManager::getInstance()->leaveConference(static_cast<ZUVSDK::LeaveMeetingCmd>(command),
                                                          reason.toStdWString());
    };
    // The breakout room's exit options: back to the main session.
    appHooks.leaveBreakoutRoom = [] { ConferenceManager::getInstance()->leaveBreakoutRoom(); };
    AppData::setHooks(std::move(appHooks));
}
