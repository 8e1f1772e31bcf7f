// The main of the road tests that drive windows: a screen of their own, so that the clients'
// windows, the clicks and the keys never meet the windows of the tests running beside them.

#include "PrivateXServer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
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
