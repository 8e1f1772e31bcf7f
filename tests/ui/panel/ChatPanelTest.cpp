/*
 * Runs a real MeetingChatView against pages served by a local HTTP server and checks what those
 * pages receive. Meeting holds plain fields that the panel's callbacks read when they are called,
 * so a test changes the meeting by assigning a field and then calling a slot or emitting a signal.
 * What the panel sends is collected in the page's window.events, and window.call sends requests
 * the other way. Both directions are asynchronous, so a test waits with waitFor or settle before
 * it compares. The routing table needs neither panel nor page and is checked directly.
 */
#include <CaptureMac.h>
#include <ChatHub.h>
#include <CustomMessageRouter.h>
#include <MeetingChatView.h>
#include <MiniHttpServer.h>
#include <RosterRegistry.h>
#include <WebBridge.h>
#include <ToolPanelHub.h>
#include <WebBridge.h>
#include <WebProfile.h>
#include <WebView.h>
#include <ZUVWebWidget.h>
#include <system/NotificationCenter.h>
#include <gtest/gtest.h>
#include <preview/ImageView.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTranslator>

using zuv::platform::WebProfile;

namespace {

// Keeps the event loop running while it waits, because page loads, script answers and queued
// signals arrive through it. A timeout gives false and fails nothing by itself, so callers assert
// the result. The condition may itself call evaluate, which waits again inside, so the total time
// can go beyond ms.
bool waitFor(const std::function<bool()>& done, int ms = 15000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asked once more after the loop, so a condition met in the last round of events still counts.
    return done();
}

// The page keeps every event it is sent and every answer, and calls the bridge on request.
const char* kPage = R"(<html><head><script>
    window.events = [];
    window.answers = {};
    window.H5CommonBridgeMethod = function(name, data) { window.events.push([name, data]); };
    window.callbackEventHandler = function(id, answer) { window.answers[id] = answer; };
    window.call = function(id, method, data) {
        window.webkit.messageHandlers.commonbridge.postMessage({callbackId: id, methodName: method, data: data});
    };
    </script></head><body>page</body></html>)";

// A roster that knows nobody and calls nobody host. The tests emit the registry's signals
// themselves, and the role and mute values they expect come from Meeting.
RosterSource quietSource()
{
    RosterSource s;
    s.isHost = [](const QString&) { return false; };
    s.participants = [] { return std::vector<ZUVSDK::IParticipantInfo*>(); };
    s.participantById = [](const QString&) -> ZUVSDK::IParticipantInfo* { return nullptr; };
    s.log = [](int, const QString&) {};
    return s;
}

// The callbacks made by road() and bridge() capture this object and read its fields at each call.
// It therefore has to stay at one address and outlive every panel built from them.
struct Meeting {
    QString base;
    int roomMode = 2;  // a class: both pages load
    bool host = true;
    bool qaEnabled = true;
    bool toolList = true;  // false: the list's fetch timed out, no tool is configured
    QString qaPath = "/qa";
    QStringList participants{"u1", "me"};
    // Each request to mute or unmute the room, in order, so a test sees both how many were made
    // and which state each asked for.
    QList<bool> muteAll;
    bool chatMuted = false;  // the room's chat as the meeting record has it
    bool selfMuted = false;  // the local user may not write
    QList<QJsonObject> notifications;
    QStringList tools;
    int carried = 0;  // the unread count kept for a reloaded chat page

    // Builds the panel's view of the meeting from the fields above. Requests that go outward are
    // recorded or ignored, so nothing here changes the room: a test has to emit the matching
    // signal itself to play the room's answer.
    ChatPanelRoad road()
    {
        ChatPanelRoad r;
        // A list that did not arrive and an unknown id both give nullopt, while a tool that is
        // switched off still gives a config with its first field false. The chat address carries a
        // placeholder that replaceUrlParam fills, so "/chat?c={conferenceId}" is requested as
        // "/chat?c=c1".
        r.toolConfig = [this](const QString& id) -> std::optional<ChatToolConfig> {
            if (!toolList) return std::nullopt;
            if (id == "chat_id") return ChatToolConfig{true, base + "/chat?c={conferenceId}", "", {}};
            if (id == "qa_id") return ChatToolConfig{qaEnabled, base + qaPath, "all", {"class"}};
            return std::nullopt;
        };
        r.replaceUrlParam = [](const QString& url) { return QString(url).replace("{conferenceId}", "c1"); };
        r.roomMode = [this] { return roomMode; };
        r.isMeHost = [this] { return host; };
        r.productType = [] { return 7; };
        r.meetingUid = [] { return std::optional<QString>("creator"); };
        // Only the uids in participants have a record. A test names someone outside the list, such
        // as "gone", to play a user who has left.
        r.participantJson = [this](const QString& uid) -> std::optional<QJsonObject> {
            if (!participants.contains(uid)) return std::nullopt;
            return QJsonObject{{"uid", uid}};
        };
        r.muteAllChat = [this](bool mute) { muteAll << mute; };
        r.chatroomAllMuted = [this] { return chatMuted; };
        r.selfChatMuted = [this] { return selfMuted; };
        r.allowedOrigins = [this] { return QSet<QString>{ZUVWebWidget::originOf(QUrl(base))}; };
        r.showNotification = [this](const QJsonObject& m) { notifications << m; };
        r.toCloudDrive = [](const QString&, const QString&) {};
        r.toTool = [this](const QString& id, const QString&, const QJsonObject&) { tools << id; };
        r.carryUnread = [this](int n) { carried = n; };
        r.log = [](int, const QString&) {};
        return r;
    }
    // The second half of the panel's surroundings. carriedUnread returns the number that
    // carryUnread in road() stored, so the count passes from the old page to the reloaded one
    // through Meeting::carried.
    ChatRoad bridge()
    {
        ChatRoad r;
        r.isInMeeting = [] { return true; };
        r.isMeHost = [this] { return host; };
        r.muteUserChat = [](const QString&) {};
        r.unmuteUserChat = [](const QString&) {};
        r.carriedUnread = [this] { return carried; };
        r.log = [](int, const QString&) {};
        return r;
    }
};

