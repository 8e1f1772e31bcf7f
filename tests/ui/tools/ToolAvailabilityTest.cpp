// Which tools a user is offered, and how received tool messages are opened, by scene and role.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>

#include "ToolAvailability.h"
#include "ToolPluginMgr.h"

namespace {

// Checks availability answers and the opening modes of received messages, as table rows and single
// cases. Configurations reach the code under test two ways: built directly by config, or as JSON
// loaded into a ToolPluginMgr. GetPluginModeCfg and GetPluginConfig take no manager, so the tests
// of these first load their own widgets into the one from toolPluginMgr().
QJsonObject obj(const char* text) { return QJsonDocument::fromJson(text).object(); }

// Makes an enabled configuration whose modes are keyed by their own names. With no names the map
// stays empty, which the table below expects to put no limit on the scene.
IToolPlugin::Config config(const char* visibleMode, QStringList modes = {})
{
    IToolPlugin::Config c;
    c.enable = true;
    c.visibleMode = QString::fromLatin1(visibleMode);
    for (const QString& m : modes) c.modes.insert(m, IToolPlugin::Config::Mode{m, "", "", false});
    return c;
}

TEST(ToolAvailability, ByVisibleModeSceneAndRole)
{
    struct Case {
        const char* visibleMode;
        QStringList modes;
        const char* scene;
        bool host, available;
    };
    // The visible mode is matched without regard to case, and an empty one counts as all. Both
    // host and non_host rows expect false without the host role and true with it. A mode list
    // limits the scene even for a host: with class listed, a host in meeting gets false while a
    // non-host in class gets true.
    const Case cases[] = {
        {"ALL", {}, "class", false, true},        {"", {}, "class", false, true},
        {"host", {}, "class", false, false},      {"host", {}, "class", true, true},
        {"non_host", {}, "meeting", false, false}, {"non_host", {}, "meeting", true, true},
        {"none", {}, "class", true, false},       {"NONE", {}, "class", false, false},
        {"None", {}, "meeting", true, false},
        {"all", {"class"}, "meeting", true, false}, {"all", {"class"}, "class", false, true},
        {"all", {"class"}, "", true, true},  // the configuration form ignores modes without a scene
    };
    ToolPluginMgr mgr;
    for (const Case& c : cases) {
        EXPECT_EQ(isPluginAvailable(config(c.visibleMode, c.modes), c.scene, c.host), c.available)
            << c.visibleMode << " " << c.scene << " host " << c.host;
        // The same answer where the chat view asks for its question-and-answer tab: the configured
        // entry through the hub.
        QJsonArray modes;
        for (const QString& m : c.modes) modes.append(QJsonObject{{"name", m}});
        const QJsonObject qa{{"id", "qa_id"}, {"type", 3}, {"enable", true}, {"visibleMode", c.visibleMode},
                             {"modes", modes}};
        // Each row reloads the same id into one manager, so a load has to replace the earlier
        // entry. A failed load ends the test, since the lookup could otherwise answer from the row
        // before.
        ASSERT_TRUE(mgr.loadFromJson(QJsonDocument(QJsonObject{{"widgets", QJsonArray{qa}}}).toJson()));
        EXPECT_EQ(PluginMgr::isPluginAvailable(mgr.findCustomPluginConfig("qa_id"), c.scene, c.host), c.available)
            << "through the hub: " << c.visibleMode << " " << c.scene << " host " << c.host;
    }

    // All the rest allows the tool here (all, no mode list, host), so only the enable flag can
    // turn the answer to false.
    IToolPlugin::Config off = config("all");
    off.enable = false;
    EXPECT_FALSE(isPluginAvailable(off, "class", true));
}

TEST(ToolAvailability, PluginFormAlsoNeedsTheToolBox)
{
    ToolPluginMgr mgr;
    // An empty object loads successfully and share is still found, so that tool does not depend on
    // the widgets list.
    ASSERT_TRUE(mgr.loadFromJson("{}"));
    QSharedPointer<IToolPlugin> share = mgr.find("share");
    ASSERT_TRUE(share);
    EXPECT_FALSE(isPluginAvailable(share, "class", true));  // the share tool is not in the box
    EXPECT_FALSE(isPluginAvailable(QSharedPointer<IToolPlugin>(), "class", true));

    const IToolPlugin::Config saved = share->m_config;
    share->m_config = config("all", {"class"});
    EXPECT_TRUE(isPluginAvailable(share, "class", false));
    EXPECT_FALSE(isPluginAvailable(share, "", true));  // modes count without a scene too
    share->m_config = saved;
}

TEST(ToolAvailability, OpenModesOfReceivedMessages)
{
    ToolPluginMgr* mgr = toolPluginMgr();
    ASSERT_TRUE(mgr->loadFromJson(R"({"widgets":[
        {"id":"quiz_id","type":3,"enable":true,"modes":[{"name":"class","remoteOpenType":"Tip"}]},
        {"id":"local_id","type":3,"enable":true,"modes":[{"name":"class","remoteOpenType":"open","local":true}]},
        {"id":"mute_id","type":3,"enable":true,"modes":[{"name":"class","remoteOpenType":"IGNORE"}]}]})"));

