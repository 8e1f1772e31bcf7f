#include <gtest/gtest.h>

#include <QLabel>
#include <QToolButton>
#include <QWidget>

#include "VideoContainerManager.h"
#include "VideoLabelView.h"
#include "VideoFakes.h"

TEST(VideoTile, AvatarSizeAndStreamTypeTables)
{
    const std::pair<int, int> avatars[] = {{50, 42},   {100, 60},  {140, 60},
                                           {300, 128}, {400, 140}, {1000, 140}};
    for (auto [h, s] : avatars) EXPECT_EQ(tileAvatarSize(h), s) << h;
    const struct {
        int w, h, type;
    } streams[] = {{399, 720, 1}, {1280, 399, 1}, {400, 400, 0}, {1280, 720, 0}, {0, 0, 1}};
    for (const auto& row : streams)
        EXPECT_EQ(tileStreamType(row.w, row.h), row.type) << row.w << "x" << row.h;
}

class TileTest : public testing::Test {
protected:
    void SetUp() override
    {
        auto backend = std::make_unique<FakeVideoBackend>();
        fake = backend.get();
        registry.setBackend(std::move(backend));
        fake->participants["a"] = ParticipantFacts{false, false, true, 10, "uc-a"};
        registry.onUserJoined("a", {});
        registry.onVideoAdded("a", "cam");
        host.resize(800, 600);
        host.show();
        pool.setMainContainer(&host);
    }
    FakeElementScope elements;
    UserVideoManager registry;
    FakeVideoBackend* fake = nullptr;
    QWidget host;
    VideoContainerManager pool;
};

TEST_F(TileTest, TileFollowsTheRecordAndGivesItBack)
{
    VideoContainer* tile = pool.getNormalContainer();
    tile->subscribe(registry.getByDeviceId("a", "cam"));
    tile->setPos(QRect(0, 0, 320, 180));
    auto* element = dynamic_cast<FakeElement*>(tile->element());
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->did, L"cam");
    EXPECT_FALSE(tile->isShowingAvatar());
    fake->elapse();
    EXPECT_EQ(fake->calls, (QStringList{"sub a/cam"}));
    tile->chooseStreamType();
    EXPECT_EQ(elements.streamTypes, (QStringList{"a:1"}));

    tile->detachVideo();
    pool.pushContainer(tile);
    fake->elapse();
    EXPECT_EQ(fake->calls.last(), "unsub a/cam");
    EXPECT_TRUE(element->did.empty());
    EXPECT_TRUE(tile->isShowingAvatar());
    EXPECT_EQ(pool.getNormalContainer(), tile);  // reused, not rebuilt
    EXPECT_EQ(pool.totalCount(), 1);
}

TEST_F(TileTest, DestroyedTileLeavesThePoolAtOnce)
{
    VideoContainer* kept = pool.getNormalContainer();
    VideoContainer* gone = pool.createVideoContainer();
    pool.pushContainer(gone);
    delete gone;
    EXPECT_EQ(pool.freeCount(), 0);
    EXPECT_EQ(pool.totalCount(), 1);
    pool.onUserNameChanged("a", "Ann");  // must not reach the destroyed tile
    EXPECT_EQ(elements.destroyed, 1);
    EXPECT_EQ(pool.getNormalContainer() == kept, false);  // the free list was emptied, a new tile comes
}

TEST_F(TileTest, EventsReachOnlyTheTileOfThatExactUser)
{
    fake->participants["ab"] = ParticipantFacts{false, false, true, 20, "uc-ab"};
    registry.onUserJoined("ab", {});
    VideoContainer* a = pool.getNormalContainer();
    VideoContainer* ab = pool.getNormalContainer();
    a->subscribe(registry.getByUserId("a"));
    ab->subscribe(registry.getByUserId("ab"));
    pool.onUserNameChanged("a", "Ann");
    EXPECT_EQ(a->label()->text(), "Ann");
    EXPECT_NE(ab->label()->text(), "Ann");
    pool.onUserAudioStatusChange("ab", false);
    EXPECT_FALSE(ab->label()->audioMuted());
    EXPECT_TRUE(a->label()->audioMuted());
}