// The order of the members matters: panel is declared last and so is destroyed first, while the
// hub, the roster and the meeting it was given still exist.
struct Fixture : ::testing::Test {
    MiniHttpServer server;
    Meeting meeting;
    ChatHub hub;
    RosterRegistry roster{quietSource()};
    std::unique_ptr<MeetingChatView> panel;

    // The panel is built but neither logged in nor shown, so a test can still change the meeting
    // before the first page loads. Only "/chat" and "/qa" have content.
    void SetUp() override
    {
        server.pages["/chat"] = kPage;
        server.pages["/qa"] = kPage;
        meeting.base = server.base();
        panel = std::make_unique<MeetingChatView>(nullptr, meeting.road(), meeting.bridge(),
                                                  WebProfile::create("chat-panel-test"), &hub, &roster);
        panel->resize(500, 520);
    }
    // The page's own script creates window.events, so its type turns from "undefined" to "object"
    // once the served document has run. A blank page does not pass.
    bool loaded(ZUVWebWidget* page)
    {
        return waitFor([&] { return evaluate(page, "typeof window.events").toString() == "object"; });
    }
    // Turns the view's asynchronous answer into a return value by running the event loop until the
    // callback comes. A separate flag marks the arrival, because an undefined result is a valid
    // answer too. After five seconds without one the result is an invalid QVariant, which reads as
    // an empty string. Scripts run only for their effect end in "; 0" to give a plain value.
    QVariant evaluate(ZUVWebWidget* page, const QString& script)
    {
        QVariant out;
        bool got = false;
        page->view()->evaluateJavaScript(script, [&](const QVariant& v, bool) {
            out = v;
            got = true;
        });
        waitFor([&] { return got; }, 5000);
        return out;
    }
    // The events a page got so far, as [name, payload] pairs; payloads arrive as objects.
    QList<QPair<QString, QJsonObject>> events(ZUVWebWidget* page)
    {
        QList<QPair<QString, QJsonObject>> out;
        // The list crosses as JSON text and is parsed here. If no answer came, the text is empty
        // and so is the list.
        const QJsonArray all =
            QJsonDocument::fromJson(evaluate(page, "JSON.stringify(window.events)").toString().toUtf8())
                .array();
        for (const QJsonValue& e : all) out << qMakePair(e[0].toString(), e[1].toObject());
        return out;
    }
    QStringList names(ZUVWebWidget* page)
    {
        QStringList out;
        for (const auto& e : events(page)) out << e.first;
        return out;
    }
    // Starts the page's record afresh, so later checks can count from the first event. It returns
    // after the script has run, which keeps events raised afterwards out of the cleared part.
    void clear(ZUVWebWidget* page) { evaluate(page, "window.events = []; 0"); }
    // The events raised so far have reached the page once a marker sent after them has.
    void settle(ZUVWebWidget* page)
    {
        // This relies on the page receiving events in the order they were sent. The marker stays
        // in the record, so expected lists end with it and counts include it. Call clear before
        // settling the same page again, since an earlier marker would end the wait at once.
        page->invokeJavaScript("marker", "{}");
        waitFor([&] { return names(page).contains("marker"); }, 5000);
    }
    // Needs the default class mode and an available tool list: otherwise there is no question page
    // to wait for.
    void start()
    {
        panel->loginChatroom();
        ASSERT_TRUE(loaded(panel->chatPage()));
        ASSERT_TRUE(loaded(panel->questionPage()));
    }
};

