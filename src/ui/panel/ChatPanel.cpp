/*
 * Keeps one chat view for the meeting window in file-level state: install() records the owner and
 * hooks the command, make() builds the view through the current road, and open() shows it.
 * Incoming messages go to the view, which a chat message may bring into being, or else to the
 * static delivery.
 */
#include "ChatPanel.h"

#include <QUIService.h>

#include <QCoreApplication>
#include <QJsonObject>
#include <QPointer>
#include <optional>

#include "MeetingChatView.h"

namespace {

// A QPointer reads null once the view is deleted with its owner, so the next make() builds a new
// one.
QPointer<MeetingChatView> g_view;
std::optional<ChatPanelRoad> g_road;

ChatPanelRoad road()
{
    return g_road ? *g_road : ChatPanelRoad::conference();
}

}  // namespace

static QPointer<QWidget> g_owner;

void ChatPanel::install(QWidget* owner, std::function<void()> opener)
{
    g_owner = owner;
    if (!opener) opener = [] { open(); };
    if (QUIService* ui = QUIService::getInstance())
        QObject::connect(ui, &QUIService::meetingChatBtnClicked, owner, std::move(opener));
}

void ChatPanel::open()
{
    QWidget* window = make()->window();
    window->show();
    window->raise();
    window->activateWindow();
}

MeetingChatView* ChatPanel::make()
{
    if (!g_view) {
        g_view = new MeetingChatView(g_owner, road());
        g_view->setWindowFlag(Qt::Window);
        g_view->setWindowTitle(QCoreApplication::translate("MeetingChatView", "Chat"));
        g_view->resize(500, 520);
        g_view->onMeetingStarted();
    }
    return g_view;
}

MeetingChatView* ChatPanel::view()
{
    return g_view;
}

bool ChatPanel::enabled()
{
    const ChatPanelRoad r = road();
    // A road without chatEnabled counts as having a chat.
    return !r.chatEnabled || r.chatEnabled();
}

void ChatPanel::onTextMessageReceived(const QString& senderId, QJsonObject& message)
{
    // A chat message makes the chat (not shown): its page keeps the message for when it opens. A
    // meeting without a chat never makes one.
    const ChatPanelRoad r = road();
    if (g_view || (enabled() && MeetingChatView::isForChatPage(r, senderId, message)))
        make()->onTextMessageReceived(senderId, message);
    else
        MeetingChatView::deliverWithoutPanel(r, senderId, message);
}

void ChatPanel::setRoad(const ChatPanelRoad* r)
{
    // Held as a copy; a view already made keeps the road it was given.
    g_road = r ? std::optional<ChatPanelRoad>(*r) : std::nullopt;
}
