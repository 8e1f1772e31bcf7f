#pragma once

#include <QPointer>
#include <QToolButton>

#include "BrushPanels.h"
#include "QBrushHelper.h"
#include "widgets/ZUVWidget.h"

class QButtonGroup;
class QMenu;
class ZUVMarkButton;

// The vertical strip of whiteboard tools at the right edge of the meeting area in class mode, with
// its three hover panels. Drives the board through the host bridge and mirrors the board's tool,
// colour and width back. Main thread.
class SideBar : public ZUVWidget {
    Q_OBJECT
public:
    explicit SideBar(QWidget* parent);
    ~SideBar() override;

    void setBrushHelper(QPointer<QBrushHelper> helper);
    QToolButton* button(const char* objectName) const;
    ZUVMarkButton* penButton() const { return m_pen; }
    ZUVMarkButton* textButton() const { return m_text; }
    PenSettingsPanel* penPanel() const { return m_penPanel; }
    FontSettingsPanel* fontPanel() const { return m_fontPanel; }
    BrushDeletePanel* deletePanel() const { return m_deletePanel; }
    QButtonGroup* buttonGroup() const { return m_group; }
    // Gives the board the tools, pens and sizes this bar shows: a board reset under them (a
    // restore without its snapshot) forgot them while they still show here.
    void applyShownTools(QBrushHelper* board);

    // The delay of the hide check after the cursor leaves a panel or its button.
    static constexpr int kHideDelayMs = 500;
    // A new board still needs the default pens: cleared when the board reports its first tool.
    bool m_bNeedInitBrush = true;

public slots:
    void onMeetingStarted();
    void onHostChanged(bool);
    void onModeChanged(QBrushHelper::Mode eMode);
    void onColorChanged(QBrushHelper::Mode eMode, int iColor);
    void onWidthChanged(QBrushHelper::Mode eMode, float fWidth);
    void onDPIChanged(int dpi);

    void on_toolButtonPen_clicked();
    void on_toolButtonText_clicked();
    void on_toolButtonClear_clicked();
    void on_toolButtonImage_clicked() {}
    void on_toolButtonMouse_clicked();
    void on_toolButtonDelete_clicked();
    void on_toolButtonSelection_clicked();
    void on_toolButtonLaser_clicked();
    void on_toolButtonEraser_clicked();
    void on_toolButtonCloud_clicked() {}
    void on_toolButtonToolBox_clicked();
    void on_toolButtonRoster_clicked() {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void initWidgets();
    void ensureChecked(QToolButton* button);
    void clearBoard();
    void changeBoardMode(QBrushHelper::Mode mode, const char* record);
    void updateClearVisible();
    QWidget* panelOf(QObject* watched, QToolButton** owner) const;
    void openPanel(QToolButton* owner, QWidget* panel);

    QToolButton* m_mouse;
    QToolButton* m_selection;
    ZUVMarkButton* m_pen;
    ZUVMarkButton* m_text;
    QToolButton* m_eraser;
    QToolButton* m_screenShot;
    QToolButton* m_delete;
    QToolButton* m_laser;
    QToolButton* m_cloud;
    QToolButton* m_toolBox;
    QToolButton* m_roster;
    QButtonGroup* m_group;
    QPointer<QBrushHelper> m_board;
    QPointer<PenSettingsPanel> m_penPanel;
    QPointer<FontSettingsPanel> m_fontPanel;
    QPointer<BrushDeletePanel> m_deletePanel;
    QMenu* m_shotMenu = nullptr;
};
