#pragma once

// The main of a road test: its clients' windows, clicks and keys on an X server of its own with a
// window manager, so they never meet the windows of the tests running beside it.

#include "PrivateXServer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

namespace zuv::road {

inline int runRoadTests(int argc, char** argv)
{
    zuv::test::PrivateXServer screen({"-screen", "0", "1920x1080x24"});
    if (screen.display().empty() || !screen.startWindowManager()) {
        std::fprintf(stderr, "no private X server with a window manager (Xvfb, openbox)\n");
        return 1;
    }
    setenv("DISPLAY", screen.display().c_str(), 1);
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

}  // namespace zuv::road
