/*
 * Tests the registry of video records against a fake backend: which records exist, in what order,
 * and when a stream is subscribed. Most tests register a participant in the fake, report events to
 * the registry as the meeting would, and then read the records back. Subscriptions are delayed by
 * timers that fire only on fake->elapse(), after which fake->calls shows what was asked for. The
 * registry takes ownership of the fake, so the fixture keeps a plain pointer to steer it.
 */
#include <gtest/gtest.h>

#include "VideoFakes.h"

namespace {

class UserVideoTest : public testing::Test {
protected:
    void SetUp() override
    {
        auto backend = std::make_unique<FakeVideoBackend>();
        // Taken before the move, which leaves backend empty. Tests go on using it after
        // registry.uninit(), so the registry must keep its backend through that call.
        fake = backend.get();
        registry.setBackend(std::move(backend));
    }
    // Enters the facts first and reports the arrival second; in the other order the registry would
    // find no participant and make no record.
    void join(const QString& uid, qint64 joinTime, bool host = false, bool self = false)
    {
        fake->participants[uid] = ParticipantFacts{host, self, true, joinTime, "uc-" + uid};
        registry.onUserJoined(uid, {});
    }
    QStringList order()
    {
        QStringList out;
        for (int i = 0; i < registry.getCount(); ++i) out << registry.getByIndex(i)->m_uid;
        return out;
    }

    UserVideoManager registry;
    FakeVideoBackend* fake = nullptr;
};

}  // namespace

TEST_F(UserVideoTest, OrderIsHostSelfOthersByJoinTimeThenInvited)
{
    // Arrival order and join times both disagree with the expected order: by time alone boss
    // (9999) and me (9000) would come after early (2000) and late (5000).
    join("late", 5000);
    registry.onUserInvited("guest", "Guest", "http://a/b.png");
    join("early", 2000);
    join("me", 9000, false, true);
    join("boss", 9999, true);
    EXPECT_EQ(order(), (QStringList{"boss", "me", "early", "late", "guest"}));
}

TEST_F(UserVideoTest, InvitedPlaceholderBecomesTheJoinedRecord)
{
    // The arrival names the user-centre id, or leaves it to the participant's own record (the
    // meeting's arrival event carries none): either way the calling tile becomes the user's.
    for (const QString& given : {QStringLiteral("uc7"), QString()}) {
        registry.uninit();
        registry.onUserInvited("uc7", "Ann", "http://a/ann.png");
        fake->participants["rtc7"] = ParticipantFacts{false, false, true, 3000, "uc7"};
        registry.onUserJoined("rtc7", given);
        ASSERT_EQ(registry.getCount(), 1) << given.toStdString();
        UserVideoPtr v = registry.getByIndex(0);
        EXPECT_EQ(v->m_uid, "rtc7");
        EXPECT_EQ(v->m_ucUid, "uc7");
        // The name was given only with the invitation, so it must survive the change of m_uid from
        // uc7 to rtc7.
        EXPECT_EQ(v->m_name, "Ann");
        EXPECT_FALSE(v->m_bInvited);
    }
}

// A record is made when the user's arrival or another camera of theirs is told, which may be
// after their microphone's last change was: it reads the microphone from the participant.
TEST_F(UserVideoTest, ARecordMadeLateReadsTheMicrophoneFromTheParticipant)
{
    for (const bool muted : {false, true}) {
        registry.uninit();
        fake->participants["bob"] = ParticipantFacts{false, false, true, 100, "uc-bob"};
        fake->participants["bob"].audioMuted = muted;
        registry.onUserJoined("bob", {});
        // cam1 fills the record made by the arrival and cam2 makes a second one, so both ways of
        // making a record are checked.
        registry.onVideoAdded("bob", "cam1");
        registry.onVideoAdded("bob", "cam2");
        ASSERT_EQ(registry.getVideoCount("bob"), 2);
        for (int i = 0; i < registry.getCount(); ++i)
            EXPECT_EQ(registry.getByIndex(i)->m_bAudioMuted, muted) << "record " << i << " muted " << muted;
    }
}

TEST_F(UserVideoTest, UnknownParticipantGetsNoRecord)
{
    registry.onUserJoined("ghost", {});
    registry.onVideoAdded("ghost", "cam");
    EXPECT_EQ(registry.getCount(), 0);
}

TEST_F(UserVideoTest, OfflineRemovesTheRecordsALookupFindsWhateverTheLetterCase)
{
    join("UserA", 100);
    registry.onVideoAdded("UserA", "cam1");
    registry.onVideoAdded("UserA", "cam2");
    // The fake finds participants by exact spelling, so ignoring the letter case is the registry's
    // own work.
    ASSERT_TRUE(registry.getByUserId("USERA"));
    EXPECT_EQ(registry.getVideoCount("usera"), 2);
    EXPECT_EQ(registry.onUserOffline("usera"), 0);
    EXPECT_FALSE(registry.getByUserId("UserA"));
}