// The question tab needs two things at once, a class and an enabled tool. The test starts in mode
// 1 without a question page, moves to mode 2 to get one, then takes away first the tool and then
// the mode, and expects the tab disabled each time.
TEST_F(Fixture, PagesLoadFromTheToolListAndTheQuestionTabFollowsTheMode)
{
    // A meeting's question tab never opens: its page waits for a class.
    meeting.roomMode = 1;
    panel->loginChatroom();
    ASSERT_TRUE(loaded(panel->chatPage()));
    EXPECT_TRUE(server.requests.join().contains("GET /chat?c=c1 "));
    EXPECT_FALSE(server.requests.join().contains("GET /qa"));
    EXPECT_EQ(panel->chatAddress(), meeting.base + "/chat?c=c1");
    EXPECT_FALSE(panel->tabWidget()->isTabEnabled(1));
    EXPECT_FALSE(panel->questionPage()) << "a web view starts its renderer as soon as it exists";

    meeting.roomMode = 2;
    panel->onMeetingModeChanged(2);
    ASSERT_TRUE(panel->questionPage());
    ASSERT_TRUE(loaded(panel->questionPage()));
    // What the shared dispatcher reads for the page's state and its untagged posts.
    EXPECT_EQ(panel->questionPage()->webCtrlId(), "qa_id");
    EXPECT_EQ(panel->questionPage()->webCtrlComponent(), "qa");
    EXPECT_TRUE(panel->tabWidget()->isTabEnabled(1));
    settle(panel->chatPage());
    const auto got = events(panel->chatPage());
    ASSERT_EQ(got.first().first, "onMeetingChanged");
    EXPECT_EQ(got.first().second["product_type"].toInt(), 7);
    // "creator" is not among the participants, so participantJson has no record of him. The uid in
    // this event has to come from meetingUid.
    EXPECT_EQ(got.first().second["creator"].toObject()["uid"].toString(), "creator");

    meeting.qaEnabled = false;  // configured but off: not available
    panel->onMeetingModeChanged(2);
    EXPECT_FALSE(panel->tabWidget()->isTabEnabled(1));
    meeting.qaEnabled = true;
    meeting.roomMode = 1;
    panel->onMeetingModeChanged(1);
    EXPECT_FALSE(panel->tabWidget()->isTabEnabled(1));
}

// Emitting loaded by hand plays the late arrival of the list. The panel must then ask toolConfig
// again and load what it could not load at the start, without another login.
TEST_F(Fixture, AToolListArrivingAfterTheStartLoadsThePagesItLacked)
{
    // The list's fetch timed out: the class starts with neither address.
    meeting.toolList = false;
    panel->loginChatroom();
    EXPECT_TRUE(panel->chatAddress().isEmpty());
    EXPECT_FALSE(panel->questionPage());
    EXPECT_FALSE(panel->tabWidget()->isTabEnabled(1));

    meeting.toolList = true;
    emit PluginMgr::events()->loaded();
    EXPECT_EQ(panel->chatAddress(), meeting.base + "/chat?c=c1");
    ASSERT_TRUE(panel->questionPage());
    ASSERT_TRUE(loaded(panel->chatPage()));
    ASSERT_TRUE(loaded(panel->questionPage()));
    EXPECT_TRUE(panel->tabWidget()->isTabEnabled(1));

    // The same list again keeps both rooms; a changed address loads that page alone.
    QSignalSpy chatLoads(panel->chatPage(), &ZUVWebWidget::sigUrlChanged);
    // The counts are read straight after each emit with no wait between, so a load has to announce
    // its address while the signal is being handled. Only the question path changes to "/qa2",
    // which is why the chat page's count stays at zero.
    QSignalSpy questionLoads(panel->questionPage(), &ZUVWebWidget::sigUrlChanged);
    emit PluginMgr::events()->loaded();
    EXPECT_EQ(chatLoads.count(), 0);
    EXPECT_EQ(questionLoads.count(), 0);
    meeting.qaPath = "/qa2";
    emit PluginMgr::events()->loaded();
    EXPECT_EQ(chatLoads.count(), 0);
    ASSERT_EQ(questionLoads.count(), 1);
    EXPECT_EQ(questionLoads.first().first().toUrl(), QUrl(meeting.base + "/qa2"));
}

// Having the address is not enough: in mode 1 the question page must stay unmade. Waiting for the
// chat page first shows that the list was really taken up before the absence is checked.
TEST_F(Fixture, ALateListInAMeetingMakesNoQuestionPage)
{
    meeting.roomMode = 1;
    meeting.toolList = false;
    panel->loginChatroom();
    meeting.toolList = true;
    emit PluginMgr::events()->loaded();
    ASSERT_TRUE(loaded(panel->chatPage()));
    EXPECT_FALSE(panel->questionPage());
    EXPECT_FALSE(panel->tabWidget()->isTabEnabled(1));
}

