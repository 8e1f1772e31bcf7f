// The JSON that the routers take from pages and peers: link requests of live-stream viewers, the
// chat and breakout pages' bridge calls and the custom messages of participants. Bad input is refused or answered with an error, never a crash.
#include <AdmissionService.h>
#include <BreakoutRoom.h>
#include <ChatBridgeRouter.h>
#include <CustomMessageRouter.h>

#include <QApplication>
#include <QJsonDocument>
#include <QWidget>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

// Feeds one fuzz input to one of four JSON consumers: admission, custom message routing, the
// breakout page's bridge or the chat bridge. The first byte picks the consumer and the variant of
// the call; the other bytes are the text, read as UTF-8. Each consumer is built on first use over
// scripted callbacks and kept for the process, so its state can carry over from one input to the
// next. Besides a crash, a routed message without a sender counts as a failure.
AdmissionService& admission()
{
    static AdmissionService service = [] {
        AdmissionSource s;
        s.linkRequestMax = [] { return 8; };
        s.participantMeetingUids = [] { return QStringList{"inside"}; };
        s.storeLinkSwitch = [](int) { return true; };
        s.log = [](int, const QString&) {};
        return AdmissionService(s);
    }();
    return service;
}

ChatBridgeRouter& router()
{
    static ChatBridgeRouter r = [] {
        ChatRoad road;
        road.isInMeeting = [] { return true; };
        road.isMeHost = [] { return true; };
        road.muteUserChat = road.unmuteUserChat = road.updateUnreadBadge =
            road.setQuestionTitle = [](const QString&) {};
        // The largest 32-bit int: adding even 1 to it as an int overflows.
        road.carriedUnread = [] { return 0x7fffffff; };
        road.startCapture = [] {};
        road.showImages = [](const QStringList&, int) {};
        road.switchBadgeMonitor = [](bool) {};
        road.log = [](int, const QString&) {};
        return ChatBridgeRouter(road);
    }();
    return r;
}

const CustomMessageRouter& messages()
{
    static const CustomMessageRouter r = [] {
        CustomMessageRouter m;
        // Knows exactly the two senders that the target passes to `route`.
        m.isParticipant = [](const QString& uid) { return uid == "me" || uid == "peer"; };
        m.selfUserId = [] { return QString("me"); };
        m.hasWebWindow = [](const QString& id) { return id == "win"; };
        return m;
    }();
    return r;
}

// The breakout page's bridge with every meeting operation scripted; no page is loaded.
BreakoutRoom& breakout()
{
    static BreakoutRoom* room = [] {
        BreakoutPageRoad road;
        road.pageUrl = [] { return std::optional<QString>(); };
        road.allowedOrigins = [] { return QSet<QString>(); };
        road.isMeHost = [] { return true; };
        road.inBreakoutRoom = [] { return true; };
        road.listParticipant = road.updateBreakoutRooms = road.startBreakoutRoom = road.sendGroupMessage =
            [](const QString&) {};
        road.getBreakoutRooms = road.finishBreakoutRoom = road.leaveBreakoutRoom = [] {};
        road.delayBreakoutRoom = road.joinBreakoutRoom = [](int) {};
        road.assignBreakoutRoom = [](const QString&, const QString&) {};
        road.commonBridge = [](const QString&, const QJsonObject&, const QString&, QWidget*) { return false; };
        road.log = [](int, const QString&) {};
        return new BreakoutRoom(nullptr, road);  // lives as long as the process
    }();
    return *room;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static int argc = 1;
    static char name[] = "json_routers_fuzz";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        // Must be set before the QApplication is constructed, which reads it to choose its
        // platform; no display is needed then.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    (void)app;
    // A QWidget needs the application to exist, so this stays below it. The application is never
    // deleted and still stands when the page is destroyed at exit.
    static QWidget page;
    // Without a first byte there is nothing to choose by, and size - 1 would wrap around.
    if (size == 0) return 0;
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1));
    // By first byte: 0 adds and cancels an applier, 2 only adds one; 3 routes as "me", 7 as
    // "peer"; 5 goes to the breakout page, 1 to the chat.
    if (data[0] % 2 == 0) {
        AdmissionService& s = admission();
        auto info = s.convertInfoFromJson(text);
        s.addApplier(info);
        if (data[0] % 4 == 0) s.notifyApplierCancled(info);
        s.onSigTimeout();
        // Appliers outlast the input that added them; the seventh triggers the reset.
        if (s.appliers().size() > 6) s.reset();
    } else if (data[0] % 4 == 3) {
        const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
        const CustomMessageRoute route = messages().route(data[0] % 8 == 3 ? "me" : "peer", message);
        // toString() gives an empty string for a missing or non-string value, so a numeric
        // senderId aborts too.
        if (route.target != CustomMessageRoute::Target::Drop && route.payload.value("senderId").toString().isEmpty())
            std::abort();
    } else if (data[0] % 8 == 5) {
        // A call, then the outcome the breakout service reports for the method it named.
        const QJsonObject call = QJsonDocument::fromJson(text.toUtf8()).object();
        // Text that doesn't parse gives an empty object, so the bridge is still called, with an
        // empty method name.
        const QString method = call.value("methodName").toString();
        breakout().handleBridge(method, call.value("data").toObject(), call.value("callbackId").toString(), &page);
        breakout().onHandleGroupOperateResult(data[0] % 16 == 5, method, call.value("result").toString());
        // 13 reports a failed outcome, then sends the raw text with true; 45 does the same with
        // false.
        if (data[0] % 32 == 13) breakout().sendGroupInfo(data[0] % 64 == 13, text);
    } else {
        const QJsonObject call = QJsonDocument::fromJson(text.toUtf8()).object();
        router().handleBridge(call.value("methodName").toString(), call.value("data").toObject(),
                              call.value("callbackId").toString(), &page);
    }
    return 0;
}
