// Meeting plug-ins follow the server setting "config_version" of the deployment settings.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include "AppConfig.h"
#include "ConferenceManager.h"
#include "util/Singleton.h"

namespace {

// Checks that the singleton manager follows the settings file as it stands now: each pass rewrites
// the ini value and asks the same instance again. Below 5 the plug-ins are off, while 12 must
// count as a number, since as text it sorts before 5. Text, an empty value and 99999999999, beyond
// a 32-bit int, give false.
TEST(ConferencePlugins, EnabledFromConfigVersionFive)
{
    QTemporaryDir root;
    QDir(root.path()).mkpath("app/bin");
    QDir(root.path()).mkpath("app/Resources");
    QDir(root.path()).mkpath("meet");
    const QString ini = root.path() + "/app/Resources/AppSettings.ini";
    AppConfig::setLocations(root.path() + "/meet", root.path() + "/app/bin");
    ConferenceManager* cm = ConferenceManager::getInstance();
    const std::pair<const char*, bool> cases[] = {
        {"4", false}, {"5", true}, {"12", true}, {"abc", false}, {"99999999999", false}, {"", false}};
    for (const auto& [version, enabled] : cases) {
        QSettings settings(ini, QSettings::IniFormat);
        settings.setValue("APP/CONFIG_VERSION", QString::fromLatin1(version));
        // Puts the value on disk before the manager is asked.
        settings.sync();
        EXPECT_EQ(cm->IsMeetingPluginEnabled(), enabled) << version;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