// Before the page calls getDevice, showing and hiding the panel sends it nothing. The call itself
// then reports the present state, here hidden, and later changes follow one by one.
TEST_F(Fixture, VisibilityIsReportedOnlyAfterTheDeviceCall)
{
    start();
    panel->show();
    panel->hide();
    settle(panel->chatPage());
    EXPECT_EQ(names(panel->chatPage()), QStringList{"marker"});
    clear(panel->chatPage());

    evaluate(panel->chatPage(), "window.call('1', 'getDevice', {}); 0");
    ASSERT_TRUE(waitFor([&] { return panel->badgeMonitor(); }));
    settle(panel->chatPage());
    // The panel is hidden at this point, so the answer to the call is the monitor event followed
    // by the two hide events, in that order.
    EXPECT_EQ(names(panel->chatPage()),
              (QStringList{"monitor", "onWindowHide", "onVisibilityChanged", "marker"}));
    EXPECT_TRUE(events(panel->chatPage()).first().second["state"].toBool());
    clear(panel->chatPage());
    panel->show();
    settle(panel->chatPage());
    const auto shown = events(panel->chatPage());
    // QList::value gives an empty pair past the end, so a list that is too short fails the
    // comparison and does not abort the test.
    EXPECT_EQ(shown.value(1).first, "onWindowShow");
    EXPECT_TRUE(shown.value(2).second["visible"].toBool());
}

// The button shows only for the host, and who is host comes from the road, not from the uid in the
// notification.
TEST_F(Fixture, ParticipantsAndTheMuteAllButton)
{
    auto* mute = panel->findChild<QToolButton*>("toolButtonChatMuteAll");
    meeting.host = false;
    panel->onMeetingStarted();
    ASSERT_TRUE(loaded(panel->chatPage()));
    ASSERT_TRUE(loaded(panel->questionPage()));
    EXPECT_TRUE(mute->isHidden());
    meeting.host = true;
    // "nobody" has no participant record, yet the button must still appear. The pages hear nothing
    // of this change: the two events counted below are the join of "u1" and the marker.
    panel->onHostChangeNotification("nobody");
    EXPECT_FALSE(mute->isHidden());
    panel->onUserJoinNotification("u1");
    settle(panel->chatPage());
    settle(panel->questionPage());
    for (ZUVWebWidget* page : {panel->chatPage(), panel->questionPage()}) {
        const auto got = events(page);
        ASSERT_EQ(got.size(), 2);
        EXPECT_EQ(got[0].first, "onParticipantChanged");
        EXPECT_EQ(got[0].second["type"].toString(), "join");
    }

    panel->show();
    // The first click asks for the mute and disables the button until the room answers, so the
    // second click has no effect and one request is recorded. The roster signal is that answer: it
    // enables the button again, and the tip then names the opposite action.
    QTest::mouseClick(mute, Qt::LeftButton);
    QTest::mouseClick(mute, Qt::LeftButton);
    EXPECT_EQ(meeting.muteAll, QList<bool>{true});
    EXPECT_FALSE(mute->isEnabled());
    emit roster.sig_chatroomMuteStatusChanged(true);
    EXPECT_TRUE(mute->isEnabled());
    EXPECT_EQ(mute->property("mute").toString(), "1");
    EXPECT_EQ(mute->toolTip(), "unmute all chat");

    // Escape closes a QDialog by default; the panel must stay open.
    QTest::keyClick(panel.get(), Qt::Key_Escape);
    EXPECT_TRUE(panel->isVisible());
}

// A panel made after the room's chat was muted (a new host, a rejoin) hears no change of it: its
// button reads the room as it stands, and its click asks for the other state.
TEST_F(Fixture, TheMuteAllButtonStartsAsTheRoomStands)
{
    struct Case {
        bool roomMuted;
        const char* mute;
        const char* tip;
        bool clickMutes;
    };
    // The expected click is the inverse of the room's state: a muted room gives "1" and a request
    // of false, an open one gives "0" and a request of true. The list of requests is emptied for
    // each case, so it holds the new panel's alone.
    for (const Case& c : {Case{true, "1", "unmute all chat", false}, Case{false, "0", "mute all chat", true}}) {
        SCOPED_TRACE(c.tip);
        meeting.chatMuted = c.roomMuted;
        meeting.muteAll.clear();
        MeetingChatView late(nullptr, meeting.road(), meeting.bridge(), WebProfile::create("chat-panel-test"), &hub,
                             &roster);
        // An empty uid names nobody; the call is there to make the new panel look at the role
        // again and show its button.
        late.onHostChangeNotification(QString());
        late.show();
        auto* mute = late.findChild<QToolButton*>("toolButtonChatMuteAll");
        ASSERT_TRUE(mute && mute->isVisible());
        EXPECT_EQ(mute->property("mute").toString().toStdString(), c.mute);
        EXPECT_EQ(mute->toolTip().toStdString(), c.tip);
        QTest::mouseClick(mute, Qt::LeftButton);
        EXPECT_EQ(meeting.muteAll, QList<bool>{c.clickMutes});
    }
}

