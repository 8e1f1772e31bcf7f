#include <gtest/gtest.h>

#include "ExitWhileCalling.h"
#include "RtcLog.h"

using namespace zuv::rtc;

// The audio stages' threads may still log while the process exits: the exit must not free the
// sink they call.
TEST(RtcLog, ThreadsStillLoggingDoNotCrashTheExit)
{
    zuv::test::expectCleanExitWhileCalling(
        [](zuv::test::Touch touch) { SetLogSink([touch](LogSeverity, const std::string& line) { touch(line.size()); }); },
        [] { WriteLog(LogSeverity::Error, "still ending"); });
}
