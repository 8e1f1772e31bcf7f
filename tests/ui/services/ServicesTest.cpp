/*
 * Calls the service classes directly and checks the signals, addresses and callbacks that result.
 * MeetingStatusHub turns notifications into signals, and a QSignalSpy shows which are sent and
 * which are dropped. UiCommandHub reaches the outside through callbacks that the tests replace, so
 * no browser opens and no audio device is touched; its microphone state lives in the AppData
 * singleton, which outlasts a single test. PluginMgr answers through a static instance that has to
 * be installed before use and taken out again.
 */
#include <AppData.h>
#include <MeetingStatusHub.h>
#include <PluginMgr.h>
#include <UiCommandHub.h>
#include <gtest/gtest.h>
#include <util/Singleton.h>

#include <QSignalSpy>
#include <QUrlQuery>

TEST(MeetingStatusHub, EmitsConvertedTextsAndDropsEmptyNames)
{
    MeetingStatusHub hub;
    QSignalSpy status(&hub, &QMeetingService::meetingStatusChanged);
    QSignalSpy sharing(&hub, &QMeetingService::sharingStatusChanged);
    QSignalSpy speaker(&hub, &QMeetingService::activeSpeakerVideoUserChanged);
    QSignalSpy camera(&hub, &QMeetingService::cameraDeviceChanged);
    QSignalSpy mic(&hub, &QMeetingService::micphoneDeviceChanged);

    // A status without a text is still a change, so the signal goes out with an empty string. The
    // sharing status below is treated alike.
    hub.notifyMeetingStatusChanged(7, QString(), 0);
    ASSERT_EQ(status.count(), 1);
    EXPECT_EQ(status.at(0), (QVariantList{7, QString(), 0}));

    hub.notifySharingStatusChanged(2, QString());
    ASSERT_EQ(sharing.count(), 1);
    EXPECT_EQ(sharing.at(0).at(1).toString(), QString());

    hub.notifyActiveSpeakerVideoUserChanged(QString());
    EXPECT_EQ(speaker.count(), 0);

    // The id alone is not enough: without a name for the camera nothing is announced.
    hub.notifyCameraDeviceChanged("cam0", QString());
    EXPECT_EQ(camera.count(), 0);
    hub.notifyCameraDeviceChanged("cam0", "Front");
    ASSERT_EQ(camera.count(), 1);
    EXPECT_EQ(camera.at(0), (QVariantList{"cam0", "Front"}));
    hub.notifyMicphoneDeviceChanged("m", "Mic");
    EXPECT_EQ(mic.count(), 1);
    // The SDK's null id (converted to a null text) announces nothing; an empty id is an id.
    hub.notifyMicphoneDeviceChanged(QString(), "Mic");
    EXPECT_EQ(mic.count(), 1);
    hub.notifyMicphoneDeviceChanged(QString::fromWCharArray(L""), "Mic");
    EXPECT_EQ(mic.count(), 2);
}

TEST(UiCommandHub, FeedbackAddressEncodesValues)
{
    // The values hold characters that mean something in an address. Unencoded, "u&1" would end
    // user_id after the "u", and the "#" in "c#3" would push the rest of the query into the
    // fragment.
    FeedbackValues v{"https://fb.example/form", "u&1", "m=2", "app", "c#3", "1.2.3", "test"};
    const QUrl url = UiCommandHub::feedbackUrl(v);
    const QString text = url.toString(QUrl::FullyEncoded);
    EXPECT_TRUE(text.startsWith("https://fb.example/form?user_id=")) << text.toStdString();
    EXPECT_TRUE(text.endsWith("&from=0&env=test")) << text.toStdString();
    const QUrlQuery query(url);
    EXPECT_EQ(query.queryItemValue("user_id", QUrl::FullyDecoded), "u&1");
    EXPECT_EQ(query.queryItemValue("uid", QUrl::FullyDecoded), "m=2");
    EXPECT_EQ(query.queryItemValue("conference_id", QUrl::FullyDecoded), "c#3");
    EXPECT_EQ(query.queryItemValue("platform"), "macos");
    // Six values that follow the address in v, plus platform and from, which feedbackUrl adds
    // itself.
    EXPECT_EQ(query.queryItems().size(), 8);
}

