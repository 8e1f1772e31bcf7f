#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>

namespace test {

// Runs `body` on a thread of its own. A body still running after 20 s (a script looping where no
// instruction budget reaches) ends the process: nothing else would end it.
template <class Body>
void endsWithin20s(const std::string& what, Body body)
{
    std::promise<void> ended;
    std::future<void> done = ended.get_future();
    std::thread run([&] {
        body();
        ended.set_value();
    });
    if (done.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        ADD_FAILURE() << "still running: " << what;
        std::fflush(stdout);
        std::_Exit(1);
    }
    run.join();
}

}  // namespace test
