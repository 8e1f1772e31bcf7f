#pragma once

#include <QJsonObject>
#include <QPoint>
#include <QString>

#include "HubInstance.h"
#include "IToolPlugin.h"

class QWidget;

// One tool window of the tool panel.
class ToolWidget {
public:
    virtual ~ToolWidget() = default;
    virtual QWidget* centerWidget() const = 0;  // the widget the plug-in made
    virtual IToolPlugin* toolPlugin() const = 0;  // null when the frame has none
    virtual QString widgetId() const { return {}; }
    virtual QString pluginId() const { return {}; }
    // The window's layout as the tool layout object (fractions of the operate area, "z", flags).
    virtual QJsonObject layout() const { return {}; }
    virtual void setLayoutEx(const QJsonObject&) {}
    virtual void setMovable(bool) {}
    virtual void setVisible(bool) {}
    virtual bool isMinimized() const { return false; }
    // Places and sizes the window again in the operate area.
    virtual void updateView() {}
};

// What the meeting UI reaches of the main window's tool panel. The tool host installs its panel
// here; nothing is installed until the tool host is built, so messages for tools and the cloud
// drive are dropped.
class ToolPanelHub {
public:
    virtual ~ToolPanelHub() = default;

    static ToolPanelHub* getInstance() { return HubInstance<ToolPanelHub>::get(); }
    static void setInstance(ToolPanelHub* hub) { HubInstance<ToolPanelHub>::set(hub); }

    // The tool window of (tool widget id, plug-in id), or null.
    virtual ToolWidget* find(const QString& widgetId, const QString& pluginId) const = 0;
    // The cloud drive page's dialog, or null.
    virtual QWidget* getCloudDiskWidget() = 0;
    // A new tool window of the plug-in around `content`, at `pos` when given; null on failure.
    virtual ToolWidget* create(const QString& widgetId, const QString& pluginId, QWidget* content, const QPoint* pos,
                               const QJsonObject& data)
    {
        (void)widgetId, (void)pluginId, (void)content, (void)pos, (void)data;
        return nullptr;
    }
    // Closes the window; with `send` the host's panel announces it to the others.
    virtual void removeToolWidget(const QString& widgetId, bool send, bool existingOnly, const QString& component)
    {
        (void)widgetId, (void)send, (void)existingOnly, (void)component;
    }
    virtual void changeToolWidgetLayout(const QString& widgetId, const QJsonObject& layout)
    {
        (void)widgetId, (void)layout;
    }
    // Tells the panel's listeners that a window was created (the synchronised-data manager
    // announces it).
    virtual void notifyCreated(ToolWidget* window) { (void)window; }
    // Tool windows other participants opened, closed or changed (`layout`: the tool layout object).
    virtual void onRecvToolAdded(const QJsonObject& message, const QJsonObject& layout) { (void)message, (void)layout; }
    virtual void onRecvToolRemoved(const QJsonObject& message) { (void)message; }
    virtual void onRecvToolDataChanged(const QJsonObject& message) { (void)message; }
    virtual void onRecvToolLayoutChanged(ToolWidget* window, const QJsonObject& message, const QJsonObject& layout)
    {
        (void)window, (void)message, (void)layout;
    }
    // Minimises every share window.
    virtual void onShareToolWidgetMinimized() {}
    // Brings back the minimised windows the local user may see; the argument is not used.
    virtual void restoreToolWidgets(int which) { (void)which; }
    // Refreshes the side task bar's count of minimised windows.
    virtual void updateTaskBarStatus() {}
};
