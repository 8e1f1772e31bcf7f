#pragma once

// A process ending while a thread of its own still calls in: the exit must not free, under that
// thread, what it calls. The sink the test installs writes into a buffer in pages of its own, so
// a call after the buffer's owner is gone touches pages given back and crashes every time.

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace zuv::test {

using Touch = std::function<void(std::size_t)>;

// install(touch) makes touch the sink of what call() reaches; call() runs on a thread without end.
// The child exits once touch was called. A call whose state under test is not the sink (a library's
// own) keeps touch for good and calls it itself.
template <class Install, class Call>
void expectCleanExitWhileCalling(Install install, Call call)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (int round = 0; round < 24; ++round) {
        EXPECT_EXIT(
            {
                static std::atomic<bool> called{false};
                auto buffer = std::make_shared<std::vector<char>>(4 << 20);
                install(Touch([buffer](std::size_t n) {
                    (*buffer)[n % buffer->size()] = 1;
                    called = true;
                }));
                buffer.reset();
                std::thread([call] {
                    for (;;) call();
                }).detach();
                while (!called) std::this_thread::yield();
                std::exit(0);
            },
            testing::ExitedWithCode(0), "")
            << "round " << round;
    }
}

}  // namespace zuv::test
