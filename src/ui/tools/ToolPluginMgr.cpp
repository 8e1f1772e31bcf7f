/*
 * Turns a JSON configuration into tools. Entries of type 0 or 1 become loaded plug-in objects,
 * while types 2 to 4 are kept as plain configurations for the panel to open through a hosting
 * plug-in. loadFromJson drives the work: it drops the earlier state, loads the built-in tools,
 * reads categories, layers and widgets, and then emits loaded(). Texts and addresses are chosen
 * while an entry is read, so language and environment must be set before loading. m_plugins and
 * m_alive share their keys; the second tells whether the object behind an entry still exists.
 */
#include "ToolPluginMgr.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPluginLoader>

#include "TileCameraTool.h"
#include "util/Singleton.h"

namespace {

constexpr auto kIid = ZUVTavora_IToolPlugin_IID;

// The plug-in object belongs to its loader, which never unloads: holders must not delete it.
void keepPlugin(IToolPlugin*) {}

// Lives as long as a loaded library would: open windows keep pointers to their tool.
QSharedPointer<IToolPlugin> tileCameraTool()
{
    // Created once and never deleted. Each call wraps the same object in a new shared pointer,
    // which works only because keepPlugin does nothing when a count reaches zero.
    static TileCameraTool* tool = new TileCameraTool;
    return QSharedPointer<IToolPlugin>(tool, keepPlugin);
}

// The readers below give false, 0 or empty text for a missing or wrongly typed value. Where a
// field's default in Config must survive a missing key, has() is therefore asked first.
bool has(const QJsonObject& o, const char* key) { return o.contains(QLatin1String(key)); }
bool boolOf(const QJsonObject& o, const char* key) { return o.value(QLatin1String(key)).toBool(); }
int intOf(const QJsonObject& o, const char* key) { return o.value(QLatin1String(key)).toInt(); }
float floatOf(const QJsonObject& o, const char* key) { return float(o.value(QLatin1String(key)).toDouble()); }
QString textOf(const QJsonObject& o, const char* key) { return o.value(QLatin1String(key)).toString(); }

// Flattens a full configuration into what the tool lists need: the sort order is lifted out of the
// layout, and only the names of the modes are kept.
ToolConfig toolConfigOf(const IToolPlugin::Config& c)
{
    ToolConfig t;
    t.id = c.id;
    t.component = c.component;
    t.title = c.title;
    t.description = c.description;
    t.sort = c.layout.sort;
    t.icon = c.icon;
    t.category = c.category;
    t.visibleMode = c.visibleMode;
    t.showInToolBox = c.showInToolBox;
    t.activeScenes = c.activeScenes;
    t.isNew = c.isNew;
    for (auto it = c.modes.cbegin(); it != c.modes.cend(); ++it) t.modes.insert(it.key());
    t.enable = c.enable;
    return t;
}

}  // namespace

QString GetAppPath() { return QCoreApplication::applicationDirPath(); }

ToolPluginMgr* toolPluginMgr() { return Singleton<ToolPluginMgr>::instance(); }

// Without a folder the plug-ins are looked for beside the program's directory: /opt/app/bin gives
// /opt/app/ClassPlugIns.
ToolPluginMgr::ToolPluginMgr(const QString& pluginFolder)
    : m_pluginFolder(pluginFolder.isEmpty() ? QDir::cleanPath(GetAppPath() + QStringLiteral("/../ClassPlugIns"))
                                            : pluginFolder)
{
}

ToolPluginMgr::~ToolPluginMgr() { unLoad(); }

// The name becomes a key into an entry's url object, where "pre" in any case is spelled
// "preproduction". Configurations already read keep the address chosen for the earlier
// environment.
void ToolPluginMgr::setEnvironment(const QString& environment)
{
    m_environment = environment.compare(QLatin1String("pre"), Qt::CaseInsensitive) == 0
                        ? QStringLiteral("preproduction")
                        : environment;
}

