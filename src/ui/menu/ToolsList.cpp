#include "ToolsList.h"

#include <algorithm>

bool CustomToolBoxItem_compare(const CustomToolBoxItem& a, const CustomToolBoxItem& b)
{
    return a.sort < b.sort;
}

CustomToolBoxItem toolBoxItem(const ToolConfig& c)
{
    return {c.id, c.component, c.title, c.description, c.sort, c.icon, c.category, c.visibleMode,
            c.showInToolBox, c.activeScenes, c.isNew, c.modes};
}

void GetCustomToolBoxs(QList<CustomToolBoxItem>& list, const QMap<QString, ToolConfig>& customs)
{
    for (const ToolConfig& c : customs)
        if (c.enable && c.showInToolBox) list.append(toolBoxItem(c));
    std::sort(list.begin(), list.end(), CustomToolBoxItem_compare);
}

bool toolOffered(const CustomToolBoxItem& t, const ToolViewer& viewer, bool scopes, bool category)
{
    if (!t.showInToolBox) return false;
    if (t.visibleMode == QLatin1String("none")) return false;
    if (t.visibleMode == QLatin1String("host") && !viewer.host) return false;
    if (t.visibleMode == QLatin1String("non_host") && viewer.host) return false;
    if (!t.modes.isEmpty() && !t.modes.contains(viewer.scene)) return false;
    if (scopes && !t.activeScenes.isEmpty() && !t.activeScenes.contains(viewer.scope)) return false;
    if (category && t.category == QLatin1String("others")) return false;
    return true;
}

bool hasToolsList(bool toolBoxEnabled, const QMap<QString, ToolConfig>& plugins,
                  const QMap<QString, ToolConfig>& customs, const ToolViewer& viewer)
{
    if (!toolBoxEnabled || plugins.isEmpty()) return false;
    for (const ToolConfig& c : plugins)
        if (toolOffered(toolBoxItem(c), viewer, false, false)) return true;
    for (const ToolConfig& c : customs)
        if (c.enable && c.showInToolBox && toolOffered(toolBoxItem(c), viewer, false, true)) return true;
    return false;
}