// The chat page hears whether the local user may write as the overlay does: once it is ready (a
// reload makes it ready again) and at each change of the room's mute, of his own and of any role.
TEST_F(Fixture, TheChatPageFollowsTheLocalUsersMute)
{
    start();
    ZUVWebWidget* page = panel->chatPage();
    // Collects the values in the order they were sent, so repeats and omissions both show.
    const auto told = [&] {
        QList<bool> out;
        for (const auto& e : events(page))
            if (e.first == "onChatMuteChanged") out << e.second["muted"].toBool();
        return out;
    };
    QList<bool> expected;
    // Sets the state first, then triggers the change, and compares the whole history. After the
    // first two steps it must be true, false. The values alternate, so a stale answer is noticed,
    // and a surplus event from one step breaks the comparison in the next.
    const auto step = [&](bool muted, const std::function<void()>& change) {
        meeting.selfMuted = muted;
        change();
        expected << muted;
        return waitFor([&] { return told() == expected; }, 5000);
    };
    EXPECT_TRUE(told().isEmpty()) << "told before it was ready";
    EXPECT_TRUE(step(true, [&] { evaluate(page, "window.call('r1', 'ready', {}); 0"); })) << told().size();
    EXPECT_TRUE(step(false, [&] { emit roster.sig_userRoleChanged("me"); })) << told().size();
    EXPECT_TRUE(step(true, [&] { emit roster.sig_chatroomMuteStatusChanged(true); })) << told().size();
    EXPECT_TRUE(step(false, [&] { emit roster.sig_chatMutedStatusChanged("me"); })) << told().size();
    // The role that changed here is another user's, and the page must still be told the local
    // user's state.
    EXPECT_TRUE(step(true, [&] { emit roster.sig_userRoleChanged("u1"); })) << told().size();
}

// A readable file, a missing file and a screenshot are sent in turn and must arrive in that order.
// The two pictures differ in size, 4 by 3 and 20 by 10. A missing file produces a tip for the user
// in place of a picture.
TEST_F(Fixture, ImagesAndScreenshotsReachTheChatPage)
{
    start();
    QTemporaryDir dir;
    const QString path = dir.filePath("pic.png");
    QImage(4, 3, QImage::Format_RGB32).save(path);
    panel->on_sendImage({}, path);
    panel->on_sendImage({}, dir.filePath("missing.png"));
    QPixmap shot(20, 10);
    shot.fill(Qt::red);
    panel->sendScreenShot(shot, panel->chatPage());
    ASSERT_TRUE(waitFor([&] { return names(panel->chatPage()).size() == 3; }));
    const auto got = events(panel->chatPage());
    EXPECT_EQ(got[0].second["type"].toString(), "image/png");
    QImage file;
    file.loadFromData(QByteArray::fromBase64(got[0].second["url"].toString().toLatin1()));
    EXPECT_EQ(file.size(), QSize(4, 3));
    EXPECT_EQ(got[1].first, "onTip");
    EXPECT_EQ(got[1].second["tip"].toObject()["en-US"].toString(), "Failed to open image file.");
    EXPECT_EQ(got[2].first, "onSendImage");
    EXPECT_TRUE(got[2].second["name"].toString().startsWith("shot-"));
    QImage picture;
    picture.loadFromData(QByteArray::fromBase64(got[2].second["url"].toString().toLatin1()));
    EXPECT_EQ(picture.pixel(3, 3), QColor(Qt::red).rgb());

    // The tips carry the Chinese text beside the English one.
    QTranslator chinese;
    ASSERT_TRUE(chinese.load(QStringLiteral(ZUV_BINARY_DIR "/Resources/translations/ui_zh_cn.qm")));
    // The translator is installed only around the three calls and removed before the wait, so the
    // tip texts have to be made during the calls themselves.
    QCoreApplication::installTranslator(&chinese);
    panel->on_sendImage({}, dir.filePath("missing.png"));
    panel->on_toolButtonMoveOutside_clicked(true);
    panel->on_toolButtonMoveOutside_clicked(false);
    QCoreApplication::removeTranslator(&chinese);
    ASSERT_TRUE(waitFor([&] { return names(panel->chatPage()).size() == 6; }));
    // Skips the three events from the first half, leaving the failed file, the move out and the
    // move back.
    const auto tips = events(panel->chatPage()).mid(3);
    QStringList zh;
    for (const auto& tip : tips) zh << tip.second["tip"].toObject()["zh-CN"].toString();
    EXPECT_EQ(zh, (QStringList{QString::fromUtf8("打开图片文件失败。"),
                               QString::fromUtf8("聊天窗口已移出教室，课程录制时不会被录制。"),
                               QString::fromUtf8("聊天窗口已移回教室。")}));
    EXPECT_EQ(tips[2].second["tip"].toObject()["en-US"].toString(),
              "The chat window has been returned to the classroom.");

    // A panel gone before its worker finished: the picture goes nowhere.
    panel->sendScreenShot(shot, panel->chatPage());
    panel.reset();
    // Keeps the event loop running for a while after the panel is gone, so that a late result from
    // the worker would be delivered within this test.
    QTest::qWait(200);
}