// unInit() must run before the maps are cleared, and only on objects that still exist: the shared
// pointers do not own their plug-ins and would not notice a deletion. The libraries themselves
// stay loaded.
void ToolPluginMgr::unLoad()
{
    for (auto it = m_alive.cbegin(); it != m_alive.cend(); ++it) {
        if (it.value()) m_plugins.value(it.key())->unInit();
    }
    m_customConfigs.clear();
    m_categories.clear();
    m_plugins.clear();
    m_alive.clear();
    m_layers.clear();
}

// If the file cannot be opened, the method returns before anything is unloaded, so the current
// tools stay in place.
void ToolPluginMgr::load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug() << "open failed" << path;
        return;
    }
    loadFromJson(file.readAll());
}

// Picks the text for the current language and falls back to "default" when it is missing or empty.
// A value that is not an object gives an empty string.
QString ToolPluginMgr::localised(const QJsonValue& texts) const
{
    const QJsonObject o = texts.toObject();
    const QString text = o.value(m_language).toString();
    return text.isEmpty() ? o.value(QLatin1String("default")).toString() : text;
}

// Translates one entry, whether built in or from the server, without loading anything. Several
// fields have two spellings; the second one read wins if it is present.
IToolPlugin::Config ToolPluginMgr::readConfig(const QJsonObject& e) const
{
    IToolPlugin::Config c;
    c.id = textOf(e, "id");
    const QJsonValue url = e.value(QLatin1String("url"));
    c.url = url.toString();
    // The address is either a plain string or an object keyed by environment. For the latter, an
    // environment without its own address uses "default".
    if (c.url.isEmpty() && url.isObject()) {
        const QJsonObject byEnv = url.toObject();
        c.url = byEnv.value(m_environment).toString();
        if (c.url.isEmpty()) c.url = byEnv.value(QLatin1String("default")).toString();
    }
    c.dll = textOf(e, "dll");
    if (c.dll == QLatin1String("HtmlPaneTool.dll")) c.dll = QStringLiteral("libHtmlPaneTool.dylib");
    c.component = textOf(e, "component");
    c.title = localised(e.value(QLatin1String("title")));
    c.description = localised(e.value(QLatin1String("description")));
    const QJsonObject icon = e.value(QLatin1String("icon")).toObject();
    c.icon = localised(icon);
    // Icons come either as texts by language directly or one level deeper under "normal"; the flat
    // form is tried first.
    if (c.icon.isEmpty()) c.icon = localised(icon.value(QLatin1String("normal")));
    // Inverted on purpose of the flag: an entry that says nothing about "window" counts as
    // windowless.
    c.windowless = !boolOf(e, "window");
    c.enable = boolOf(e, "enable");
    c.singleton = boolOf(e, "singleton");
    if (c.singleton) c.singletonId = textOf(e, "singletonId");
    c.type = intOf(e, "type");
    c.arouse = intOf(e, "arouse");
    if (has(e, "showInToolBox")) c.showInToolBox = boolOf(e, "showInToolBox");

    const QJsonObject l = e.value(QLatin1String("layout")).toObject();
    IToolPlugin::Config::Layout& y = c.layout;
    // For example, {"x":0.1,"left":0.3} gives 0.3, while {"x":0.1} alone gives 0.1. Testing for
    // the key rather than the value lets an explicit "left" of 0 win too.
    y.left = floatOf(l, "x");
    if (has(l, "left")) y.left = floatOf(l, "left");
    y.top = floatOf(l, "y");
    if (has(l, "top")) y.top = floatOf(l, "top");
    y.z = intOf(l, "z");
    y.margin = intOf(l, "margin");
    y.layer = textOf(l, "layer");
    y.width = floatOf(l, "width");
    y.height = floatOf(l, "height");
    // Limits are taken in pairs only: a minimum width without a minimum height is ignored and both
    // defaults stay. The maximum below follows the same rule.
    if (has(l, "minWidth") && has(l, "minHeight")) {
        y.minWidth = floatOf(l, "minWidth");
        y.minHeight = floatOf(l, "minHeight");
    }
    if (has(l, "maxWidth") && has(l, "maxHeight")) {
        y.maxWidth = floatOf(l, "maxWidth");
        y.maxHeight = floatOf(l, "maxHeight");
    }
    if (has(l, "optimalWidth")) y.optimalWidth = intOf(l, "optimalWidth");
    if (has(l, "optimalHeight")) y.optimalHeight = intOf(l, "optimalHeight");
    y.movable = boolOf(l, "movable");
    y.closable = boolOf(l, "closable");
    y.actionBarVisible = boolOf(l, "titlebar");
    if (has(l, "actionBarVisible")) y.actionBarVisible = boolOf(l, "actionBarVisible");
    y.floatable = boolOf(l, "floatable");
    y.scalable = boolOf(l, "resizable");
    if (has(l, "scalable")) y.scalable = boolOf(l, "scalable");
    y.minimizable = boolOf(l, "minimizable");
    y.maximizable = boolOf(l, "maximizable");
    // Derived, not read: a layout of 1.0 by 1.0, such as that of the share tool, starts as
    // maximised, while the camera's 0.4 by 0.4 does not. The exact comparison works because 1.0
    // has an exact float form.
    y.maximized = y.width == 1.0f && y.height == 1.0f;
    if (has(l, "isCloseByH5")) y.isCloseByH5 = boolOf(l, "isCloseByH5");
    y.sort = intOf(l, "sort");
    y.refreshable = boolOf(l, "reloadable");
    if (has(l, "refreshable")) y.refreshable = boolOf(l, "refreshable");

    c.touchMode = textOf(e, "touchMode");
    c.local = boolOf(e, "local");
    c.h5 = textOf(e, "alias").startsWith(QLatin1String("h5"), Qt::CaseInsensitive);
    if (has(e, "changeMode")) c.changeMode = textOf(e, "changeMode");
    if (has(e, "modes")) {
        for (const QJsonValue& v : e.value(QLatin1String("modes")).toArray()) {
            const QJsonObject m = v.toObject();
            IToolPlugin::Config::Mode mode;
            mode.name = textOf(m, "name");
            mode.remoteOpenType = textOf(m, "remoteOpenType");
            mode.localOpenType = textOf(m, "localOpenType");
            mode.local = boolOf(m, "local");
            // Modes are keyed by name, so a repeated name keeps the last definition.
            c.modes.insert(mode.name, mode);
        }
    }
    if (has(e, "category")) c.category = textOf(e, "category");
    if (has(e, "visibleMode")) c.visibleMode = textOf(e, "visibleMode");
    if (has(e, "browserbar")) {
        const QJsonObject b = e.value(QLatin1String("browserbar")).toObject();
        c.browserbar.back = boolOf(b, "back");
        c.browserbar.forward = boolOf(b, "forward");
        c.browserbar.reload = boolOf(b, "reload");
        c.browserbar.home = boolOf(b, "home");
        c.browserbar.url = boolOf(b, "url");
        c.browserbar.share = boolOf(b, "share");
        c.browserbar.max = boolOf(b, "max");
    }
    if (has(e, "activeScenes")) {
        for (const QJsonValue& v : e.value(QLatin1String("activeScenes")).toArray())
            if (!v.toString().isEmpty()) c.activeScenes.insert(v.toString());
    }
    if (has(e, "isNew")) c.isNew = boolOf(e, "isNew");
    // This can only switch a tool off: an enabled entry with enableVersion 7 stays on, one with 8
    // is disabled, and an entry already disabled is left so.
    if (has(e, "enableVersion") && c.enable) c.enable = intOf(e, "enableVersion") < 8;
    return c;
}

