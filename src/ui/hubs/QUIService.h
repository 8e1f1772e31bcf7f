#pragma once

#include <QObject>

#include "HubInstance.h"

// The UI command hub. Installed by the chat and recording layer; main thread.
class QUIService : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    static QUIService* getInstance() { return HubInstance<QUIService>::get(); }
    static void setInstance(QUIService* hub) { HubInstance<QUIService>::set(hub); }

    virtual void notifyPCAudioConnected() = 0;

signals:
    void SgnDisplayModeChanged(int mode);
};
