#pragma once

// The main of a widget test that needs an X server of its own (a screen to read back, a pointer
// of its own): gtest under a QApplication on a private Xvfb with `serverArgs`, under openbox when
// `windowManager` says so (a test of the window manager's stacking or focus).

#include "PrivateXServer.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <cstdio>
#include <cstdlib>

namespace zuv::test {

inline int runOnPrivateScreen(int argc, char** argv, const std::vector<std::string>& serverArgs,
                              bool windowManager = false)
{
    PrivateXServer screen(serverArgs);
    if (screen.display().empty() || (windowManager && !screen.startWindowManager())) {
        std::fprintf(stderr, windowManager ? "no private X server with a window manager (Xvfb, openbox)\n"
                                           : "no private X server (Xvfb)\n");
        return 1;
    }
    setenv("DISPLAY", screen.display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

}  // namespace zuv::test