// Maps a library name written for any platform to the local one: "LensTool.dll" and
// "libLensTool.dylib" both become "libLensTool.so". One ending at most is removed. An empty result
// means the name is refused, as for ".dll", where nothing is left once the ending is gone.
QString ToolPluginMgr::libraryFileName(const QString& dll)
{
    // A configuration from the server must not reach a library outside the plug-in folder.
    if (dll.isEmpty() || dll.contains(QLatin1Char('/')) || dll.contains(QLatin1Char('\\')) ||
        dll.contains(QLatin1String("..")))
        return {};
    QString name = dll;
    for (const char* ending : {".dylib", ".dll", ".so"}) {
        if (name.endsWith(QLatin1String(ending))) {
            name.chop(qsizetype(qstrlen(ending)));
            break;
        }
    }
    if (name.isEmpty()) return {};
    if (!name.startsWith(QLatin1String("lib"))) name.prepend(QLatin1String("lib"));
    return name + QLatin1String(".so");
}

// Loads the library and returns its plug-in object, or null at the first step that fails. The
// plug-in is not initialised yet; addLibraryTool does that.
QSharedPointer<IToolPlugin> ToolPluginMgr::make(const IToolPlugin::Config& config)
{
    // The unsigned cast refuses negative types together with those above 1, as -1 becomes a very
    // large number.
    if (unsigned(config.type) > 1u) return {};
    const QString fileName = libraryFileName(config.dll);
    if (fileName.isEmpty()) return {};
    const QString path = QDir::toNativeSeparators(QDir::cleanPath(m_pluginFolder + QLatin1Char('/') + fileName));
    if (!QFileInfo(path).isFile()) return {};
    QPluginLoader loader(path);
    QObject* root = loader.instance();
    if (!root) {
        qDebug() << "plugin not loaded" << loader.errorString();
        return {};
    }
    // Cast through the id: a plug-in may carry its own copy of the interface's meta-object.
    auto* plugin = static_cast<IToolPlugin*>(root->qt_metacast(kIid));
    if (!plugin) return {};
    // Set before the caller runs init(), so the plug-in can already read its configuration there.
    plugin->m_config = config;
    return QSharedPointer<IToolPlugin>(plugin, keepPlugin);
}

