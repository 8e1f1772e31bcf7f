/*
 * Answers the calls the chat and question pages make through their script bridge. handleBridge
 * takes a method name with its data, refuses everything outside a meeting, and replies to the page
 * under the callback id it sent. What touches the application goes through the functions in
 * ChatRoad, so the router does not call the conference manager directly. The static helpers turn
 * unread counts into badge text and filter picture addresses.
 */
#include "ChatBridgeRouter.h"

#include <AppData.h>
#include <ConferenceManager.h>
#include <MacHelper.h>
#include <WebBridge.h>
#include <util/Singleton.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>
#include <algorithm>
#include <thread>

namespace {

QString compact(const QJsonObject& o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

}  // namespace

// Fills in the functions backed by the conference manager, whose pointer is fetched once and
// captured, so the manager has to outlive the road. The functions with empty bodies are for the
// owner to replace; they are set because calling an empty std::function throws.
ChatRoad ChatRoad::conference()
{
    ChatRoad r;
    ConferenceManager* manager = ConferenceManager::getInstance();
    r.isInMeeting = [manager] { return manager->isInMeeting(); };
    r.isMeHost = [manager] { return manager->isMeHost(); };
    r.muteUserChat = [manager](const QString& json) { manager->muteUserChat(QString(), json); };
    r.unmuteUserChat = [manager](const QString& json) { manager->unmuteUserChat(QString(), json); };
    r.carriedUnread = [] { return Singleton<AppData>::instance()->unreadChatCount; };
    r.updateUnreadBadge = [](const QString&) {};
    r.startCapture = [] {};
    r.showImages = [](const QStringList&, int) {};
    r.setQuestionTitle = [](const QString&) {};
    r.switchBadgeMonitor = [](bool) {};
    r.log = [manager](int level, const QString& text) { manager->outputLog(level, text); };
    return r;
}

ChatBridgeRouter::ChatBridgeRouter(ChatRoad road) : m_road(std::move(road)) {}

void ChatBridgeRouter::setPages(QPointer<QWidget> chatPage, QPointer<QWidget> questionPage)
{
    m_chatPage = chatPage;
    m_questionPage = questionPage;
}

QJsonObject ChatBridgeRouter::chatConfig()
{
    return QJsonObject{{"screenshot", true},
                       {"photograph", false},
                       {"attachment", false},
                       {"imagePreview", true},
                       {"chatMute", true},
                       {"paste", true},
                       {"messagesNotify", QJsonObject{{"enable", true}, {"limit", 10}, {"self", true}}}};
}

// Nothing unread gives an empty text: 0 becomes "", 99 stays "99" and 100 becomes "99+".
QString ChatBridgeRouter::badgeText(qint64 total)
{
    if (total <= 0) return {};
    return total > 99 ? QStringLiteral("99+") : QString::number(total);
}

// Reverses badgeText as far as possible. "99+" comes back as 100, the smallest count it can stand
// for; empty, negative or non-numeric text gives 0.
int ChatBridgeRouter::badgeCount(const QString& text)
{
    if (text == QLatin1String("99+")) return 100;
    bool ok = false;
    const int n = text.toInt(&ok);
    return ok && n > 0 ? n : 0;
}

QStringList ChatBridgeRouter::previewableUrls(const QJsonArray& urls)
{
    QStringList out;
    for (const QJsonValue& v : urls) {
        // An http or https address needs a host, while a data address carries its picture itself.
        // The original string is kept, not the parsed form.
        const QUrl url(v.toString(), QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        if (url.isValid() &&
            (((scheme == "http" || scheme == "https") && !url.host().isEmpty()) || scheme == "data"))
            out << v.toString();
    }
    return out;
}

// Maps a position in the page's list to one in the filtered list. If the first of three addresses
// is dropped and index is 2, one kept picture precedes it and the result is 1. The clamp keeps an
// index past the end on the last kept picture, and a negative one gives 0.
int ChatBridgeRouter::previewIndex(const QJsonArray& urls, int index)
{
    // The pictures left out before the chosen one do not count.
    int before = 0;
    for (int i = 0; i < index && i < urls.size(); ++i)
        if (!previewableUrls(QJsonArray{urls.at(i)}).isEmpty()) ++before;
    const int kept = int(previewableUrls(urls).size());
    return std::clamp(before, 0, std::max(kept - 1, 0));
}

void ChatBridgeRouter::handleBridge(const QString& method, const QJsonObject& data, const QString& callbackId,
                                    QWidget* page)
{
    if (!page) return;
    QPointer<QWidget> target = page;
    // Outside a meeting the page would wait forever for an answer that never comes.
    if (!m_road.isInMeeting()) {
        m_road.log(3,
                   QStringLiteral("[%1] rturn because not in meeting.").arg(QStringLiteral("handleBridge")));
        sendBridgeError(callbackId, target, QStringLiteral("not in meeting"));
        return;
    }
    // Method names are compared without regard to letter case.
    auto is = [&](const char* name) { return method.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    if (is("getConfig")) {
        callbackToJS(callbackId, chatConfig(), target);
    } else if (is("getDevice")) {
        callbackToJS(
            callbackId,
            QJsonObject{{"platform", 1}, {"deviceId", MacHelper::installDeviceId()}, {"bridgeVersion", "3.0.1"}},
            target);
        // The badge monitor is wanted only while the page's window is hidden.
        m_road.switchBadgeMonitor(!page->window()->isVisible());
    } else if (is("onMessage") || is("updateUnreadMessagesCount")) {
        // Summed wide: a page's count plus the carried one must not wrap round to "no unread".
        if (data.contains(QStringLiteral("count")))
            m_road.updateUnreadBadge(
                badgeText(qint64(data.value(QStringLiteral("count")).toInt()) + m_road.carriedUnread()));
        // A message without a count is confirmed as well and leaves the badge as it is.
        sendBridgeResult(true, callbackId, target);
    } else if (is("onScreenshot")) {
        m_road.startCapture();
    } else if (is("imagePreview")) {
        callbackToJS(callbackId, QString(), m_chatPage);
        const QJsonArray asked = data.value(QStringLiteral("urls")).toArray();
        const QStringList urls = previewableUrls(asked);
        // If no address survives the filter, no viewer opens.
        if (!urls.isEmpty())
            m_road.showImages(urls, previewIndex(asked, data.value(QStringLiteral("index")).toInt()));
    } else if (is("chatMute")) {
        // The server refuses too; the page must not act as host for a participant.
        if (!m_road.isMeHost()) {
            sendBridgeError(callbackId, target, QStringLiteral("not host"));
            return;
        }
        const QString operation = data.value(QStringLiteral("operation")).toString();
        const bool mute =
            operation == QLatin1String("addToBlackList") || operation == QLatin1String("removeFromWhiteList");
        // The server call blocks until it answers or times out: on its own thread, with copies only,
        // so the meeting window goes on and the page has its answer at once.
        std::thread([change = mute ? m_road.muteUserChat : m_road.unmuteUserChat, json = compact(data)] {
            if (change) change(json);
        }).detach();
        sendBridgeResult(true, callbackId, target);
    } else if (is("addMessageListener")) {
        sendBridgeError(callbackId, target, QString());
    } else if (is("onSomethingChanged")) {
        // Only the question page may set the title, and only when it sends one.
        if (page == m_questionPage.data() && data.contains(QStringLiteral("title"))) {
            m_road.setQuestionTitle(data.value(QStringLiteral("title")).toString());
            sendBridgeResult(true, callbackId, target);
        } else {
            sendBridgeError(callbackId, target, QString());
        }
    } else {
        // The shared dispatcher answers the page itself, errors included.
        handleCommonBridge(method, data, callbackId, target);
    }
}
