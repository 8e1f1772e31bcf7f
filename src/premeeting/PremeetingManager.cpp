#include "PremeetingManager.h"

PremeetingManager* PremeetingManager::getInstance()
{
    static PremeetingManager* instance = new PremeetingManager();
    return instance;
}

PremeetingManager::PremeetingManager()
{
    setObjectName(QStringLiteral("PremeetingManager"));
}

PremeetingManager::~PremeetingManager() = default;

void PremeetingManager::init()
{
    if (initialised)
        return;
    initialised = true;
}

void PremeetingManager::on_sig_notify(QString, QString) {}
