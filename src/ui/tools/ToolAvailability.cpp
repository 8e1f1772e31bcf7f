/*
 * Decides from a tool's configuration, a received message and a ToolScene whether the tool is
 * offered, ignored or shown as a tip. The message decisions rest on GetPluginModeCfg, which
 * prefers the modes a message carries and falls back to the registry through GetPluginConfig.
 * Overloads without a ToolScene read the current one from the conference manager for that call, so
 * a caller with several questions can take one scene and pass it to each.
 */
#include "ToolAvailability.h"

#include <QJsonArray>

#include "ConferenceManager.h"
#include "ToolPluginMgr.h"

namespace {

bool sameText(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

}  // namespace

QString sceneName(int roomMode) { return roomMode == 2 ? QStringLiteral("class") : QStringLiteral("meeting"); }

ToolScene currentToolScene()
{
    ConferenceManager* cm = ConferenceManager::getInstance();
    return {sceneName(cm->roomMode()), cm->isMeHost(), cm->IsMeetingPluginEnabled()};
}

// The first name wins when the registry knows both; an empty or unknown pair gives a default
// Config, which has to be told from a real one by its fields.
IToolPlugin::Config GetPluginConfig(const QString& first, const QString& second)
{
    ToolPluginMgr* mgr = toolPluginMgr();
    if (!first.isEmpty() && mgr->isCustomConfig(first)) return mgr->customConfig(first);
    if (!second.isEmpty() && mgr->isCustomConfig(second)) return mgr->customConfig(second);
    return {};
}

IToolPlugin::Config::Mode GetPluginModeCfg(const QJsonObject& object, const QString& scene)
{
    QJsonArray modes;
    if (object.contains(QLatin1String("modes"))) {
        modes = object.value(QLatin1String("modes")).toArray();
    } else {
        modes = object.value(QLatin1String("data")).toObject().value(QLatin1String("modes")).toArray();
    }
    IToolPlugin::Config::Mode result;
    bool matched = false;
    // There is no break, so of two entries for the same scene the later one wins. Keys an entry
    // lacks read as empty text or false.
    for (const QJsonValue& v : modes) {
        const QJsonObject m = v.toObject();
        if (m.value(QLatin1String("name")).toString().compare(scene, Qt::CaseInsensitive) != 0) continue;
        result.name = m.value(QLatin1String("name")).toString();
        result.remoteOpenType = m.value(QLatin1String("remoteOpenType")).toString();
        result.localOpenType = m.value(QLatin1String("localOpenType")).toString();
        result.local = m.value(QLatin1String("local")).toBool();
        matched = true;
    }
    if (matched) return result;
    const IToolPlugin::Config config = GetPluginConfig(object.value(QLatin1String("id")).toString(),
                                                       object.value(QLatin1String("component")).toString());
    // This lookup is exact in case, unlike the comparison in the loop; a scene without an entry
    // gives a default mode.
    return config.modes.value(scene);
}

bool isPluginAvailable(const IToolPlugin::Config& config, const QString& scene, bool host)
{
    // The rule the meeting's other views read through the hub.
    return PluginMgr::isPluginAvailable({config.enable, config.url, config.visibleMode, config.modes.keys()}, scene,
                                        host);
}

bool isPluginAvailable(const QSharedPointer<IToolPlugin>& plugin, const QString& scene, bool host)
{
    // Unlike the overload for a Config, this one needs showInToolBox and does not look at the url.
    // Empty modes mean the tool fits any scene.
    if (!plugin || !plugin->m_config.showInToolBox) return false;
    const IToolPlugin::Config& config = plugin->m_config;
    if (!config.enable || !PluginMgr::visibleTo(config.visibleMode, host)) return false;
    return config.modes.isEmpty() || config.modes.contains(scene);
}

bool IsTipOpenType(const QJsonObject& message, const ToolScene& now)
{
    return now.meetingPlugins && sameText(GetPluginModeCfg(message, now.scene).remoteOpenType, "tip");
}

bool IsTipOpenType(const QJsonObject& message) { return IsTipOpenType(message, currentToolScene()); }

bool NeedIngore(const QJsonObject& message, bool ignoreTip, const ToolScene& now)
{
    if (!now.meetingPlugins) return false;
    const IToolPlugin::Config::Mode mode = GetPluginModeCfg(message, now.scene);
    // A local mode or "ignore" drops the message whatever ignoreTip says. Otherwise only "tip" can
    // be dropped: with ignoreTip true it gives true, with ignoreTip false it gives false.
    if (!mode.local && !sameText(mode.remoteOpenType, "ignore"))
        return ignoreTip && sameText(mode.remoteOpenType, "tip");
    ConferenceManager::getInstance()->outputLog(
        2, QStringLiteral("[%1],is local(%2), remote open type(%3),ignore.")
               .arg(QStringLiteral("NeedIngore"), QString::number(mode.local ? 1 : 0), mode.remoteOpenType));
    return true;
}

bool NeedIngore(const QJsonObject& message, bool ignoreTip) { return NeedIngore(message, ignoreTip, currentToolScene()); }
