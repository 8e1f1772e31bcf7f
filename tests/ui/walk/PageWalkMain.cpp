// The walks of pages (the home window's, the tools') on a desktop of their own, as the other walks
// (WalkDesktop.h): they read the screens from the display, where other tests' windows must not lie
// over them.
#include "WalkDesktop.h"
#include "WebProfile.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

int main(int argc, char** argv)
{
    ui_walk::WalkDesktop desktop(argc, argv);
    if (!desktop.started()) return 1;
    zuv::platform::WebProfile::prepareEnvironment();
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    if (!desktop.prepare()) return 1;
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    desktop.finish();
    // Leave through the event loop, as the application does.
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    app.exec();
    return result;
}