// The badge has room for two digits: a count of 100 is shown as "99+".
TEST_F(Fixture, UnreadCountsReachTheHub)
{
    start();
    evaluate(panel->chatPage(), "window.call('1', 'onMessage', {count: 100}); 0");
    EXPECT_TRUE(waitFor([&] { return hub.unreadBadge == "99+"; }));
}

// The new page starts counting from zero, so the badge must add what the old page had left: 3
// carried over and 1 new give 4.
TEST_F(Fixture, AReloadedChatPageCountsOnFromTheBadge)
{
    start();
    ZUVWebWidget* page = panel->chatPage();
    evaluate(page, "window.call('1', 'updateUnreadMessagesCount', {count: 3}); 0");
    ASSERT_TRUE(waitFor([&] { return hub.unreadBadge == "3"; }));
    // Entering a breakout room reloads the page, which counts from none again.
    evaluate(page, "window.before = true; 0");
    panel->onBreakoutRoomEntered();
    // The flag set on the old document disappears with it, while events exists again once the new
    // script has run. The two types joined read "undefinedobject" only when both are true, which
    // tells the reloaded page from the old one.
    ASSERT_TRUE(waitFor([&] {
        return evaluate(page, "typeof window.before + typeof window.events").toString() == "undefinedobject";
    }));
    evaluate(page, "window.call('2', 'updateUnreadMessagesCount', {count: 1}); 0");
    // Waits for any change from "3", so that a wrong count is reported by the next line with its
    // value and not as a timeout.
    ASSERT_TRUE(waitFor([&] { return hub.unreadBadge != "3"; }));
    EXPECT_EQ(hub.unreadBadge, "4");
}

// The screenshot tool stays up over a room change: a picture asked for in one room's chat is not
// posted into the next room's, whose own pictures go on reaching it.
TEST_F(Fixture, AScreenshotAskedInOneRoomIsNotPostedInTheNext)
{
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toUtf8());  // the capture's own file
    // Shared with the starter, which is held by a process-wide object and may live longer than
    // this scope. The starter only counts requests, so no capture tool is launched.
    auto asked = std::make_shared<int>(0);
    CaptureMac::shareInstance()->setStarter([asked] { ++*asked; });
    // Ends a capture the way the panel hears of it, through the notification centre, with a
    // picture whose colour identifies the request it belongs to.
    const auto endCapture = [](QColor colour) {
        QImage image(8, 6, QImage::Format_RGB32);
        image.fill(colour);
        zuv::platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(CaptureMac::kNotifyCaptureEnd),
                                                                 {{QStringLiteral("image"), image}});
    };
    start();
    ZUVWebWidget* page = panel->chatPage();
    evaluate(page, "window.call('1', 'onScreenshot', {}); 0");
    ASSERT_TRUE(waitFor([&] { return *asked == 1; }));
    evaluate(page, "window.before = true; 0");
    panel->onBreakoutRoomEntered();
    ASSERT_TRUE(waitFor([&] {
        return evaluate(page, "typeof window.before + typeof window.events").toString() == "undefinedobject";
    }));
    // The red picture answers the request made before the room change, and the blue one the
    // request from the new page. Only blue may be posted; settling before the check gives a red
    // one time to show up.
    endCapture(Qt::red);
    evaluate(page, "window.call('2', 'onScreenshot', {}); 0");
    ASSERT_TRUE(waitFor([&] { return *asked == 2; }));
    endCapture(Qt::blue);
    ASSERT_TRUE(waitFor([&] { return names(page).contains("onSendImage"); }));
    settle(page);
    QList<QRgb> posted;
    for (const auto& e : events(page)) {
        if (e.first != "onSendImage") continue;
        QImage picture;
        picture.loadFromData(QByteArray::fromBase64(e.second["url"].toString().toLatin1()));
        posted << picture.pixel(2, 2);
    }
    EXPECT_EQ(posted, QList<QRgb>{QColor(Qt::blue).rgb()});
    // The capture object is shared by the whole program, so the counting starter is replaced
    // before the next test.
    CaptureMac::shareInstance()->setStarter([] {});
}

