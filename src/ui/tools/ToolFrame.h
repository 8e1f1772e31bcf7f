#pragma once

// The frame of one tool window around the widget a tool plug-in made: a title bar with reload,
// minimise, restore, maximise and close, the placement kept as fractions of the operate area, moving
// and resizing by mouse inside that area, and every change reported as a signal. Embedded in the
// meeting window's content (class) or a separate window (`MeetingToolWidget`). Main thread.

#include <QPointer>
#include <QString>

#include <functional>

#include "IToolPlugin.h"
#include "ToolPanelHub.h"
#include "widgets/ZUVWidget.h"

class QLabel;
class QTimer;
class QToolButton;
class QVBoxLayout;

// What a frame reads of the meeting: the scene and the server setting.
struct ToolFrameRoad {
    std::function<int()> roomMode;         // 1 meeting, 2 class
    std::function<bool()> meetingPlugins;  // "config_version" above 4
    std::function<void(int, const QString&)> log;
};
void setToolFrameRoad(ToolFrameRoad road);

class ToolFrame : public ZUVWidget, public ToolWidget {
    Q_OBJECT
public:
    using Layout = IToolPlugin::Config::Layout;

    ToolFrame(IToolPlugin* plugin, IToolPlugin::Config& config, QWidget* parent, const Layout* layout,
              const QString& widgetId, bool canMoveOut);
    ToolFrame(IToolPlugin* plugin, QWidget* parent, const Layout* layout, const QString& widgetId, bool canMoveOut);
    ~ToolFrame() override;

    // The hub's view.
    QWidget* centerWidget() const override { return m_centerWidget.data(); }
    IToolPlugin* toolPlugin() const override { return m_plugin; }
    QString widgetId() const override { return m_widgetId; }
    QString pluginId() const override;
    QJsonObject layout() const override;
    void setLayoutEx(const QJsonObject& layout) override;
    void setMovable(bool movable) override;
    void setVisible(bool visible) override;
    bool isMinimized() const override { return m_layout.minimized; }
    void updateView() override;
    void updateGeometry() override;
    void raise() override { QWidget::raise(); }
    QString changeMode() const override { return m_config.changeMode; }
    QList<ToolOpenMode> modes() const override;

    const IToolPlugin::Config& pluginConfig() const { return m_config; }
    const Layout& layoutData() const { return m_layout; }
    void setLayoutEx(const Layout& layout);

    // Stored fractions of the operate area.
    float relX() const { return m_layout.left; }
    float relY() const { return m_layout.top; }
    float relWidth() const { return m_layout.width; }
    float relHeight() const { return m_layout.height; }
    // By fractions; by pixels storing the resulting fractions (embedded frames stay in the area).
    void move(float x, float y);
    void resize(float width, float height);
    void setGeometry(float x, float y, float width, float height);
    void move(const QPoint& pos);
    void resize(const QSize& size);
    void convertPoint(const QPoint& pos, float& x, float& y) const;
    void convertSize(const QSize& size, float& width, float& height) const;
    QPoint convertPoint(float x, float y) const;
    QSize convertSize(float width, float height) const;
    void setMinimumSize(float width, float height);
    void setMaximumSize(float width, float height);
    void setFixedSize(float width, float height);
    // The edge and cursor for a pointer position in the parent's coordinates.
    void updatePos(const QPoint& pos);
    int resizeEdge() const { return m_resizeEdge; }

    bool isMaximized() const { return m_layout.maximized; }
    void activate() override;
    void setMinimized();
    // "btnMaximize", "btnMinimize", "btnRestore", "btnReload" click that button; any other name
    // runs the click handling without one.
    void triggerClicked(const QString& name);

    void setTitle(const QString& title);
    void setTitleBarVisible(bool visible);
    void setClosable(bool closable);
    void setMinimizable(bool minimizable);
    void setMaximizable(bool maximizable);
    void setReloadable(bool reloadable);
    void updateTitle(bool show);
    void setMaximizableFromConf(bool v) { m_maximizableFromConf = v; }
    bool maximizableFromConf() const { return m_maximizableFromConf; }
    void setMinimizableFromConf(bool v) { m_minimizableFromConf = v; }
    bool minimizableFromConf() const { return m_minimizableFromConf; }
    void setResizable(bool resizable) { m_layout.scalable = resizable; }
    void setBackgroundColor(const QColor& color);

    void setCenterWidget(QWidget* widget);
    void removeCenterWidget();
    void setMaskVisible(bool visible);
    void sendVisibleChangedJS(bool visible);
    void updateBrowserShareBtn(bool checked);
    bool getBrowserCheckBtnStatus() const;
    QTimer* shareTimer() const { return m_shareTimer; }
    // The X window a share of this tool window shows; 0 before it has one.
    quint64 shareWindowId() const;

    bool isNeedSync(bool directly) const;
    bool isLocalTool(const QString& scene) const;
    bool isTipOpenType(const QString& scene) const;
    bool canOpenByHostOnly() const;

    bool canMoveOut() const { return m_canMoveOut; }
    bool m_syncEnabled = true;
    bool m_closeByH5 = false;
    bool m_closeAllowed = false;
    // The content was handed in by its owner (the video manager's views): a removal gives it back
    // instead of deleting it with the frame.
    bool m_contentHandedIn = false;

    QToolButton* button(const QString& name) const;

    // The reference rectangle of fractions for a frame without parent.
    static constexpr int kFreeWidth = 1240;
    static constexpr int kFreeHeight = 640;

public slots:
    void onClicked();
    void onDoubleClicked();

signals:
    void removed();
    void layoutChanged();
    void minimized();
    void dragUp();
    void reload();
    void preclosed();

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

    void log(int level, const QString& text) const;
    void handleClick(QToolButton* button);
    QRect referenceRect() const;
    bool embedded() const { return !m_canMoveOut && parentWidget(); }

    IToolPlugin::Config m_config;
    Layout m_layout;
    QString m_widgetId;

private:
    void init(IToolPlugin* plugin, const Layout* layout, const QString& widgetId);
    void initWidgets();
    void initBrowserWidget();
    // The least size of the frame: what its title bar and content need, and never under 100 x 100.
    QSize leastSize() const;

    int m_resizeEdge = 8;
    QPoint m_pressPos;
    QPointer<QWidget> m_centerWidget;
    QWidget* m_titleBar = nullptr;
    QLabel* m_titleLabel = nullptr;
    QToolButton* m_closeBtn = nullptr;
    QToolButton* m_restoreBtn = nullptr;
    QToolButton* m_minimizeBtn = nullptr;
    QToolButton* m_maximizeBtn = nullptr;
    IToolPlugin* m_plugin = nullptr;
    QVBoxLayout* m_contentLayout = nullptr;
    QToolButton* m_reloadBtn = nullptr;
    bool m_maximizableFromConf = false;
    bool m_minimizableFromConf = false;
    bool m_canMoveOut = false;
    QWidget* m_content = nullptr;
    QTimer* m_shareTimer = nullptr;
    QToolButton* m_shareBtn = nullptr;
};

// The separate tool window of meeting mode: the system's title bar; a close that is not allowed
// minimises instead.
class MeetingToolWidget : public ToolFrame {
    Q_OBJECT
public:
    MeetingToolWidget(IToolPlugin* plugin, IToolPlugin::Config& config, QWidget* parent, const Layout* layout,
                      const QString& widgetId);
    MeetingToolWidget(IToolPlugin* plugin, QWidget* parent, const Layout* layout, const QString& widgetId);

protected:
    bool event(QEvent* event) override;
};
