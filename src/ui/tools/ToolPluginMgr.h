#pragma once

// The registry of the classroom tools: reads the tool configuration, loads the tools that live in a
// plug-in library from ClassPlugIns, keeps the other tools as bare configurations, and the
// categories and layers the configuration names. Main thread only.

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

#include "IToolPlugin.h"
#include "PluginMgr.h"

struct ToolCategory {
    QString id;
    QString title;  // already localised
};

struct ToolLayer {
    QString id;
    QString component;
    int width = -1;
    int height = -1;
    int z = -1;
};

class ToolPluginMgr : public QObject, public PluginMgr {
    Q_OBJECT
public:
    // `pluginFolder` empty: "<application directory>/../ClassPlugIns".
    explicit ToolPluginMgr(const QString& pluginFolder = QString());
    ~ToolPluginMgr() override;

    void load(const QString& path);
    bool loadFromJson(const QByteArray& text);
    IToolPlugin::Config readConfig(const QJsonObject& entry) const;
    QSharedPointer<IToolPlugin> make(const IToolPlugin::Config& config);
    void loadNativePlugins();
    static QString cameraConfig();
    static QString shareConfig();
    // Empties the registry; each plug-in still alive gets `unInit` first.
    void unLoad();

    QMap<QString, QSharedPointer<IToolPlugin>> plugins() const { return m_plugins; }
    QSharedPointer<IToolPlugin> find(const QString& toolId) override { return m_plugins.value(toolId); }
    // The configuration of a tool of type 2 to 4; the default one (not enabled) when absent.
    IToolPlugin::Config customConfig(const QString& toolId) const { return m_customConfigs.value(toolId); }
    bool isCustomConfig(const QString& toolId) const { return m_customConfigs.contains(toolId); }
    QStringList customIds() const { return m_customConfigs.keys(); }
    bool isPluginExist(const QString& toolId) const;
    QMap<QString, ToolLayer> layers() const { return m_layers; }
    QList<ToolCategory> categories() const { return m_categories; }
    void setLanguage(const QString& language) { m_language = language; }
    void setEnvironment(const QString& environment);
    QString pluginFolder() const { return m_pluginFolder; }

    // The file name a configured "dll" loads from the plug-in folder ("lib<Name>.so"); empty for a
    // name that is not a bare file name.
    static QString libraryFileName(const QString& dll);

    // The hub's view of the registry.
    ToolPluginConfig findCustomPluginConfig(const QString& toolId) override;
    QMap<QString, ToolConfig> pluginConfigs() override;
    QMap<QString, ToolConfig> customPluginConfigs() override;

private:
    void addLibraryTool(const IToolPlugin::Config& config);
    // A tool made in the program itself, kept like a loaded one.
    void addInProcessTool(const IToolPlugin::Config& config, const QSharedPointer<IToolPlugin>& plugin);
    QString localised(const QJsonValue& texts) const;

    QMap<QString, IToolPlugin::Config> m_customConfigs;
    QMap<QString, ToolLayer> m_layers;
    QMap<QString, QSharedPointer<IToolPlugin>> m_plugins;
    // Plug-in objects belong to their loader: the pointers above never delete, these tell when
    // an object is gone.
    QMap<QString, QPointer<QObject>> m_alive;
    QList<ToolCategory> m_categories;
    QString m_language;
    QString m_environment;
    QString m_pluginFolder;
    QSet<QString> m_reportedMissing;  // built-in tools whose missing library the log named
};

// The application's registry (created on first use).
ToolPluginMgr* toolPluginMgr();

QString GetAppPath();
