// The share tool loaded from ClassPlugIns: its identity through "add" and "getParticipant" events.

#include <gtest/gtest.h>

#include <QApplication>
#include <QJsonDocument>
#include <QLibrary>
#include <QPluginLoader>
#include <QWidget>

#include "IToolPlugin.h"

namespace {

IToolPlugin* shareTool()
{
    // The library stays loaded after the loader is gone, so the returned pointer remains usable.
    QPluginLoader loader(QCoreApplication::applicationDirPath() + "/../ClassPlugIns/libSendOutTool.so");
    QObject* root = loader.instance();
    if (!root) return nullptr;
    // A wrong name or identifier is recorded as a failure but does not stop the test; a library
    // that fails to load gives null, which the caller asserts on.
    EXPECT_STREQ(root->metaObject()->className(), "SendOutTool");
    EXPECT_EQ(loader.metaData().value("IID").toString(), ZUVTavora_IToolPlugin_IID);
    return static_cast<IToolPlugin*>(root->qt_metacast(ZUVTavora_IToolPlugin_IID));
}

QJsonObject obj(const char* text) { return QJsonDocument::fromJson(text).object(); }

TEST(ShareTool, KeepsTheIdentityReceivedLast)
{
    IToolPlugin* tool = shareTool();
    ASSERT_TRUE(tool);
    QWidget frame;
    EXPECT_TRUE(tool->init());
    // The tool has no window of its own: both ways of making one return null, and data() answers
    // without a widget.
    EXPECT_EQ(tool->start(nullptr), nullptr);
    EXPECT_EQ(tool->createWidget(QSize(10, 10), false), nullptr);
    EXPECT_EQ(tool->data(nullptr), obj(R"({"no":0,"uid":"","deviceId":""})"));

    struct Case {
        const char* event;
        bool withWidget;
        const char* identity;  // afterwards
    };
    // The rows build on each other, each starting from the identity the row before left. An
    // accepted event replaces all three fields, and a missing or wrongly typed one falls back to 0
    // or "". The number must be a whole 32-bit value: 2.5 and 4294967296 read as 0, while
    // -2147483648 is kept. Event names are compared with their case, and an event without a widget
    // is ignored.
    const Case cases[] = {
        {R"({"type":"add","data":{"no":3,"uid":"u1","deviceId":"d1"}})", true, R"({"no":3,"uid":"u1","deviceId":"d1"})"},
        {R"({"type":"add","data":{"no":4,"uid":"u2","deviceId":"d2"}})", false, R"({"no":3,"uid":"u1","deviceId":"d1"})"},
        {R"({"type":"change","data":{"no":5,"uid":"u5","deviceId":"d5"}})", true, R"({"no":3,"uid":"u1","deviceId":"d1"})"},
        {R"({"data":{"no":6,"uid":"u6","deviceId":"d6"}})", true, R"({"no":3,"uid":"u1","deviceId":"d1"})"},
        {R"({"type":"Add","data":{"no":6}})", true, R"({"no":3,"uid":"u1","deviceId":"d1"})"},
        {R"({"type":"add","data":{"no":"3"}})", true, R"({"no":0,"uid":"","deviceId":""})"},
        {R"({"type":"getParticipant","data":{"no":7,"uid":"u7","deviceId":"d7"}})", true, R"({"no":7,"uid":"u7","deviceId":"d7"})"},
        {R"({"type":"getParticipant","data":{"no":2.5,"uid":"u8"}})", true, R"({"no":0,"uid":"u8","deviceId":""})"},
        {R"({"type":"getParticipant","data":{"no":4294967296}})", true, R"({"no":0,"uid":"","deviceId":""})"},
        {R"({"type":"getParticipant","data":{"no":-2147483648,"uid":5}})", true, R"({"no":-2147483648,"uid":"","deviceId":""})"},
        {R"({"type":"add","data":"x"})", true, R"({"no":0,"uid":"","deviceId":""})"},
    };
    for (const Case& c : cases) {
        tool->recvData(c.withWidget ? &frame : nullptr, obj(c.event));
        EXPECT_EQ(tool->data(&frame), obj(c.identity)) << c.event;
    }
    tool->unInit();
}

// The data object's keys are the file's exported constants.
TEST(ShareTool, ExportsTheKeysOfItsData)
{
    QLibrary file(QCoreApplication::applicationDirPath() + "/../ClassPlugIns/libSendOutTool.so");
    for (const char* key : {"no", "uid", "deviceId"}) {
        // "uid" gives PROPERTY_UID; "deviceId" is spelled out because upper-casing it would lose
        // the underscore.
        const QByteArray name = QByteArray("PROPERTY_") + (key == QByteArray("deviceId") ? "DEVICE_ID" : QByteArray(key).toUpper());
        // resolve() returns the address of the exported variable, itself a pointer to text, hence
        // the second level and the dereference below.
        auto* constant = reinterpret_cast<const char* const*>(file.resolve(name.constData()));
        ASSERT_TRUE(constant) << name.constData();
        EXPECT_STREQ(*constant, key);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // The test creates a QWidget, which needs a QApplication.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
