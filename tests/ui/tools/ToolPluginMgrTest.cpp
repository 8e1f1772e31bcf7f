// The tool registry: the configuration reader, the real plug-ins from the build tree's
// ClassPlugIns, and test libraries for every way a plug-in fails to load.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>

#include "ToolPluginMgr.h"

namespace {

// A Qt message handler is a plain function that carries no state, so the captured lines go to this
// global. They stay here until the next LogCapture clears them, which is why tests may read g_log
// directly as well as through has().
QStringList g_log;
void collect(QtMsgType, const QMessageLogContext&, const QString& text) { g_log << text; }

// Diverts Qt log output into g_log for the lifetime of the object and then puts the earlier
// handler back. Captures should not be nested: an inner one would clear the lines of the outer
// one. Create it after the setup whose messages should not count.
struct LogCapture {
    LogCapture()
    {
        g_log.clear();
        previous = qInstallMessageHandler(collect);
    }
    ~LogCapture() { qInstallMessageHandler(previous); }
    // Matches a whole log line, not a part of one. Tests that know only part of a line use
    // g_log.filter() instead.
    bool has(const QString& text) const { return g_log.contains(text); }
    QtMessageHandler previous;
};

QByteArray json(const char* text) { return QByteArray(text); }

// Categories, layers and the tool entries of one configuration; the widgets array is filled in.
QByteArray toolRoot(const char* widgets)
{
    // The gaps are deliberate: "c2" has an empty en-US title, so its default has to be used, and
    // the tools layer gives no height, so the reader's fallback shows. The widgets text is pasted
    // in unescaped and must itself be a valid JSON array.
    return QByteArray(R"({"widgetsCategory":[{"id":"c1","title":{"zh-CN":"互动","en-US":"Interact"}},)"
                      R"({"id":"c2","title":{"en-US":"","default":"Other"}}],)"
                      R"("layers":[{"id":"layer_tools_id","component":"Tools","layout":{"width":10,"z":300}},)"
                      R"({"id":"layer_video_id","component":"Video"}],)"
                      R"("widgets":)") +
           widgets + "}";
}

// Each entry covers one rule: a url per environment, repeated ids among custom entries and among
// plug-ins, enableVersion on both sides of the limit, a missing "enable", an id that collides with
// the built-in share tool, an absent library, and types outside the known range. The tests count
// log lines by library name, so another entry that names libSendOutTool.dylib can change those
// counts.
constexpr auto kWidgets = R"([
  {"id":"quiz_id","type":3,"enable":true,"component":"Quiz","url":{"preproduction":"https://pre/q","default":"https://q"}},
  {"id":"qa_id","type":3,"enable":true,"url":"https://first"},
  {"id":"qa_id","type":3,"enable":true,"url":"https://second"},
  {"id":"v7","type":2,"enable":true,"enableVersion":7},
  {"id":"v8","type":2,"enable":true,"enableVersion":8},
  {"id":"offv7","type":4,"enableVersion":7},
  {"id":"noenable","type":3},
  {"id":"share","type":1,"enable":true,"component":"Share2","dll":"libSendOutTool.dylib"},
  {"id":"h5_id","type":0,"enable":true,"component":"Html","dll":"HtmlPaneTool.dll"},
  {"id":"browser_id","type":0,"enable":true,"component":"Browser","dll":"libWebPaneTool.dylib"},
  {"id":"browser_id","type":1,"enable":true,"component":"Browser2","dll":"libWebPaneTool.dylib"},
  {"id":"t0","type":0,"enable":true,"dll":"libAbsentTool.dylib"},
  {"id":"t5","type":5,"enable":true,"dll":"libSendOutTool.dylib"},
  {"id":"tneg","type":-1,"enable":true,"dll":"libSendOutTool.dylib"}
])";

