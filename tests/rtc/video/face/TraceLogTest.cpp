#include "rtc/video/face/TraceLog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace zuv::rtc::face;
namespace fs = std::filesystem;

namespace {

struct TraceLogFixture : ::testing::Test {
    void SetUp() override
    {
        dir = fs::path(::testing::TempDir()) / "tracelog";
        fs::remove_all(dir);
        fs::create_directories(dir);
        log->setClock([this] { return now; });
        now.tm.tm_year = 124, now.tm.tm_mon = 2, now.tm.tm_mday = 5, now.tm.tm_hour = 9, now.tm.tm_min = 5;
        now.tm.tm_sec = 7, now.millisecond = 42;
    }
    void TearDown() override
    {
        log->CloseLog();
        log->OpenLog(nullptr, 0, false);
        log->setFileSizeLimit(TraceLog::kDefaultFileLimit);
        log->setClock(nullptr);
    }
    std::vector<std::string> read(const std::string& name)
    {
        std::ifstream in(dir / name);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    TraceLog* log = TraceLog::GetInstance();
    fs::path dir;
    TraceLog::LocalTime now;
};

}  // namespace

TEST(TraceLogNames, FileNamesAndTags)
{
    EXPECT_STREQ(TraceLog::GetFileName("/src/face/tracker.cpp"), "tracker.cpp");
    EXPECT_STREQ(TraceLog::GetFileName("/src/face/"), "/");
    EXPECT_EQ(TraceLog::GetFileName("tracker.cpp"), nullptr);
    const std::pair<int, const char*> tags[] = {{0, "DBG"}, {1, "INF"}, {4, "ERR"}, {7, "ERG"}, {8, "UKN"}, {-1, "UKN"}};
    for (auto [level, tag] : tags) EXPECT_STREQ(TraceLog::GetLogleveInfo(level), tag) << level;
}

TEST_F(TraceLogFixture, ThresholdPrefixesAndTheDailyFile)
{
    log->OpenLog((dir / "faceChange.Log").c_str(), 1, false);
    log->TraceLogging("/x/tracker.cpp", 44, 0, "hidden");
    EXPECT_TRUE(fs::is_empty(dir)) << "below the threshold not even the file is opened";
    log->TraceLogging("/x/tracker.cpp", 44, 1, "shown %d", 5);
    log->TraceLogging("tracker.cpp", 45, 1, "short\n");
    log->SetLogLevel(-1);
    log->TraceLogging("/x/tracker.cpp", 46, 9, "odd level");
    log->SetLogLevel(1);
    log->TraceLogging(nullptr, 1, 1, "no source");
    EXPECT_EQ(read("faceChange.Log-2024-03-05"),
              (std::vector<std::string>{"09:05:07:042 [INF] [tracker.cpp:44] shown 5", "09:05:07:042 [INF] short", "",
                                        "09:05:07:042 [UKN] [tracker.cpp:46] odd level"}));

    now.tm.tm_mday = 6, now.tm.tm_hour = 0, now.tm.tm_min = 0, now.tm.tm_sec = 1;
    log->TraceLogging("/x/tracker.cpp", 50, 1, "next day");
    EXPECT_EQ(read("faceChange.Log-2024-03-06"), std::vector<std::string>{"00:00:01:042 [INF] [tracker.cpp:50] next day"});
    EXPECT_EQ(read("faceChange.Log-2024-03-05").size(), 4u);
}

TEST_F(TraceLogFixture, EachFileIsCappedWithOneLineAndOnlyTheLastSevenDaysAreKept)
{
    log->setFileSizeLimit(400);
    log->OpenLog((dir / "faceChange.Log").c_str(), 1, false);
    for (int i = 0; i < 50; ++i) log->TraceLogging("/x/a.cpp", 1, 1, "record %02d of a busy day", i);
    auto lines = read("faceChange.Log-2024-03-05");
    ASSERT_FALSE(lines.empty());
    EXPECT_LE(fs::file_size(dir / "faceChange.Log-2024-03-05"), 400u + 100u);
    EXPECT_EQ(lines.back(), "09:05:07:042 [INF] [a.cpp:1] log limit reached");
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](auto& l) { return l.find("log limit") != std::string::npos; }), 1);

    for (int day = 6; day <= 15; ++day) {
        now.tm.tm_mday = day;
        log->TraceLogging("/x/a.cpp", 1, 1, "day %d", day);
    }
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), 7u);
    EXPECT_EQ(names.front(), "faceChange.Log-2024-03-09");
    EXPECT_EQ(names.back(), "faceChange.Log-2024-03-15");
}

// A deep log folder: the path just below and past 1023 characters (each name within NAME_MAX). The
// dated file lands in that folder under its whole name.
TEST_F(TraceLogFixture, TheDailyFileLandsInADeepFolderUnderItsWholeName)
{
    for (const std::size_t length : {std::size_t(1018), std::size_t(1100)}) {
        SCOPED_TRACE(length);
        fs::path folder = dir / ("deep-" + std::to_string(length));
        const std::string name = "faceChange.Log";
        while ((folder / name).string().size() + 200 < length) folder /= std::string(199, 'd');
        folder /= std::string(length - (folder / name).string().size() - 1, 'e');
        ASSERT_EQ((folder / name).string().size(), length);
        ASSERT_TRUE(fs::create_directories(folder));
        log->OpenLog((folder / name).c_str(), 1, false);
        log->TraceLogging("/x/a.cpp", 1, 1, "deep");
        std::vector<std::string> names;
        for (auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"faceChange.Log-2024-03-05"});
        log->CloseLog();
    }
}

TEST_F(TraceLogFixture, AMissingFolderAndAnOverlongPathFailNothing)
{
    log->OpenLog((dir / "missing" / "faceChange.Log").c_str(), 1, true);
    log->TraceLogging("/x/a.cpp", 1, 1, "to standard output only");
    EXPECT_FALSE(fs::exists(dir / "missing"));
    std::string longPath = (dir / std::string(2000, 'a')).string();
    log->OpenLog(longPath.c_str(), 1, false);
    log->TraceLogging("/x/a.cpp", 1, 1, "cut");
    log->TraceLogging(("/" + std::string(300, 's') + ".cpp").c_str(), 1, 1, "a long source name");
    SUCCEED();
}
