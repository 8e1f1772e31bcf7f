// The meeting's chat page of the local meeting service in the chat panel: what is typed goes to
// the other participants as a custom message of the conference, what they send shows under the
// name the meeting gives their id and reaches the chat overlay; a chat message makes the panel.

#include <BridgeRoad.h>
#include <ChatBridgeRouter.h>
#include <ChatHub.h>
#include <ChatPanel.h>
#include <MeetingChatView.h>
#include <ParticipantJson.h>
#include <RosterRegistry.h>
#include <TestService.h>
#include <WebProfile.h>
#include <WebView.h>
#include <ZUVWebWidget.h>
#include <participants/Participant.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>

using zuv::platform::WebProfile;

namespace {

// Runs the event loop while waiting, as the page and the service answer through it. A time-out
// returns the condition's last value, so callers have to check the result where it matters.
bool waitFor(const std::function<bool()>& done, int ms = 30000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

QString base() { return QString::fromStdString(zuv::test::ServiceInfo::shared().restBase(0)); }

// Each participant is also told the local user's id: its own id when me is true, "me" otherwise.
// Calling this with me set for an id other than "me" would not fit the fixture's selfUserId.
std::unique_ptr<Participant> person(const wchar_t* id, const wchar_t* name, bool me)
{
    auto p = std::make_unique<Participant>(id, std::wstring(L"m-") + id, name, L"");
    p->setMyselfUid(me ? id : L"me");
    return p;
}

// A roster with nobody in it: lookups give null and the list is empty, so a name that shows up in
// a test cannot have come from here.
RosterSource quietSource()
{
    RosterSource s;
    s.isHost = [](const QString&) { return false; };
    s.participants = [] { return std::vector<ZUVSDK::IParticipantInfo*>(); };
    s.participantById = [](const QString&) -> ZUVSDK::IParticipantInfo* { return nullptr; };
    s.log = [](int, const QString&) {};
    return s;
}

// Holds two participants, Bob as the local user and Alice as another, and installs a BridgeRoad
// that looks them up. What the panel sends to the conference lands in posted, and what it passes
// to the overlay lands in overlay.
struct ChatPage : ::testing::Test {
    std::unique_ptr<Participant> me = person(L"me", L"Bob", true), alice = person(L"a", L"Alice", false);
    QList<std::pair<QString, QString>> posted;
    QList<QJsonObject> overlay;
    ChatHub hub;
    RosterRegistry roster{quietSource()};

    ChatPage()
    {
        BridgeRoad r;
        r.selfUserId = [] { return QStringLiteral("me"); };
        r.participantById = [this](const QString& id) -> ZUVSDK::IParticipantInfo* {
            // Any id but "me" and "a" gives null, which makes "x" and "nobody" strangers to the
            // meeting. The live objects are returned, so a rename in a test is seen by the next
            // lookup.
            return id == "me" ? me.get() : id == "a" ? alice.get() : nullptr;
        };
        r.myself = [this] { return me.get(); };
        r.postH5Message = [this](const QString& to, const QString& text) { posted << std::pair{to, text}; };
        r.notifyReceivedMessages = [this](const QJsonObject& data) { overlay << data; };
        r.log = [](int, const QString&) {};
        setBridgeRoad(r);
    }
    // The installed functions capture this fixture, so they are replaced before its members are
    // destroyed; a later call through the old ones would reach a dead object.
    ~ChatPage() override { setBridgeRoad(BridgeRoad{}); }

    static ChatPanelRoad panelRoad()
    {
        ChatPanelRoad r;
        r.toolConfig = [](const QString& id) -> std::optional<ChatToolConfig> {
            // Only the chat has a tool here; any other id gives no configuration. The
            // {conferenceId} placeholder is filled by replaceUrlParam below, so the page is loaded
            // with conferenceId=c1.
            if (id == "chat_id") return ChatToolConfig{true, base() + "/toolpages/chat/?conferenceId={conferenceId}", "", {}};
            return std::nullopt;
        };
        r.replaceUrlParam = [](const QString& url) { return QString(url).replace("{conferenceId}", "c1"); };
        r.roomMode = [] { return 1; };
        r.isMeHost = [] { return false; };
        r.productType = [] { return 7; };
        r.meetingUid = [] { return std::optional<QString>("creator"); };
        r.participantJson = [](const QString& uid) -> std::optional<QJsonObject> {
            // A bare form with the uid alone is enough for most tests. A test that depends on the
            // name has to put in the conference's own function.
            if (uid != "a" && uid != "me") return std::nullopt;
            return QJsonObject{{"uid", uid}};
        };
        r.muteAllChat = [](bool) {};
        // The page comes from the test service, so that origin has to be on the list for its
        // bridge calls to be accepted.
        r.allowedOrigins = [] { return QSet<QString>{ZUVWebWidget::originOf(QUrl(base()))}; };
        r.showNotification = [](const QJsonObject&) {};
        r.toCloudDrive = [](const QString&, const QString&) {};
        r.toTool = [](const QString&, const QString&, const QJsonObject&) {};
        r.log = [](int, const QString&) {};
        return r;
    }
    static ChatRoad bridge()
    {
        ChatRoad r;
        r.isInMeeting = [] { return true; };
        r.isMeHost = [] { return false; };
        // One lambda that does nothing fills all four members, which take the same single string
        // argument.
        r.muteUserChat = r.unmuteUserChat = r.updateUnreadBadge = r.setQuestionTitle = [](const QString&) {};
        r.carriedUnread = [] { return 0; };
        r.startCapture = [] {};
        r.showImages = [](const QStringList&, int) {};
        r.switchBadgeMonitor = [](bool) {};
        r.log = [](int, const QString&) {};
        return r;
    }
    // Makes the asynchronous script call look synchronous by running the event loop until the
    // result is in. After 10 seconds without one it returns an invalid QVariant, which reads as
    // false, 0 or an empty string. Other pending events are handled meanwhile, so messages may
    // arrive during the call.
    static QVariant evaluate(ZUVWebWidget* page, const QString& script)
    {
        QVariant out;
        bool got = false;
        page->view()->evaluateJavaScript(script, [&](const QVariant& v, bool) {
            out = v;
            got = true;
        });
        waitFor([&] { return got; }, 10000);
        return out;
    }
    // What the page shows, as {"name", "content", "mine"} rows.
    static QJsonArray shown(ZUVWebWidget* page)
    {
        // Before window.chat exists the script yields "null", which is no array, so the result is
        // empty. An empty result therefore does not prove that the page is ready; ready() has to
        // be asked first.
        return QJsonDocument::fromJson(
                   evaluate(page, "JSON.stringify(window.chat ? window.chat.shown : null)").toString().toUtf8())
            .array();
    }
    static bool ready(ZUVWebWidget* page)
    {
        // Both conditions are needed: a blank document can be complete as well, but only the
        // loaded chat page has window.chat.
        return waitFor([&] { return evaluate(page, "document.readyState === 'complete' && !!window.chat").toBool(); });
    }
};

TEST_F(ChatPage, TypedMessagesGoOutAndReceivedOnesShowUnderTheMeetingsName)
{
    // The panel gets the hub and the roster by pointer. It is a local of the test, so it is gone
    // before the fixture that owns them.
    MeetingChatView panel(nullptr, panelRoad(), bridge(), WebProfile::create("chat-page-test"), &hub, &roster);
    panel.onMeetingStarted();
    ZUVWebWidget* page = panel.chatPage();
    ASSERT_TRUE(ready(page));

    // What Bob types goes to the others through the conference and shows as his.
    evaluate(page, "document.getElementById('input').value = 'hi <b>all</b>';"
                   "document.getElementById('send').click(); 0");
    ASSERT_TRUE(waitFor([&] { return posted.size() == 1; }));
    // The message is nested three deep: the outer object has the action, its data names the tool
    // by id and component, and the data inside that holds the typed content.
    EXPECT_EQ(posted[0].first, "others");
    const QJsonObject sent = QJsonDocument::fromJson(posted[0].second.toUtf8()).object();
    EXPECT_EQ(sent.value("action").toString(), "chat");
    const QJsonObject data = sent.value("data").toObject();
    EXPECT_EQ(data.value("id").toString(), "chat_id");
    EXPECT_EQ(data.value("component").toString(), "chat");
    EXPECT_EQ(data.value("data").toObject().value("content").toString(), "hi <b>all</b>");
    ASSERT_TRUE(waitFor([&] { return shown(page).size() == 1; }));
    EXPECT_EQ(shown(page)[0].toObject(), (QJsonObject{{"name", "Bob"}, {"content", "hi <b>all</b>"}, {"mine", true}}));
    EXPECT_EQ(evaluate(page, "document.querySelectorAll('#messages b').length").toInt(), 0) << "text, not markup";

    // Alice's answer, as the conference hands it over; the name in it is hers to claim, not to set.
    QJsonObject answer = QJsonDocument::fromJson(R"({"action":"chat","to":"others","data":{"id":"chat_id",
        "component":"chat","name":"Mallory","data":{"type":"text","content":"hello Bob","time":"t1"}}})")
                             .object();
    panel.onTextMessageReceived("a", answer);
    ASSERT_TRUE(waitFor([&] { return shown(page).size() == 2; }));
    // The sender's id "a" is looked up and gives Alice, so the "Mallory" written in the message is
    // not shown. The overlay entry below is checked for the same name.
    EXPECT_EQ(shown(page)[1].toObject(), (QJsonObject{{"name", "Alice"}, {"content", "hello Bob"}, {"mine", false}}));
    ASSERT_TRUE(waitFor([&] { return overlay.size() == 1; }));
    const QJsonArray messages = overlay[0].value("messages").toArray();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].toObject().value("content").toString(), "hello Bob");
    EXPECT_EQ(messages[0].toObject().value("time").toString(), "t1");
    EXPECT_EQ(messages[0].toObject().value("sender").toObject().value("name").toString(), "Alice");
    EXPECT_EQ(messages[0].toObject().value("sender").toObject().value("uid").toString(), "a");

    // Not a participant, or the chat's id with another component: nothing reaches the page.
    panel.onTextMessageReceived("x", answer);
    // QJsonObject hands out copies, so the inner object is taken out, changed and put back. The
    // original answer is left as it was.
    QJsonObject other = answer;
    QJsonObject d = other.value("data").toObject();
    d["component"] = "h5";
    other["data"] = d;
    panel.onTextMessageReceived("a", other);
    // The extra calls into the page and the wait for a result give a wrongly passed message the
    // chance to arrive before the rows are counted.
    page->invokeJavaScript("marker", "{}");
    evaluate(page, "0");
    EXPECT_EQ(shown(page).size(), 2);
}

