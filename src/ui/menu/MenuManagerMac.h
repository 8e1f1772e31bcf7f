#pragma once

// The bars' entry to their device, record and "more" menus at one of their buttons. This desktop
// has no separate native menus and no capture permission prompt, so each call opens the Qt menu
// of the menu manager: above the bar for the bottom bar, 5 pixels below it for the title bar.

#include <QObject>
#include <QPoint>

class CustomMenu;
class MeetingMenuManager;
class QWidget;

class MenuManagerMac : public QObject {
    Q_OBJECT
public:
    explicit MenuManagerMac(MeetingMenuManager* menus = nullptr);

    // `pos` is the button's position in `widget`; only its x is used.
    CustomMenu* showVideoSelect(QWidget* widget, QPoint pos);
    CustomMenu* showAudioSelect(QWidget* widget, QPoint pos);
    CustomMenu* showLocalPermissionSelect(QWidget* widget, QPoint pos);
    CustomMenu* showRecordSelect(QWidget* widget, QPoint pos);
    CustomMenu* showBottomMoreMenu(QWidget* widget, QPoint pos);
    CustomMenu* showTitleBarMoreMenu(QWidget* widget, QPoint pos);
    // A meeting started: no published cameras, multi-camera mode off.
    void reset();
    // The local camera was muted: no published cameras.
    void muteLocalVideo();
    // A camera's capture started or stopped: a stopped one is no longer published.
    void onExternalVideoCaptureStateChanged(const QString& cameraGuid, bool active);

private:
    MeetingMenuManager* menus() const;
    static QPoint above(QWidget* widget, QPoint pos);

    MeetingMenuManager* m_menus;
};
