#pragma once

#include <QPoint>
#include <QString>

#include "HubInstance.h"

// Transient texts over the meeting window. Installed by the toolbar layer; main thread.
class ToastManager {
public:
    virtual ~ToastManager() = default;

    static ToastManager* getInstance() { return HubInstance<ToastManager>::get(); }
    static void setInstance(ToastManager* hub) { HubInstance<ToastManager>::set(hub); }

    // Type 0 the common text toast, 6 a standalone one; alignment 64 is the bottom.
    virtual void showToast(int type, const QString& text, QPoint point, int alignment) = 0;
    // Closes the history-syncing toast when it shows.
    virtual void closeSyncingToast() {}
    // The hint shown on entering full screen, and its early close on leaving.
    virtual void showExitScreenToast() {}
    virtual void closeExitScreenToast() {}
};
