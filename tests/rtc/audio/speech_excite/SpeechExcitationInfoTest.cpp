// The speaker table: ownership rules, the local participant, reports and their log throttle.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/webrtc/WebRtcLog.h"
#include "rtc/audio/speech_excite/SpeechExcitationInfo.h"

using zuv::rtc::SpeechExcitationInfo;

namespace {

// Writes each callback as one line of text in the order of arrival, so a test can compare content
// and order in a single check. The table is given a plain pointer to it, so it has to live as long
// as reports may come.
class Reports : public zuv::rtc::SpeechExcitationObserver {
public:
    void OnSpeecherChanged(std::string id) override { log.push_back("speaker " + id); }
    void OnEnableSpeecherAlert(std::string id, std::uint16_t v) override
    {
        log.push_back("enable " + id + " " + std::to_string(v));
    }
    void OnUpdateSpeecher(std::string id, std::uint16_t v) override
    {
        log.push_back("update " + id + " " + std::to_string(v));
    }
    void OnDisableSpeecherAlert(std::string id) override { log.push_back("disable " + id); }
    std::vector<std::string> log;
};

class SpeechExcitationInfoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The table is shared by the process, so a new one is made for each test; the clock and
        // log sink are then tied to this fixture.
        SpeechExcitationInfo::DestroyInstance();
        table = SpeechExcitationInfo::GetInstance();
        table->SetClockForTesting([this] { return now; });
        zuv::webrtc::setMinLogSeverity(zuv::webrtc::LogSeverity::Info);
        zuv::webrtc::setLogSink(
            [this](zuv::webrtc::LogSeverity, const std::string& l) { lines.push_back(l); });
    }
    void TearDown() override
    {
        // The sink captures the fixture and has to go before the fixture does.
        zuv::webrtc::setLogSink({});
        SpeechExcitationInfo::DestroyInstance();
    }
    int linesWith(const std::string& t) const
    {
        int n = 0;
        for (const auto& l : lines) n += l.find(t) != std::string::npos;
        return n;
    }
    SpeechExcitationInfo* table = nullptr;
    // Time in milliseconds, which moves only when a test adds to it, so the log throttle can be
    // tested to the millisecond.
    std::int64_t now = 100000;
    std::vector<std::string> lines;
};

TEST_F(SpeechExcitationInfoTest, OwnershipRules)
{
    Reports reports;
    table->set_observer(&reports);
    table->SetSpeecherInfo(7, "a");
    table->SetSpeecherInfo(9, "a");  // a participant may own several ssrcs
    table->SetSpeecherInfo(7, "b");  // an ssrc keeps its first owner
    table->RemoveSpeecher("a", 0);   // matches nothing
    table->RemoveSpeecher("b", 7);   // not b's
    struct Case {
        std::uint32_t ssrc;
        bool reported;
    };
    // Both 7 and 9 must be reported as "a", which shows that "b" neither took over 7 nor removed
    // it. 5 has no owner and is not reported.
    for (const Case c : {Case{7, true}, Case{9, true}, Case{5, false}})
        EXPECT_EQ(table->OnSpeecherChanged(c.ssrc), c.reported);
    EXPECT_EQ(reports.log, (std::vector<std::string>{"speaker a", "speaker a"}));
    // Id and ssrc now both match the entry, so this removal takes effect.
    table->RemoveSpeecher("a", 7);
    EXPECT_FALSE(table->OnSpeecherChanged(7));
}

TEST_F(SpeechExcitationInfoTest, LocalMicrophoneIsLocalUserUnlessNamed)
{
    EXPECT_FALSE(table->OnSpeecherChanged(5));  // fresh, no observer
    EXPECT_EQ(linesWith("Can not change"), 0);
    // The local microphone, ssrc 0, succeeds without an observer or an entry in the table, unlike
    // ssrc 5 above.
    EXPECT_TRUE(table->OnSpeecherChanged(0));  // also without an observer
    EXPECT_TRUE(table->EnableSpeecher(0, 12));
    EXPECT_TRUE(table->DisableSpeecher(0));

    Reports reports;
    table->set_observer(&reports);
    table->OnSpeecherChanged(0);
    table->EnableSpeecher(0, 12);
    table->UpdateVolume(0, 30);
    table->DisableSpeecher(0);
    // An entry for ssrc 0 takes the place of the built-in name from the next report on.
    table->SetSpeecherInfo(0, "host");
    table->OnSpeecherChanged(0);
    EXPECT_EQ(reports.log,
              (std::vector<std::string>{"speaker local_user", "enable local_user 12", "update local_user 30",
                                        "disable local_user", "speaker host"}));
    EXPECT_EQ(table->current_ssrc(), 0u);
}

TEST_F(SpeechExcitationInfoTest, SameSpeakerTwiceReportsTwiceAndLogsOnce)
{
    Reports reports;
    table->set_observer(&reports);
    table->SetSpeecherInfo(7, "a");
    table->OnSpeecherChanged(7);
    table->OnSpeecherChanged(7);
    // The repeated change still reaches the observer; only its log line is held back.
    EXPECT_EQ(reports.log.size(), 2u);
    EXPECT_EQ(linesWith("OnSpeecherChanged: Participant_id:a, ssrc:7"), 1);
    // An observer is set here, so the refusal is due to ssrc 8 having no owner.
    EXPECT_FALSE(table->EnableSpeecher(8, 1));
    EXPECT_FALSE(table->DisableSpeecher(8));
}

TEST_F(SpeechExcitationInfoTest, VolumeReportsAreNotThrottledButTheirLogLinesAre)
{
    Reports reports;
    table->set_observer(&reports);
    table->SetSpeecherInfo(7, "a");
    now += 5000;  // exactly 5000 ms: no line
    table->UpdateVolume(7, 10);
    EXPECT_EQ(linesWith("volume:10"), 0);
    // Now 5001 ms have passed, and the limit has to be exceeded, not just reached, so volume 11
    // gets its line.
    now += 1;
    table->UpdateVolume(7, 11);
    // Only 3000 ms after that line, so volume 12 goes to the observer but not to the log.
    now += 3000;
    table->UpdateVolume(7, 12);
    EXPECT_EQ(reports.log, (std::vector<std::string>{"update a 10", "update a 11", "update a 12"}));
    EXPECT_EQ(linesWith("UpdateVolume: Participant_id:a, ssrc:7, volume:11"), 1);
    EXPECT_EQ(linesWith("volume:12"), 0);
}

TEST_F(SpeechExcitationInfoTest, ResetEmptiesTheTableAndDropsTheObserver)
{
    Reports reports;
    table->set_observer(&reports);
    table->SetSpeecherInfo(7, "a");
    table->OnSpeecherChanged(7);
    // Unlike DestroyInstance(), this keeps the object, so the pointer held by the fixture stays
    // usable.
    table->Reset();
    EXPECT_EQ(table->current_ssrc(), SpeechExcitationInfo::kNoSpeaker);
    EXPECT_FALSE(table->OnSpeecherChanged(7));
    // With the owner entered again, the refusal below can come only from the dropped observer.
    // Setting it again makes the same call succeed.
    table->SetSpeecherInfo(7, "a");
    EXPECT_FALSE(table->EnableSpeecher(7, 3));  // no observer yet
    table->set_observer(&reports);
    EXPECT_TRUE(table->EnableSpeecher(7, 3));
}

}  // namespace