    // Both entries name one scene apart from case, and the later wins: asking for class gives
    // second, with local true.
    const QJsonObject twoClass = obj(R"({"id":"w1","component":"x","modes":[
        {"name":"class","remoteOpenType":"first"},{"name":"CLASS","remoteOpenType":"second","local":true}]})");
    EXPECT_EQ(GetPluginModeCfg(twoClass, "class").remoteOpenType, "second");
    EXPECT_TRUE(GetPluginModeCfg(twoClass, "class").local);
    EXPECT_EQ(GetPluginModeCfg(obj(R"({"data":{"modes":[{"name":"class","remoteOpenType":"d"}]}})"), "class")
                  .remoteOpenType,
              "d");
    // No modes in the message: the configured tool, by window id and then by plug-in id.
    EXPECT_EQ(GetPluginModeCfg(obj(R"({"id":"w9","component":"quiz_id"})"), "class").remoteOpenType, "Tip");
    // quiz_id lists only class, so meeting yields an empty mode instead of borrowing the one for
    // class.
    EXPECT_TRUE(GetPluginModeCfg(obj(R"({"id":"w9","component":"quiz_id"})"), "meeting").remoteOpenType.isEmpty());
    EXPECT_TRUE(GetPluginModeCfg(obj("{}"), "class").name.isEmpty());

    const ToolScene cls{"class", false, true};
    const ToolScene oldServer{"class", false, false};  // "config_version" 4
    struct Case {
        const char* message;
        ToolScene now;
        bool tip, ignore, ignoreLayout;
    };
    // Under cls, quiz_id is a tip and is ignored only when NeedIngore gets true as its second
    // argument. local_id, of type open with local set, is ignored either way. With the last
    // ToolScene field false, the same messages give false throughout.
    const Case cases[] = {
        {R"({"component":"quiz_id"})", cls, true, false, true},
        {R"({"component":"local_id"})", cls, false, true, true},
        {R"({"component":"mute_id"})", cls, false, true, true},
        {R"({"component":"other"})", cls, false, false, false},
        {R"({"component":"quiz_id"})", oldServer, false, false, false},
        {R"({"component":"local_id"})", oldServer, false, false, false},
    };
    for (const Case& c : cases) {
        const QJsonObject message = obj(c.message);
        EXPECT_EQ(IsTipOpenType(message, c.now), c.tip) << c.message;
        EXPECT_EQ(NeedIngore(message, false, c.now), c.ignore) << c.message;
        EXPECT_EQ(NeedIngore(message, true, c.now), c.ignoreLayout) << c.message;
    }
}

TEST(ToolAvailability, ConfigurationByWindowOrPluginId)
{
    ToolPluginMgr* mgr = toolPluginMgr();
    ASSERT_TRUE(mgr->loadFromJson(R"({"widgets":[{"id":"a","type":3,"enable":true,"url":"https://a"},
        {"id":"b","type":4,"enable":true,"url":"https://b"}]})"));
    // The first id wins when both are configured; an unknown or empty one falls through to the
    // second.
    EXPECT_EQ(GetPluginConfig("a", "b").url, "https://a");
    EXPECT_EQ(GetPluginConfig("w", "b").url, "https://b");
    EXPECT_EQ(GetPluginConfig("", "b").url, "https://b");
    EXPECT_FALSE(GetPluginConfig("share", "").enable);  // library tools are not found here
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
