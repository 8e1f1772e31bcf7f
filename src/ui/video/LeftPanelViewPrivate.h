#pragma once

// The window set of the meeting window's content area: every manager creates its windows into it
// as guarded pointers and reaches the other managers' windows only through it.

#include <QPointer>
#include <QRect>
#include <QWidget>
#include <memory>

#include "FreeLayoutSync.h"

class VideoDockArea;

struct LeftPanelViewPrivate {
    QPointer<QWidget> m_pBkWidget;
    QPointer<VideoDockArea> m_pVideoDockArea;
    QPointer<QWidget> m_pToolbar;
    // The whiteboard helper (a QBrushHelper of the whiteboard host bridge); the toolbar manager
    // makes and deletes it.
    QPointer<QObject> m_pBrushHelper;
    // Bars around the video area, made by the toolbar manager.
    QPointer<QWidget> m_pBottomBar;
    QPointer<QWidget> m_pMiniBottomBar;
    QPointer<QWidget> m_pRecordToolbar;
    QPointer<QWidget> m_pShareToolbar;
    QPointer<QWidget> m_pShareFrame;
    QPointer<QWidget> m_pShareSelectDialog;
    QPointer<QWidget> m_pSideBar;
    QPointer<QWidget> m_pHandBar;
    QPointer<QWidget> m_pSideTaskbar;
    QPointer<QWidget> m_pMoreToolPanel;
    QPointer<QWidget> m_pActiveVideoView;
    QPointer<QWidget> m_pFloatVideoView;
    QPointer<QWidget> m_pBtnShowGallery;
    QPointer<QWidget> m_pMainChatTip;
    QPointer<QWidget> m_pDesktopChatTip;
    // Shared: a worker that resynchronises keeps it alive past the window.
    std::shared_ptr<FreeLayoutSync> m_pSyncData;
    QRect m_rect;
    bool m_bVisible = false;
    // The bottom bar is expanded, not collapsed below the area (the toolbar manager keeps it).
    bool m_bBottomBarExpanded = true;
    // Screen DPI / 96.
    float m_scale = 1.0f;
};