// The preview is a window of its own, which hiding the chat's window leaves shown: a room change
// takes it and the last room's pictures away.
TEST_F(Fixture, ARoomChangeClosesThePicturePreview)
{
    start();
    auto* preview = panel->findChild<ImageView*>();
    ASSERT_TRUE(preview);
    evaluate(panel->chatPage(),
             "window.call('1', 'imagePreview', {urls: ['data:image/png;base64,iVBORw0KGgo=', "
             "'data:image/png;base64,iVBORw0KGgo='], index: 0}); 0");
    ASSERT_TRUE(waitFor([&] { return preview->isVisible(); }));
    panel->onBreakoutRoomEntered();
    EXPECT_FALSE(preview->isVisible());
    // Its steps no longer go through the last room's pictures.
    preview->showNext();
    // Two pictures were opened at index 0. Had they been kept, the step would have moved to index
    // 1.
    EXPECT_EQ(preview->currentIndex(), 0);
}

// The senderId inside the data is written by the sender and may be false, so the uid the
// conference reports must replace it: "forged" becomes "u1". The id and component are in capitals
// to show that their case does not matter. The three events are the two messages and the marker.
TEST_F(Fixture, CustomMessagesCarryTheConferenceSenderId)
{
    start();
    QJsonObject forQuestion{
        {"action", "any"},
        {"data", QJsonObject{{"id", "QA_ID"}, {"component", "QA"}, {"senderId", "forged"}}}};
    panel->onTextMessageReceived("u1", forQuestion);
    // One who has left since: the room gives a reloaded question page his question again, as his.
    QJsonObject departed = forQuestion;
    panel->onTextMessageReceived("gone", departed);
    settle(panel->questionPage());
    const auto got = events(panel->questionPage());
    ASSERT_EQ(got.size(), 3);
    EXPECT_EQ(got[0].first, "onMessage");
    EXPECT_EQ(got[0].second["senderId"].toString(), "u1");
    EXPECT_EQ(got[1].first, "onMessage");
    EXPECT_EQ(got[1].second["senderId"].toString(), "gone");
}

// Serves as both the tool's widget and its plugin, and records each message with the widget it was
// meant for. The const_casts are needed because the const getters hand out mutable pointers.
struct FakeTool : ToolWidget, IToolPlugin {
    QWidget centre;
    QList<QPair<QWidget*, QJsonObject>> received;
    QWidget* centerWidget() const override { return const_cast<QWidget*>(&centre); }
    IToolPlugin* toolPlugin() const override { return const_cast<FakeTool*>(this); }
    QWidget* createWidget(QSize, bool) override { return nullptr; }
    void recvData(QWidget* widget, const QJsonObject& message) override { received << qMakePair(widget, message); }
    bool init() override { return true; }
    void unInit() override {}
    void stop() override {}
    QWidget* start(const QString*) override { return nullptr; }
    void closeWidget(QWidget*) override {}
    void setLocale(const QLocale&) override {}
    QJsonObject data(QWidget*) override { return {}; }
};

// Knows one tool, found only when both the widget id and the plugin id match. The cloud drive
// counts as absent until a test sets cloudPage.
struct FakeToolPanel : ToolPanelHub {
    FakeTool tool;
    QWidget cloudDrive;
    ZUVWebWidget* cloudPage = nullptr;
    ToolWidget* find(const QString& widgetId, const QString& pluginId) const override
    {
        return widgetId == "vote" && pluginId == "poll" ? const_cast<FakeTool*>(&tool) : nullptr;
    }
    QWidget* getCloudDiskWidget() override { return cloudPage ? &cloudDrive : nullptr; }
};

// Uses the road made by ChatPanelRoad::conference(), not the one from Meeting, to check that its
// targets are looked up at each call: the same road drops messages at first and delivers them once
// the targets are installed.
TEST_F(Fixture, ToolsCloudDriveAndNotificationsGetTheirMessages)
{
    const ChatPanelRoad road = ChatPanelRoad::conference();
    const QJsonObject message{{"action", "vote"}, {"senderId", "u1"}};
    // Nothing installed: every target drops the message.
    road.toTool("vote", "poll", message);
    road.toCloudDrive("onMessage", "{}");
    road.showNotification(message);

    FakeToolPanel tools;
    ToolPanelHub::setInstance(&tools);
    QList<QJsonObject> shown;
    setCustomMessagePresenter([&](const QJsonObject& m) { shown << m; });

    road.toTool("vote", "poll", message);
    // The widget id matches but the plugin id does not, so the message is dropped and the count
    // below stays at one.
    road.toTool("vote", "other", message);
    ASSERT_EQ(tools.tool.received.size(), 1);
    EXPECT_EQ(tools.tool.received[0].first, &tools.tool.centre);
    EXPECT_EQ(tools.tool.received[0].second, message);

    road.showNotification(message);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], message);

    tools.cloudPage = new ZUVWebWidget(&tools.cloudDrive);
    tools.cloudPage->loadUrl(server.base() + "/chat");
    ASSERT_TRUE(loaded(tools.cloudPage));
    road.toCloudDrive("onMessage", R"({"file":"a.pdf","senderId":"u1"})");
    settle(tools.cloudPage);
    const auto got = events(tools.cloudPage);
    ASSERT_FALSE(got.isEmpty());
    EXPECT_EQ(got[0].first, "onMessage");
    EXPECT_EQ(got[0].second["file"].toString(), "a.pdf");

    // The presenter and the tool panel are global and refer to local objects of this test, so both
    // are taken out before those are destroyed.
    setCustomMessagePresenter(nullptr);
    ToolPanelHub::setInstance(nullptr);
}

