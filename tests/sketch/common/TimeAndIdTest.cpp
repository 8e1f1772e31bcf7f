/*
 * Checks the timer, the local time text, thread naming and the random ids. Timer checks use lower
 * bounds, or a bound measured alongside, because a loaded machine can stretch a sleep. The time
 * zone is process-wide state, so the test that changes it puts it back.
 */
#include <gtest/gtest.h>

#include <pthread.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <unordered_set>

#include "common/TimerHelper.h"
#include "common/UUID.h"

using Brush2::TimerHelper;

TEST(TimerHelper, RunningReadsGrowEndedReadsStay) {
    TimerHelper timer;
    long long first = timer.getMicroseconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    long long second = timer.getMicroseconds();
    EXPECT_GE(second, first);
    timer.end();
    long long ended = timer.getMicroseconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(timer.getMicroseconds(), ended);
    EXPECT_GE(timer.getMilliseconds(), 2);
    // A restart that kept the old start would now read at least 100 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // From zero again, not from the first start 100 ms before: at most what passed since the
    // restart, however long the machine kept this thread waiting.
    const auto restart = std::chrono::steady_clock::now();
    timer.start();
    const long long sinceRestart = timer.getMilliseconds();
    // The extra 1 allows for rounding to whole milliseconds.
    EXPECT_LE(sinceRestart, std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now() - restart).count() + 1);
    EXPECT_EQ(timer.getHours(), 0);
}

TEST(TimerHelper, Stamp2TimeInLocalTime) {
    const char* old = std::getenv("TZ");
    // setenv may invalidate the pointer from getenv, so the value is copied first; later the
    // pointer is only compared with null.
    std::string saved = old ? old : "";
    setenv("TZ", "Asia/Shanghai", 1);
    tzset();
    EXPECT_EQ(TimerHelper::stamp2Time(1500), "1970-01-01 08:00:01:500");
    // The milliseconds are not padded, so 5 prints as ":5" and the text has no fixed width.
    EXPECT_EQ(TimerHelper::stamp2Time(5), "1970-01-01 08:00:00:5");
    if (old) setenv("TZ", saved.c_str(), 1);
    else unsetenv("TZ");
    tzset();
}

TEST(ThreadName, ShowsTheFirstFifteenCharacters) {
    std::string name;
    // Naming a short-lived thread leaves the test runner's own name alone, and the join makes name
    // readable afterwards. Linux allows 16 bytes including the terminator, hence 15 characters.
    std::thread([&] {
        set_thread_name("BrushRenderWithALongName");
        char buf[32] = {0};
        pthread_getname_np(pthread_self(), buf, sizeof(buf));
        name = buf;
    }).join();
    EXPECT_EQ(name, "BrushRenderWith");
}

TEST(UUID, ShapeAndUniquenessOverManyIds) {
    const std::string alphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    std::unordered_set<std::string> seen;
    for (int i = 0; i < 100000; ++i) {
        std::string id = utils::UUID::randomStr();
        ASSERT_EQ(id.size(), 36u);
        for (size_t k = 0; k < id.size(); ++k) {
            // The dashes give the groups 8-4-4-4-12. The other places may hold any digit or
            // letter, so a parser that expects hexadecimal would reject these ids.
            if (k == 8 || k == 13 || k == 18 || k == 23) ASSERT_EQ(id[k], '-');
            else ASSERT_NE(alphabet.find(id[k]), std::string::npos) << id;
        }
        ASSERT_TRUE(seen.insert(id).second) << "repeated id " << id;
    }
    std::wstring wide = utils::UUID::randomWStr();
    EXPECT_EQ(wide.size(), 36u);
    EXPECT_EQ(wide[8], L'-');
}
