#pragma once

// The meeting window's Qt pop-up menus: tile, share-tile and participant menus, the device menus,
// and the dispatcher that carries out the command id an entry holds. Every request builds a fresh
// menu that deletes itself when it closes. Installed as the `MenuManager` hub; main thread.

#include <QIcon>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "MenuRoad.h"
#include "hubs/MenuManager.h"

class CustomMenu;


class QAction;
class QMenu;
class QPushButton;
class QToolButton;
class QWidget;

// Adds an entry carrying the command id in its property "id".
void AddMenuAction(const QString& iconPath, const QString& text, int id, QMenu* menu, bool showIcon, bool selected,
                   const QString& selectedIconPath = QString());

// Adds a row that titles the entries under it. It is no entry: neither a click nor a key takes it.
void AddMenuHeading(QMenu* menu, QWidget* row);

class MeetingMenuManager : public QObject, public MenuManager {
    Q_OBJECT
public:
    explicit MeetingMenuManager(std::shared_ptr<MenuRoad> road = {});


    // The menus; each returns the menu it popped up (null when none), for the callers' tests.
    CustomMenu* showVideoMoreMenu(std::wstring streamId, std::wstring userId, QWidget* tile, QPushButton* button,
                                  QPoint point);
    CustomMenu* showShareMoreMenu(std::wstring streamId, std::wstring userId, QWidget* tile, QPushButton* button,
                                  QPoint point);
    void addProjectorMenu(std::wstring, std::wstring, QWidget*, QMenu*) {}
    CustomMenu* showMoreMenuEx(std::wstring userId, QWidget* parent, QPushButton* button, QPoint point,
                               Qt::Alignment alignment);
    bool needShowMoreButton(std::wstring userId);
    void onMoreMenuClicked(int id, std::wstring userId, QWidget* widget);
    bool makeNewHost(const std::wstring& userId) override;

    CustomMenu* showSpeakerDeviceMenuEx(QWidget* parent, QPoint point, Qt::Alignment alignment);
    CustomMenu* showMicrophoneDeviceMenuEx(QWidget* parent, QPoint point, Qt::Alignment alignment);
    CustomMenu* showVideoDeviceMenu(QWidget* parent, QToolButton* button, QPoint point, Qt::Alignment alignment);
    CustomMenu* showAudioDeviceMenu(QWidget* parent, QToolButton* button, QPoint point, Qt::Alignment alignment);
    void setMultiCameraStatus(bool enabled) override;

    // The bars' menus; `flags` Qt::AlignTop opens a menu above the point.
    CustomMenu* showBottomMoreMenu(QWidget* widget, QToolButton* button, QPoint point, Qt::Alignment flags);
    // The tool panel with its "others" tools, centred 10 px above the point.
    void showToolPanelAbove(QWidget* widget, QPoint point);
    CustomMenu* showTitlebarMoreMenu(QWidget* widget, QToolButton* button, QPoint point);
    CustomMenu* showInviteMenu(QWidget* widget, QToolButton* button, QPoint point, Qt::Alignment flags);
    CustomMenu* showLiveMenu(QWidget* widget, QToolButton* button, QPoint point, Qt::Alignment flags);
    CustomMenu* showLivePlayQualityMenu(QWidget* widget, QToolButton* button, const QList<QPair<int, QString>>& sources,
                                        int current, QPoint point, Qt::Alignment flags);
    CustomMenu* showLivePlaySpeedMenu(QWidget* widget, QToolButton* button, QPoint point, int current,
                                      Qt::Alignment flags);
    CustomMenu* showRecordTypeMenuEx(QWidget* widget, QToolButton* button, QPoint point, Qt::Alignment flags);
    CustomMenu* showRecordSettingMenu(QWidget* widget, QToolButton* button, QPoint point, Qt::Alignment flags);
    CustomMenu* showShareMoreMenu(QWidget* widget, QToolButton* button, QPoint point, Qt::Alignment flags);
    bool hasToolsList();
    // anyCase: the visibility word and the category are read in any letter case. rowIcon, when
    // set, gives each row its image from the tool's icon address (else the cached icon file).
    CustomMenu* showToolsListMenu(QWidget* widget, QToolButton* button, QPoint point, Qt::Alignment flags,
                                  bool anyCase = false, std::function<QIcon(const QString&)> rowIcon = {});
    CustomMenu* showShareVideoZoomMenu(QWidget* widget, QToolButton* button, QPoint point, int current);
    void checkFaceBeautyAndReplace();
    QList<QString> selectedCameras() const { return m_selectedCameras; }
    void clearSelectedCameras() { m_selectedCameras.clear(); }
    void removeSelectedCamera(const QString& cameraGuid) { m_selectedCameras.removeAll(cameraGuid); }

signals:
    void sigChangeNickName(const QString& uid, const QString& name, QWidget* widget);
    void sigSpeakerMuteChanged(bool muted);
    void sigLiveMenuClicked();
    void sigLivePreviewClicked();
    void sigLivePlayerSpeedMenuClicked(int nMenuId, const QString& strText);
    void sigLivePlayerQualityMenuClicked(int nMenuId, const QString& strText);
    void sigMultiCameraEnabled(bool enabled);

public slots:
    void onSlotMoreMenuClicked(QAction* pAction);
    void onSlotDeviceMenuClicked(QAction* pAction);
    void onSlotShareMoreMenuClicked(QAction* pAction);
    void onSlotVideoQualityMenuClicked(QAction* pAction);
    void onSlotVideoSpeedMenuClicked(QAction* pAction);
    void onExternalVideoCaptureStateChanged(QString cameraGuid, int state);

private:
    // Host-only commands are refused for a local user who is not host.
    bool mayRun(int id, const QString& userId);
    QString deviceText(const MenuDevice& device, bool audioMenu) const;
    void connectDeviceMenu(CustomMenu* menu, QWidget* parent);
    void addDeviceEntries(CustomMenu* menu, QWidget* parent, const QList<MenuDevice>& list, int id,
                          const QString& position, bool audioMenu);
    void placeBelowWhenAboveScreen(QPoint& at, QPoint point, QToolButton* button, CustomMenu* menu,
                                   Qt::Alignment alignment);

    void popupBarMenu(CustomMenu* menu, QWidget* widget, QToolButton* button, QPoint point, bool above,
                      bool screenTopFallback, bool aboutTo);

    std::shared_ptr<MenuRoad> m_road;
    std::mutex m_deviceLock;
    QList<QString> m_selectedCameras;
};

// Counts the real devices of a list: the "default" placeholder the setting service may add stands
// for one of the others and counts as none.
int realDeviceCount(const QList<MenuDevice>& list);

MeetingMenuManager* installMenuManager();
