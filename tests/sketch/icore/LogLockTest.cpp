/*
 * Checks that log calls reach the installed sink with level, tag, format and arguments intact, and
 * that a scoped lock releases exactly what it took. The log sink is a static slot holding a plain
 * pointer, so tests must uninstall it before the sink dies.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "icore/BrushLock.h"
#include "icore/BrushLog.h"

using namespace Brush2;

namespace {
class RecordingSink : public AbsLogOut {
public:
    // The raw format is kept next to the formatted line, so a test can tell them apart. Lines
    // longer than 255 characters are cut.
    void print(int level, const char* tag, const char* fmt, va_list args) override {
        char text[256];
        std::vsnprintf(text, sizeof(text), fmt, args);
        levels.push_back(level);
        tags.push_back(tag);
        formats.push_back(fmt);
        lines.push_back(text);
    }
    void setLogLevel(int level) override { storedLevel = level; }

    std::vector<int> levels;
    std::vector<std::string> tags, formats, lines;
    int storedLevel = -1;
};

// Uninstalls the sink on every way out of the test. It must be declared after the sink, so that it
// is destroyed first.
struct SinkGuard {
    explicit SinkGuard(AbsLogOut* s) { BrushLog::setLogOut(s); }
    ~SinkGuard() { BrushLog::setLogOut(nullptr); }
};
}  // namespace

TEST(BrushLog, WithoutSinkNothingHappens) {
    BrushLog::setLogOut(nullptr);
    // The volatile pointer is read at run time, so the compiler cannot see that a null goes to %s.
    const char* volatile never = nullptr;
    BrushLog::e("Tag", "%s", never);  // the arguments are never touched
    BrushLog::setLogLevel(0);
    EXPECT_EQ(BrushLog::getLogOut(), nullptr);
}

TEST(BrushLog, LevelsTagFormatAndArgumentsReachTheSink) {
    RecordingSink sink;
    SinkGuard guard(&sink);
    BrushLog::d("A", "d %d", 1);
    BrushLog::w("StateManager", "StateManager::handleEvent old eventType[%d] cannot trigger", 1020);
    BrushLog::e("C", "e %s", "x");
    BrushLog::setLogLevel(1);
    // The levels follow the calls: d is 0, w is 1 and e is 2.
    EXPECT_EQ(sink.levels, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(sink.tags[1], "StateManager");
    EXPECT_EQ(sink.formats[1], "StateManager::handleEvent old eventType[%d] cannot trigger");
    EXPECT_EQ(sink.lines[1], "StateManager::handleEvent old eventType[1020] cannot trigger");
    EXPECT_EQ(sink.storedLevel, 1);
}

TEST(BrushLock, RecursiveMutexHeldTwiceIsReleasedOnceAtATime) {
    std::recursive_mutex mutex;
    {
        BrushLock outer(&mutex);
        {
            BrushLock inner(&mutex);
        }
        bool otherGot = true;
        // The probe runs on another thread because the owning thread could always lock a recursive
        // mutex again.
        std::thread([&] { otherGot = mutex.try_lock(); }).join();
        EXPECT_FALSE(otherGot);  // still held by the outer lock
    }
    bool freed = false;
    std::thread([&] {
        freed = mutex.try_lock();
        // A mutex must be unlocked by the thread that locked it, so this happens inside the probe.
        if (freed) mutex.unlock();
    }).join();
    EXPECT_TRUE(freed);
}

TEST(BrushLock, PlainAndOwnLocksAffectOnlyTheirMutex) {
    std::mutex plain;
    {
        BrushLock lock(&plain);
        bool otherGot = true;
        std::thread([&] { otherGot = plain.try_lock(); }).join();
        EXPECT_FALSE(otherGot);
        BrushLock own;  // a mutex of its own
        BrushLock another;
    }
    EXPECT_TRUE(plain.try_lock());
    plain.unlock();
}
