#pragma once

// Which classroom tools a user may open from a toolbar: the custom tool boxes, the visibility
// rules by role, scene, breakout scope and category, and whether a tools button makes sense.

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include "PluginMgr.h"

struct CustomToolBoxItem {
    QString id, component, title, description;
    int sort = 0;
    QString icon, category, visibleMode;
    bool showInToolBox = false;
    QSet<QString> activeScenes;
    bool isNew = false;
    QSet<QString> modes;
};

bool CustomToolBoxItem_compare(const CustomToolBoxItem& a, const CustomToolBoxItem& b);

// Appends the enabled tool-box tools of `customs` (by tool id) and sorts the whole list.
void GetCustomToolBoxs(QList<CustomToolBoxItem>& list, const QMap<QString, ToolConfig>& customs);

struct ToolViewer {
    bool host = false;
    QString scene;  // "class" or "meeting"
    QString scope;  // "group" in a breakout room, else "conference"
    // The share toolbar reads the visibility word and the category in any letter case.
    bool anyCase = false;
};

// The visibility rules; `scopes` and `category` say whether the breakout scope and the category
// are checked too.
bool toolOffered(const CustomToolBoxItem& tool, const ToolViewer& viewer, bool scopes, bool category);
CustomToolBoxItem toolBoxItem(const ToolConfig& config);

bool hasToolsList(bool toolBoxEnabled, const QMap<QString, ToolConfig>& plugins,
                  const QMap<QString, ToolConfig>& customs, const ToolViewer& viewer);

// Tool entries carry ids 401 and up; from 600 on ids are commands, so a menu holds at most 199.
constexpr int kFirstToolId = 401;
constexpr int kMaxToolEntries = 199;
