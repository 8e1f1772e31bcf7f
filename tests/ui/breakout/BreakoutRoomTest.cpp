/*
 * Runs the breakout room window against a real page: a small local server serves it, its script
 * posts bridge calls, and the window turns them into calls on the functions Meeting supplies,
 * which log them. Answers return to the page under their callback id and events under their name,
 * and the tests read both back as JSON by evaluating script. Service results are imitated by
 * emitting the coordinator's and the roster's signals from a worker thread. Nearly all of this is
 * asynchronous, so a test sends its calls, waits with settle or waitFor, and then compares.
 */
#include <BreakoutCoordinator.h>
#include <BreakoutRoom.h>
#include <MiniHttpServer.h>
#include <RosterRegistry.h>
#include <WebBridge.h>
#include <WebProfile.h>
#include <WebView.h>
#include <ZUVTitleBar.h>
#include <ZUVWebWidget.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPushButton>
#include <QRegularExpression>
#include <QThread>
#include <QToolButton>
#include <memory>

using zuv::platform::WebProfile;

namespace {

// Pumps the event loop instead of sleeping, because page loads, script results and signals queued
// to this thread arrive through it. The result is tested once more after the deadline, so a
// condition met in the last round still counts.
bool waitFor(const std::function<bool()>& done, int ms = 15000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// The page keeps every answer (a list per callback id) and every event, and calls on request.
const char* kPage = R"(<html><head><script>
    window.answers = {};
    window.events = [];
    window.callbackEventHandler = function(id, a) { (window.answers[id] = window.answers[id] || []).push(a); };
    window.H5CommonBridgeMethod = function(name, data) { window.events.push([name, data]); };
    window.call = function(id, method, data) {
        window.webkit.messageHandlers.commonbridge.postMessage({callbackId: id, methodName: method, data: data});
    };
    </script></head><body>groups</body></html>)";

// A roster with nobody in it: no id is a host, the list is empty and a lookup gives null. The
// tests use the registry for its signal, not for its people.
RosterSource quietSource()
{
    RosterSource s;
    s.isHost = [](const QString&) { return false; };
    s.participants = [] { return std::vector<ZUVSDK::IParticipantInfo*>(); };
    s.participantById = [](const QString&) -> ZUVSDK::IParticipantInfo* { return nullptr; };
    s.log = [](int, const QString&) {};
    return s;
}

// Holds the answers the window asks for and a log of what it asked to be done. The functions made
// by road capture this object and read its fields when called, so a test may change host after the
// window is open, and the object must outlive the window.
struct Meeting {
    QString url;
    QSet<QString> origins;
    // By default the user is a host in the main room: host checks pass while leaveGroup is
    // refused.
    bool host = true;
    bool inGroup = false;
    QStringList calls;

    BreakoutPageRoad road()
    {
        BreakoutPageRoad r;
        r.pageUrl = [this] { return std::optional<QString>(url); };
        r.allowedOrigins = [this] { return origins; };
        r.isMeHost = [this] { return host; };
        r.inBreakoutRoom = [this] { return inGroup; };
        r.listParticipant = [this](const QString& req) { calls << "list:" + req; };
        r.getBreakoutRooms = [this] { calls << "get"; };
        r.updateBreakoutRooms = [this](const QString& s) { calls << "update:" + s; };
        r.startBreakoutRoom = [this](const QString& s) { calls << "start:" + s; };
        r.finishBreakoutRoom = [this] { calls << "finish"; };
        r.delayBreakoutRoom = [this](int d) { calls << QString("delay:%1").arg(d); };
        r.joinBreakoutRoom = [this](int g) { calls << QString("join:%1").arg(g); };
        r.leaveBreakoutRoom = [this] { calls << "leave"; };
        // A missing group arrives as an empty string and leaves a gap in the log, as in
        // "assign::p".
        r.assignBreakoutRoom = [this](const QString& g, const QString& p) {
            calls << "assign:" + g + ":" + p;
        };
        r.sendGroupMessage = [this](const QString& t) { calls << "msg:" + t; };
        // Takes the methods the window does not know. The error is sent from here, so the window
        // must not add one of its own when this returns false; the test with noSuchMethod counts a
        // single answer.
        r.commonBridge = [](const QString&, const QJsonObject&, const QString& id, QWidget* page) {
            sendBridgeError(id, page, QString());  // serves nothing, as the shared dispatcher now
            return false;
        };
        r.log = [](int, const QString&) {};
        return r;
    }
};

// A coordinator that refuses nothing by itself: tools are enabled, the user is host and no meeting
// time has passed.
BreakoutRoad coordinatorRoad()
{
    BreakoutRoad r;
    r.isToolEnabled = [](const QString&) { return true; };
    r.isMeHost = [] { return true; };
    r.meetingElapsedMs = [] { return qint64(0); };
    return r;
}

// Member order matters: room is declared last and so destroyed first, while the server, meeting,
// coordinator and roster it was given are still alive.
struct Fixture : ::testing::Test {
    MiniHttpServer server;
    Meeting meeting;
    BreakoutCoordinator coordinator{coordinatorRoad()};
    RosterRegistry roster{quietSource()};
    std::unique_ptr<BreakoutRoom> room;

