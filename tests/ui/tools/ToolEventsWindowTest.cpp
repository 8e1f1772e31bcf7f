// The meeting window as the program readies it tells an open tool's page who leaves and whose role
// changed: the conference's events reach the left panel, the video manager and the tool panel in turn.
#include "MiniHttpServer.h"

#include <gtest/gtest.h>

#include <ConferenceUiBinding.h>
#include <WebProfile.h>
#include <WebView.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

#include "ConferenceFakes.h"
#include "ConferenceManager.h"
#include "LeftPanelView.h"
#include "MeetingFakes.h"
#include "MeetingMainWindow.h"
#include "MeetingWindows.h"
#include "MoreToolPanel.h"
#include "RosterService.h"
#include "StudentInfo.h"
#include "ToolFrame.h"
#include "ToolPluginMgr.h"
#include "UserVideoManager.h"
#include "VideoFakes.h"
#include "ZUVWebWidget.h"
#include "util/Singleton.h"

namespace {

// Opens a meeting window on fake services, loads a small page from a local HTTP server into a tool
// frame, then calls the left panel's handlers directly and compares what the page recorded. The
// fixture's openPageTool builds that setup and calls reads the record back. Page loads and script
// results arrive through the event loop, so waiting means pumping events until a condition holds
// or time runs out. The managers are shared by the whole process, so what a test puts into them
// has to be undone before the next.
bool waitFor(const std::function<bool()>& done, int ms = 30000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asks once more after the loop, so a condition met during the last pass counts even if the
    // time is up.
    return done();
}

// The page records the host's events in window.calls.
const QByteArray kPage = R"(<html><head><script>
window.calls = [];
window.H5CommonBridgeMethod = function (e, d) { calls.push([e, d]); };
</script></head><body>tool</body></html>)";

class ToolEventsWindowTest : public testing::Test {
protected:
    static void SetUpTestSuite() { installMeetingWindows(&installConferenceUi); }
    void SetUp() override
    {
        // The participants are filled in before the move, because backend is null afterwards.
        // openPageTool creates the window later, so the manager already has its backend by then.
        auto backend = std::make_unique<FakeVideoBackend>();
        backend->participants["me"] = ParticipantFacts{false, true, true, 100, {}};
        backend->participants["bob"] = ParticipantFacts{false, true, true, 200, {}};
        Singleton<UserVideoManager>::instance()->setBackend(std::move(backend));
        server.pages["/tool"] = kPage;
    }
    // The window goes first, while the video manager is still set up. Deleting is harmless when
    // window is null, as after the role change test. The room mode is put back to 1 because
    // openPageTool sets it to 2 on a shared manager.
    void TearDown() override
    {
        delete window;
        QTest::qWait(20);  // queued close requests of the leave
        Singleton<UserVideoManager>::instance()->uninit();
        ConferenceManager::getInstance()->changeRoomMode(1, false, false);
    }

    // The script result comes in a callback, so this pumps events until got is set; the flag tells
    // an empty record from an answer still on its way. Text that does not parse as JSON also gives
    // an empty array, which the polling callers treat as nothing heard yet.
    QJsonArray calls(ZUVWebWidget* page)
    {
        QJsonArray out;
        bool got = false;
        page->view()->evaluateJavaScript("JSON.stringify(calls)", [&](const QVariant& v, bool) {
            out = QJsonDocument::fromJson(v.toString().toUtf8()).array();
            got = true;
        });
        waitFor([&] { return got; });
        return out;
    }

    // A class's meeting window with a page tool open; the page is returned.
    ZUVWebWidget* openPageTool()
    {
        // The fake services and the conference manager are given the same room mode before the
        // window is built.
        st.roomMode = 2;
        ConferenceManager::getInstance()->changeRoomMode(2, false, false);
        window = new MeetingMainWindow(std::make_unique<FakeMeetingServices>(&st));
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        window->onSlotMeetingStatusChanged(3, {}, 0);
        auto* panel = qobject_cast<MoreToolPanel*>(window->leftPanel()->d()->m_pMoreToolPanel.data());
        EXPECT_NE(panel, nullptr) << "the meeting window has no tool panel";
        // This function returns a value, so the fatal ASSERT macros cannot be used in it; failures
        // are recorded and null is returned for the caller to check.
        if (!panel) return nullptr;
        EXPECT_TRUE(toolPluginMgr()->loadFromJson(
            R"({"widgets":[{"id":"h5","dll":"HtmlPaneTool.dll","component":"Html","type":0,"enable":true,"window":true}]})"));
        EXPECT_TRUE(toolPluginMgr()->find("h5")) << "the page plug-in is not in ClassPlugIns";
        auto* page = new ZUVWebWidget;
        // The spy is attached before loading starts, so the finish signal cannot be missed.
        QSignalSpy loaded(page, &ZUVWebWidget::sigLoadFinished);
        page->loadUrl(server.base() + "/tool");
        EXPECT_TRUE(waitFor([&] { return loaded.count() > 0; }));
        if (!panel->createFrame("h5-1", "h5", page, nullptr, {})) {
            ADD_FAILURE() << "no tool window";
            // Only a refused page is deleted here; after success the tests use the pointer just to
            // read the record.
            delete page;
            return nullptr;
        }
        return page;
    }

