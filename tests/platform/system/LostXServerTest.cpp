#include "system/LostXServer.h"

#include <gtest/gtest.h>

#include <QtGlobal>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <sys/mman.h>
#include <thread>

namespace {

// Qt's X11 plugin follows its warning with exit(). The exit handler here stands for what the exit
// tears down under a thread still running: it takes the page away that the thread writes to.
TEST(LostXServer, TheProgramEndsWrittenOutWithoutTheExitsTeardownUnderItsThreads)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            static void* page = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            static std::atomic<bool> writing{false};
            std::atexit([] {
                ::munmap(page, 4096);
                for (;;) std::this_thread::yield();  // the thread's next write ends the process
            });
            std::thread([] {
                for (;;) {
                    static_cast<volatile char*>(page)[0] = 1;
                    writing = true;
                }
            }).detach();
            while (!writing) std::this_thread::yield();
            zuv::platform::endCleanlyOnLostXServer([] { std::fputs("written out\n", stderr); });
            qWarning("another warning");
            std::fputs("still running\n", stderr);
            qWarning("The X11 connection broke (error %d). Did the X11 server die?", 1);
            std::exit(1);
        },
        testing::ExitedWithCode(1), "still running(.|\n)*written out");
}

}  // namespace
