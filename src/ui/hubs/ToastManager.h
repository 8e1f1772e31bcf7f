#pragma once

#include <QPoint>
#include <QString>

#include "HubInstance.h"

class QWidget;

// Transient texts over the meeting window. Installed by the toolbar layer; main thread.
class ToastManager {
public:
    virtual ~ToastManager() = default;

    static ToastManager* getInstance() { return HubInstance<ToastManager>::get(); }
    static void setInstance(ToastManager* hub) { HubInstance<ToastManager>::set(hub); }

    // Type 0 the common text toast, 6 a standalone one; alignment 64 is the bottom.
    virtual void showToast(int type, const QString& text, QPoint point, int alignment) = 0;
    // A common toast with the normal (0) or the success (1) icon, for confirmations; the widget
    // and the alignment are not used.
    virtual void showToast(const QString& text, QWidget* widget, int icon, Qt::Alignment alignment)
    {
        (void)widget;
        (void)icon;
        (void)alignment;
        showToast(0, text, QPoint(0, 0), Qt::AlignBottom);
    }
    // Closes the history-syncing toast when it shows.
    virtual void closeSyncingToast() {}
    // The hint shown on entering full screen, and its early close on leaving.
    virtual void showExitScreenToast() {}
    virtual void closeExitScreenToast() {}
};
