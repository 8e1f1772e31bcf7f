// Messages a chat page reports ("notifyReceivedMessages") reach the meeting window's two chat
// overlays of the real chat overlay plug-in, the attached one first; a missing one is skipped.

#include <BridgeRoad.h>
#include <ChatOverlayHub.h>
#include <PluginMgr.h>
#include <WebBridge.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPluginLoader>
#include <QPointer>
#include <QTextEdit>

namespace {

// Loads the plug-in from a path relative to the test program, so it works from any current
// directory. The root object outlives the local loader, because destroying a QPluginLoader does
// not unload its library. Null when loading fails or the interface is not offered.
IToolPlugin* overlayTool()
{
    QPluginLoader loader(QCoreApplication::applicationDirPath() + "/../ClassPlugIns/libTalkLayerTool.so");
    QObject* root = loader.instance();
    return root ? static_cast<IToolPlugin*>(root->qt_metacast(ZUVTavora_IToolPlugin_IID)) : nullptr;
}

struct Plugins : PluginMgr {
    QSharedPointer<IToolPlugin> chat;
    ToolPluginConfig findCustomPluginConfig(const QString&) override { return {}; }
    QSharedPointer<IToolPlugin> find(const QString& id) override
    {
        return id == "chat_overlay_id" ? chat : QSharedPointer<IToolPlugin>();
    }
};

// The overlays are QPointers: one not yet created, or already destroyed, reads as null, which
// stands for the missing overlay.
struct Overlays : ChatOverlayHub {
    QPointer<QWidget> main, desktop;
    QWidget* mainChatOverlay() const override { return main; }
    QWidget* desktopChatOverlay() const override { return desktop; }
};

// The texts of the bubbles alive.
QStringList bubbles()
{
    // No event loop is running here, so widgets released with `deleteLater` would still be alive
    // and be counted without this.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QStringList out;
    // Bubbles are top-level windows, not children of the overlay. Their class lives in the
    // plug-in, hence the comparison by name.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->metaObject()->className() == QByteArray("ChatMsgItem"))
            out << w->findChild<QTextEdit*>("textEdit")->toPlainText();
    return out;
}

}  // namespace

TEST(ReceivedMessages, ReachBothChatOverlays)
{
    IToolPlugin* tool = overlayTool();
    ASSERT_TRUE(tool);
    Plugins plugins;
    // The empty deleter leaves the tool to the plug-in loader, which owns it; deleting it here
    // would destroy it twice.
    plugins.chat = QSharedPointer<IToolPlugin>(tool, [](IToolPlugin*) {});  // the loader's
    PluginMgr::setInstance(&plugins);
    Overlays overlays;
    std::unique_ptr<QWidget> main(tool->createWidget(QSize(0, 0), true));
    overlays.main = main.get();
    ChatOverlayHub::setInstance(&overlays);
    setBridgeRoad(BridgeRoad::conference());

    const QJsonObject data = QJsonDocument::fromJson(R"({"messages":[{"id":"1","type":"text","content":"hello",
        "time":"t1","sender":{"uid":"a","name":"Alice","thirdPartyUid":""}}]})")
                                 .object();
    handleCommonBridge("notifyReceivedMessages", data, QString(), nullptr);
    EXPECT_EQ(bubbles(), QStringList{"Alice: hello"}) << "the free-standing one is not there: skipped";

    std::unique_ptr<QWidget> desktop(tool->createWidget(QSize(0, 0), true));
    overlays.desktop = desktop.get();
    QJsonObject second = data;
    // This message has no id, type or sender uid, and must be shown all the same.
    second["messages"] = QJsonArray{QJsonObject{{"time", "t2"}, {"content", "again"},
                                                {"sender", QJsonObject{{"name", "Alice"}}}}};
    handleCommonBridge("notifyReceivedMessages", second, QString(), nullptr);
    QStringList got = bubbles();
    got.sort();
    // Both overlays now show "again", and the first overlay still holds "hello" from before: three
    // bubbles. They are sorted because the order of top-level widgets is not fixed.
    EXPECT_EQ(got, (QStringList{"Alice: again", "Alice: again", "Alice: hello"}));

    // The hub and the plug-in manager are locals of this test, so the global pointers to them are
    // cleared before they go out of scope.
    ChatOverlayHub::setInstance(nullptr);
    PluginMgr::setInstance(nullptr);
    setBridgeRoad(BridgeRoad{});
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