    // Passing false leaves the set of allowed origins empty: the page still loads and can call,
    // but its calls are refused.
    void open(bool allowed = true)
    {
        server.pages["/groups"] = kPage;
        meeting.url = server.base() + "/groups";
        if (allowed) meeting.origins = {ZUVWebWidget::originOf(QUrl(server.base()))};
        room = std::make_unique<BreakoutRoom>(nullptr, meeting.road(), &coordinator, &roster,
                                              WebProfile::create("breakout-room-test"));
        room->show();
        // The page counts as ready once its script has defined window.call; a call evaluated
        // earlier would find no such function.
        ASSERT_TRUE(waitFor([&] { return evaluate("typeof window.call") == "function"; }));
    }
    // Turns the asynchronous script call into a synchronous one by pumping events until the result
    // comes, and gives an empty string after five seconds without one. The result is read as text,
    // so callers wrap objects in JSON.stringify.
    QString evaluate(const QString& script)
    {
        QString out;
        bool got = false;
        room->webWidget()->view()->evaluateJavaScript(script, [&](const QVariant& v, bool) {
            out = v.toString();
            got = true;
        });
        waitFor([&] { return got; }, 5000);
        return out;
    }
    void call(const QString& id, const QString& method, const QJsonObject& data = {})
    {
        // Id and method are quoted as script strings, while the data goes in as bare JSON, which
        // is a valid script expression. The closing '' gives the script a plain string as its
        // value.
        evaluate(QStringLiteral("window.call(%1, %2, %3); ''")
                     .arg(zuv::platform::WebView::jsString(id), zuv::platform::WebView::jsString(method),
                          QString::fromUtf8(QJsonDocument(data).toJson(QJsonDocument::Compact))));
    }
    // Maps a callback id to the list of answers it got, so a call answered twice shows as a list
    // of two.
    QJsonObject answers()
    {
        return QJsonDocument::fromJson(evaluate("JSON.stringify(window.answers)").toUtf8()).object();
    }
    // Pairs of name and data in the order in which they reached the page.
    QJsonArray events()
    {
        return QJsonDocument::fromJson(evaluate("JSON.stringify(window.events)").toUtf8()).array();
    }
    // Waits until a probe call, sent after the others, is answered: the earlier ones have been handled.
    QJsonObject settle()
    {
        // The counter outlives the call, so every probe has a new id and an old probe's answer
        // cannot end a later wait.
        static int n = 0;
        const QString probe = QStringLiteral("probe%1").arg(++n);
        // Sent without a text, this method is answered at once, with or without host rights, and
        // never reaches the service, so the probe leaves no entry in meeting.calls.
        call(probe, "sendGroupMessage");
        QJsonObject got;
        waitFor([&] { return (got = answers()).contains(probe); });
        return got;
    }
    // Emits service signals off the UI thread. Returning means that they were emitted, not that
    // the window has handled them, so callers go on with waitFor.
    void fromWorker(const std::function<void()>& fn)
    {
        std::unique_ptr<QThread> worker(QThread::create(fn));
        worker->start();
        worker->wait();
    }
};

// Reads answer number i of one callback id. Whatever lacks bridgeError 1 gives "ok", an absent
// answer too, so callers wait for the answer first.
QString errorOf(const QJsonValue& answers, int i = 0)
{
    const QJsonObject a = answers.toArray().at(i).toObject();
    return a.value("bridgeError").toInt() == 1 ? "error:" + a.value("message").toString() : "ok";
}

TEST_F(Fixture, ChecksFailOnlyTheirOwnCall)
{
    open();
    struct Case {
        QString method;
        QJsonObject data;
        QString answer;
    };
    meeting.host = false;
    // Most rows carry usable data, so the role or the group state is what refuses them. For
    // listParticipant the data is at fault: "pids" must be an array with something in it, so a
    // string and an empty array fail alike.
    const Case refused[] = {
        {"startGroup", {{"items", QJsonArray()}}, "error:not host"},
        {"updateGroup", {}, "error:not host"},
        {"delayGroup", {{"delay", 5}}, "error:not host"},
        {"assignGroup", {{"pid", "p"}}, "error:not host"},
        {"sendGroupMessage", {{"msg", "hi"}}, "error:not host"},
        {"finishGroup", {}, "error:not host"},
        {"leaveGroup", {}, "error:not in group"},
        {"listParticipant", {{"pids", "p1"}}, "error:no value of pids"},
        {"listParticipant", {{"pids", QJsonArray()}}, "error:no value of pids"},
    };
    int i = 0;
    // The calls go out together before an answer is read, which shows that one refusal does not
    // hold up those behind it.
    for (const Case& c : refused) call(QString("r%1").arg(i++), c.method, c.data);
    QJsonObject got = settle();
    i = 0;
    for (const Case& c : refused)
        EXPECT_EQ(errorOf(got[QString("r%1").arg(i++)]), c.answer) << c.method.toStdString();
    EXPECT_TRUE(meeting.calls.isEmpty());

    // A failed join leaves the earlier one waiting; its answer still comes.
    meeting.host = true;
    // The same id joins twice: both requests reach the service, but the id waits once, so the
    // single signal below gives it one answer. j2 has no gid and is refused without disturbing j1.
    call("j1", "joinGroup", {{"gid", 3}});
    call("j1", "joinGroup", {{"gid", 3}});
    call("j2", "joinGroup");
    settle();
    EXPECT_EQ(room->saved("joinGroup"), QStringList{"j1"});
    fromWorker([&] { emit coordinator.SgnBreakoutRoomJoined(3, "Three"); });
    waitFor([&] { return answers().contains("j1"); });
    got = answers();
    EXPECT_EQ(errorOf(got["j2"]), "error:no value of gid");
    ASSERT_EQ(got["j1"].toArray().size(), 1);
    EXPECT_EQ(got["j1"].toArray()[0].toObject(), (QJsonObject{{"gid", 3}}));  // JSON text arrives parsed
    EXPECT_EQ(meeting.calls, (QStringList{"join:3", "join:3"}));
}

TEST_F(Fixture, LetterCaseAndUnknownMethods)
{
    open();
    // Method names match in any letter case, and the waiting call is kept under the usual
    // spelling, getGroup.
    call("g1", "GETGROUP");
    call("u1", "noSuchMethod");
    call("a1", "assignGroup", {{"pid", "p9"}});
    call("m1", "sendGroupMessage");
    settle();
    EXPECT_EQ(room->saved("getGroup"), QStringList{"g1"});
    // Order matters: the room data answers g1 first, so the getGroupSuccess after it must find
    // nobody waiting and add no second answer.
    fromWorker([&] {
        emit coordinator.SgnBreakoutRoomData(false, R"({"rooms":[]})");
        emit coordinator.SgnBreakoutRoomOperation(true, "getGroupSuccess", "late");
        emit coordinator.SgnBreakoutRoomOperation(false, "assignGroupFailed", "full");
    });
    waitFor([&] { return answers().contains("a1") && answers().contains("g1"); });
    const QJsonObject got = answers();
    EXPECT_EQ(got["g1"].toArray().size(), 1);
    EXPECT_EQ(got["g1"].toArray()[0].toObject(), (QJsonObject{{"rooms", QJsonArray()}}));
    EXPECT_EQ(got["u1"].toArray().size(), 1);  // one error, the dispatcher's
    EXPECT_EQ(errorOf(got["a1"]), "error:full");
    EXPECT_EQ(errorOf(got["m1"]), "ok");
    EXPECT_EQ(meeting.calls, (QStringList{"get", "assign::p9"}));
}

// The room a participant is assigned to goes out as the page names it; a "gid" that names no room
// goes out as none (the service refuses it), never as room 0, the main room.
TEST_F(Fixture, AnAssignmentNamesTheRoomThePageGaveOrNone)
{
    open();
    // A number written as text counts as that number, so "5" goes out as 5, while "five", null and
    // an object go out as an empty room.
    const std::pair<QJsonValue, QString> cases[] = {
        {4, "assign:4:p"}, {0, "assign:0:p"}, {"5", "assign:5:p"}, {"five", "assign::p"},
        {QJsonValue::Null, "assign::p"}, {QJsonObject(), "assign::p"},
    };
    for (const auto& [gid, sent] : cases) {
        // The log starts empty for each row, so the comparison sees this row's assignment alone.
        meeting.calls.clear();
        call("a", "assignGroup", {{"gid", gid}, {"pid", "p"}});
        settle();
        EXPECT_EQ(meeting.calls, QStringList{sent}) << QJsonDocument(QJsonObject{{"gid", gid}}).toJson().toStdString();
    }
}

TEST_F(Fixture, ListsAnswerBothCallersAndEventsReachThePage)
{
    open();
    // Both calls carry the same request, so one roster signal has to answer the two of them.
    const QJsonObject req{{"pids", QJsonArray{"p1"}}};
    call("l1", "listParticipant", req);
    call("l2", "listParticipant", req);
    settle();
    // The signal names the request by its text, so this must be the same compact JSON that the
    // window made of the page's data.
    const QString text = QString::fromUtf8(QJsonDocument(req).toJson(QJsonDocument::Compact));
    fromWorker([&] {
        emit roster.sig_listParticipant(text, "[1]");
        // The flag decides the road: true makes the data an update event for the page, whereas
        // false, in the letter case test, answers the waiting getGroup.
        emit coordinator.SgnBreakoutRoomData(true, "rooms");
        emit coordinator.SgnBreakoutRoomExited(0);
        // Of the four values, the group 2 and the inviter p1 reach the page.
        emit coordinator.SgnBreakoutRoomInvited(7, 2, "Two", "p1");
        emit coordinator.SgnBreakoutRoomLeft();
    });
    waitFor([&] { return events().size() == 4; });
    const QJsonObject got = answers();
    EXPECT_EQ(got["l1"].toArray().size(), 1);
    EXPECT_EQ(got["l2"].toArray().size(), 1);
    const QJsonArray ev = events();
    // Accepts event data as JSON text or as an object. For an object toString gives an empty
    // string, which parses to nothing, and the value is then taken as it stands.
    auto payload = [&](int i) {
        return QJsonDocument::fromJson(ev[i][1].toString().toUtf8()).object().isEmpty()
                   ? ev[i][1].toObject()
                   : QJsonDocument::fromJson(ev[i][1].toString().toUtf8()).object();
    };
    EXPECT_EQ(ev[0][0].toString(), "onGroupStatus");
    EXPECT_EQ(payload(0), (QJsonObject{{"code", 5}, {"status", "updated"}, {"data", "rooms"}}));
    EXPECT_EQ(payload(1), (QJsonObject{{"code", 2}, {"status", "exited"}}));
    EXPECT_EQ(payload(2), (QJsonObject{{"gid", 2}, {"pid", "p1"}}));
    EXPECT_EQ(payload(3), (QJsonObject{{"type", "leave"}}));
}

TEST_F(Fixture, APageOffTheAllowListGetsErrorsOnly)
{
    open(false);
    // The user is host and the data is complete, so the origin is what refuses these calls. The
    // wording of the error is left open and just its prefix is checked.
    call("s1", "startGroup", {{"items", QJsonArray()}});
    call("g1", "getGroup");
    QJsonObject got;
    waitFor([&] { return (got = answers()).contains("g1") && got.contains("s1"); });
    EXPECT_TRUE(errorOf(got["s1"]).startsWith("error:"));
    EXPECT_TRUE(errorOf(got["g1"]).startsWith("error:"));
    EXPECT_TRUE(meeting.calls.isEmpty());
}

// Under the page a bar with its reload alone, drawn as a picture; it loads the page anew.
TEST_F(Fixture, TheBarUnderThePageReloadsIt)
{
    open();
    auto* bar = room->findChild<ZUVTitleBar*>();
    ASSERT_NE(bar, nullptr);
    QStringList shown;
    // isVisibleTo asks whether the button would show along with the window, so the result does not
    // depend on the window being on screen.
    for (QToolButton* b : bar->findChildren<QToolButton*>())
        if (b->isVisibleTo(room.get())) shown << b->objectName();
    EXPECT_EQ(shown, QStringList{"SysReload"});
    // [^}]* keeps the match inside the rule for #SysReload, so an image set in a later rule does
    // not count.
    EXPECT_TRUE(bar->styleSheet().contains(QRegularExpression("#SysReload[^}]*image"))) << bar->styleSheet().toStdString();
    evaluate("window.marker = 1; ''");
    bar->findChild<QToolButton*>("SysReload")->click();
    // A reload gives the page a new window object without the marker. The second condition waits
    // until the new page has run its script, since the marker is also absent while it is loading.
    EXPECT_TRUE(waitFor([&] {
        return evaluate("typeof window.marker") == "undefined" && evaluate("typeof window.call") == "function";
    }));
}

// The window's push buttons keep the look of its sheet once it has been shown.
TEST_F(Fixture, ItsPushButtonsKeepTheirLookAfterTheFirstShow)
{
    open();
    auto* button = new QPushButton(QStringLiteral("ok"), room.get());
    // The button is never shown, so its style is applied by hand before the picture is taken.
    button->ensurePolished();
    button->resize(80, 32);
    const QImage picture = button->grab().toImage();
    // The middle of the 80 by 32 button.
    EXPECT_EQ(picture.pixelColor(40, 16), QColor(0, 85, 255)) << room->styleSheet().toStdString();
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
