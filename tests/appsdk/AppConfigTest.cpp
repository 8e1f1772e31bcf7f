/*
 * Checks AppConfig's getters and setters against real files: an INI file of user settings, JSON
 * files, a deployment INI file and a version file. Folders builds a scratch tree and points
 * AppConfig at it through static locations. Each test declares it before its AppConfig, so the
 * config is created with the locations set and destroyed before they are cleared. Setter results
 * are read back through a separate QSettings on the same file, which shows what was stored and not
 * just what the config remembers. The locations and the default environment are shared by the
 * whole process, so a test has to leave them fit for the next.
 */
#include "AppConfig.h"
#include "TestService.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSettings>

namespace {

// Holds the two roots of one test: meet for the user's INI file and app for the program folder.
// Since app ends in app/bin, "../Resources" resolves to a folder beside bin, still inside the
// scratch root.
struct Folders {
    QString meet, app;
    explicit Folders(const char* name)
    {
        const QString root = QString::fromStdString(zuv::test::scratchDir(name));
        meet = root + "/data";
        app = root + "/app/bin";
        QDir().mkpath(meet);
        QDir().mkpath(app + "/config");
        QDir().mkpath(app + "/../Resources/skins");
        AppConfig::setLocations(meet, app);
    }
    // The locations are static and would otherwise still point at this test's folders when the
    // next one starts.
    ~Folders() { AppConfig::setLocations({}, {}); }
    QString ini() const { return meet + "/MeetSettings.ini"; }
    // rel is relative to the program folder, and its parent must exist: open() creates the file
    // but no folders. WriteOnly truncates, so a second write to the same name replaces the text. A
    // failed ASSERT_TRUE returns from write() alone; the calling test carries on.
    void write(const QString& rel, const QByteArray& text) const
    {
        QFile f(app + "/" + rel);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
};

}  // namespace

TEST(AppConfigTest, DefaultsWithoutAnyFile)
{
    Folders f("appconfig_defaults");
    AppConfig config;
    EXPECT_EQ(config.penColor(), QColor(0xFD, 0x2C, 0x0A));
    EXPECT_EQ(config.penColor().alpha(), 255);
    EXPECT_EQ(config.fontColor(), QColor(0xFD, 0x2C, 0x0A));
    EXPECT_EQ(config.backgroundColor(), QColor(0x33, 0x33, 0x33));
    struct Case {
        int got;
        int want;
    } ints[] = {{config.penWidth(), 4}, {config.fontSize(), 30}, {config.maxNumPerPageInGrid(), 9},
                {config.playerVolumeSaved(), 30}, {config.h5ToolsMaxCount(), 10}};
    for (const Case& c : ints) EXPECT_EQ(c.got, c.want);
    EXPECT_TRUE(config.needPromptWhenClear());
    EXPECT_FALSE(config.NoPromptWhenOtherRecording());
    EXPECT_TRUE(config.isVideoFilterEnabledWhenViewShare());
    EXPECT_EQ(config.videoFilterParam(), "5:5:2");
    // The two lookups default in opposite directions: an unrecorded feature counts as new, an
    // unrecorded module as disabled.
    EXPECT_TRUE(config.isNewFeature("x"));
    EXPECT_FALSE(config.isModuleEnabled("x"));
    EXPECT_FALSE(config.isAvCallEnabled());
    EXPECT_EQ(config.cameraBgImage(), "");
    EXPECT_EQ(config.brushBackgroundImage(), "");
    EXPECT_TRUE(config.rightControlEnabled());
    EXPECT_EQ(config.GetAppVersion(), "");
    EXPECT_EQ(config.GetStringValue("environment"), "pre");
    EXPECT_EQ(config.GetStringValue("product_name"), "ZUVMeeting");
    // With no config/setting.json Init() reports failure, yet the getters stay usable and return
    // zero.
    EXPECT_FALSE(config.Init());
    EXPECT_EQ(config.GetIntValue("x"), 0);
    EXPECT_EQ(config.overlayImage().size(), QSize(5, 5));
    // White at alpha 153, which is 60% of 255.
    EXPECT_EQ(config.overlayImage().pixelColor(2, 2), QColor(255, 255, 255, 153));
}

TEST(AppConfigTest, SettersWriteThrough)
{
    Folders f("appconfig_write");
    AppConfig config;
    config.setPenWidth(7);
    // Alpha 0 goes in on purpose: the colour is stored opaque, so (1, 2, 3, 0) becomes 0xFF010203
    // and reads back equal to QColor(1, 2, 3).
    config.setPenColor(QColor(1, 2, 3, 0));
    config.setMaxNumPerPageInGrid(16);
    config.setPromptWhenClear(false);
    config.unflagNewFeature("whiteboard");
    // Window handles are stored as lower-case hexadecimal text without a prefix: 0x1A2B becomes
    // "1a2b" and 0 becomes "0".
    config.saveMainHwnd(0x1A2B);
    config.saveLivePlayerHwnd(0);
    QSettings file(f.ini(), QSettings::IniFormat);
    EXPECT_EQ(file.value("Brush/PenWidth").toInt(), 7);
    EXPECT_EQ(file.value("Brush/PenColor").toUInt(), 0xFF010203u);
    EXPECT_EQ(file.value("Config/MaxPerPage").toInt(), 16);
    EXPECT_EQ(file.value("hwnd/inmeeting").toString(), "1a2b");
    EXPECT_EQ(file.value("hwnd/liveplayer").toString(), "0");
    EXPECT_EQ(config.penColor(), QColor(1, 2, 3));
    EXPECT_FALSE(config.needPromptWhenClear());
    EXPECT_FALSE(config.isNewFeature("whiteboard"));
    // Another writer of the file is seen at once: nothing is cached.
    file.setValue("AvCall/Enable", 2);
    file.setValue("Module/chat", true);
    file.sync();
    // The value is not treated as a plain truth test: 2 leaves the call feature off, 1 turns it
    // on.
    EXPECT_FALSE(config.isAvCallEnabled());
    EXPECT_TRUE(config.isModuleEnabled("chat"));
    file.setValue("AvCall/Enable", 1);
    file.sync();
    EXPECT_TRUE(config.isAvCallEnabled());

    // The crash report's question is asked until an answer is remembered; a file that allows the
    // upload without saying whether to ask has its answer.
    EXPECT_FALSE(config.crashReportUploadAllowed());
    EXPECT_TRUE(config.crashReportAsk());
    file.setValue("Privacy/CrashReportUpload", true);
    file.sync();
    EXPECT_FALSE(config.crashReportAsk());
    // An explicit answer now replaces the implied one, and both keys must reach the file
    // independently.
    config.setCrashReportAsk(true);
    config.setCrashReportUploadAllowed(false);
    file.sync();
    EXPECT_TRUE(file.value("Privacy/CrashReportAsk").toBool());
    EXPECT_FALSE(file.value("Privacy/CrashReportUpload").toBool());
}

TEST(AppConfigTest, LongPathsAreRefusedAndTheSkinFallsBack)
{
    Folders f("appconfig_paths");
    QImage skin(4, 4, QImage::Format_RGB32);
    skin.fill(Qt::white);
    // An all-white image at quality 100 keeps its white through JPEG compression, which
    // mainImageAllWhite() depends on below.
    ASSERT_TRUE(skin.save(f.app + "/../Resources/skins/0.jpg", "JPG", 100));
    AppConfig config;
    EXPECT_EQ(config.backgroundImage(), QFileInfo(f.app + "/../Resources/skins/0.jpg").absoluteFilePath());
    EXPECT_TRUE(config.mainImageAllWhite());
    EXPECT_FALSE(config.mainImage().isNull());
    EXPECT_FALSE(config.blurredMainImage().isNull());

    const QString own = f.meet + "/mine.png";
    QImage dark(4, 4, QImage::Format_RGB32);
    dark.fill(Qt::black);
    ASSERT_TRUE(dark.save(own));
    config.setBackgroundImage(own);
    EXPECT_EQ(config.backgroundImage(), own);
    // Deleting the chosen image makes the getter fall back to the skin, but the stored path stays
    // as it was.
    QFile::remove(own);
    EXPECT_EQ(config.backgroundImage(), QFileInfo(f.app + "/../Resources/skins/0.jpg").absoluteFilePath());
    EXPECT_EQ(QSettings(f.ini(), QSettings::IniFormat).value("Skin/MainImage").toString(), own);

    // The slash and 511 letters make 512 characters, the longest path accepted here. One more
    // letter makes 513: the setter then changes nothing and the earlier value remains.
    const QString exact = "/" + QString(511, 'a');
    config.setCameraBgImage(exact);
    EXPECT_EQ(config.cameraBgImage(), exact);
    config.setCameraBgImage(exact + "b");
    EXPECT_EQ(config.cameraBgImage(), exact);
    config.setBackgroundImage(exact + "b");
    EXPECT_EQ(QSettings(f.ini(), QSettings::IniFormat).value("Skin/MainImage").toString(), own);
}

TEST(AppConfigTest, JsonSettings)
{
    Folders f("appconfig_json");
    f.write("config/setting.json", R"({"n": 5, "r": 2.5, "t": "text", "big": 1e12})");
    f.write("config/net_server_conf_for_zrtc.json",
            R"({"preproduction": {"port": 1, "x": 0.5}, "product": {"port": 2}})");
    AppConfig config;
    ASSERT_TRUE(config.Init());
    EXPECT_EQ(config.GetIntValue("n"), 5);
    // Integer getters neither round nor convert: 2.5, a text and 1e12, which exceeds a 32-bit int,
    // all give 0.
    EXPECT_EQ(config.GetIntValue("r"), 0);
    EXPECT_EQ(config.GetIntValue("t"), 0);
    EXPECT_EQ(config.GetIntValue("big"), 0);
    EXPECT_DOUBLE_EQ(config.GetDoubleValue("r"), 2.5);
    f.write("config/setting.json", "{broken");
    EXPECT_TRUE(config.Init());  // read once
    EXPECT_EQ(config.GetIntValue("n"), 5);

    AppConfig::setDefaultEnvironment("preproduction");
    ASSERT_TRUE(config.InitServerSettings(""));
    EXPECT_EQ(config.GetServerIntValue("port"), 1);
    EXPECT_DOUBLE_EQ(config.GetServerDoubleValue("x"), 0.5);
    // The second environment is laid over the first. Its port 2 replaces 1, while x, which
    // "product" lacks, keeps 0.5 from "preproduction".
    ASSERT_TRUE(config.InitServerSettings("product"));
    EXPECT_EQ(config.GetServerIntValue("port"), 2);
    EXPECT_DOUBLE_EQ(config.GetServerDoubleValue("x"), 0.5);
    EXPECT_FALSE(config.InitServerSettings("staging"));
    // The default environment is static and would otherwise stay "preproduction" for later tests.
    AppConfig::setDefaultEnvironment("product");

    AppConfig fresh;
    // A new object has nothing loaded yet, so it reads the broken file that the first one never
    // looked at again.
    EXPECT_FALSE(fresh.Init());
    f.write("Version.dat", "  3.2.1 build\n");
    // The version is the first word of the file, without the spaces before it or the text after
    // it.
    EXPECT_EQ(fresh.GetAppVersion(), "3.2.1");
}

TEST(AppConfigTest, DeploymentValues)
{
    Folders f("appconfig_deploy");
    QDir().mkpath(f.app + "/../Resources");
    {
        // The inner scope matters: QSettings writes its pending values when destroyed, so the file
        // is complete before AppConfig reads it.
        QSettings s(f.app + "/../Resources/AppSettings.ini", QSettings::IniFormat);
        s.setValue("APP/ENV", 1);
        s.setValue("APP/TAVORA_MARKET_SERVER", "https://m");
        s.setValue("APP/CONFIG_VERSION", "7");
        s.setValue("APP/SENSOR_DATA_SERVER", "https://sa");
        s.setValue("im_broadcast_server", "im:1");
    }
    AppConfig config;
    EXPECT_EQ(config.GetStringValue("environment"), "release");
    // Server names are lower-case aliases for keys in the APP group. The spelling can differ, as
    // with sensors_data_server and SENSOR_DATA_SERVER, and im_broadcast_server is stored without
    // the group.
    EXPECT_EQ(config.GetServerStringValue("tavora_market_server"), "https://m");
    EXPECT_EQ(config.GetServerStringValue("config_version"), "7");
    EXPECT_EQ(config.GetServerStringValue("sensors_data_server"), "https://sa");
    EXPECT_EQ(config.GetServerStringValue("im_broadcast_server"), "im:1");
    EXPECT_EQ(config.GetStringValue("APP/CONFIG_VERSION"), "7");
}

int main(int argc, char** argv)
{
    // QApplication takes the arguments it knows out of argc and argv first; GoogleTest then parses
    // what is left.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
