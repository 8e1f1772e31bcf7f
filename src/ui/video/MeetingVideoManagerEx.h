#pragma once

// The meeting window's video manager: it creates the active view (the share tile), the float
// window and the show-gallery button in the left panel's window set, decides which stream the
// active view shows (speaker, pinned participant or another participant's screen share), places
// the active view and the gallery dock by room and layout mode, enters and leaves float mode, and
// keeps the layer list of camera windows from the host's free-layout messages. Main thread.

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "FreeLayoutSync.h"
#include "ILayoutController.h"
#include "LayerList.h"
#include "VideoContainerManager.h"
#include "VideoLayouts.h"

struct LeftPanelViewPrivate;

// The cell of the k-th newest of n camera windows in the layer grid, as fractions of the area.
LayerLayout layerGridCell(int k, int n);
LayerLayout layerLayoutFromJson(const QJsonObject& layout);
QJsonObject layerLayoutToJson(const LayerLayout& layout);
class QToolButton;
class ShareContainer;
class FloatModeView;
class QTimer;
class ToolWidget;

// What the video manager asks of the meeting; the default goes to the conference manager.
struct VideoManagerRoad {
    std::function<int()> roomMode;
    std::function<bool()> isMeHost;
    std::function<bool(const QString& uid)> isUserHost;
    std::function<bool()> isViewOtherSharing;
    std::function<bool()> isSelfSharing;
    // A screen share runs in the meeting, whoever shares.
    std::function<bool()> isMeetingInSharing;
    std::function<bool()> isDualScreenEnabled;
    std::function<bool()> canMinimizeShareView;
    std::function<int()> sharingStatus;
    std::function<QString()> shareHostUserId;
    // The screen track of the participant (a share's owner found by the share's id); nullopt when
    // the participant is unknown.
    std::function<std::optional<QString>(const QString& uid)> screenTrackOf;
    // Whether the current sharer exists and whether it is the local user.
    std::function<std::optional<bool>()> sharerIsSelf;
    std::function<bool(const QString& uid, const QString& streamId)> isSharingStream;
    std::function<QString()> activeSpeaker;
    // The local user's id and external id; nullopt before the local record exists.
    std::function<std::optional<std::pair<QString, QString>>()> myself;
    // Tells the meeting service and the recording layout which stream is in the spotlight.
    std::function<void(const QString& uid, const QString& streamId)> spotlightNotice;
    std::function<void(const QString& uid)> mainSpeakerChanged;
    std::function<void(int level, const QString& text)> log;
    // The current layer type ("grid" or "custom").
    std::function<QString()> layerType;
    std::function<void(bool enable)> setDualScreenEnabled;
    // The meeting window and the window of the second screen (null when absent).
    std::function<QWidget*()> mainWindow;
    std::function<QWidget*()> secondWindow;
    std::function<bool()> isInMeeting;
    // Teaching mode pages by the users on stage while the stage is enabled.
    std::function<bool()> isMeetingStageEnabled;
    // The configured tiles per page of the grid, and storing a new one.
    std::function<int()> gridPerPage;
    std::function<void(int)> setGridPerPage;
    // The most tiles a page of the meeting may hold.
    std::function<int()> meetingPerPage;
    // Makes the window's synchronised-data manager.
    std::function<std::shared_ptr<FreeLayoutSync>()> makeSyncData;
    std::function<bool()> isReconnecting;
    // Tiles a page of the float window, from the meeting.
    std::function<int()> floatPerPage;
    std::function<bool()> supportMultiRoomMode;
    std::function<qint64()> now;  // milliseconds since the epoch
    // Where the cursor is in the meeting window's content widget.
    std::function<QPoint()> cursorInContent;
    std::function<bool(const QString& uid)> isMySelf;
    std::function<void(bool mute)> muteLocalVideo;
};

VideoManagerRoad makeDefaultVideoManagerRoad();

class MeetingVideoManagerEx : public QObject, public ILayoutController {
    Q_OBJECT
public:
    explicit MeetingVideoManagerEx(VideoManagerRoad road = makeDefaultVideoManagerRoad());
    ~MeetingVideoManagerEx() override;

    void init(QWidget* videoArea, LeftPanelViewPrivate* d);
    void createFloatVideoWnd(QWidget* = nullptr);
    void createActiveViewVideo(QWidget* videoArea);
    void createGalleryViewsContainer(QWidget* videoArea);
    // The synchronised-data manager of the window, made when the window set has none.
    void createOperateAreaView(QWidget* = nullptr);
    void reInit();
    void unInit();

