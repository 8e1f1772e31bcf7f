/*
 * Writes two time marks to a file named by ZUV_TIME_MARKS and reads them back as text. Each mark
 * must give one line: a stamp, the name and the optional detail.
 */
#include "platform/system/TimeMarks.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

// The file is named by the environment when the first mark is made; this program sets it first.
TEST(TimeMarks, EachMarkIsOneStampedLineWhateverItsDetailHolds)
{
    // The process id keeps parallel runs apart. A file left under the same name is removed first,
    // since the lines are read from the top.
    const std::string file = (std::filesystem::temp_directory_path() /
                              ("zuv-time-marks-" + std::to_string(::getpid()) + ".txt")).string();
    std::filesystem::remove(file);
    ::setenv("ZUV_TIME_MARKS", file.c_str(), 1);
    ASSERT_TRUE(zuv::platform::timeMarksOn());
    // Taken before the first mark in milliseconds since the epoch, this is the lowest stamp that
    // mark may carry.
    const long long before = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::system_clock::now().time_since_epoch()).count();
    zuv::platform::timeMark("join-asked");
    zuv::platform::timeMark("pc-candidate", "candidate:1 1 UDP\r\nx=injected");

    std::ifstream in(file);
    std::string first, second, rest;
    ASSERT_TRUE(std::getline(in, first));
    ASSERT_TRUE(std::getline(in, second));
    EXPECT_FALSE(std::getline(in, rest)) << "a detail's line breaks made another line: " << rest;
    std::istringstream one(first);
    long long at = 0;
    std::string name;
    one >> at >> name;
    EXPECT_GE(at, before);
    EXPECT_EQ(name, "join-asked");
    // Cuts the stamp off at the first space. The carriage return and the line feed each become one
    // space, hence the two before x=injected.
    EXPECT_EQ(second.substr(second.find(' ') + 1), "pc-candidate candidate:1 1 UDP  x=injected");
    std::filesystem::remove(file);
}
