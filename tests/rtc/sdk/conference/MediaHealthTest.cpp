// Media health over synthetic statistics samples: send stalls and their escalation, the
// microphone level alarm (never while muted), receive stalls of audio and video.
#include <gtest/gtest.h>

#include "rtc/sdk/conference/MediaHealth.h"

namespace {

using namespace zuv::rtc::conference;

std::string text(const HealthVerdict& v)
{
    if (v.kind == HealthVerdict::kNone) return v.skip_batch ? "skip" : "-";
    return std::string(v.kind == HealthVerdict::kSessionError ? "session " : "conference ") +
           std::to_string(v.code);
}

TEST(MediaHealth, SendStallsReportThreeTimesThenEndTheSession)
{
    for (bool audio : {true, false}) {
        PublishHealth h(audio);
        EXPECT_EQ(text(h.Apply({0, 100, 10, 50}, false, false)), "-");
        std::vector<std::string> seen;
        for (double t : {10000.0, 10001.0, 20001.0, 30002.0, 40003.0, 50004.0})
            seen.push_back(text(h.Apply({t, 100, 10, 50}, false, false)));
        const std::string code = audio ? "4002" : "4003";
        EXPECT_EQ(seen, (std::vector<std::string>{"-", "conference " + code, "-", "conference " + code,
                                                  "conference " + code, "session " + code}))
            << audio;
        EXPECT_EQ(h.stall_count, 0);
        EXPECT_EQ(text(h.Apply({50005, 200, 11, 50}, false, false)), "-");  // flowing again
    }
}

TEST(MediaHealth, MutedOrReconnectingSendersDoNotStall)
{
    PublishHealth muted(false), reconnecting(true), video(false);
    muted.Apply({0, 1, 1, 0}, true, false);
    reconnecting.Apply({0, 1, 1, 50}, false, true);
    video.Apply({0, 1, 1, 0}, false, true);
    for (double t = 1000; t <= 60000; t += 1000) {
        EXPECT_EQ(text(muted.Apply({t, 1, 1, 0}, true, false)), "-");
        EXPECT_EQ(text(reconnecting.Apply({t, 1, 1, 50}, false, true)), "-");
    }
    EXPECT_EQ(reconnecting.stall_count, 0);
    EXPECT_EQ(text(video.Apply({10001, 1, 1, 0}, false, true)), "conference 4003");  // video counts on
}

TEST(MediaHealth, QuietMicrophoneIsReportedOnceAndNeverWhileMuted)
{
    struct Case {
        int level;
        bool muted;
        int reports;
    } cases[] = {{4, false, 1}, {5, false, 0}, {0, true, 0}};
    for (const auto& c : cases) {
        PublishHealth h(true);
        int reports = 0, first_at = -1;
        for (int i = 0; i <= 200; ++i) {
            const auto v = h.Apply({i * 2000.0, i * 100, i, c.level}, c.muted, false);
            if (v.code == 4006) {
                ++reports;
                if (first_at < 0) first_at = i;
            }
        }
        EXPECT_EQ(reports, c.reports) << c.level << " " << c.muted;
        if (c.reports) {
            EXPECT_EQ(first_at, 31);  // the 31st low sample after the first one
        }
    }
}

TEST(MediaHealth, ReceivedAudioStallsAfterTenSecondsUnlessInactiveOrMuted)
{
    SubscribeHealth h(true, "s");
    auto never = [] { return false; };
    EXPECT_EQ(text(h.Apply({0, 10, 0}, false, true, never)), "-");
    EXPECT_EQ(text(h.Apply({10000, 10, 0}, false, true, never)), "-");
    EXPECT_EQ(text(h.Apply({10001, 10, 0}, false, true, never)), "session 4001");
    SubscribeHealth quiet(true);
    quiet.Apply({0, 10, 0}, false, true, never);
    EXPECT_EQ(text(quiet.Apply({20000, 10, 0}, true, true, never)), "-");
    EXPECT_EQ(text(quiet.Apply({40000, 10, 0}, false, false, never)), "-");
}

TEST(MediaHealth, ReceivedVideoStallsOnlyWhenNoStreamOfTheSessionHasFrames)
{
    SubscribeHealth h(false, "s");
    bool others_without = false;
    auto all = [&] { return others_without; };
    h.Apply({0, 10, 5}, false, true, all);
    EXPECT_EQ(text(h.Apply({15000, 10, 5}, false, true, all)), "-");
    EXPECT_EQ(text(h.Apply({15001, 10, 5}, false, true, all)), "skip");
    EXPECT_FALSE(h.has_frame);
    EXPECT_TRUE(h.frame_status_changed);
    others_without = true;
    EXPECT_EQ(text(h.Apply({30002, 10, 5}, false, true, all)), "session 4001");
    EXPECT_EQ(text(h.Apply({30003, 12, 6}, false, true, all)), "-");
    EXPECT_TRUE(h.has_frame);
    EXPECT_TRUE(h.frame_status_changed);
    EXPECT_EQ(text(h.Apply({30004, 14, 7}, false, true, all)), "-");
    EXPECT_FALSE(h.frame_status_changed);  // told once
}

}  // namespace