    // Placement of the active view and the gallery dock for the panel rectangle.
    void calculateViewsRect();
    // The views placed again; the rectangle is not used (the panel's own is).
    void onResizeEvent(const QRect&) { calculateViewsRect(); }
    // The gallery strip shown or not, here and in the application data.
    void setGalleryViewStatus(bool shown);
    void resetShareViewLayout(bool inViewSharing);
    void updateBtnShowGalleryPos();
    bool needShowGalleryView() const;
    int calculateDockHeight() const;
    // The area tool windows live in; kept for the tool host.
    QRect calculateOperateAreaGeometry();

    // Paging of the gallery, in the order of the user-video registry.
    void calculatePageData();
    void calculateCurrentPageNo(int type);
    void updatePageButtonStatus();
    // Asks for one gallery re-layout 50 ms after the last of a burst of requests.
    void resetGalleryVideoLayout();
    bool isReLayoutPending() const;

    void updateDPIScale(float scale) override;
    void onVideoDockAreaResized(const QRect& rect) override;
    void showGalleryViewVideo(int type) override;
    int getTotalPages() override { return m_nTotalPages; }
    int getCurrPage() override { return m_nCurrPage; }
    int getViewsInPage() override { return m_nViewsInPage; }
    int beginPos() const { return m_nBeginPos; }
    int endPos() const { return m_nEndPos; }
    VideoContainerManager& videoContainerManager() { return m_videoContainerManager; }
    QList<VideoContainer*> videoContainers() const;
    QRect operateArea() const { return m_operateArea; }

    void startPreviewVideo();
    void spotlightVideo(bool, const QString& userId, const QString& streamId, bool byClick);
    void setActivePair(const QString& userId, const QString& streamId);
    void resetActiveViewVideo();
    void setActiveViewVideoVisible(bool visible);
    void setFloatVideoMode(bool enter);
    // Whether the gallery dock is in the float window (float mode): the meeting window's own
    // showing, hiding and placing then leave it alone.
    bool dockFloats() const;
    void setFloatVideoWndVisible(bool visible);
    void setFloatVideoWndPos();
    void setVideoLockStatus(bool lockButtonVisible, bool pinned);

    void onShareStatusChanged(int status, const QString& userId);
    void onMeetingStarted();
    void onMeetingEnded();
    void onVideoLayoutChanged(int mode);
    void onTileClicked(const QString& userId, const QString& streamId, bool isShare);
    // Microphone and camera marks of the participant the active view shows.
    void onUserAudioStatusChange(const QString& userId, bool muted);
    void onUserVideoStatusChange(const QString& userId, const QString& deviceId, bool videoOff);

    // Participants and their cameras: the registry, the gallery (re-laid out only when the page
    // shown changes) and the active view follow.
    void onUserOnline(const QString& userId, const QString& ucUserId);
    // meetingUserId is the roster record's meeting user id and userData its participant record
    // (JSON text, empty when unknown), handed on to the open tools.
    void onUserOffline(const QString& userId, bool keepRegistry = false, const QString& meetingUserId = {},
                       const QString& userData = {});
    // Invited users are kept in the application data's table while they are called.
    void onUserInvited(const QString& ucUserId, const QString& name, const QString& avatarUrl);
    void onInvitedStatusChanged(const QString& userId, int status);
    void onUserVideoAdded(const QString& userId, const QString& streamId);
    void onUserVideoRemoved(const QString& userId, const QString& deviceId, int trackCount);
    void onUserNameChanged(const QString& userId, const QString& name);
    void onUserStageStatusChanged(const QString& userId, bool onStage);
    void onUserRoleChanged(const QString& userId);
    // Passed on to the tiles showing the user.
    void onLowOrRaiseHandStatusChanged(const QString& userId, bool lowered, bool byOther);
    void onUserActiveAudioChange(const QStringList& speakers);
    void onAudioVolumeIndication(const QString& userId, unsigned int volume, int totalVolume);
    void onHostMuteAllAudio(bool muted, bool allowUnmuteBySelf);
    bool isVideoShowing(const QString& userId) const;
    // Whether somebody new in the gallery lands on the page shown.
    bool newcomerIsOnShownPage(const QString& userId) const;

    // A free-layout message that passed the left panel's sender check; only the host's camera
    // windows enter the layer list.
    void onRecvSyncData(const QString& senderId, const QJsonObject& message);
    void onRecvLayerAdded(const QJsonObject& message, const LayerLayout& layout, bool fromHost);
    void onRecvLayerRemoved(const QString& widgetId);

