// The tool configuration the bundle ships: every tool plug-in it names loads from ClassPlugIns
// as the program loads it at start-up.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "ToolPluginMgr.h"

TEST(ShippedTools, EveryConfiguredPluginLoads)
{
    ToolPluginMgr mgr;
    mgr.setLanguage("en-US");
    mgr.load(GetAppPath() + "/../Resources/Plugins/Config.json");
    const QMap<QString, QString> classes{{"h5", "HtmlPaneTool"},
                                         {"browser", "WebPaneTool"},
                                         {"chat_overlay_id", "TalkLayerTool"},
                                         {"temporary_question_id", "QuizTool"},
                                         {"random_roll_call_id", "PickerTool"},
                                         {"rush_to_answer_id", "BuzzerTool"},
                                         {"share", "SendOutTool"},
                                         {"camera", "TileCameraTool"}};  // no library: the program's own
    EXPECT_EQ(mgr.plugins().keys(), classes.keys());
    for (auto it = classes.cbegin(); it != classes.cend(); ++it) {
        const QSharedPointer<IToolPlugin> plugin = mgr.find(it.key());
        ASSERT_TRUE(plugin) << it.key().toStdString();
        EXPECT_EQ(plugin->metaObject()->className(), it.value()) << it.key().toStdString();
    }
    // The classroom tools are the host's, in classes, in the tool box under their titles.
    const QMap<QString, ToolConfig> listed = mgr.pluginConfigs();
    EXPECT_EQ(listed.value("temporary_question_id").title, "Exercise");
    EXPECT_EQ(listed.value("rush_to_answer_id").visibleMode, "host");
    EXPECT_TRUE(listed.value("random_roll_call_id").modes.contains("class"));
    EXPECT_TRUE(listed.value("random_roll_call_id").showInToolBox);
    EXPECT_FALSE(listed.value("chat_overlay_id").showInToolBox);
    EXPECT_EQ(mgr.find("temporary_question_id")->m_config.layout.layer, "layer_tools_id");
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