// A tool is registered only after init() succeeds, so the maps hold no plug-in that failed to
// start. Failures are logged and loading goes on with the next tool.
void ToolPluginMgr::addLibraryTool(const IToolPlugin::Config& config)
{
    QSharedPointer<IToolPlugin> plugin = make(config);
    if (!plugin) {
        qWarning() << "make plugin failed" << config.dll;
        return;
    }
    if (!plugin->init()) {
        qWarning() << "init plugin failed" << config.dll;
        return;
    }
    // Both maps must be filled together: unLoad() walks m_alive and looks the same key up in
    // m_plugins.
    m_plugins.insert(config.id, plugin);
    m_alive.insert(config.id, QPointer<QObject>(static_cast<QObject*>(plugin.data())));
}

// Registers an object that is already in the process, with the same order as for a library:
// configuration first, then init(), then both maps.
void ToolPluginMgr::addInProcessTool(const IToolPlugin::Config& config, const QSharedPointer<IToolPlugin>& plugin)
{
    plugin->m_config = config;
    if (!plugin->init()) return;
    m_plugins.insert(config.id, plugin);
    m_alive.insert(config.id, QPointer<QObject>(static_cast<QObject*>(plugin.data())));
}

// Runs at the start of every load, so the built-in ids are taken before the configured widgets are
// read.
void ToolPluginMgr::loadNativePlugins()
{
    for (const QString& text : {cameraConfig(), shareConfig()}) {
        const IToolPlugin::Config config = readConfig(QJsonDocument::fromJson(text.toUtf8()).object());
        // A built-in tool whose library is not installed is left out, said once.
        const QString fileName = libraryFileName(config.dll);
        if (!QFileInfo(m_pluginFolder + QLatin1Char('/') + fileName).isFile()) {
            // unLoad() does not clear this set, which is what keeps the message from being
            // repeated on later loads.
            if (!m_reportedMissing.contains(config.id)) {
                m_reportedMissing.insert(config.id);
                qInfo().noquote() << "built-in tool" << config.id << "left out:" << fileName << "is not installed in"
                                  << m_pluginFolder;
            }
            // Camera windows show the video manager's tiles and need no library: without one the
            // teacher's layering and the host's windows had no window to open.
            if (config.id == QLatin1String("camera")) addInProcessTool(config, tileCameraTool());
            continue;
        }
        addLibraryTool(config);
    }
}