    // The host's layering: a tile goes into a camera window of the layer (six at most, a notice
    // at most once a second) or comes back to the gallery.
    void setVideoVidewLayer(bool layered, const QString& uid, const QString& deviceId, const QString& layerType,
                            QPoint offset);
    void updateViewLayerStatus(bool on, VideoContainer* tile);
    // The tile in the camera window widgetId, made or found through the tool panel; null when no
    // window takes it, and the tile stays in the gallery with its video out of the layer.
    ToolWidget* openCameraWindow(VideoContainer* tile, const UserVideoPtr& video, const QString& widgetId,
                                 const QPoint* pos);
    ToolWidget* addToolWidget(const QString& widgetId, const QString& pluginId, QWidget* content, const QPoint* pos);
    void removeToolWidget(const QString& widgetId);
    void onRecvLayerStarted(const QJsonObject& message);
    void onRecvLayoutChanged(const QJsonObject& message, const QJsonObject& layout);
    // In class the share window goes on top of the other tool windows.
    void raiseShareToolWidget();
    // The tool panel moved or resized a window: a camera window's layer entry takes its layout.
    void onToolWidgetLayoutChanged(ToolWidget* window);
    // The side bar hangs at the right edge, centred between the dock and the bottom bar's rows.
    void updateSideBarPos();

    // The camera windows in a grid: the newest at the top left, three columns from three on.
    void updateToolWidgetsLayout();
    // A participant came back: the layer entry they left marks their video in the layer again.
    void checkUserInLayer(const QString& uid);
    // A participant left: the host drops their entries, everybody else keeps them for their return.
    void removeLayerItemByUid(const QString& uid);
    // The layer empties on a reconnection and on a switch to meeting mode.
    void onMeetingReconnected();
    // Every video leaves the layer; the layer list is kept unless cleared after.
    void onResetAllLayerVideos(bool sendCmd = false, bool resetFlag = true);
    void clearLayerList() { m_layerList.clear(); }
    void syncVideoLayerType(const QString& type);
    void onMeetingModeChanged(int mode);
    // Teaching mode: the camera area shown or hidden, by the host for the class.
    void onRecvVideoAreaEnabled(bool enabled, bool bySelf = false, bool updateBtn = true);

    bool isPinned() const { return m_pinned; }
    const LayerList& layerList() const { return m_layerList; }
    ShareContainer* activeView() const;
    FloatModeView* floatView() const;
    QToolButton* showGalleryButton() const;
    QRect activeRect() const { return m_activeRect; }
    bool isGalleryViewShown() const { return m_bIsGalleryViewShown; }

signals:
    void sgnReLayout();
    void sgnPageBtnStatus(bool previous, bool next);

public slots:
    void updatesize();
    void onReLayoutUserVideo();
    // Camera windows are made again for the layer list (needs the tool-window host).
    void onReLayerAllVideoViews();
    void onUpdateGeometry();
    void onUpdateVisible(bool visible);
    void onActiveVideoUserChanged(const QString& userId);
    // The gallery moves to the second screen in a grid, or comes back to the layout it left.
    void onDualMonitorEnabled(bool enable);
    void onResetAllFreeLayoutVideos();
    // The roster's changes of a participant: the tool panel reads them again; the right to draw
    // shows on the participant's tiles.
    void onUserRewardChanged(const QString& userId, int reward);
    void onUserAuthorizedChanged(const QString& userId, bool value);
    void onUserPhoneCallChanged(const QString& userId, bool inCall);
    // A bad network of our own asks once whether to turn the camera off, unless we said "Ignore"
    // or the camera is off already.
    void onUserNetworkQualityChanged(const QString& userId, int quality);

private:
    void log(int level, const QString& text) const;
    void setLockBtnVisible(bool visible);
    void onShowGalleryClicked(bool checked);

    void setCurrentLayout(int mode);
    VideoContainer* findVideoContainer(const QString& userId, const QString& streamId) const;
    // The first free tile of the list: alive, out of the layer and showing nobody. The argument
    // chooses nothing.
    VideoContainer* findVideoContainer(int) const;

    VideoManagerRoad m_road;
    MeetingLayoutManager m_layoutManager;
    VideoContainerManager m_videoContainerManager;
    QList<QPointer<VideoContainer>> m_videoContainers;
    int m_nTotalPages = 1;
    int m_nCurrPage = 1;
    int m_nViewsInPage = 7;
    VideoViewLayout* m_pCurrLayout = nullptr;
    QTimer* m_pReLayoutTimer = nullptr;
    int m_nBeginPos = 0;
    int m_nEndPos = 0;
    int m_nDockHeight = 0;
    QRect m_operateArea;
    LeftPanelViewPrivate* m_pPrivate = nullptr;
    QPointer<QWidget> m_pVideoArea;
    LayerList m_layerList;
    bool m_bIsGalleryViewShown = true;
    bool m_pinned = false;
    // The host's latest choice of the whiteboard in front, for a share window made after it.
    bool m_screenCastHidden = false;
    QString m_activeUid;
    QString m_activeSid;
    // The record the active view is attached to.
    QWeakPointer<UserVideo> m_activeRecord;
    QRect m_activeRect;
    QPointer<QWidget> m_messageDialog;
    int m_layoutBeforeDual = 1;
};
