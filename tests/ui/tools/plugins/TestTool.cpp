// A tool plug-in for the registry's tests: `init` answers TEST_TOOL_INIT; the object counts its
// `init` and `unInit` calls in the properties "inits" and "unInits".
#include "IToolPlugin.h"

class TestTool : public IToolPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ZUVTavora_IToolPlugin_IID)
    Q_INTERFACES(IToolPlugin)
public:
    bool init() override
    {
        count("inits");
        return TEST_TOOL_INIT;
    }
    void unInit() override { count("unInits"); }
    void stop() override {}
    QWidget* start(const QString*) override { return nullptr; }
    QWidget* createWidget(QSize, bool) override { return nullptr; }
    QJsonObject data(QWidget*) override { return {}; }
    void closeWidget(QWidget*) override {}
    void setLocale(const QLocale&) override {}
    void recvData(QWidget*, const QJsonObject&) override {}

private:
    void count(const char* name) { setProperty(name, property(name).toInt() + 1); }
};

#include "TestTool.moc"
