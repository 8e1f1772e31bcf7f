// The screens walk's own X server, as a user's desktop: a plain window manager (openbox), and with
// --composited a compositing manager (xcompmgr) beside it. The walk reads the screens from the
// display, so what a window leaves see-through shows as that desktop shows it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <cstdlib>
#include <cstring>

#include "PrivateXServer.h"
#include "WalkSupport.h"
#include "window/CompositorWatch.h"

int main(int argc, char** argv)
{
    bool composited = false;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--composited") == 0) composited = true;
    zuv::test::PrivateXServer screen({"-screen", "0", "1920x1080x24"});
    if (screen.display().empty() || !screen.startWindowManager()) return 1;
    setenv("DISPLAY", screen.display().c_str(), 1);
    if (composited && !screen.startClient({"xcompmgr"})) return 1;
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    ui_walk::setComposited(composited);
    // The walk reads what the desktop shows: under a compositor only once it draws.
    if (composited &&
        !QTest::qWaitFor([] { return zuv::platform::CompositorWatch::instance()->isRunning(); }, 20000)) {
        fprintf(stderr, "the compositing manager did not start\n");
        return 1;
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
