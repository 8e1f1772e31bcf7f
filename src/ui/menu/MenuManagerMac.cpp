/*
 * Maps a bar button's position to a global point and opens the matching menu of the menu manager
 * there, handing over the widget but no button. The bottom bar's calls share above() and pass
 * Qt::AlignTop, while the title bar works out its own point. The remaining methods keep the
 * manager's list of selected cameras in step with the meeting, emptying it or dropping one camera.
 */
#include "MenuManagerMac.h"

#include <QWidget>

#include "AppData.h"
#include "MeetingMenuManager.h"
#include "util/Singleton.h"

MenuManagerMac::MenuManagerMac(MeetingMenuManager* menus) : m_menus(menus) {}

MeetingMenuManager* MenuManagerMac::menus() const
{
    // Looked up at each call, so building this object without a manager does not touch the
    // singleton.
    return m_menus ? m_menus : Singleton<MeetingMenuManager>::instance();
}

QPoint MenuManagerMac::above(QWidget* widget, QPoint pos)
{
    // The y is replaced by 0, the widget's top edge: (40, 12) maps as (40, 0). Without a widget
    // the point stays unmapped.
    return widget ? widget->mapToGlobal(QPoint(pos.x(), 0)) : QPoint(pos.x(), 0);
}

CustomMenu* MenuManagerMac::showVideoSelect(QWidget* widget, QPoint pos)
{
    return menus()->showVideoDeviceMenu(widget, nullptr, above(widget, pos), Qt::AlignTop);
}

CustomMenu* MenuManagerMac::showAudioSelect(QWidget* widget, QPoint pos)
{
    return menus()->showAudioDeviceMenu(widget, nullptr, above(widget, pos), Qt::AlignTop);
}

CustomMenu* MenuManagerMac::showLocalPermissionSelect(QWidget* widget, QPoint pos)
{
    return menus()->showRecordSettingMenu(widget, nullptr, above(widget, pos), Qt::AlignTop);
}

CustomMenu* MenuManagerMac::showRecordSelect(QWidget* widget, QPoint pos)
{
    return menus()->showRecordTypeMenuEx(widget, nullptr, above(widget, pos), Qt::AlignTop);
}

CustomMenu* MenuManagerMac::showBottomMoreMenu(QWidget* widget, QPoint pos)
{
    return menus()->showBottomMoreMenu(widget, nullptr, above(widget, pos), Qt::AlignTop);
}

CustomMenu* MenuManagerMac::showTitleBarMoreMenu(QWidget* widget, QPoint pos)
{
    // In a bar 48 pixels high the menu's point lies at y 53.
    const QPoint below = widget ? widget->mapToGlobal(QPoint(pos.x(), widget->height() + 5)) : QPoint(pos.x(), 5);
    return menus()->showTitlebarMoreMenu(widget, nullptr, below);
}

void MenuManagerMac::reset()
{
    // Must come before the early return, so the list is emptied even when the mode was already
    // off.
    menus()->clearSelectedCameras();
    AppData* appData = Singleton<AppData>::instance();
    if (!appData->multiCameraEnabled) return;
    appData->multiCameraEnabled = false;
    // A settings window left open through a rejoin would keep its camera list locked for the mode.
    emit menus()->sigMultiCameraEnabled(false);
}

void MenuManagerMac::muteLocalVideo()
{
    menus()->clearSelectedCameras();
}

void MenuManagerMac::onExternalVideoCaptureStateChanged(const QString& cameraGuid, bool active)
{
    // A start adds nothing to the list here.
    if (!active) menus()->removeSelectedCamera(cameraGuid);
}