// Replaces all tools with those described by text. Text that is not valid JSON returns false
// without emitting loaded(); the earlier tools are gone by then and only the built-in ones remain.
bool ToolPluginMgr::loadFromJson(const QByteArray& text)
{
    unLoad();
    loadNativePlugins();
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (doc.isNull()) {
        qInfo() << "loadFromJson" << text.size() << "bytes";
        qDebug() << error.errorString();
        return false;
    }
    QJsonObject root = doc.object();
    // The configuration may arrive wrapped, as a JSON string inside the "plugin_config" field. If
    // that inner text does not parse, the outer object is used as it is.
    const QString wrapped = root.value(QLatin1String("plugin_config")).toString();
    if (!wrapped.isEmpty()) {
        QJsonParseError innerError{};
        const QJsonDocument inner = QJsonDocument::fromJson(wrapped.toUtf8(), &innerError);
        if (innerError.error == QJsonParseError::NoError) root = inner.object();
    }
    // Addresses in the configuration can be signed: the log names sizes and tool ids only.
    const QJsonArray widgets = root.value(QLatin1String("widgets")).toArray();
    QStringList ids;
    for (const QJsonValue& w : widgets) ids << w.toObject().value(QLatin1String("id")).toString();
    qInfo() << "loadFromJson" << text.size() << "bytes, tools:" << ids.join(QLatin1Char(','));

    for (const QJsonValue& v : root.value(QLatin1String("widgetsCategory")).toArray()) {
        const QJsonObject o = v.toObject();
        m_categories.append({textOf(o, "id"), localised(o.value(QLatin1String("title")))});
    }
    for (const QJsonValue& v : root.value(QLatin1String("layers")).toArray()) {
        const QJsonObject o = v.toObject();
        ToolLayer layer;
        layer.id = textOf(o, "id");
        layer.component = textOf(o, "component");
        const QJsonObject l = o.value(QLatin1String("layout")).toObject();
        // A size or z that is not given keeps the default of ToolLayer instead of becoming 0.
        if (has(l, "width")) layer.width = intOf(l, "width");
        if (has(l, "height")) layer.height = intOf(l, "height");
        if (has(l, "z")) layer.z = intOf(l, "z");
        m_layers.insert(layer.id, layer);
    }
    for (const QJsonValue& v : widgets) {
        const IToolPlugin::Config config = readConfig(v.toObject());
        if (!config.enable) {
            qWarning() << "plugin is disable" << config.dll;
            continue;
        }
        // These have no library of their own. They are stored by id, and a later entry with the
        // same id replaces the earlier one.
        if (config.type >= 2 && config.type <= 4) {
            m_customConfigs.insert(config.id, config);
            qInfo() << "insert plugin Config" << config.component;
            continue;
        }
        // An id that is already loaded keeps its first plug-in, so a configured "camera" or
        // "share" does not replace the built-in tool once that has been registered.
        if (!config.dll.isEmpty() && m_plugins.contains(config.id)) {
            // "The library is not initialised twice."
            qInfo() << QString::fromUtf16(u"\u4e0d\u91cd\u590d\u521d\u59cb\u5316DLL").toUtf8().constData() << config.component;
            continue;
        }
        // Types outside 0 to 4 also come this far, and make() turns them down.
        addLibraryTool(config);
    }
    // Emitted last, when plug-ins, custom configurations, categories and layers are all in place
    // for listeners to read.
    emit PluginMgr::events()->loaded();
    return true;
}

