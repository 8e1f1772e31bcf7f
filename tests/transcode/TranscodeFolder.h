#pragma once

// A recording's folder of a test's own, under the temporary folder, gone with the test.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QString>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "RecorderTypes.h"
#include "RecordingFixture.h"

namespace {

constexpr std::int64_t T = 1700000000000;

namespace fs = std::filesystem;

struct Folder {
    Folder()
    {
        root = fs::temp_directory_path() / ("zuv_app_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root);
        path = QString::fromStdString(root.string() + "/");
    }
    ~Folder() { fs::remove_all(root); }
    // A two-second single-stream recording with audio.
    void record(int seconds = 2)
    {
        fs::create_directories(root / "tmp");
        zuv::recorder::test::RecordingFixture fx(root.string() + "/tmp/");
        std::vector<std::int64_t> times;
        for (std::int64_t t = T; t <= T + seconds * 1000; t += 40) times.push_back(t);
        fx.frames(0, -1, "cam", times);
        zuv::recorder::VideoSummary s;
        s.single = 1;
        s.encode_device = 0;
        s.frames = times.size();
        s.max_w = 320;
        s.max_h = 240;
        s.time_start = T;
        s.time_stop = T + seconds * 1000;
        fx.segment(s);
        fx.audio(0, T, seconds * 1000);
    }
    void touch(const std::string& name, const std::string& content = "earlier")
    {
        std::ofstream(root / name) << content;
    }
    bool exists(const std::string& name) const { return fs::exists(root / name); }
    // A stand-in file browser "xdg-open" that notes in "opened.txt" what it was given; returns
    // its folder, to put first on PATH.
    QString fileBrowser() const
    {
        fs::create_directories(root / "bin");
        const fs::path opener = root / "bin" / "xdg-open";
        std::ofstream(opener) << "#!/bin/sh\necho \"$1\" >> '" << (root / "opened.txt").string() << "'\n";
        fs::permissions(opener, fs::perms::owner_all);
        return QString::fromStdString((root / "bin").string());
    }
    fs::path root;
    QString path;
};

}  // namespace