TEST(UiCommandHub, EmptyFeedbackAddressOpensNothing)
{
    UiCommandHub hub;
    int opened = 0;
    hub.feedbackSource = [] { return FeedbackValues{}; };
    hub.urlOpener = [&](const QUrl&) { ++opened; };
    hub.onHelpBtnClicked();
    EXPECT_EQ(opened, 0);
    // The source is asked at each click, so replacing it on the same hub is enough. The address
    // alone decides: the other values stay empty and the page still opens.
    hub.feedbackSource = [] {
        FeedbackValues v;
        v.address = "https://fb.example/x";
        return v;
    };
    hub.onHelpBtnClicked();
    EXPECT_EQ(opened, 1);
}

TEST(UiCommandHub, ComputerAudioKeepsTheMicrophoneStateToRestore)
{
    UiCommandHub hub;
    bool passed = false;
    hub.disconnectPCAudio = [&](bool flag) { passed = flag; };
    AppData* data = Singleton<AppData>::instance();
    QSignalSpy connected(&hub, &QUIService::SgnPCAudioConnected);
    QSignalSpy disconnected(&hub, &QUIService::SgnPCAudioDisconnected);

    // Both flags are set to opposite values, so the later true can come only from copying
    // selfAudioMuted when the audio disconnects.
    data->selfAudioMuted = true;
    data->micMutedToRestore = false;
    hub.notifyPCAudioDisconnected(true);
    EXPECT_TRUE(passed);
    EXPECT_FALSE(data->pcAudioConnected);
    EXPECT_TRUE(data->micMutedToRestore);
    // Changed before reconnecting: if connecting copied the state again, micMutedToRestore would
    // turn false and the remembered state would be lost.
    data->selfAudioMuted = false;
    hub.notifyPCAudioConnected();
    EXPECT_TRUE(data->pcAudioConnected);
    EXPECT_TRUE(data->micMutedToRestore);
    EXPECT_EQ(connected.count(), 1);
    EXPECT_EQ(disconnected.count(), 1);
}

TEST(UiCommandHub, CloseRequestPassesThrough)
{
    UiCommandHub hub;
    QSignalSpy closed(&hub, &QUIService::SgnClosedBtnClicked);
    hub.notifyCloseBtnClicked(QPoint(3, 4), 64, true);
    ASSERT_EQ(closed.count(), 1);
    // The first index picks the emission and the second the argument, so this is the 64 after the
    // point.
    EXPECT_EQ(closed.at(0).at(1).toInt(), 64);
}

// The tool list as the chat panel, the breakout page and the breakout coordinator read it.
TEST(PluginMgr, ConfigurationAndAvailability)
{
    EXPECT_FALSE(PluginMgr::configOf("qa_id").enable);  // nothing installed: no tool
    struct List : PluginMgr {
        ToolPluginConfig findCustomPluginConfig(const QString& id) override
        {
            return id == "qa_id" ? ToolPluginConfig{true, "https://qa.example/", "host", {"class"}}
                                 : ToolPluginConfig{};
        }
    } list;
    PluginMgr::setInstance(&list);
    const ToolPluginConfig qa = PluginMgr::configOf("qa_id");
    // list is a local object, so the static pointer to it must not outlast the test. qa is a copy
    // and stays usable.
    PluginMgr::setInstance(nullptr);
    EXPECT_EQ(qa.url, "https://qa.example/");
    struct Case {
        ToolPluginConfig config;
        QString scene;
        bool host, available;
    };
    // A tool needs to be enabled, to fit the scene (an empty scene list fits any) and to admit the
    // user: "host" admits hosts, "all" or an empty text everyone, "none" not even a host. Each
    // refused case breaks just one of these conditions.
    const Case cases[] = {
        {qa, "class", true, true},
        {qa, "class", false, false},  // limited to hosts
        {qa, "meeting", true, false},
        {{true, "", "all", {}}, "meeting", false, true},
        {{true, "", "", {}}, "meeting", false, true},
        {{true, "", "none", {}}, "meeting", true, false},
        {{false, "", "", {}}, "class", true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PluginMgr::isPluginAvailable(c.config, c.scene, c.host), c.available)
            << c.config.available.toStdString() << " " << c.scene.toStdString();
}
