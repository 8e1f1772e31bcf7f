#pragma once

// The tool panel of a meeting window: the tool box (a pop-up grid of the tools offered to the local
// user), the manager of every open tool window, and the host callback every tool plug-in gets.
// Its parts live in files by concern: ToolBox (construction, configuration, grid), ToolOpening,
// ToolTaskBar (minimised windows and the side task bar), ToolWiring (plug-in and frame signals),
// ToolHostServices, ToolWindowMap (creation, removal, layout), ToolEvents (participants, host,
// meeting) and ToolRecvSync (what other participants opened, closed and changed). Main thread.

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QPointer>
#include <QSharedPointer>
#include <QString>

#include "IToolEventHandler.h"
#include "IToolPlugin.h"
#include "ToolFrame.h"
#include "ToolHostRoad.h"
#include "ToolPanelHub.h"
#include "bridge/ClassroomToolPanel.h"

class QAction;
class MeetingDialog;
class QMenu;
class QGridLayout;
class QToolButton;
class SideTaskbar;
class ToolPluginMgr;

class MoreToolPanel : public ClassroomToolPanel, public IToolEventHandler, public ToolPanelHub {
    Q_OBJECT
public:
    using Layout = IToolPlugin::Config::Layout;

    // `registry` null: the application's. The panel installs itself as the tool panel hub.
    explicit MoreToolPanel(QWidget* parent, ToolHostRoad road = makeDefaultToolHostRoad(),
                           ToolPluginMgr* registry = nullptr);
    ~MoreToolPanel() override;

    // --- the tool box ---
    bool LoadPluginsFromJson();
    void initWidgets() override;
    void updateIcons(QToolButton* button, const QString& icon, const QString& toolId);
    void onToolPanelClicked();
    void setOtherToolsVisible(bool visible) override;
    ToolWidget* find(const QString& widgetId, const QString& pluginId) const override;
    ToolFrame* findFrame(const QString& widgetId, const QString& pluginId) const;
    QWidget* panelWidget() override { return this; }
    QMap<QString, QString> iconPaths() const { return m_iconPaths; }
    // The folder the item configuration service puts the tools' icons in.
    static QString iconFolder();

    // --- opening ---
    void openToolWidget(const QString& toolId, const QString* startText, bool asWindow) override;
    IToolPlugin::Config openTool(const QString& toolId, bool asWindow);
    int getHtmlPaneToolCount() const;
    void activateToolWidget(ToolFrame* frame);
    void activateToolWidget(ToolWidget* window) override;
    // The open tip's Open: shows the tool's window; one offered past the HTML5 limit opens now, or
    // the user hears the limit while it still holds.
    void openOfferedTool(const QJsonObject& message);
    void onWidgetShowed(QWidget* widget);
    QWidget* getCloudDiskWidget() override;
    MeetingDialog* cloudDiskDialog();
    MeetingDialog* resCenterDialog();
    // Shows the breakout room dialog and clears the group discussion's new-feature mark.
    void showBreakoutRoomDlg();

    // --- state and task bar ---
    // Also invoked by name (the toolbar manager).
    Q_INVOKABLE void updateTaskBarStatus() override;
    int getMinimizedCount() const;
    int getTipPluginCount() const;
    void restoreToolWidgets(int which) override;
    void collapseAllToolWidgets();
    void setToolWidgetsVisible(bool) override {}
    void clearToolWidgets() override;
    void onWidgetClosed(QWidget* widget);
    void onShareToolWidgetMinimized() override;
    void onWidgetActived(QWidget* widget);
    void onTipsShowed(const QString& text);
    // The task bar's menu at a global point; returned for the caller to pop up.
    QMenu* makeTaskbarMenu();
    void showTaskbarMenu(const QPoint& pos);

    // --- wiring ---
    void connectPlugin2Widget(IToolPlugin* plugin, QPointer<ToolFrame> frame, QPointer<QWidget> widget,
                              bool byStarted);
    void returnDataRequested(ToolFrame* frame, const QJsonObject& request);
    // The add message a tool's "onSomethingAdded" command hands back to its own page.
    static QJsonObject somethingAdded(const ToolFrame* frame, const QJsonObject& request, qint64 nowMs);
    void onParentWidgetAttrChanged(ToolFrame* frame, const QString& title, const QString& touchMode, float x,
                                   float y, float width, float height, int resizable, int minimizable,
                                   int maximizable, int reloadable, int minimized);

    // --- host services ---
    void requestData(const QJsonObject& request, QJsonObject& answer) override;
    bool onHandleCommonBridge(QString method, const QJsonObject& data, QString callbackId,
                              QPointer<QWidget> caller) override;
    QString GetSettingValue(QString key) override;