// Renamed (by the host as by himself), Bob's next message carries his new name in his own chat.
TEST_F(ChatPage, ARenameOfOneselfNamesOnesNextMessage)
{
    ChatPanelRoad road = panelRoad();
    // The fixture's short form has no name in it. The conference's function builds the full form
    // from the participant that the BridgeRoad finds, so the page can learn both the first name
    // and the new one.
    road.participantJson = ChatPanelRoad::conference().participantJson;
    MeetingChatView panel(nullptr, road, bridge(), WebProfile::create("chat-page-test"), &hub, &roster);
    panel.onMeetingStarted();
    ZUVWebWidget* page = panel.chatPage();
    ASSERT_TRUE(ready(page));
    // Once the page knows who he is.
    ASSERT_TRUE(waitFor([&] { return evaluate(page, "!!window.chat.self && window.chat.self.name").toString() == "Bob"; }));

    // The participant is changed before the panel is told, so whoever reads it on the notification
    // finds the new name already there.
    me->setUserName(L"Robert");
    panel.onNameChangeNotification("me", "Robert");
    // Someone else's rename leaves his name alone.
    alice->setUserName(L"Alicia");
    // Sent after Bob's own rename on purpose: were it taken for the local user, the next message
    // would carry "Alicia".
    panel.onNameChangeNotification("a", "Alicia");
    evaluate(page, "document.getElementById('input').value = 'still me';"
                   "document.getElementById('send').click(); 0");
    ASSERT_TRUE(waitFor([&] { return shown(page).size() == 1; }));
    EXPECT_EQ(shown(page)[0].toObject().value("name").toString(), "Robert");
}