TEST_F(UserVideoTest, VideoAddedFillsThePlaceholderAndRemovedRestoresIt)
{
    join("a", 100);
    // The first camera goes into the record made by the arrival, so the count stays at 1; only the
    // second camera adds a record.
    registry.onVideoAdded("a", "cam1");
    EXPECT_EQ(registry.getCount(), 1);
    EXPECT_EQ(registry.getByIndex(0)->m_did, "cam1");
    registry.onVideoAdded("a", "cam2");
    EXPECT_EQ(registry.getCount(), 2);

    registry.onVideoRemoved("a", "cam2");
    EXPECT_EQ(registry.getCount(), 1);
    // The user is still in the meeting, so the last record isn't dropped but turns back into a
    // placeholder with device id "0".
    registry.onVideoRemoved("a", "cam1");
    ASSERT_EQ(registry.getCount(), 1);
    UserVideoPtr v = registry.getByIndex(0);
    EXPECT_EQ(v->m_did, "0");
    EXPECT_FALSE(v->m_bHasVideo);
    EXPECT_TRUE(v->m_bVideoOff);
}

TEST_F(UserVideoTest, TileHandedOverWithinTheQuietTimeSubscribesOnce)
{
    join("a", 100);
    registry.onVideoAdded("a", "cam");
    registry.attachRenderView("a", "cam", 11);
    // Detaching and attaching again before the timer fires must cancel out; acting at once would
    // give sub, unsub, sub.
    registry.detachRenderView("a", "cam", 11);
    registry.attachRenderView("a", "cam", 12);
    fake->elapse();
    EXPECT_EQ(fake->calls, (QStringList{"sub a/cam"}));

    registry.detachRenderView("a", "cam", 12);
    fake->elapse();
    EXPECT_EQ(fake->calls, (QStringList{"sub a/cam", "unsub a/cam"}));
}

TEST_F(UserVideoTest, NoSubscriptionForOwnVideoVideoOffOrPlaceholders)
{
    join("me", 100, false, true);
    registry.onVideoAdded("me", "cam");
    registry.attachRenderView("me", "cam", 1);
    join("b", 200);
    registry.attachRenderView("b", "0", 2);  // no stream yet
    join("c", 300);
    registry.onVideoAdded("c", "cam");
    registry.onUserVideoStatusChanged("c", "cam", true);
    registry.attachRenderView("c", "cam", 3);
    fake->elapse();
    EXPECT_TRUE(fake->calls.isEmpty());

    // View 3 is still attached, so turning the video on is enough to subscribe without a new
    // attach.
    registry.onUserVideoStatusChanged("c", "cam", false);
    fake->elapse();
    EXPECT_EQ(fake->calls, (QStringList{"sub c/cam"}));
}

TEST_F(UserVideoTest, ShareRecordLivesFromStartToEndAndNotBeyondUninit)
{
    join("a", 100);
    registry.onShareStatusChanged(4, "a", "screen");
    EXPECT_TRUE(registry.hasShareVideoView());
    EXPECT_FALSE(registry.isShareVideoViewShowing());
    // The share is kept apart from the camera records and isn't counted. Here status 4 creates it,
    // 7 turns its video off, 8 turns it on again and 5 removes it.
    EXPECT_EQ(registry.getCount(), 1);
    registry.onShareStatusChanged(7, "a", "screen");
    EXPECT_TRUE(registry.shareVideo()->m_bVideoOff);
    registry.onShareStatusChanged(8, "a", "screen");
    EXPECT_FALSE(registry.shareVideo()->m_bVideoOff);
    registry.onShareStatusChanged(5, "a", "screen");
    EXPECT_FALSE(registry.hasShareVideoView());

    registry.onShareStatusChanged(4, "a", "screen");
    registry.uninit();
    EXPECT_FALSE(registry.hasShareVideoView());
    EXPECT_EQ(registry.getCount(), 0);
}

TEST_F(UserVideoTest, PagingLooksForOnStageRecords)
{
    join("a", 1);
    join("b", 2);
    join("c", 3);
    registry.onUserStageStatusChanged("a", false);
    registry.onUserStageStatusChanged("c", false);
    // Only b, at index 1, is on stage. Paging down counts the record at the index itself and
    // paging up only those before it, so index 1 can go down but not up. Index 3, one past the
    // end, can still go up, and a negative index can do neither.
    const struct {
        int index;
        bool up, down;
    } table[] = {{0, false, true}, {1, false, true}, {2, true, false}, {3, true, false}, {-1, false, false}};
    for (const auto& row : table) {
        EXPECT_EQ(registry.canPageUp(row.index), row.up) << row.index;
        EXPECT_EQ(registry.canPageDown(row.index), row.down) << row.index;
    }
    EXPECT_EQ(registry.getOnStageCount(), 1);
}
