// Media health over synthetic statistics samples: send stalls and their escalation, the
// microphone level alarm (never while muted), receive stalls of audio and video.
#include <gtest/gtest.h>

#include "rtc/sdk/conference/MediaHealth.h"
#include "rtc/sdk/conference/StatsLines.h"

namespace {

using namespace zuv::rtc::conference;

// Flattens a verdict so that one comparison covers both kind and code: "-" means nothing to
// report, "skip" means no error but skip_batch set, and an error reads like "session 4001". A kind
// other than kNone and kSessionError is written as "conference".
std::string text(const HealthVerdict& v)
{
    if (v.kind == HealthVerdict::kNone) return v.skip_batch ? "skip" : "-";
    return std::string(v.kind == HealthVerdict::kSessionError ? "session " : "conference ") +
           std::to_string(v.code);
}

TEST(MediaHealth, SendStallsReportThreeTimesThenEndTheSession)
{
    // Both kinds of sender keep the same timing and escalation; only the reported code differs,
    // 4002 for audio and 4003 for video.
    for (bool audio : {true, false}) {
        PublishHealth h(audio);
        EXPECT_EQ(text(h.Apply({0, 100, 10, 50}, false, false)), "-");
        std::vector<std::string> seen;
        // The counters stay at 100 and 10, so only time decides. 10000 ms is still tolerated and
        // 10001 is a stall, after which the wait starts again: 20001 is exactly 10000 after the
        // report and stays quiet, while 30002, 40003 and 50004 are each more than 10000 after the
        // report before them.
        for (double t : {10000.0, 10001.0, 20001.0, 30002.0, 40003.0, 50004.0})
            seen.push_back(text(h.Apply({t, 100, 10, 50}, false, false)));
        const std::string code = audio ? "4002" : "4003";
        EXPECT_EQ(seen, (std::vector<std::string>{"-", "conference " + code, "-", "conference " + code,
                                                  "conference " + code, "session " + code}))
            << audio;
        // Ending the session also clears the count, so a later stall would start from the first
        // step again.
        EXPECT_EQ(h.stall_count, 0);
        EXPECT_EQ(text(h.Apply({50005, 200, 11, 50}, false, false)), "-");  // flowing again
    }
}

TEST(MediaHealth, MutedOrReconnectingSendersDoNotStall)
{
    // The two flags of Apply are muted and reconnecting, in that order. Reconnecting excuses an
    // audio sender but not a video one, hence one sender of each kind.
    PublishHealth muted(false), reconnecting(true), video(false);
    muted.Apply({0, 1, 1, 0}, true, false);
    reconnecting.Apply({0, 1, 1, 50}, false, true);
    video.Apply({0, 1, 1, 0}, false, true);
    // Sixty seconds of unmoving counters is several times the 10 second limit, so a missing
    // exemption would show up as a conference error inside the loop.
    for (double t = 1000; t <= 60000; t += 1000) {
        EXPECT_EQ(text(muted.Apply({t, 1, 1, 0}, true, false)), "-");
        EXPECT_EQ(text(reconnecting.Apply({t, 1, 1, 50}, false, true)), "-");
    }
    EXPECT_EQ(reconnecting.stall_count, 0);
    EXPECT_EQ(text(video.Apply({10001, 1, 1, 0}, false, true)), "conference 4003");  // video counts on
}

TEST(MediaHealth, QuietMicrophoneIsReportedOnceAndNeverWhileMuted)
{
    // Level 5 is the lowest that does not count as low, and level 0 under mute shows that the mute
    // wins over the level.
    struct Case {
        int level;
        bool muted;
        int reports;
    } cases[] = {{4, false, 1}, {5, false, 0}, {0, true, 0}};
    for (const auto& c : cases) {
        PublishHealth h(true);
        int reports = 0, first_at = -1;
        for (int i = 0; i <= 200; ++i) {
            // Bytes and packets grow with i so that no send stall mixes into the verdicts. The
            // samples are 2000 ms apart, which puts the report at index 31 at 62 seconds; the
            // remaining low samples up to index 200 must not raise it again.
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
    // As with sending, exactly 10000 ms without new bytes passes and one millisecond more is a
    // stall.
    EXPECT_EQ(text(h.Apply({10001, 10, 0}, false, true, never)), "session 4001");
    SubscribeHealth quiet(true);
    quiet.Apply({0, 10, 0}, false, true, never);
    // Both gaps are 20000 ms, twice the limit: the first is excused by the muted flag, the second
    // by the inactive one.
    EXPECT_EQ(text(quiet.Apply({20000, 10, 0}, true, true, never)), "-");
    EXPECT_EQ(text(quiet.Apply({40000, 10, 0}, false, false, never)), "-");
}

TEST(MediaHealth, ReceivedVideoStallsOnlyWhenNoStreamOfTheSessionHasFrames)
{
    SubscribeHealth h(false, "s");
    bool others_without = false;
    // Captured by reference, so setting others_without further down changes the answer given to
    // the same SubscribeHealth.
    auto all = [&] { return others_without; };
    h.Apply({0, 10, 5}, false, true, all);
    EXPECT_EQ(text(h.Apply({15000, 10, 5}, false, true, all)), "-");
    // Video gets 15000 ms instead of 10000. With the callback answering false, the stall is no
    // session error: the batch is skipped and the stream is marked as having no frames.
    EXPECT_EQ(text(h.Apply({15001, 10, 5}, false, true, all)), "skip");
    EXPECT_FALSE(h.has_frame);
    EXPECT_TRUE(h.frame_status_changed);
    others_without = true;
    // The skip restarted the wait, so the next stall needs more than 15000 ms from 15001, which
    // 30002 just exceeds.
    EXPECT_EQ(text(h.Apply({30002, 10, 5}, false, true, all)), "session 4001");
    EXPECT_EQ(text(h.Apply({30003, 12, 6}, false, true, all)), "-");
    EXPECT_TRUE(h.has_frame);
    EXPECT_TRUE(h.frame_status_changed);
    EXPECT_EQ(text(h.Apply({30004, 14, 7}, false, true, all)), "-");
    EXPECT_FALSE(h.frame_status_changed);  // told once
}

// What the log says of each sample: the stall count, a muted stream, video still waiting.
TEST(MediaHealth, VerdictsCarryWhatTheLogSays)
{
    PublishHealth send(true);
    send.Apply({0, 100, 10, 50}, false, false);
    const HealthVerdict first = send.Apply({10001, 100, 10, 50}, false, false);
    EXPECT_EQ(first.note, HealthVerdict::kSendStall);
    EXPECT_EQ(first.count, 1);
    EXPECT_EQ(send.Apply({20002, 100, 10, 50}, false, false).count, 2);
    // 30003 is 10001 ms after the last stall and would be the third one, but reconnecting replaces
    // it.
    EXPECT_EQ(send.Apply({30003, 100, 10, 50}, false, true).note, HealthVerdict::kReconnecting);

    SubscribeHealth video(false);
    auto none = [] { return false; };
    EXPECT_TRUE(video.Apply({0, 10, 1}, false, true, none).recorded);
    const HealthVerdict waiting = video.Apply({5000, 10, 1}, false, true, none);
    EXPECT_EQ(waiting.note, HealthVerdict::kNoFrameYet);
    EXPECT_EQ(waiting.elapsed_ms, 5000);
    EXPECT_FALSE(waiting.recorded);
    EXPECT_EQ(video.Apply({6000, 10, 1}, true, true, none).note, HealthVerdict::kMuted);
    // 21001 is past the 15000 ms limit even when counted from the muted sample at 6000.
    EXPECT_EQ(video.Apply({21001, 10, 1}, false, true, none).note, HealthVerdict::kReceiveStall);
}

TEST(StatsLines, EachStreamsValuesFollowTheirLabels)
{
    using zuv::webrtc::RtcStats;
    zuv::webrtc::RtcStatsReport report;
    // The remoteId leads to the second entry, which supplies the loss and the round trip: 0.042 s
    // becomes 42 ms. The level 0.5 is scaled to 16383, and the energy, absent here, is written as
    // 0.
    RtcStats mic{"out-a", "outbound-rtp", 0, {}};
    mic.members = {{"kind", std::string("audio")}, {"ssrc", std::int64_t(11)}, {"codecName", std::string("opus")},
                   {"bytesSent", std::uint64_t(1200)}, {"packetsSent", std::uint64_t(30)},
                   {"remoteId", std::string("rin-a")}, {"audioLevel", 0.5}};
    RtcStats remote{"rin-a", "remote-inbound-rtp", 0, {}};
    remote.members = {{"ssrc", std::int64_t(11)}, {"packetsLost", std::int64_t(2)}, {"roundTripTime", 0.042}};
    // The ssrc 4000000000 does not fit a signed 32-bit integer and must still print as a positive
    // number. The codec name comes through codecId from the codec entry, 29.97 frames are rounded
    // to 30, and with no remote entry loss and round trip are 0.
    RtcStats cam{"in-v", "inbound-rtp", 0, {}};
    cam.members = {{"kind", std::string("video")}, {"ssrc", std::int64_t(4000000000)}, {"codecId", std::string("c1")},
                   {"packetsReceived", std::uint64_t(90)}, {"bytesReceived", std::uint64_t(64000)},
                   {"frameWidth", std::int64_t(640)}, {"frameHeight", std::int64_t(360)},
                   {"framesDecoded", std::uint64_t(75)}, {"framesPerSecond", 29.97}};
    RtcStats codec{"c1", "codec", 0, {}};
    codec.members = {{"mimeType", std::string("video/H264")}};
    for (const RtcStats& s : {mic, remote, cam, codec}) report.add(s);
    EXPECT_EQ(PublishStatsLine(report, *report.get("out-a"), "pub-1", "mic-1"),
              "PublishStatsInfo[audio],codec_name:opus,session_id:pub-1,ssrc:11,stream_id:mic-1,bytes_sent:1200,"
              "{packets_sent:30,packets_lost:2},rtt_ms:42,audio_level:16383,total_audio_energy:0");
    EXPECT_EQ(SubscribeStatsLine(report, *report.get("in-v"), "sub-1"),
              "SubscribeStatsInfo[video],codec_name:video/H264,session_id:sub-1,ssrc:4000000000,"
              "{packets_received:90,packets_lost:0},bytes_received:64000,rtt_ms:0,nack_sent:0,{width:640,"
              "height:360},frames_decoded:75,frame_rate_received:30,frame_rate_decoded:30,freeze_rate:0");
}

}  // namespace
