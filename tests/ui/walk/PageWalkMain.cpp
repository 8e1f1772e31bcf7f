// The walks of pages (the home window's, the tools') on an X server of their own with a plain window
// manager, as the other walks: they read the screens from the display, where other tests' windows
// must not lie over them.
#include "PrivateXServer.h"
#include "WebProfile.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include <cstdlib>

int main(int argc, char** argv)
{
    zuv::test::PrivateXServer screen({"-screen", "0", "1920x1080x24"});
    if (screen.display().empty() || !screen.startWindowManager()) return 1;
    setenv("DISPLAY", screen.display().c_str(), 1);
    zuv::platform::WebProfile::prepareEnvironment();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // Leave through the event loop, as the application does.
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    app.exec();
    return result;
}
