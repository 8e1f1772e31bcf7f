#pragma once

#include <QMap>
#include <QObject>
#include <QSet>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

#include "HubInstance.h"
#include "IToolPlugin.h"

// One tool of the meeting's custom tool list, as far as the meeting UI reads it.
struct ToolPluginConfig {
    bool enable = false;
    QString url;
    // "", "all", "none" or another setting that limits the tool to hosts.
    QString available;
    QStringList scenes;
};

// A tool's configuration as the tool registry keeps it, as far as the toolbars read it.
struct ToolConfig {
    QString id, component, title, description;
    int sort = 0;
    QString icon, category, visibleMode;
    bool showInToolBox = false;
    QSet<QString> activeScenes;
    bool isNew = false;
    QSet<QString> modes;  // scene names with an open mode
    bool enable = false;
};

// What the tool list announces: a list loaded after a meeting's pages were made (a late fetch)
// gives them the addresses they lacked.
class PluginMgrEvents : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    // A tool list was (re)loaded; main thread.
    void loaded();
};

// The meeting's custom tool list. Installed by the tool host; until then no tool is configured.
class PluginMgr {
public:
    virtual ~PluginMgr() = default;

    static PluginMgr* getInstance() { return HubInstance<PluginMgr>::get(); }
    static void setInstance(PluginMgr* hub) { HubInstance<PluginMgr>::set(hub); }

    // The tool's configuration; the default one (not enabled, no address) when it is absent.
    virtual ToolPluginConfig findCustomPluginConfig(const QString& toolId) = 0;
    // The loaded plug-in of a tool id; none until the tool host loads it.
    virtual QSharedPointer<IToolPlugin> find(const QString&) { return {}; }
    // By tool id: the configurations of the loaded plug-ins, and of the configured tools that are
    // no plug-in library (types 2 to 4).
    virtual QMap<QString, ToolConfig> pluginConfigs() { return {}; }
    virtual QMap<QString, ToolConfig> customPluginConfigs() { return {}; }

    // Process-wide, whichever registry is installed.
    static PluginMgrEvents* events()
    {
        static PluginMgrEvents e;
        return &e;
    }

    static QSharedPointer<IToolPlugin> pluginOf(const QString& toolId)
    {
        PluginMgr* mgr = getInstance();
        return mgr ? mgr->find(toolId) : QSharedPointer<IToolPlugin>();
    }

    // The configuration of a tool id through the installed list, the default without one.
    static ToolPluginConfig configOf(const QString& toolId)
    {
        PluginMgr* mgr = getInstance();
        return mgr ? mgr->findCustomPluginConfig(toolId) : ToolPluginConfig{};
    }

    // A visible mode in any letter case: "none" nobody, "all" or empty everybody, any other hosts only.
    static bool visibleTo(const QString& visibleMode, bool host)
    {
        if (visibleMode.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0) return false;
        return host || visibleMode.isEmpty() || visibleMode.compare(QLatin1String("all"), Qt::CaseInsensitive) == 0;
    }

    // Whether a tool may be used in a scene ("class" or "meeting"; empty: any) by a host or another
    // participant.
    static bool isPluginAvailable(const ToolPluginConfig& config, const QString& scene, bool host)
    {
        if (!config.enable || !visibleTo(config.available, host)) return false;
        return scene.isEmpty() || config.scenes.isEmpty() || config.scenes.contains(scene);
    }
};
