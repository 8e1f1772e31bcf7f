// The plug-in contract as host and tools build it: the configuration's defaults, the interface id
// that admits a tool library's root object, and the bridge's name table.
#include <BridgeMethods.h>
#include <IToolPlugin.h>

#include <gtest/gtest.h>

#include <QMetaMethod>

namespace {

// Both classes below share these do-nothing overrides, so the Q_INTERFACES line is the one
// difference between them that the cast test can measure.
#define TOOL_OPERATIONS                                                   \
    bool init() override { return true; }                                 \
    void unInit() override {}                                             \
    void stop() override {}                                               \
    QWidget* start(const QString*) override { return nullptr; }           \
    QWidget* createWidget(QSize, bool) override { return nullptr; }       \
    QJsonObject data(QWidget*) override { return {}; }                    \
    void closeWidget(QWidget*) override {}                                \
    void setLocale(const QLocale&) override {}                            \
    void recvData(QWidget*, const QJsonObject&) override {}

// Q_INTERFACES makes moc add the interface id to the generated qt_metacast, and that is where
// qobject_cast to an interface looks. Without that line the class would still compile and still
// derive from IToolPlugin, but the cast would fail, as it does for Stranger.
class Tool : public IToolPlugin {
    Q_OBJECT
    Q_INTERFACES(IToolPlugin)
public:
    TOOL_OPERATIONS
};

// A root object that does not declare the interface.
class Stranger : public IToolPlugin {
    Q_OBJECT
public:
    TOOL_OPERATIONS
};

}  // namespace

TEST(ToolPluginConfig, DefaultsAreTheContractsOnes)
{
    const IToolPlugin::Config c;
    EXPECT_EQ(c.type, 1);
    EXPECT_TRUE(c.showInToolBox);
    EXPECT_TRUE(c.layout.actionBarVisible);
    // A null string is empty too, so this check alone would also pass for a default-constructed
    // one. The next check pins the value down to empty but not null.
    EXPECT_TRUE(c.changeMode.isEmpty());
    EXPECT_FALSE(c.changeMode.isNull());
    EXPECT_EQ(c.arouse, 0);
    EXPECT_FALSE(c.enable || c.windowless || c.singleton || c.local || c.h5 || c.isNew);
    EXPECT_FALSE(c.layout.movable || c.layout.scalable || c.layout.closable || c.layout.minimized ||
                 c.layout.maximized || c.layout.refreshable || c.layout.isCloseByH5);
    EXPECT_EQ(c.layout.width, 0.f);
    EXPECT_TRUE(c.modes.isEmpty() && c.activeScenes.isEmpty() && c.id.isEmpty());
    EXPECT_FALSE(c.browserbar.back || c.browserbar.max);
    const IToolPlugin::Config::Mode m;
    EXPECT_TRUE(m.name.isEmpty() && m.localOpenType.isEmpty() && !m.local);
}

TEST(ToolPluginInterface, TheIdAdmitsOnlyRootObjectsThatDeclareIt)
{
    Tool tool;
    Stranger stranger;
    QObject plain;
    EXPECT_STREQ(qobject_interface_iid<IToolPlugin*>(), "ZUVTavora_IToolPlugin_IID");
    // Going through QObject* forces the run-time lookup by id, which is the position of a host
    // that holds just a library's root object.
    EXPECT_EQ(qobject_cast<IToolPlugin*>(static_cast<QObject*>(&tool)), &tool);
    EXPECT_EQ(qobject_cast<IToolPlugin*>(&plain), nullptr);
    // Inheritance does not count here: Stranger is an IToolPlugin to the compiler, but its
    // meta-object does not answer to the id.
    EXPECT_EQ(qobject_cast<IToolPlugin*>(static_cast<QObject*>(&stranger)), nullptr);
    // Its own class name answers, as the meta-object says.
    EXPECT_NE(stranger.qt_metacast("IToolPlugin"), nullptr);
    EXPECT_EQ(tool.m_pEventHandler, nullptr);
    EXPECT_FALSE(tool.m_bConnected);
}

TEST(ToolPluginInterface, SignalsInTheirOrderWithTheirParameterNames)
{
    const QMetaObject& mo = IToolPlugin::staticMetaObject;
    QStringList got;
    // Starting at methodOffset leaves out what QObject itself declares, such as destroyed. The
    // list then holds the interface's own signals in declaration order.
    for (int i = mo.methodOffset(); i < mo.methodCount(); ++i) {
        const QMetaMethod m = mo.method(i);
        if (m.methodType() != QMetaMethod::Signal) continue;
        QStringList names;
        for (const QByteArray& n : m.parameterNames()) names << QString::fromLatin1(n);
        // Builds entries such as "widgetVisibled(pWidget,visiable)". Names are compared letter by
        // letter, so renaming or reordering a signal or a parameter fails the test, whatever its
        // spelling.
        got << QString::fromLatin1(m.name()) + "(" + names.join(',') + ")";
    }
    EXPECT_EQ(got, (QStringList{"stoped()", "started(pWidget)", "actived(pWidget)", "widgetShowed(pWidget)",
                                "tipsShowed(strTips)", "widgetVisibled(pWidget,visiable)",
                                "dataSended(pWidget,objData)", "dataRequested(pWidget,objData)",
                                "parentWidgetAttrChanged(pWidget,strTitle,strTouchMode,fX,fY,fWidth,fHeight,"
                                "nResiable,nMinimizable,nMaximizable,nReloadable,nMinimized)",
                                "sigShareBtnEvent(pWidget,bCheck)"}));
}

TEST(BridgeMethodTable, FortyThreeExactNames)
{
    // The size check catches added or lost entries, while the loop samples keys that must map to
    // themselves.
    EXPECT_EQ(mapBridgeMethods.size(), 43);
    for (const char* name : {"notifyReceivedMessages", "ready", "openWebPage", "canIUse", "addMessageListener"})
        EXPECT_EQ(mapBridgeMethods.value(name), QString(name)) << name;
    // Lookup is case-sensitive: "openWebPage" is in the table, "OpenWebPage" is not.
    for (const char* name : {"OpenWebPage", "getDomainList", "onSomethingRemoved", "gettoken"})
        EXPECT_FALSE(mapBridgeMethods.contains(name)) << name;
}

#include "ToolKernelTest.moc"
