/*
 * Runs the classroom UI tests under one QApplication, with their settings written to a temporary
 * directory first.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "AppConfig.h"
#ifdef ZUV_CLASSROOM_OWN_SCREEN
#include "PrivateXServer.h"

#include <cstdlib>
#endif

int main(int argc, char** argv)
{
#ifdef ZUV_CLASSROOM_OWN_SCREEN
    // Comes before QApplication, which reads DISPLAY when it connects; declared first, the screen
    // also outlives it.
    zuv::test::PrivateXServer screen({"-screen", "0", "1920x1080x24"});
    if (screen.display().empty() || !screen.startWindowManager()) return 1;
    setenv("DISPLAY", screen.display().c_str(), 1);
#endif
    QApplication app(argc, argv);
    // Closing a test's last window must not ask the application to quit.
    app.setQuitOnLastWindowClosed(false);
    // The settings of the run: calls enabled, so the invitation takes the menu path.
    QTemporaryDir settings;
    QFile ini(settings.filePath("MeetSettings.ini"));
    if (ini.open(QIODevice::WriteOnly)) ini.write("[AvCall]\nEnable=1\n[Prompt]\nBrushClear=true\n");
    ini.close();
    AppConfig::setLocations(settings.path(), settings.path());
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
