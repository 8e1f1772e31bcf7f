#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "AppConfig.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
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