TEST(ToolRegistry, LoadsTheConfigurationAndTheRealPlugins)
{
    ToolPluginMgr mgr;
    mgr.setLanguage("en-US");
    mgr.setEnvironment("PRE");
    LogCapture log;
    ASSERT_TRUE(mgr.loadFromJson(toolRoot(kWidgets)));

    // The comparison depends on order, so the keys have to come out sorted. "t0", "t5" and "tneg"
    // are missing because their plug-ins could not be made, and the custom entries are kept in a
    // separate list.
    const QStringList plugins = mgr.plugins().keys();
    // The camera's library does not exist: the program's own camera tool stands in for it.
    EXPECT_EQ(plugins, (QStringList{"browser_id", "camera", "h5_id", "share"}));
    // className() returns a C string; wrapping the expected name in a QByteArray compares the
    // characters rather than two pointers.
    EXPECT_EQ(mgr.find("camera")->metaObject()->className(), QByteArray("TileCameraTool"));
    EXPECT_EQ(mgr.find("camera")->m_config.layout.layer, "layer_video_id");
    EXPECT_EQ(mgr.find("h5_id")->metaObject()->className(), QByteArray("HtmlPaneTool"));
    EXPECT_EQ(mgr.find("browser_id")->metaObject()->className(), QByteArray("WebPaneTool"));
    EXPECT_EQ(mgr.find("browser_id")->m_config.component, "Browser");  // the second entry is dropped
    // The quotes inside the raw string are part of the log line. The line names the component of
    // the dropped entry, not its id, which is how "Browser2" is told apart from the "Browser"
    // entry that was kept.
    EXPECT_TRUE(log.has(R"(不重复初始化DLL "Browser2")"));
    // The built-in share tool stays; the configured duplicate is dropped.
    EXPECT_EQ(mgr.find("share")->m_config.component, "Share");
    EXPECT_TRUE(mgr.find("share")->m_config.layout.maximized);
    EXPECT_EQ(mgr.find("share")->m_config.description, "Share tool");
    EXPECT_TRUE(log.has(R"(不重复初始化DLL "Share2")"));
    // The camera's library is not installed: left out with one line that names the Linux library.
    EXPECT_FALSE(g_log.filter("libLensTool").filter("make plugin failed").size());
    EXPECT_EQ(g_log.filter("built-in tool camera left out: libLensTool.so is not installed in").size(), 1);
    // Three entries name this library. The "share" one is dropped as a duplicate with a different
    // message, so exactly two failures remain, and it is their type that fails them, not a missing
    // file.
    EXPECT_EQ(g_log.count(R"(make plugin failed "libSendOutTool.dylib")"), 2);  // types 5 and -1
    EXPECT_TRUE(log.has(R"(make plugin failed "libAbsentTool.dylib")"));

    // The environment was set as "PRE", which selects the "preproduction" url. Repeated custom ids
    // resolve the opposite way to plug-ins: for "qa_id" the later entry replaces the earlier one,
    // while for "browser_id" the first one stays.
    EXPECT_EQ(mgr.customConfig("quiz_id").url, "https://pre/q");
    EXPECT_EQ(mgr.customConfig("qa_id").url, "https://second");
    // An enableVersion of 7 is accepted and 8 is not, so these two entries mark the limit. The
    // lookup covers both lists: "v7" is a custom entry and "share" a loaded plug-in.
    EXPECT_TRUE(mgr.isPluginExist("v7"));
    EXPECT_FALSE(mgr.isPluginExist("v8"));
    EXPECT_FALSE(mgr.isPluginExist("offv7"));
    EXPECT_FALSE(mgr.isPluginExist("noenable"));
    EXPECT_TRUE(mgr.isPluginExist("share"));

    // This is an assertion rather than an expectation because the next lines index into the list.
    ASSERT_EQ(mgr.categories().size(), 2);
    EXPECT_EQ(mgr.categories()[0].title, "Interact");
    EXPECT_EQ(mgr.categories()[1].title, "Other");
    const ToolLayer tools = mgr.layers().value("layer_tools_id");
    EXPECT_EQ(tools.component, "Tools");
    EXPECT_EQ(tools.width, 10);
    EXPECT_EQ(tools.height, -1);
    EXPECT_EQ(tools.z, 300);

    // What the tools menu reads through the hub.
    EXPECT_EQ(mgr.pluginConfigs().keys(), (QStringList{"browser_id", "camera", "h5_id", "share"}));
    EXPECT_FALSE(mgr.pluginConfigs().value("camera").showInToolBox);
    EXPECT_EQ(mgr.customPluginConfigs().keys(), (QStringList{"qa_id", "quiz_id", "v7"}));
    EXPECT_TRUE(mgr.findCustomPluginConfig("qa_id").enable);
}