    // --- windows by id ---
    ToolWidget* create(const QString& widgetId, const QString& pluginId, QWidget* content, const QPoint* pos,
                       const QJsonObject& json) override;
    ToolFrame* createFrame(const QString& widgetId, const QString& pluginId, QWidget* content, const QPoint* pos,
                           const QJsonObject& json);
    void removeToolWidget(const QString& widgetId, bool send, bool existingOnly, const QString& component) override;
    void changeToolWidgetLayout(const QString& widgetId, const QJsonObject& layout) override;
    void changeToolWidgetLayout(const QString& widgetId, Layout& layout);
    void toolWidgetLayout(const QString& widgetId, const QString& pluginId, Layout& layout) const;
    void resizeToolWidgets() override;
    bool hasWidgetMinimized() const;
    QMap<QString, QPointer<ToolFrame>> toolWidgets() const { return m_toolWidgets; }
    void setTaskbarVisible(bool visible);
    void closeLocalToolWidget();
    void closeAllFreemoveWidget();
    void notifyCreated(ToolWidget* window) override { emit m_events.created(window); }
    ToolPanelEvents* events() override { return &m_events; }

    // --- received synchronisation ---
    void onRecvToolAdded(const QJsonObject& message, const QJsonObject& layout) override;
    void onRecvToolAdded(const QJsonObject& message, Layout& layout);
    ToolFrame* openToolPlugin(const QJsonObject& message, Layout& layout);
    void onRecvToolRemoved(const QJsonObject& message) override;
    void onRecvToolDataChanged(const QJsonObject& message) override;
    void onRecvToolLayoutChanged(ToolWidget* window, const QJsonObject& message, const QJsonObject& layout) override;
    void onRecvShareStatusChanged(int status) override;

    // The local user's rights over a window: movable and closable, and whether a close is kept.
    void updateWidgetProperty(ToolFrame* frame) const;
    // Whether the window's tool reaches the others as a tip in the current scene.
    bool IsTipOpenType(const ToolFrame* frame) const;

    // --- the call invitation's user selector ---
    void showUserSelector() override;
    bool handleUserSelect(const QString& method, const QJsonObject& data, const QString& callback, QWidget* widget);
    // On the main thread: checks the member limit, registers and invites the chosen users; "" when
    // invited (or nobody to invite), "memberfull" when the meeting would be too full.
    QString inviteSelected(const QJsonArray& users);
    void onUserSelectFinished(const QString& result, const QString& callback, QPointer<QWidget> widget);
    QWidget* userSelectorDialog() const { return m_userSelector; }

    SideTaskbar* sideTaskbar() const;
    QString sceneName() const;
    QString breakoutSceneName() const;
    bool isHost() const;
    int roomMode() const;
    const ToolHostRoad& road() const { return m_road; }

public slots:
    void onUserJoined(QString userId);
    void onUserOffline(QString userId, QString uid, QString participantJson);
    void onUserInfoUpdate(QString userId, QString unused);
    void onHostChanged(bool host) override;
    void onMeetingStarted() override;
    void onMeetingEnded() override;
    void onMeetingModeChanged(int mode) override;
    void onMyNoteMenuClicked();
    void onSendOpenPlugin(const QJsonObject& json);
    void onTaskbarMenuClicked(QAction* action);

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private slots:
    // The live-link button's red dot: shown while the badge text is not empty.
    void onApplyJoinBadge(const QString& badge);
    // However the breakout room dialog is asked for (tool box, bars, invitation tip).
    void onBreakoutRoomShown();

private:
    void log(int level, const QString& text) const;
    bool passesFilter(const QString& category, const QString& visibleMode,
                      const QMap<QString, IToolPlugin::Config::Mode>& modes, const QSet<QString>& activeScenes,
                      bool toolBoxEnabled, bool host, const QString& scene) const;
    QToolButton* makeToolButton(const QString& objectName, const QString& toolId, const QString& text,
                                const QString& tip);
    void deliverToTools(const QJsonObject& event);
    ToolPluginMgr* registry() const { return m_registry; }
    MeetingDialog* pageDialog(bool cloudDrive);
    void shareButtonToggled(QPointer<ToolFrame> frame, QPointer<QWidget> widget, bool checked);
    // The HTML5 window limit: whether it is reached, and refusing an opening there with the warning.
    bool htmlLimitReached() const;
    bool refusedAtHtmlLimit();
    // Opens held-back received tools, minimised, while the limit leaves room.
    void openHeldBackTools();
    // The dialogs hidden and the windows of their own closed: the meeting's end and a mode change.
    void hideDialogsCloseOwnWindows();

    ToolHostRoad m_road;
    ToolPluginMgr* m_registry;
    ToolPanelEvents m_events;
    QMap<QString, QPointer<ToolFrame>> m_toolWidgets;
    // Every plug-in this panel made its host, also one a later tool list left out of the registry.
    QList<QPointer<IToolPlugin>> m_hostedPlugins;
    QGridLayout* m_mainGrid = nullptr;
    QMap<QString, QString> m_iconPaths;
    // Received tools offered past the HTML5 limit, by window id: the message and its layout.
    QMap<QString, std::pair<QJsonObject, IToolPlugin::Config::Layout>> m_offeredPastLimit;
    QPointer<SideTaskbar> m_connectedTaskbar;
    QPointer<QWidget> m_userSelector;
    QPointer<MeetingDialog> m_cloudDrive, m_resCenter;
};
