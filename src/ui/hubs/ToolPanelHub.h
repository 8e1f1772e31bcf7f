#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>

#include "HubInstance.h"
#include "IToolPlugin.h"

class QWidget;

// One open mode of a tool by scene name.
struct ToolOpenMode {
    QString name, remoteOpenType, localOpenType;
    bool local = false;
};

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
    // Brings a minimised window back and raises it.
    virtual void activate() {}
    // Places and sizes the window again in the operate area.
    virtual void updateView() {}
    // Recomputes the window's rectangle from its relative layout after the operate area changed.
    virtual void updateGeometry() {}
    virtual void raise() {}
    // The tool's configured change mode ("replace", "append" or empty) and open modes.
    virtual QString changeMode() const { return {}; }
    virtual QList<ToolOpenMode> modes() const { return {}; }
    // What a window whose tool keeps no state of its own carries in its messages (a camera window
    // without its plug-in: the user and device it shows).
    virtual void setWindowData(const QJsonObject& data) { (void)data; }
    virtual QJsonObject windowData() const { return {}; }

    // The area every embedded tool window is placed in, in pixels of the windows' parent; empty
    // until the video manager first lays out the meeting window.
    static void updateOperateArea(int x, int y, int width, int height) { operateAreaRef() = QRect(x, y, width, height); }
    static QRect operateArea() { return operateAreaRef(); }

private:
    static QRect& operateAreaRef()
    {
        static QRect area(0, 0, 0, 0);
        return area;
    }
};

// What the tool panel announces; the synchronised-data manager sends it on to the others and the
// video manager keeps camera windows' layouts from it.
class ToolPanelEvents : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void created(ToolWidget* window);
    void removed(ToolWidget* window, const QString& widgetId, const QString& component);
    void layoutChanged(ToolWidget* window);
    // A layout change for which the panel has no window (`layout`: the tool layout object).
    void videoLayoutChanged(const QString& pluginId, const QString& widgetId, const QJsonObject& layout);
    void dataChanged(ToolWidget* window, const QString& widgetId, const QString& component, const QJsonObject& data);
    // The host asks every participant to open a tool.
    void toolAdded(const QJsonObject& message);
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
    virtual void notifyCreated(ToolWidget* window)
    {
        if (ToolPanelEvents* e = events()) emit e->created(window);
    }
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
    // Brings the window forward, restoring it when it is minimised.
    virtual void activateToolWidget(ToolWidget* window)
    {
        if (window) window->raise();
    }
    // Refreshes the side task bar's count of minimised windows.
    virtual void updateTaskBarStatus() {}
    // The panel's announcements; null while the panel makes none.
    virtual ToolPanelEvents* events() { return nullptr; }
    // Embedded windows follow a new operate area; separate windows keep their place.
    virtual void resizeToolWidgets() {}
    // The video area was shown or hidden (class mode).
    virtual void setToolWidgetsVisible(bool visible) { (void)visible; }
    // Opens the configured tool in a window (`startText`: the plug-in's start text, may be null).
    virtual void openToolWidget(const QString& toolId, const QString* startText, bool asWindow)
    {
        (void)toolId, (void)startText, (void)asWindow;
    }
    // The call-invitation page of the panel.
    virtual void showUserSelector() {}
    virtual void onMeetingStarted() {}
    virtual void onHostChanged(bool host) { (void)host; }
    // The panel as a pop-up widget (null while it has none) and its tools of the "others" group,
    // offered only from the bottom bar.
    virtual QWidget* panelWidget() { return nullptr; }
    virtual void setOtherToolsVisible(bool visible) { (void)visible; }
    // The tools of the room the meeting window is in now (a breakout room or the main room).
    virtual void initWidgets() {}
    // Closes every tool window.
    virtual void clearToolWidgets() {}
    virtual void onMeetingEnded() {}
    virtual void onMeetingModeChanged(int mode) { (void)mode; }
    virtual void onRecvShareStatusChanged(int status) { (void)status; }
};