TEST(VideoTile, NameBarShowsWhatItIsToldAndGrowsWithTheName)
{
    VideoLabelView bar;
    auto* role = bar.findChild<QLabel*>("labelRole");
    auto* network = bar.findChild<QLabel*>("iconNetwork");
    auto* mute = bar.findChild<QLabel*>("iconAudioMute");
    auto* level = bar.findChild<QLabel*>("iconAudio");
    auto* share = bar.findChild<QLabel*>("iconShare");
    ASSERT_TRUE(role && network && mute && level && share);

    bar.setUserName("Ann", {});
    EXPECT_TRUE(role->isHidden());
    const int shortWidth = bar.neededWidth();
    const QString longName(60, QChar('W'));
    bar.setUserName(longName, "(me)");
    EXPECT_FALSE(role->isHidden());
    EXPECT_EQ(bar.text(), longName);  // never shortened
    EXPECT_GT(bar.neededWidth(), shortWidth);

    for (auto [quality, shown] : {std::pair{2, false}, {3, true}, {5, true}, {0, false}}) {
        bar.setNetworkQuality(quality);
        EXPECT_EQ(!network->isHidden(), shown) << quality;
    }

    bar.changeAudioStatus(false);
    EXPECT_TRUE(mute->isHidden());
    EXPECT_FALSE(level->isHidden());
    bar.setShareIconVisible(true);  // the share mark hides both microphone icons
    EXPECT_TRUE(mute->isHidden() && level->isHidden());
    bar.changeAudioStatus(true);
    EXPECT_FALSE(mute->isHidden());
    EXPECT_TRUE(level->isHidden());

    bar.setNetworkQuality(4);
    bar.reset();
    EXPECT_TRUE(bar.text().isEmpty());
    EXPECT_FALSE(mute->isHidden());
    EXPECT_TRUE(share->isHidden() && network->isHidden());
}

TEST(VideoTile, RewardOverlaySaturatesAndHidesWhenEmpty)
{
    QWidget tile;
    auto* overlay = new RewardsOnVideo(&tile);
    tile.show();
    auto* reward = overlay->findChild<QToolButton*>("toolButtonReward");
    auto* authorize = overlay->findChild<QToolButton*>("toolButtonAuthorize");
    ASSERT_TRUE(reward && authorize);
    for (auto [count, text] : {std::pair{99, "99"}, {100, "99+"}, {5000, "99+"}, {0, "0"}}) {
        overlay->setReward(true, count);
        EXPECT_EQ(reward->text(), text) << count;
        EXPECT_TRUE(overlay->isVisible());
    }
    overlay->setReward(false, 7);
    EXPECT_FALSE(overlay->isVisible());
    overlay->setAuthorize(true);
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_TRUE(reward->isHidden());
    EXPECT_FALSE(authorize->isHidden());
}

TEST_F(TileTest, TileMadeWithTheCameraOffTakesTheStreamWhenItComesOn)
{
    fake->participants["b"] = ParticipantFacts{false, false, true, 20, "uc-b"};
    registry.onUserJoined("b", {});  // no video yet: device "0", camera off
    VideoContainer* tile = pool.getNormalContainer();
    tile->subscribe(registry.getByUserId("b"));
    auto* element = dynamic_cast<FakeElement*>(tile->element());
    ASSERT_NE(element, nullptr);
    EXPECT_TRUE(element->did.empty());
    EXPECT_TRUE(tile->isShowingAvatar());

    tile->onUserVideoStatusChange("b", "1", false);  // another device: nothing
    EXPECT_TRUE(element->did.empty());
    tile->onUserVideoStatusChange("b", "0", false);
    EXPECT_EQ(element->uid, L"b");
    EXPECT_EQ(element->did, L"0");
    EXPECT_FALSE(tile->isShowingAvatar());

    // "On" once more (the subscription answered): handed to the element again.
    element->did.clear();
    tile->onUserVideoStatusChange("b", "0", false);
    EXPECT_EQ(element->did, L"0");

    // Off again: the avatar; on again: the same stream once more.
    element->did.clear();
    tile->onUserVideoStatusChange("b", "0", true);
    EXPECT_TRUE(tile->isShowingAvatar());
    EXPECT_TRUE(element->did.empty());
    tile->onUserVideoStatusChange("b", "0", false);
    EXPECT_EQ(element->did, L"0");
}