// The chat and question pages hear of joins and host changes in the form every page reads.
TEST_F(ChatPage, ParticipantChangesCarryTheParticipantForm)
{
    const ChatPanelRoad road = ChatPanelRoad::conference();
    const std::optional<QJsonObject> alicesJson = road.participantJson("a");
    ASSERT_TRUE(alicesJson);
    QJsonObject expected;
    ASSERT_TRUE(makeParticipantJson(alice.get(), expected));
    // Compared with the shared builder's result as a whole, then with fixed values for two fields,
    // so an error in the builder itself does not pass unnoticed.
    EXPECT_EQ(*alicesJson, expected);
    EXPECT_EQ(alicesJson->value("id"), "a");
    EXPECT_EQ(alicesJson->value("role"), "student");
    // An unknown id and an empty one both give no value rather than an empty object.
    EXPECT_FALSE(road.participantJson("nobody"));
    EXPECT_FALSE(road.participantJson(""));
}

TEST_F(ChatPage, AChatMessageMakesThePanelAndWaitsForItsPage)
{
    const ChatPanelRoad road = panelRoad();
    // The road is passed by address and is a local of this test, so it must stay alive while set
    // and is taken back with nullptr at the end.
    ChatPanel::setRoad(&road);
    // The view is shared by the whole process; one left over from elsewhere would make the checks
    // below meaningless.
    ASSERT_FALSE(ChatPanel::view());
    QJsonObject tool = QJsonDocument::fromJson(R"({"action":"x","to":"all","data":{"id":"w9","component":"h5"}})").object();
    ChatPanel::onTextMessageReceived("a", tool);
    EXPECT_FALSE(ChatPanel::view()) << "only a chat message makes the chat";

    QJsonObject message = QJsonDocument::fromJson(R"({"action":"chat","to":"others","data":{"id":"chat_id",
        "component":"chat","data":{"type":"text","content":"early","time":"t0"}}})")
                              .object();
    // A meeting without a chat makes none, not even for a chat message.
    ChatPanelRoad noChat = road;
    // Only this function differs from the road above, and the same message makes a panel once that
    // road is back. The refusal thus comes from the switch and not from the message.
    noChat.chatEnabled = [] { return false; };
    ChatPanel::setRoad(&noChat);
    ChatPanel::onTextMessageReceived("a", message);
    EXPECT_FALSE(ChatPanel::view());
    ChatPanel::setRoad(&road);
    ChatPanel::onTextMessageReceived("a", message);
    ASSERT_TRUE(ChatPanel::view());
    // A received message creates the panel but does not open it in front of the user.
    EXPECT_FALSE(ChatPanel::view()->isVisible());
    ZUVWebWidget* page = ChatPanel::view()->chatPage();
    ASSERT_TRUE(ready(page));
    // The message came before the page had loaded, so it must have been held until then. Exactly
    // one row shows that it was neither lost nor delivered twice.
    ASSERT_TRUE(waitFor([&] { return shown(page).size() == 1; }));
    EXPECT_EQ(shown(page)[0].toObject().value("content").toString(), "early");
    // The view is deleted while its road is still set, so anything it calls on the way out finds
    // valid functions.
    delete ChatPanel::view();
    ChatPanel::setRoad(nullptr);
}

}  // namespace

int main(int argc, char** argv)
{
    // Has to run before QApplication is made, since settings that Qt reads from the environment at
    // start cannot be supplied afterwards.
    WebProfile::prepareEnvironment();
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
