/*
 * Follows log lines from the core's BrushLog through the shared BrushV2Log to whichever delegate
 * is installed. A recorder takes the place of the default delegate and stores finished lines, so
 * the tests can compare level filtering and text layout. Level and delegate are shared by the
 * whole process, so the fixture puts both back after each test.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "icore/BrushLog.h"
#include "sdk/BrushV2Log.h"

namespace {

constexpr const char* kTag = "LogBridgeTest";

// Keeps this test's own lines; worker threads may log meanwhile.
class Recorder : public BrushV2LogDelegate {
public:
    void print(int level, const char* tag, const char* fmt, va_list args) override
    {
        // Lines with foreign tags are dropped before the lock is taken, so the counts below depend
        // on this test's own calls.
        if (std::string(tag) != kTag) return;
        std::lock_guard lock(m_mutex);
        // The arguments are valid just for the duration of this call, so the line is formatted now
        // and stored as text.
        lines.push_back({level, BrushV2LogDefaultDelegate::formatLine(level, tag, fmt, args)});
    }
    std::vector<std::pair<int, std::string>> lines;
    std::mutex m_mutex;
};

class LogBridgeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        log = BrushV2Log::shareInstance();
        recorder = std::make_shared<Recorder>();
        log->setDelegate(recorder);
    }
    void TearDown() override
    {
        // Level 1 is the default that the first check of the filter test relies on; leaving
        // another level behind would break tests that run later.
        log->setLevel(1);
        log->setDelegate(log->defalutDelegate());
    }
    void logAll()
    {
        Brush2::BrushLog::d(kTag, "debug %d", 1);
        Brush2::BrushLog::w(kTag, "warn %s", "two");
        Brush2::BrushLog::e(kTag, "error %.1f", 3.0);
    }
    BrushV2Log* log = nullptr;
    std::shared_ptr<Recorder> recorder;
};

TEST_F(LogBridgeTest, LevelsFilterTheCoreLines)
{
    logAll();  // the default level lets warnings and errors through
    ASSERT_EQ(recorder->lines.size(), 2u);
    // The level name is padded to five characters, which keeps the tags aligned.
    EXPECT_EQ(recorder->lines[0].second, "BrushView [warn ] LogBridgeTest -> warn two");
    EXPECT_EQ(recorder->lines[1].second, "BrushView [error] LogBridgeTest -> error 3.0");
    recorder->lines.clear();
    log->setLevel(0);
    EXPECT_EQ(log->level(), 0);
    logAll();
    ASSERT_EQ(recorder->lines.size(), 3u);
    EXPECT_EQ(recorder->lines[0], (std::pair<int, std::string>{0, "BrushView [debug] LogBridgeTest -> debug 1"}));
    recorder->lines.clear();
    // Errors have level 2, so a threshold of 3 silences them too.
    log->setLevel(3);
    logAll();
    EXPECT_TRUE(recorder->lines.empty());
}

TEST_F(LogBridgeTest, NoDelegateWritesNothing)
{
    log->setDelegate(nullptr);
    logAll();
    EXPECT_TRUE(recorder->lines.empty());
    EXPECT_NE(log->defalutDelegate(), nullptr);
}

TEST(LogDefaultDelegateTest, LevelTexts)
{
    const struct {
        int level;
        const char* text;
    } rows[] = {{0, "[debug]"}, {1, "[warn ]"}, {2, "[error]"}, {7, "[unknow]"}, {-1, "[unknow]"}};
    // Levels outside 0 to 2, including negative ones, share one text.
    for (const auto& row : rows) EXPECT_STREQ(BrushV2LogDefaultDelegate::leaveToStr(row.level), row.text);
}

}  // namespace
