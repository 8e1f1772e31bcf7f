#pragma once

#include <PluginMgr.h>

#include <QDialog>
#include <QJsonObject>
#include <QPixmap>
#include <QPointer>
#include <QSet>
#include <QSharedPointer>
#include <functional>
#include <optional>

#include "ChatBridgeRouter.h"
#include "CustomMessageRouter.h"

class CaptureMacBridge;
class ChatHub;
class ImageView;
class QWebEngineProfile;
class RosterRegistry;
class QTabWidget;
class QToolButton;
class ZUVWebWidget;

using ChatToolConfig = ToolPluginConfig;

// What the chat panel reaches in the meeting; by default the conference manager and the installed
// tool list answer.
struct ChatPanelRoad {
    // The meeting has a chat at all; unset means it has.
    std::function<bool()> chatEnabled;
    std::function<std::optional<ChatToolConfig>(const QString& toolId)> toolConfig;
    std::function<QString(const QString& url)> replaceUrlParam;
    std::function<int()> roomMode;
    std::function<bool()> isMeHost;
    std::function<int()> productType;
    // The meeting record's user id; nothing without a meeting record.
    std::function<std::optional<QString>()> meetingUid;
    std::function<std::optional<QJsonObject>(const QString& userId)> participantJson;
    std::function<void(bool mute)> muteAllChat;
    // The whole room's chat muted as it stands now; unset means not muted.
    std::function<bool()> chatroomAllMuted;
    // The local user may not write in the chat now (the host always may); unset means he may.
    std::function<bool()> selfChatMuted;
    // Origins ("scheme://host[:port]") whose pages get the bridge.
    std::function<QSet<QString>()> allowedOrigins;
    // Deliveries of custom messages to targets outside the panel.
    std::function<void(const QJsonObject& message)> showNotification;
    std::function<void(const QString& event, const QString& json)> toCloudDrive;
    std::function<void(const QString& id, const QString& component, const QJsonObject& message)> toTool;
    // The unread count a reloaded chat page, counting from none again, does not know of.
    std::function<void(int count)> carryUnread;
    std::function<void(int level, const QString& text)> log;

    static ChatPanelRoad conference();
};

// The meeting's chat panel: the chat and question pages in two tabs, and the native side of both.
// Main thread; screenshots are encoded on a worker that reaches the panel only through a guarded
// pointer.
class MeetingChatView : public QDialog {
    Q_OBJECT
public:
    // Null hubs mean the process-wide ones.
    explicit MeetingChatView(QWidget* parent = nullptr, ChatPanelRoad road = ChatPanelRoad::conference(),
                             ChatRoad bridgeRoad = ChatRoad::conference(),
                             QWebEngineProfile* profile = nullptr, ChatHub* hub = nullptr,
                             RosterRegistry* roster = nullptr);
    ~MeetingChatView() override;

    void onMeetingStarted();
    void onBreakoutRoomEntered();
    void onMeetingModeChanged(int mode);
    void onTextMessageReceived(const QString& senderId, QJsonObject& message);
    // The same routing while no panel exists: the question page's messages are dropped, as for any
    // target that is not there.
    static void deliverWithoutPanel(const ChatPanelRoad& road, const QString& senderId,
                                    const QJsonObject& message);
    // A chat message for the chat page, from a participant of the meeting.
    static bool isForChatPage(const ChatPanelRoad& road, const QString& senderId, const QJsonObject& message);
    void loginChatroom();
    // A tool list loaded after the start: loads a page that had no address or whose address
    // changed, as the start would have; a page loaded from the same address keeps its room.
    void onToolListLoaded();
    void tabBarOnModeChange(bool meetingMode);
    void switchBadgeMonitor(bool hidden);
    void updateChatMuteTooltip(bool muted);
    // Tells the chat page whether the local user may write ("onChatMuteChanged", {"muted"}).
    void tellChatMute();
    void handleBridge(const QString& method, const QJsonObject& data, const QString& callbackId,
                      QWidget* page);
    void onQuestionAction(const QString& event, const QJsonObject& data);
    void sendScreenShot(const QPixmap& pixmap, QWidget* page);
    bool isPanelPopup() const { return true; }
    void setReceivedMsgNotifyOptions(bool enable, int limit, bool self);

    ZUVWebWidget* chatPage() const { return m_chatPage; }
    // Null until the question page is first loaded.
    ZUVWebWidget* questionPage() const { return m_questionPage; }
    QTabWidget* tabWidget() const { return m_tabs; }
    QString chatAddress() const { return m_chatAddress; }
    bool badgeMonitor() const { return m_badgeMonitor; }

    static const char* const PROPERTY_SCREEN_CAPTURE_RESULT;
    static const char* const PROPERTY_SCREEN_CAPTURE_FILE;

signals:
    void sig_close();
    void sig_popup(bool on);
    void sig_on_screen_shot_finish(int result, bool showChat, const QString& path);
    void sig_sendScreenPixmap(const QString& json, QWidget* page);

public slots:
    void on_btnPopup_clicked(bool popup);
    void on_toolButtonChatMuteAll_clicked();
    void on_toolButtonMoveOutside_clicked(bool out);
    void on_toolButtonOnTop_clicked(bool onTop);
    void on_toolButtonClose_clicked();
    void on_sendImage(const QString& id, const QString& path);
    void on_allMuteState_changed(bool muted);
    void onHostChangeNotification(const QString& userId);
    void onUserJoinNotification(const QString& userId);
    void onNameChangeNotification(const QString& userId, const QString& name);
    void on_sig_sendScreenPixmap(const QString& json, QWidget* page);
    void on_toolButtonReload_clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void buildForm();
    // The question page from the tool list, when its tool is on; made at its first load.
    void loadChatPage(const std::optional<ChatToolConfig>& chat);
    void loadQuestionPage();
    bool questionPageWanted() const;
    void makeQuestionPage();
    void participantChanged(const QString& userId, const char* type, bool toQuestion);
    // Raises "onTip" with the text and its translation.
    void tip(const char* text);
    bool topHidden() const;

    ChatPanelRoad m_road;
    ChatHub* m_hub;
    ChatBridgeRouter m_router;
    QWebEngineProfile* m_profile;
    CustomMessageRouter m_messages;
    QString m_chatAddress;
    QString m_questionAddress;
    // The tool list's addresses (before their parameters are filled in) the pages were loaded from.
    QString m_chatToolUrl;
    QString m_questionToolUrl;
    bool m_loggedIn = false;
    // Counts the room changes: a screenshot belongs to the room whose chat asked for it.
    int m_roomEntries = 0;
    int m_captureRoom = 0;
    bool m_badgeMonitor = false;
    QPointer<ImageView> m_imageView;
    QSharedPointer<CaptureMacBridge> m_capture;
    ZUVWebWidget* m_chatPage = nullptr;
    ZUVWebWidget* m_questionPage = nullptr;
    QTabWidget* m_tabs = nullptr;
    QToolButton* m_onTop = nullptr;
    QToolButton* m_muteAll = nullptr;
    QToolButton* m_moveOutside = nullptr;
    QToolButton* m_reload = nullptr;
    QToolButton* m_close = nullptr;
};
