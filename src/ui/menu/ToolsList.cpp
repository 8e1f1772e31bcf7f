/*
 * Decides which tools a viewer is offered. Configurations are turned into CustomToolBoxItem
 * values, and toolOffered tests one item against the viewer; both the list building and the
 * yes-or-no check for a tools button rest on it.
 */
#include "ToolsList.h"

#include <algorithm>

bool CustomToolBoxItem_compare(const CustomToolBoxItem& a, const CustomToolBoxItem& b)
{
    return a.sort < b.sort;
}

CustomToolBoxItem toolBoxItem(const ToolConfig& c)
{
    // The values are matched to the struct's fields by position, so a field added or moved there
    // has to be added or moved here too.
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
    // Letter case is relaxed only for the visibility word and the category; scenes and scopes are
    // looked up in sets and must match exactly.
    const Qt::CaseSensitivity cs = viewer.anyCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    auto is = [cs](const QString& value, const char* word) {
        return value.compare(QLatin1String(word), cs) == 0;
    };
    if (!t.showInToolBox) return false;
    if (is(t.visibleMode, "none")) return false;
    if (is(t.visibleMode, "host") && !viewer.host) return false;
    if (is(t.visibleMode, "non_host") && viewer.host) return false;
    // An empty set means no restriction.
    if (!t.modes.isEmpty() && !t.modes.contains(viewer.scene)) return false;
    if (scopes && !t.activeScenes.isEmpty() && !t.activeScenes.contains(viewer.scope)) return false;
    if (category && is(t.category, "others")) return false;
    return true;
}

bool hasToolsList(bool toolBoxEnabled, const QMap<QString, ToolConfig>& plugins,
                  const QMap<QString, ToolConfig>& customs, const ToolViewer& viewer)
{
    if (!toolBoxEnabled || plugins.isEmpty()) return false;
    // One match is enough.
    for (const ToolConfig& c : plugins)
        if (toolOffered(toolBoxItem(c), viewer, false, false)) return true;
    for (const ToolConfig& c : customs)
        if (c.enable && c.showInToolBox && toolOffered(toolBoxItem(c), viewer, false, true)) return true;
    return false;
}
