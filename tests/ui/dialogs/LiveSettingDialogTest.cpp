// The live-settings page's bridge: broadcast info, start and stop, unknown methods, and which
// origin the page may come from; the live controller behind a fake.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <WebProfile.h>
#include <WebView.h>

#include "AppData.h"
#include "util/Singleton.h"
#include "ConferenceFakes.h"
#include "LiveSettingDialog.h"
#include "MiniHttpServer.h"
#include "ZUVWebWidget.h"

using namespace conference_test;

namespace {

// Drives LiveSettingDialog through handleBridge and broadcastInfo and reads the controller calls
// it causes from a shared log. The fixture plugs fakes into the ConferenceManager singleton before
// each test and swaps in an empty engine afterwards. The record that info refers to belongs to
// that singleton, so dialogs and tests see each other's changes to it. Tests hand the dialog's own
// page to handleBridge as the asker; one of them loads a real page to count the answers that
// arrive.
class LiveSettingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The controller is hooked into the meeting before the engine is handed over, so a lookup
        // through the meeting during init or reInit already finds it.
        meeting.live = &live;
        ZUVSDK::tagInitParam param;
        ZUVSDK::tagSDKEngine engine;
        engine.meetingService = &meeting;
        ConferenceManager::getInstance()->init(param, engine);
        ConferenceManager::getInstance()->reInit();
        // The record outlives the fixture, so values left by an earlier test are overwritten here.
        // thirdFlag starts true so that a test can see it turn false.
        info.name = L"Weekly";
        info.bannerId.clear();
        info.thirdFlag = true;
    }
    void TearDown() override
    {
        ZUVSDK::tagInitParam param;
        // The manager must let go of the meeting before the fixture's members are destroyed.
        ConferenceManager::getInstance()->init(param, ZUVSDK::tagSDKEngine{});
    }

    // Members are built in declaration order, so log has to stand before live, which is
    // constructed from it.
    CallLog log;
    FakeLive live{log};
    FakeMeeting meeting;
    LiveStreamInfo& info = ConferenceManager::getInstance()->liveStreamInfo();  // what the opener passes
};

TEST(LiveSettingOrigin, OnlyTheServersHttpsOrigin)
{
    struct Case {
        const char *server, *origin;
    } cases[] = {
        {"https://live.example/setting", "https://live.example"},
        {"https://Live.Example:8443/p/", "https://live.example:8443"},
        {"http://live.example/setting", ""},
        {"", ""},
        {"file:///tmp/page.html", ""},
        {"javascript:alert(1)", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(LiveSettingDialog::allowedOrigin(c.server), c.origin) << c.server;
    // The query has to come before the fragment, since everything after # would count as part of
    // the fragment.
    EXPECT_EQ(LiveSettingDialog::pageAddress("https://live.example/s", "app7"),
              "https://live.example/s?mox-app-id=app7#/live-setting-v2");
}

// One test: the last name and banner are process-wide, so the steps run in order.
TEST_F(LiveSettingTest, InfoStartStopAndUnknownMethods)
{
    LiveSettingDialog first(&info, nullptr, true);
    QJsonObject answer = first.broadcastInfo();
    EXPECT_EQ(answer["name"].toString(), "Weekly");
    EXPECT_EQ(answer["banner_id"].toString(), "");
    // A true third argument is reported as status 0 and a false one as 1. The default of -1 keeps
    // a missing or non-numeric field from passing as 0.
    EXPECT_EQ(answer["status"].toInt(-1), 0);
    EXPECT_TRUE(answer.contains("preview_url"));
    EXPECT_EQ(LiveSettingDialog(nullptr, nullptr, false).broadcastInfo()["status"].toInt(-1), 1);

    QSignalSpy closed(&first, &LiveSettingDialog::sgnClosed);
    // Method names match in any case. The empty name falls back to the record's Weekly while the
    // banner comes from the request, hence startLiveStream(Weekly,b9).
    first.handleBridge("STARTBROADCAST", QJsonObject{{"name", ""}, {"banner_id", "b9"}}, "1", first.page());
    EXPECT_EQ(closed.count(), 1);
    // Taking the log also empties it, so each check sees just the calls made since the one before.
    EXPECT_EQ(log.take(), std::vector<std::string>{"startLiveStream(Weekly,b9)"});
    EXPECT_FALSE(info.thirdFlag);
    EXPECT_TRUE(info.name == L"Weekly");

    first.handleBridge("stopBroadcast", {}, "2", first.page());
    EXPECT_EQ(closed.count(), 2);
    EXPECT_EQ(log.take(), std::vector<std::string>{"stopLiveStream"});
    first.handleBridge("openSomething", {}, "3", first.page());
    EXPECT_EQ(closed.count(), 2);
    EXPECT_TRUE(log.take().empty());

    // The next opening offers what was used last; a null record still starts the stream.
    LiveSettingDialog second(nullptr, nullptr, true);
    answer = second.broadcastInfo();
    EXPECT_EQ(answer["name"].toString(), "Weekly");
    EXPECT_EQ(answer["banner_id"].toString(), "b9");
    QSignalSpy closedAgain(&second, &LiveSettingDialog::sgnClosed);
    // The request has no banner_id, and that clears the remembered b9 instead of keeping it,
    // unlike an empty name, which falls back.
    second.handleBridge("startbroadcast", QJsonObject{{"name", "Friday"}}, "4", second.page());
    EXPECT_EQ(closedAgain.count(), 1);
    EXPECT_EQ(second.broadcastInfo()["name"].toString(), "Friday");
    EXPECT_EQ(second.broadcastInfo()["banner_id"].toString(), "");
}

// A method the dialog leaves to the common dispatcher is answered once: the dispatcher's own error
// is the answer, the dialog adds none.
TEST_F(LiveSettingTest, AnUnknownMethodIsAnsweredOnce)
{
    MiniHttpServer pages;
    pages.pages["/"] = R"(<html><head><script>window.calls = [];
        window.callbackEventHandler = function (id, a) { calls.push(id); };
        </script></head><body></body></html>)";
    LiveSettingDialog dialog(&info, nullptr, true);
    ZUVWebWidget* page = dialog.page();
    // The local server's origin is allowed before the load, so the page is already covered when it
    // arrives.
    page->setAllowedOrigins({ZUVWebWidget::originOf(QUrl(pages.base()))});
    QSignalSpy loaded(page, &ZUVWebWidget::sigLoadFinished);
    page->loadUrl(pages.base() + "/");
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded.count() > 0; }, 20000));
    // The script's result comes through a callback, so the lambda runs the event loop until it is
    // there. An empty string after the timeout does not contain the mark, so the outer wait just
    // asks again.
    auto calls = [page] {
        QString seen;
        bool got = false;
        page->view()->evaluateJavaScript("JSON.stringify(calls)", [&](const QVariant& v, bool) {
            seen = v.toString();
            got = true;
        });
        if (!QTest::qWaitFor([&] { return got; }, 20000)) return QString();
        return seen;
    };
    dialog.handleBridge("openSomething", {}, "u1", page);
    // A later call's answer marks the end of what the first one sent.
    dialog.handleBridge("getBroadcastInfo", {}, "mark", page);
    QString seen;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (seen = calls()).contains("mark"); }, 20000)) << seen.toStdString();
    // An extra answer from the dialog itself would show up as a second u1 in front of the mark.
    EXPECT_EQ(seen.toStdString(), R"(["u1","mark"])");
}