// Covers both kinds of tool: loaded plug-ins and those known by configuration only.
bool ToolPluginMgr::isPluginExist(const QString& toolId) const
{
    return m_plugins.contains(toolId) || m_customConfigs.contains(toolId);
}

// An unknown id is not reported as an error: it gives the values of a default Config. Ask
// isPluginExist() first where the difference matters.
ToolPluginConfig ToolPluginMgr::findCustomPluginConfig(const QString& toolId)
{
    const IToolPlugin::Config c = m_customConfigs.value(toolId);
    ToolPluginConfig t;
    t.enable = c.enable;
    t.url = c.url;
    t.available = c.visibleMode;
    t.scenes = c.modes.keys();
    return t;
}

// Plug-ins whose object has been destroyed are left out, and the check comes before the pointer is
// followed, as it would dangle. The configuration is read from the plug-in itself, not from a
// separate copy.
QMap<QString, ToolConfig> ToolPluginMgr::pluginConfigs()
{
    QMap<QString, ToolConfig> out;
    for (auto it = m_plugins.cbegin(); it != m_plugins.cend(); ++it) {
        if (m_alive.value(it.key())) out.insert(it.key(), toolConfigOf(it.value()->m_config));
    }
    return out;
}

// No check for life is needed here, since these entries are plain values without an object behind
// them.
QMap<QString, ToolConfig> ToolPluginMgr::customPluginConfigs()
{
    QMap<QString, ToolConfig> out;
    for (auto it = m_customConfigs.cbegin(); it != m_customConfigs.cend(); ++it)
        out.insert(it.key(), toolConfigOf(it.value()));
    return out;
}

// Written in the same JSON form as a server entry so that readConfig() handles both. The id
// matters beyond the lookup: loadNativePlugins() compares it with "camera" to choose the
// in-process tool.
QString ToolPluginMgr::cameraConfig()
{
    return QStringLiteral(
        R"({"id":"camera","component":"Camera","dll":"libLensTool.so","singletonId":"tool-camera",)"
        R"("description":{"zh-CN":"\u6444\u50cf\u5934\u5de5\u5177","default":"camera tool"},"type":1,"arouse":1,)"
        R"("showInToolBox":false,"window":true,"singleton":false,"enable":true,)"
        R"("layout":{"x":0.1,"y":0.1,"z":300400,"margin":0,"layer":"layer_video_id","width":0.4,"height":0.4,)"
        R"("minWidth":0.01,"minHeight":0.1,"maxWidth":0.0,"maxHeight":0.0,"titlebar":false,"movable":true,)"
        R"("closable":false,"resizable":true,"minimizable":false,"maximizable":false,"clickable":true}})");
}

// Covers its whole area, as width and height are 1.0, and so is read as maximised. Its z of 300500
// is higher than the camera's 300400, but it names a different layer.
QString ToolPluginMgr::shareConfig()
{
    return QStringLiteral(
        R"({"id":"share","component":"Share","dll":"libSendOutTool.so",)"
        R"("description":{"zh-CN":"\u5171\u4eab\u6e32\u67d3\u5de5\u5177","default":"Share tool"},"type":1,"arouse":1,)"
        R"("showInToolBox":false,"window":true,"singleton":false,"enable":true,)"
        R"("layout":{"x":0.0,"y":0.0,"z":300500,"margin":0,"layer":"layer_screen_cast_id","width":1.0,"height":1.0,)"
        R"("minWidth":0.01,"minHeight":0.1,"maxWidth":0.0,"maxHeight":0.0,"titlebar":false,"movable":true,)"
        R"("closable":false,"resizable":true,"minimizable":true,"maximizable":true,"clickable":false}})");
}
