/*
 * Both functions start at ToolPanelHub and look their receiver up anew at each call, holding no
 * pointer between messages.
 */
#include "CustomMessageTargets.h"

#include <ToolPanelHub.h>
#include <ZUVWebWidget.h>

#include <QWidget>

void CustomMessageTargets::toCloudDrive(const QString& event, const QString& json)
{
    ToolPanelHub* panel = ToolPanelHub::getInstance();
    QWidget* dialog = panel ? panel->getCloudDiskWidget() : nullptr;
    if (!dialog) return;
    auto* page = qobject_cast<ZUVWebWidget*>(dialog);
    // The dialog may itself be the web widget; findChild() searches descendants only, so the
    // dialog is tested first.
    if (!page) page = dialog->findChild<ZUVWebWidget*>();
    if (page) page->invokeJavaScript(event, json);
}

void CustomMessageTargets::toTool(const QString& id, const QString& component, const QJsonObject& message)
{
    ToolPanelHub* panel = ToolPanelHub::getInstance();
    ToolWidget* tool = panel ? panel->find(id, component) : nullptr;
    IToolPlugin* plugin = tool ? tool->toolPlugin() : nullptr;
    if (plugin) plugin->recvData(tool->centerWidget(), message);
}