    MiniHttpServer server;
    // The window's services hold a pointer to this state, so the window has to be deleted before
    // the fixture's members go, which TearDown does.
    FakeMeetingServices::State st;
    MeetingMainWindow* window = nullptr;
};

TEST_F(ToolEventsWindowTest, AnOpenToolHearsWhoLeavesWithBothIds)
{
    ZUVWebWidget* page = openPageTool();
    ASSERT_NE(page, nullptr);

    // What the conference manager tells its listeners when bob's record goes.
    std::vector<ZUVSDK::IParticipantInfo*> none;
    // No roster record is supplied in this test, so the expected data holds just the two ids
    // passed here.
    window->leftPanel()->onUserLeft(none, L"bob", L"m-bob");
    QJsonArray seen;
    ASSERT_TRUE(waitFor([&] { return !(seen = calls(page)).isEmpty(); })) << "the tool heard nothing";
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0].toArray()[0].toString(), "onParticipantChanged");
    // Qt writes object keys in sorted order, which makes comparing the compact text reliable.
    EXPECT_EQ(QJsonDocument(seen[0].toArray()[1].toObject()).toJson(QJsonDocument::Compact).toStdString(),
              R"({"data":{"id":"bob","uid":"m-bob"},"type":"offline"})");
}


// The roster's record of the participant who left, taken before it went, is what the tools hear.
TEST_F(ToolEventsWindowTest, AnOpenToolHearsTheRecordOfWhoLeft)
{
    ZUVWebWidget* page = openPageTool();
    ASSERT_NE(page, nullptr);
    RosterService* roster = RosterService::getInstance();
    ASSERT_NE(roster, nullptr);

    // What the conference manager hands the roster and then its listeners when bob goes.
    auto record = QSharedPointer<StudentInfo>::create("bob", "bob", QString());
    record->userId = "bob";
    record->userName = "Bob";
    // The expected event data repeats this text, including the name and role, which the onUserLeft
    // call does not carry.
    record->participantJson = R"({"id":"bob","name":"Bob","role":"student","uid":"m-bob"})";
    roster->notifyUserOffline("bob", record);
    std::vector<ZUVSDK::IParticipantInfo*> none;
    window->leftPanel()->onUserLeft(none, L"bob", L"m-bob");
    QJsonArray seen;
    ASSERT_TRUE(waitFor([&] { return !(seen = calls(page)).isEmpty(); })) << "the tool heard nothing";
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(QJsonDocument(seen[0].toArray()[1].toObject()).toJson(QJsonDocument::Compact).toStdString(),
              R"({"data":{"id":"bob","name":"Bob","role":"student","uid":"m-bob"},"type":"offline"})");
}

// A participant whose role changes is read again from the meeting and reaches the open tools.
TEST_F(ToolEventsWindowTest, AnOpenToolHearsOfARoleChange)
{
    conference_test::CallLog log;
    conference_test::FakeParticipants participants{log};
    conference_test::FakeMeetingInfo info;
    conference_test::FakeMeeting meeting;
    meeting.info = &info;
    meeting.participants = &participants;
    participants.selfId = L"me";
    participants.add(L"me", L"Me");
    participants.add(L"bob", L"Bob", true);
    ZUVSDK::tagSDKEngine engine;
    // The engine points at fakes on this function's stack, so the manager must be given another
    // engine before the function returns.
    engine.meetingService = &meeting;
    ConferenceManager* cm = ConferenceManager::getInstance();
    cm->init(ZUVSDK::tagInitParam(), engine);
    cm->reInit();
    ZUVWebWidget* page = openPageTool();
    // A plain check instead of ASSERT lets the cleanup below run even when no page could be
    // opened.
    if (page) {
        window->leftPanel()->onHostChangeNotification("bob");
        QJsonArray seen;
        EXPECT_TRUE(waitFor([&] { return !(seen = calls(page)).isEmpty(); })) << "the tool heard nothing";
        const QJsonObject event = seen[0].toArray()[1].toObject();
        EXPECT_EQ(seen[0].toArray()[0].toString(), "onParticipantChanged");
        EXPECT_EQ(event.value("type").toString(), "update");
        EXPECT_FALSE(event.value("data").toObject().isEmpty());
    }
    // TearDown would be too late, as the fakes are gone by then. Clearing the pointer keeps
    // TearDown from deleting the window twice, and the wait lets queued events run while the fakes
    // still exist.
    delete window;
    window = nullptr;
    QTest::qWait(20);
    ZUVSDK::tagSDKEngine none;
    cm->init(ZUVSDK::tagInitParam(), none);
}

}  // namespace

int main(int argc, char** argv)
{
    zuv::platform::WebProfile::prepareEnvironment();
    QApplication app(argc, argv);
    // Each test closes its window while others may still have to run; by default Qt would ask the
    // application to quit when the last one closes.
    app.setQuitOnLastWindowClosed(false);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