TEST(ToolRegistry, WrapperTextReadsLikeTheRootItWraps)
{
    const QByteArray root = toolRoot(kWidgets);
    // The whole root becomes one JSON string value, with its quotes escaped, so the manager has to
    // parse twice. fromUtf8 keeps the Chinese title intact on the way.
    const QByteArray wrapped =
        QJsonDocument(QJsonObject{{"plugin_config", QString::fromUtf8(root)}}).toJson(QJsonDocument::Compact);
    ToolPluginMgr direct, viaWrapper;
    ASSERT_TRUE(direct.loadFromJson(root));
    ASSERT_TRUE(viaWrapper.loadFromJson(wrapped));
    EXPECT_EQ(viaWrapper.customPluginConfigs().keys(), direct.customPluginConfigs().keys());
    EXPECT_EQ(viaWrapper.categories().size(), 2);

    // An object in place of the text is no wrapper: the outer object is read.
    ToolPluginMgr outer;
    // Both levels hold a valid widgets array with different ids, so the id that turns up shows
    // which level was read.
    ASSERT_TRUE(outer.loadFromJson(json(
        R"({"plugin_config":{"widgets":[{"id":"in","type":3,"enable":true}]},"widgets":[{"id":"out","type":3,"enable":true}]})")));
    EXPECT_EQ(outer.customPluginConfigs().keys(), QStringList{"out"});
    // A wrapper text that does not parse leaves the outer object too.
    ASSERT_TRUE(outer.loadFromJson(json(R"({"plugin_config":"{oops","widgets":[{"id":"out2","type":3,"enable":true}]})")));
    // The same manager is loaded again, so the absence of "out" also shows that a load replaces
    // the earlier custom entries instead of adding to them.
    EXPECT_EQ(outer.customPluginConfigs().keys(), QStringList{"out2"});
}

TEST(ToolRegistry, TextThatDoesNotParseLeavesOnlyTheBuiltInTools)
{
    ToolPluginMgr mgr;
    // Pages made before a late list hear of it; a text that does not parse brings them nothing.
    int announced = 0;
    QObject listener;
    // The listener is the context object, so the connection ends when it is destroyed. It is
    // declared after the counter and therefore goes first, which keeps the captured reference
    // valid for as long as the lambda can be called.
    QObject::connect(PluginMgr::events(), &PluginMgrEvents::loaded, &listener, [&] { ++announced; });
    ASSERT_TRUE(mgr.loadFromJson(toolRoot(kWidgets)));
    EXPECT_EQ(announced, 1);
    // The array is never closed, so parsing fails. The earlier load is still given up:
    // "browser_id" and "h5_id" are gone below, along with the custom entries and categories.
    EXPECT_FALSE(mgr.loadFromJson(json("{\"widgets\": [")));
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(mgr.plugins().keys(), (QStringList{"camera", "share"}));
    EXPECT_TRUE(mgr.customPluginConfigs().isEmpty());
    EXPECT_TRUE(mgr.categories().isEmpty());
    // Asking for an unknown id yields a config that is not enabled, so callers can test that flag
    // without checking for existence first.
    EXPECT_FALSE(mgr.findCustomPluginConfig("chat_id").enable);
    // A file that cannot be opened changes nothing.
    mgr.load("/nonexistent/config.json");
    EXPECT_EQ(mgr.plugins().keys(), (QStringList{"camera", "share"}));
}

TEST(ToolRegistry, LogNamesSizesAndToolIdsNeverTheText)
{
    ToolPluginMgr mgr;
    LogCapture log;
    // The marker sits in a url, first in a configuration that loads and then in a text cut off
    // after a comma, so the messages of both the success and the failure path are searched for it.
    ASSERT_TRUE(mgr.loadFromJson(
        json(R"({"widgets":[{"id":"portal_id","type":3,"enable":true,"url":"https://p/?sig=SECRET42"}]})")));
    EXPECT_FALSE(mgr.loadFromJson(json(R"({"url":"https://p/?sig=SECRET42",)")));
    // Without this flag the test would also pass if nothing were logged at all.
    bool named = false;
    for (const QString& line : g_log) {
        EXPECT_FALSE(line.contains("SECRET42")) << line.toStdString();
        named = named || line.contains("portal_id");
    }
    EXPECT_TRUE(named);
}

TEST(ToolRegistry, ReadsEntryFields)
{
    ToolPluginMgr mgr;
    mgr.setLanguage("en-US");
    mgr.setEnvironment("product");
    // Reads a single entry without loading any plug-in. A typo in the JSON would give an empty
    // object and hence a config full of defaults, so check the text first when an expectation here
    // fails.
    auto read = [&](const char* text) { return mgr.readConfig(QJsonDocument::fromJson(text).object()); };

    // There is no url for "product", so the default one is taken. "left" wins over "x" (0.3, not
    // 0.1), while "y" supplies the top because no "top" is given. A minimum size needs both sides:
    // minWidth 0.2 without a minHeight reads as 0.
    IToolPlugin::Config c = read(R"({"url":{"preproduction":"https://pre","default":"https://def"},
        "title":{"en-US":"","default":"Board"},"dll":"HtmlPaneTool.dll","alias":"H5pane","window":false,
        "layout":{"x":0.1,"left":0.3,"y":0.2,"minWidth":0.2,"maxWidth":0.5,"maxHeight":0.6,
                  "titlebar":true,"actionBarVisible":false,"resizable":true,"reloadable":true}})");
    EXPECT_EQ(c.url, "https://def");
    EXPECT_EQ(c.title, "Board");
    // The config holds the .dylib form whatever the entry wrote; libraryFileName turns that into
    // the .so name.
    EXPECT_EQ(c.dll, "libHtmlPaneTool.dylib");
    EXPECT_TRUE(c.h5);
    // The flag is the inverse of the entry's "window" value.
    EXPECT_TRUE(c.windowless);
    EXPECT_FALSE(c.enable);
    EXPECT_EQ(c.type, 0);
    EXPECT_FLOAT_EQ(c.layout.left, 0.3f);
    EXPECT_FLOAT_EQ(c.layout.top, 0.2f);
    EXPECT_EQ(c.layout.minWidth, 0.0f);  // no "minHeight"
    EXPECT_FLOAT_EQ(c.layout.maxHeight, 0.6f);
    EXPECT_FALSE(c.layout.actionBarVisible);
    EXPECT_TRUE(c.layout.scalable);
    EXPECT_TRUE(c.layout.refreshable);
    EXPECT_FALSE(c.layout.maximized);
    EXPECT_TRUE(c.showInToolBox);
    EXPECT_TRUE(c.changeMode.isEmpty());

    // Modes are keyed by name, so the second "class" replaces the first and one remains. Of the
    // scenes, the empty string and the number are skipped. A width and height of 1 each make the
    // layout maximized.
    c = read(R"({"url":"","enable":true,"enableVersion":7,"singletonId":"s","showInToolBox":false,
        "modes":[{"name":"class","remoteOpenType":"a"},{"name":"class","remoteOpenType":"tip","local":true}],
        "activeScenes":["group","",7],"layout":{"width":1,"height":1,"optimalWidth":2.5}})");
    EXPECT_TRUE(c.url.isEmpty());
    EXPECT_TRUE(c.enable);
    EXPECT_TRUE(c.singletonId.isEmpty());  // read only for a singleton
    EXPECT_FALSE(c.showInToolBox);
    ASSERT_EQ(c.modes.size(), 1);
    EXPECT_EQ(c.modes.value("class").remoteOpenType, "tip");
    EXPECT_TRUE(c.modes.value("class").local);
    EXPECT_EQ(c.activeScenes, QSet<QString>{"group"});
    EXPECT_TRUE(c.layout.maximized);
    EXPECT_EQ(c.layout.optimalWidth, 0);  // not integral

    // The version can only take enabling away: 8 turns an enabled entry off, while 1 does not turn
    // a disabled one on.
    EXPECT_FALSE(read(R"({"enable":true,"enableVersion":8})").enable);
    EXPECT_FALSE(read(R"({"enable":false,"enableVersion":1})").enable);
    EXPECT_FALSE(read(R"({"enable":1})").enable);  // a number is no boolean
}

TEST(ToolRegistry, LibraryNamesStayInsideThePluginFolder)
{
    // Each pair is the configured name and the expected file name. A .dll name gains the "lib"
    // prefix, and an empty result means refusal: for a slash or backslash, for "..", and for a
    // name with nothing before its suffix.
    const std::pair<const char*, const char*> cases[] = {
        {"libSendOutTool.dylib", "libSendOutTool.so"}, {"libHtmlPaneTool.dylib", "libHtmlPaneTool.so"},
        {"QuizTool.dll", "libQuizTool.so"},           {"libX.so", "libX.so"},
        {"../x", ""},                                 {"a/b.so", ""},
        {"a\\b.dll", ""},                             {"..", ""},
        {"", ""},                                     {".dylib", ""}};
    for (const auto& [dll, file] : cases)
        EXPECT_EQ(ToolPluginMgr::libraryFileName(dll), QString::fromLatin1(file)) << dll;
}

TEST(ToolRegistry, PluginFailuresAndRefusedNames)
{
    ToolPluginMgr mgr(QStringLiteral(ZUV_TOOL_TEST_PLUGINS));
    struct Case {
        const char* dll;
        const char* warning;
    };
    // The last one names the real share plug-in in the build tree's ClassPlugIns, outside the folder.
    const Case cases[] = {{"libInitFalseTestTool.so", "init plugin failed"},
                          {"libNoIidTestTool.so", "make plugin failed"},
                          {"libNotAPluginTestTool.so", "make plugin failed"},
                          {"libMissingTestTool.so", "make plugin failed"},
                          {"../x", "make plugin failed"},
                          {"a/b.so", "make plugin failed"},
                          {"lib../../../../ClassPlugIns/libSendOutTool.so", "make plugin failed"}};
    for (const Case& c : cases) {
        // A fresh capture per case clears the log, so a warning from an earlier case cannot
        // satisfy this one.
        LogCapture log;
        const QByteArray text = QJsonDocument(QJsonObject{{"widgets", QJsonArray{QJsonObject{
                                                  {"id", "probe"}, {"type", 1}, {"enable", true}, {"dll", c.dll}}}}})
                                    .toJson();
        // A plug-in that fails is left out, but the load as a whole still succeeds.
        ASSERT_TRUE(mgr.loadFromJson(text));
        EXPECT_FALSE(mgr.isPluginExist("probe")) << c.dll;
        // The log quotes the name as the configuration wrote it, not the translated file name.
        EXPECT_TRUE(log.has(QString("%1 \"%2\"").arg(c.warning, c.dll))) << c.dll;
    }
}

// The built-in entries name Linux libraries: the camera's loads where it is installed, and a
// missing one is said once however often the configuration loads.
TEST(ToolRegistry, BuiltInToolsLoadWhereInstalledAndAreLeftOutOnceElse)
{
    for (const QString& text : {ToolPluginMgr::cameraConfig(), ToolPluginMgr::shareConfig()})
        EXPECT_FALSE(text.contains(".dylib")) << text.toStdString();

    // The expectations need this folder to hold the camera's library but not the share tool's.
    ToolPluginMgr mgr(QStringLiteral(ZUV_TOOL_TEST_LENS_PLUGINS));
    LogCapture log;
    // One capture spans the three loads; a capture per load would hide a repeated message.
    for (int load = 0; load < 3; ++load) ASSERT_TRUE(mgr.loadFromJson(json(R"({"widgets":[]})")));
    ASSERT_TRUE(mgr.find("camera"));
    EXPECT_EQ(mgr.find("camera")->m_config.layout.layer, "layer_video_id");
    EXPECT_FALSE(mgr.find("share"));
    EXPECT_EQ(g_log.filter("left out").size(), 1) << g_log.join('\n').toStdString();
    EXPECT_EQ(g_log.filter("built-in tool share left out: libSendOutTool.so is not installed in").size(), 1);
    EXPECT_TRUE(g_log.filter("make plugin failed").isEmpty());
}

TEST(ToolRegistry, PluginObjectsBelongToTheirLoader)
{
    ToolPluginMgr mgr(QStringLiteral(ZUV_TOOL_TEST_PLUGINS));
    // Both entries share an id and a library but differ in type, so the duplicate is recognised by
    // id.
    const QByteArray text = json(R"({"widgets":[{"id":"good","type":0,"enable":true,"dll":"libGoodTestTool.dylib"},
        {"id":"good","type":1,"enable":true,"component":"Again","dll":"libGoodTestTool.dylib"}]})");
    ASSERT_TRUE(mgr.loadFromJson(text));
    QSharedPointer<IToolPlugin> plugin = mgr.find("good");
    ASSERT_TRUE(plugin);
    EXPECT_EQ(plugin->property("inits").toInt(), 1);  // the second entry with the id is dropped
    // A QPointer does not own the object and turns null when it is deleted. With the test's shared
    // pointer released, it shows whether the manager's own handling destroys the plug-in.
    QPointer<QObject> object(plugin.data());
    plugin.reset();

    // A reload and an unload hand the object back to its loader, after `unInit`.
    ASSERT_TRUE(mgr.loadFromJson(text));
    mgr.unLoad();
    ASSERT_TRUE(object);
    // One unInit comes from the reload, which lets go of the first load's plug-ins, and one from
    // unLoad.
    EXPECT_EQ(object->property("unInits").toInt(), 2);
    EXPECT_TRUE(mgr.plugins().isEmpty());
    ASSERT_TRUE(mgr.loadFromJson(text));
    // The same address comes back, so a plug-in must cope with being used again after unInit.
    EXPECT_EQ(mgr.find("good").data(), object.data());
}

}  // namespace

int main(int argc, char** argv)
{
    // The application object exists before the first test and outlives the last. Its event loop is
    // never started, so tests can count on direct signal calls but not on queued ones.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
