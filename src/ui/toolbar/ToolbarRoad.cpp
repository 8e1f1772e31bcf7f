/*
 * Answers the toolbars' questions about the meeting and carries out their requests by forwarding
 * to the conference manager, the chat service and the application's settings. It converts between
 * Qt strings and the wide or UTF-8 strings those expect. Where a participant, chat controller or
 * chat hub is absent, the methods that check for it return an empty optional or false, or do
 * nothing.
 */
#include "ToolbarRoad.h"

#include <zuvsdk/IMeetingInfo.h>
#include <zuvsdk/IParticipantInfo.h>

#include <QDir>
#include <QWidget>

#include "AppConfig.h"
#include "AppData.h"
#include "ChatHub.h"
#include "ConferenceManager.h"
#include "dialogs/CustomMessageBox.h"
#include "hubs/ChatService.h"
#include "util/Singleton.h"

namespace {

// Has no data members: each answer is the state at the moment of the call, so two calls in a row
// may differ.
class ConferenceToolbarRoad : public ToolbarRoad {
public:
    ConferenceManager* cm() { return ConferenceManager::getInstance(); }

    int roomMode() override { return cm()->roomMode(); }
    bool isMeHost() override { return cm()->isMeHost(); }
    bool isMySelf(const QString& userId) override { return cm()->isMySelf(userId); }
    QString selfUserId() override { return cm()->selfUserId(); }
    bool isSelfSharing() override { return cm()->isSelfSharing(); }
    bool isChatroomReady() override
    {
        // A chat service that is absent or of another type counts as not ready.
        auto* hub = dynamic_cast<ChatHub*>(ChatService::getInstance());
        return hub && hub->chatReady;
    }
    bool isBrushEnabled() override { return cm()->isBrushEnabled(); }
    bool isBrushEnabledWithAuthorize() override { return cm()->isBrushEnabledWithAuthorize(); }
    bool isLocalFreeLayout() override { return cm()->isLocalFreeLayout(); }
    bool supportMultiRoomMode() override { return cm()->supportMultiRoomMode(); }
    bool isLocalVideoOn() override
    {
        ZUVSDK::IParticipantInfo* me = cm()->getMyselfInfo();
        return me && me->isVideoOn();
    }
    // Three outcomes to keep apart: nothing when the participant is unknown, an empty string when
    // the participant has no name, otherwise the name.
    std::optional<QString> userName(const QString& userId) override
    {
        ZUVSDK::IParticipantInfo* p = cm()->getParticipantById(userId.toStdWString());
        if (!p) return std::nullopt;
        const wchar_t* name = p->getUserName();
        return name ? QString::fromWCharArray(name) : QString();
    }
    void sendChatTo(const QString& receiver, const QString& content, const QString& role) override
    {
        // Without a controller the message is dropped silently. The wide strings are temporaries
        // that live only until the call returns.
        if (ZUVSDK::IMeetingChatController* chat = cm()->chatController())
            chat->sendChatTo(receiver.toStdWString().c_str(), content.toStdWString().c_str(), role.toStdWString().c_str());
    }
    void log(int level, const QString& text) override { cm()->outputLog(level, text); }
    QString logFilePath() override { return cm()->logFilePath(); }
    bool isChatModuleValid() override { return cm()->isMeetingModuleValid(2); }
    BoardValues boardValues() override
    {
        BoardValues v;
        v.appId = cm()->getMoxAppID();
        v.token = cm()->getMeetingToken();
        v.domain = cm()->getMeetingDomain();
        v.background = Singleton<AppConfig>::instance()->brushBackgroundImage();
        // cleanPath folds the double slash that appears when the configured path already ends in
        // one: "C:/cfg/" gives "C:/cfg/thumb".
        v.thumbFolder = QDir::cleanPath(cm()->configFilePath() + QStringLiteral("/thumb"));
        return v;
    }
    void postErrorLog(const QString& code, const QString& detail) override
    {
        cm()->postErrorLog(code.toStdString(), detail.toStdString(), std::string());
    }
    void warn(const QString& title, const QString& text) override
    {
        // A modal parent that is not a widget becomes null in the cast. The box is a temporary,
        // destroyed at the end of this statement.
        CustomMessageBox(qobject_cast<QWidget*>(Singleton<AppData>::instance()->getModalWidgetParent()), title, text,
                         QMessageBox::Ok, QMessageBox::NoIcon, 400, 200, true);
    }
    std::optional<bool> isChatMuted() override
    {
        ZUVSDK::IParticipantInfo* self = cm()->getMyselfInfo();
        ZUVSDK::IMeetingInfo* meeting = cm()->getMeetingInfo();
        // Nothing means not known yet, which callers must not read as unmuted.
        if (!self || !meeting) return std::nullopt;
        // The two flags have opposite senses. In whitelist mode isWhiteMute true means the user
        // may write, so false yields muted; otherwise isBlackMute true yields muted. The host role
        // is not considered here.
        return meeting->isChatWhiteList() ? !self->isWhiteMute() : self->isBlackMute();
    }
};

}  // namespace

// Each call makes a new object, but as it holds no state, the instances are interchangeable.
std::shared_ptr<ToolbarRoad> makeDefaultToolbarRoad()
{
    return std::make_shared<ConferenceToolbarRoad>();
}
