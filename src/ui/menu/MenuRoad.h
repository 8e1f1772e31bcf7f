#pragma once

// What the menus need of the meeting: participant records, the room and the local role, the
// device lists, and the commands their entries carry out. The default goes to the conference
// manager, the setting service and the UI hubs; tests give fakes.

#include <QList>
#include <QMap>
#include <QString>
#include <memory>
#include <optional>

#include "ToolsList.h"

class QWidget;

struct MenuUser {
    QString id, name;
    bool host = false, self = false, audioMuted = false, videoOn = false, handUp = false, sip = false,
         onStage = false, authorized = false;
    int reward = 0;
};

struct MenuDevice {
    QString id, name;
    bool selected = false;
};

// What the toolbar menus read at each opening.
struct MenuState {
    bool pluginMode = false, selfSharing = false, multiRoomSupported = false, dualScreen = false,
         mainFullScreen = false, inBreakout = false, localRecordEnabled = false, cloudRecordEnabled = false,
         cloudRecording = false, recordPaused = false, invitationEnabled = false, avCallEnabled = false,
         noteTool = false, canShowLiveControl = false, canStartLive = false, living = false, liveWithBoard = false;
    int localRecordStatus = 1;  // 1: not recording
    int recordPrivilege = 0;
    bool canFeedback = false;  // the tenant allows feedback
    QString admissionBadge, chatBadge, feedbackUrl;
};

struct ToolRegistry {
    bool toolBoxEnabled = false;
    QMap<QString, ToolConfig> plugins;  // loaded plug-in libraries
    QMap<QString, ToolConfig> customs;  // tools of types 2 to 4
    QString iconsFolder;                // where downloaded tool icons are cached
};

class MenuRoad {
public:
    virtual ToolRegistry tools() = 0;
    virtual MenuState menuState() = 0;
    // Opens a tool of the tool panel; false without one.
    virtual bool openTool(const QString& toolId) = 0;
    virtual ~MenuRoad() = default;

    virtual std::optional<MenuUser> user(const QString& userId) = 0;
    virtual std::optional<MenuUser> self() = 0;
    virtual int roomMode() = 0;
    virtual bool isMeHost() = 0;
    virtual bool isMeetingStageEnabled() = 0;
    virtual bool isBrushEnabledWithAuthorize() = 0;
    virtual bool canFullscreenProjector() = 0;
    virtual bool isMeetingModuleValid(int module) = 0;
    virtual bool isMultiCamerasEnabled() = 0;
    virtual bool isHowlingDetectorEnabled() = 0;
    // The resource path of a skin icon key.
    virtual QString iconPath(const QString& key) = 0;

    // Device lists; none when the setting service or its settings are missing.
    virtual std::optional<QList<MenuDevice>> speakers() = 0;
    virtual std::optional<QList<MenuDevice>> microphones() = 0;
    virtual std::optional<QList<MenuDevice>> cameras() = 0;

    // Conference commands.
    virtual void controlUserDevice(const QString& userId, int deviceType, bool mute) = 0;
    virtual void raiseUserHand(const QString& userId, bool raise) = 0;
    // Asks with the removal dialog, then removes the user.
    virtual void kickout(QWidget* parent, const QString& userId) = 0;
    virtual bool hasModalWindow() = 0;
    virtual bool shouldStopLiveBeforeSetHost() = 0;
    virtual bool isInLiving() = 0;
    virtual bool askStopLive() = 0;
    virtual void stopLive() = 0;
    virtual void changeHost(const QString& userId) = 0;
    virtual void authorize(const QString& userId, bool authorized) = 0;
    virtual void reward(const QString& userId, int value) = 0;
    virtual void downstage(const QString& userId) = 0;
    virtual void downstageAll() = 0;
    virtual void muteUserChat(const QString& userId, bool mute) = 0;
    virtual void setLocalRecordPrivilege(int privilege) = 0;
    // Ids 16 to 21: pause, resume, complete, single stream, multi stream, cloud.
    virtual void recordCommand(int id) = 0;
    virtual void setLiveWithBoard(bool withBoard) = 0;
    virtual void resetAllFreeLayoutVideos() = 0;
    virtual void showUserSelector() = 0;
    virtual void switchDisplayMode(int mode) = 0;
    virtual void invitationAnalytics(const QString& type) = 0;
    virtual void clearChatBadge() = 0;

    // Devices.
    virtual void setVideoDevice(const QString& deviceId) = 0;
    virtual void setPlaybackDevice(const QString& deviceId) = 0;
    virtual void setRecordingDevice(const QString& deviceId) = 0;
    virtual void startMultiCameras(const QString& deviceId) = 0;
    virtual void stopMultiCameras(const QString& deviceId) = 0;
    virtual void muteLocalMicrophone(bool mute) = 0;
    // Turns beauty and background replacement off; true when one of them was on.
    virtual bool turnOffCameraEffects() = 0;
    virtual void deviceAnalytics(const QString& event, const QString& deviceId, const QString& position,
                                 int status) = 0;

    virtual void log(int level, const QString& text) = 0;
};

std::shared_ptr<MenuRoad> makeDefaultMenuRoad();