TEST_F(LiveSettingTest, ReShowKeepsTheOpeningSense)
{
    LiveSettingDialog dialog(&info, nullptr, false);
    dialog.show();  // the first show of the process only marks it
    dialog.hide();
    // The dialog was opened with false, yet on a repeated show the flag follows the controller:
    // status 0 makes it idle, status 1 does not.
    live.status = 0;
    dialog.show();
    EXPECT_TRUE(dialog.idleFlag());
    dialog.hide();
    live.status = 1;
    dialog.show();
    EXPECT_FALSE(dialog.idleFlag());
    EXPECT_EQ(dialog.broadcastInfo()["status"].toInt(-1), 1);
}

// While another participant shares, the preview is the widget that shows the share, as it looks.
TEST_F(LiveSettingTest, ThePreviewOfAnothersShareIsTheWidgetShowingIt)
{
    FakeShare share{log};
    share.status = ZUVSDK::Sharing_Other_Share_Begin;
    share.sharer = L"u-bob";
    meeting.share = &share;
    ZUVSDK::tagInitParam param;
    ZUVSDK::tagSDKEngine engine;
    engine.meetingService = &meeting;
    // The share controller was attached after SetUp had handed the meeting over, so the manager is
    // initialised again with it in place.
    ConferenceManager::getInstance()->init(param, engine);
    ASSERT_TRUE(ConferenceManager::getInstance()->isMeetingInSharing());
    ASSERT_FALSE(ConferenceManager::getInstance()->isSelfSharing());

    AppData* app = Singleton<AppData>::instance();
    int marker = 0;
    app->leftPanel = reinterpret_cast<LeftPanelView*>(&marker);  // only tested for null by the preview
    // preview_url holds the image itself in base64. An empty string decodes to no bytes and so to
    // a null image. A new dialog per call makes sure the preview reflects the current view.
    const auto previewOf = [&] {
        LiveSettingDialog dialog(&info, nullptr, true);
        return QImage::fromData(QByteArray::fromBase64(dialog.broadcastInfo()["preview_url"].toString().toLatin1()));
    };
    EXPECT_TRUE(previewOf().isNull()) << "nothing shows the share yet";

    QWidget view;
    view.resize(320, 180);
    view.setAutoFillBackground(true);
    QPalette red;
    // A solid colour makes the centre pixel proof enough that the picture came from this widget,
    // whatever the scaling did to its edges.
    red.setColor(QPalette::Window, Qt::red);
    view.setPalette(red);
    app->otherShareView = &view;
    const QImage preview = previewOf();
    ASSERT_FALSE(preview.isNull());
    EXPECT_EQ(preview.width(), app->Scale(515));
    EXPECT_EQ(QColor(preview.pixel(preview.width() / 2, preview.height() / 2)), QColor(Qt::red));
    EXPECT_FALSE(view.testAttribute(Qt::WA_NativeWindow)) << "the share's widget made a native window";

    // AppData lives as long as the process, while view, marker and share end with this function,
    // so the pointers to them are cleared first.
    app->otherShareView = nullptr;
    app->leftPanel = nullptr;
    meeting.share = nullptr;
}

}  // namespace

int main(int argc, char** argv)
{
    // Runs ahead of the QApplication, so that what it prepares is in place when Qt starts up.
    zuv::platform::WebProfile::prepareEnvironment();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
