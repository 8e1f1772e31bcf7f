#pragma once

#include <QJsonObject>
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
};