// Checks the choice of target without a panel, using a router that knows two participants and one
// open web window.
TEST(CustomMessageRouter, RoutingTable)
{
    using T = CustomMessageRoute::Target;
    CustomMessageRouter router;
    router.isParticipant = [](const QString& uid) { return uid == "me" || uid == "u1"; };
    router.selfUserId = [] { return QString("me"); };
    router.hasWebWindow = [](const QString& id) { return id == "win-7"; };
    auto msg = [](const QString& to, const QString& action, const QString& id,
                  const QString& component = {}) {
        return QJsonObject{
            {"to", to}, {"action", action}, {"data", QJsonObject{{"id", id}, {"component", component}}}};
    };
    struct Case {
        QString sender;
        QJsonObject message;
        T target;
    };
    // The rows fix the order of the rules as well as the targets. A notification wins over the id
    // it carries. The question id with a foreign component is dropped, not passed to a tool. An id
    // nobody else claims goes to the tools, as does a message without usable data. Question and
    // cloud drive ids ignore case, while window ids do not: "win-7" is a window and "WIN-7" is a
    // tool. "others" from oneself is dropped only in that exact spelling.
    const Case cases[] = {
        {"me", msg("others", "x", "qa_id", "qa"), T::Drop},
        {"me", msg("Others", "x", "qa_id", "qa"), T::Question},
        {"u1", msg("others", "x", "qa_id", "qa"), T::Question},
        {"u1", msg("", "NOTIFICATION", "qa_id", "qa"), T::Notification},
        {"u1", msg("", "x", "Qa_Id", "QA"), T::Question},
        {"u1", msg("", "x", "qa_id", "board"), T::Drop},
        {"u1", msg("", "x", "CLOUD_DRIVE_ID"), T::CloudDrive},
        {"u1", msg("", "x", "win-7"), T::WebWindow},
        {"u1", msg("", "x", "WIN-7"), T::Tool},
        {"u1", msg("", "x", "vote_id", "vote"), T::Tool},
        {"intruder", msg("", "notification", ""), T::Drop},
        // The room gives a reloaded question page the questions asked before, each from its asker,
        // also one who has left since; from him nothing else is acted on.
        {"gone", msg("others", "x", "qa_id", "qa"), T::Question},
        {"gone", msg("", "x", "Qa_Id", "QA"), T::Question},
        {"gone", msg("", "notification", "qa_id", "qa"), T::Drop},
        {"gone", msg("", "x", "qa_id", "board"), T::Drop},
        {"gone", msg("", "x", "chat_id", "chat"), T::Drop},
        {"gone", msg("", "x", "vote_id", "vote"), T::Drop},
        {"", msg("others", "x", "qa_id", "qa"), T::Drop},
        {"", msg("", "notification", ""), T::Drop},
        {"u1", QJsonObject{{"data", "not an object"}}, T::Tool},
        // Addressed to one user: sent to all when he had gone, so only he acts on it.
        {"u1", msg("me", "x", "qa_id", "qa"), T::Question},
        {"u1", msg("u9", "x", "qa_id", "qa"), T::Drop},
        {"u1", msg("u9", "notification", ""), T::Drop},
        {"u1", msg("ALL", "x", "vote_id", "vote"), T::Tool},
    };
    for (const Case& c : cases) {
        const CustomMessageRoute r = router.route(c.sender, c.message);
        EXPECT_EQ(int(r.target), int(c.target)) << QJsonDocument(c.message).toJson().toStdString();
        // A dropped message has no payload worth checking. Every other one must name the real
        // sender, even where the incoming data was not an object.
        if (r.target != T::Drop) {
            EXPECT_EQ(r.payload["senderId"].toString(), c.sender);
        }
    }
}

}  // namespace

// Widgets and web views need a QApplication, so it is made before any test runs and lives until
// they have all finished.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
