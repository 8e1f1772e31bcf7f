/*
 * Checks the process-wide asset slots: the shared file reader and the task handler that posted
 * work is sent to. Both outlive a single test, so each test clears the slot it filled before it
 * returns.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "icore/AssetIO.h"

namespace {
class NullReader : public asset::FileReaderI {
public:
    bool open(const char*, asset::Error*) override { return false; }
    void close() override {}
    int read(void*, int, asset::Error*) override { return 0; }
    long long seek(long long, asset::Whence::Enum) override { return 0; }
};

class InlineHandler : public asset::ITaskHandler {
public:
    void post(std::function<void()> task) override {
        // Joining at once means the task has finished before post returns, so lambdas may capture
        // the caller's locals by reference.
        std::thread(task).join();
        ++posted;
    }
    int posted = 0;
};
}  // namespace

TEST(AssetSlots, EmptyUntilInstalledAndReplacementReleasesOnlyTheSlotsShare) {
    EXPECT_FALSE(asset::getGlobalFileReader());
    auto first = std::make_shared<NullReader>();
    std::weak_ptr<NullReader> watch = first;
    asset::setGlobalFileReader(first);
    // The getter hands out shared ownership, so this copy survives the replacement below.
    auto held = asset::getGlobalFileReader();
    first.reset();
    asset::setGlobalFileReader(std::make_shared<NullReader>());
    EXPECT_FALSE(watch.expired());  // a holder keeps the first reader alive
    held.reset();
    EXPECT_TRUE(watch.expired());
    asset::setGlobalFileReader(nullptr);
}

TEST(AssetSlots, PostWithoutHandlerDropsAndWithHandlerRunsThere) {
    asset::setGlobalTaskHandle(nullptr);
    bool ran = false;
    asset::post([&] { ran = true; });
    EXPECT_FALSE(ran);
    InlineHandler handler;
    asset::setGlobalTaskHandle(&handler);
    std::thread::id where;
    asset::post([&] { where = std::this_thread::get_id(); });
    // The slot takes the plain address of a local handler, so it is emptied before that handler
    // goes out of scope.
    asset::setGlobalTaskHandle(nullptr);
    EXPECT_EQ(handler.posted, 1);
    EXPECT_NE(where, std::this_thread::get_id());
}
