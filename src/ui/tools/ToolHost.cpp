/*
 * Fills the shared plug-in manager with language, environment and a tool configuration, and only
 * then publishes it through PluginMgr. The path function given at installation stays in one static
 * slot, which itemConfigPath reads on later calls.
 */
#include "ToolHost.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>

#include "BundleInfo.h"
#include "ConferenceManager.h"
#include "ToolPluginMgr.h"

namespace {

std::function<QString(const QString&)>& configPathsSlot()
{
    static std::function<QString(const QString&)> paths;
    return paths;
}

}  // namespace

QString itemConfigPath(const QString& meetingId)
{
    const auto& paths = configPathsSlot();
    return paths ? paths(meetingId) : QString();
}

void installToolRegistry(const QString& itemConfigPath, std::function<QString(const QString&)> configPaths)
{
    configPathsSlot() = std::move(configPaths);
    ToolPluginMgr* mgr = toolPluginMgr();
    ConferenceManager* cm = ConferenceManager::getInstance();
    mgr->setLanguage(cm->currentLanguage());
    mgr->setEnvironment(cm->environment());
    QFile file(itemConfigPath);
    bool loaded = false;
    // An empty path, a file that can't be opened and content that loadFromJson rejects all leave
    // loaded false and lead to the bundled file.
    if (!itemConfigPath.isEmpty() && file.open(QIODevice::ReadOnly)) loaded = mgr->loadFromJson(file.readAll());
    if (!loaded) {
        qInfo() << "no item configuration, loading the bundled tool file";
        mgr->load(BundleInfo::toolConfigFile());
    }
    PluginMgr::setInstance(mgr);
    // The hub's pointer is cleared before unLoad, so the manager is no longer published while it
    // unloads.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, mgr, [mgr] {
        PluginMgr::setInstance(nullptr);
        mgr->unLoad();
    });
}
