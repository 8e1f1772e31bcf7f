// The entry of the premeeting tests that drive pages in a web view.
#include "WebProfile.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

int main(int argc, char** argv)
{
    zuv::platform::WebProfile::prepareEnvironment();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // Leave through the event loop, as the application does, with the home window still alive.
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    app.exec();
    return result;
}
