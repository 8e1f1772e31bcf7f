#pragma once

// An ordinary video tile: the render element of the RTC adapter (a widget painting frames) with
// the name bar over it. The tile follows one registry record: it attaches itself to the record so
// that the record's subscription follows the tile's visibility, and picks the remote stream type
// one second after its stream or size last changed.

#include <QPointer>
#include <functional>
#include <memory>

#include "IVideoContainer.h"
#include "UserVideoManager.h"

namespace ZUVSDK {
class IVideoRenderElement;
class INormalVideoRenderElement;
}  // namespace ZUVSDK

class QLabel;
class AvatarLabel;
class QPushButton;
class ZUVMovieButton;
class QTimer;
class RewardsOnVideo;
class VideoLabelView;

// Makes and destroys render elements bound to a host widget; the default goes through the
// conference manager and the RTC adapter.
struct VideoElementFactory {
    std::function<ZUVSDK::IVideoRenderElement*(int type, QWidget* host)> create;
    std::function<void(ZUVSDK::IVideoRenderElement*)> destroy;
    std::function<void(const QString& uid, const QString& streamId, int type, int w, int h)> setStreamType;
    std::function<bool(const QString& uid)> isSelf;
    static VideoElementFactory& current();
};

// What a tile's clicks and drags depend on; the default asks the conference manager.
struct TileFacts {
    std::function<int()> roomMode;
    std::function<bool()> isMeHost;
    std::function<int()> productType;
    std::function<bool()> canFullscreenProjector;
    std::function<bool(const QString& uid)> isMySelf;
    // Opens the tile's more menu (the share menu for a share tile) at the anchor; installed by the
    // menu layer, nothing until then.
    std::function<void(QWidget* tile, bool share, const QString& streamId, const QString& uid, QPushButton* button,
                       QPoint anchor)>
        showMoreMenu;
    // A calling placeholder's button calls the user again unless the meeting is full.
    std::function<bool()> isMemberFull;
    std::function<void(qint64 ucUid)> inviteAgain;
    std::function<bool(const QString& uid)> isUserHost;
    // The suffix after a name: "(me)" on the local user's own tile (not for product type 1).
    std::function<QString(bool self)> roleText;
    static TileFacts& current();
};

// Avatar edge for a tile `h` pixels high.
int tileAvatarSize(int h);
// Remote stream for a tile of w x h: 1 (low) below 400 pixels in either direction, else 0 (high).
int tileStreamType(int w, int h);

class VideoContainer : public IVideoContainer {
    Q_OBJECT
public:
    explicit VideoContainer(int elementType = 3, QWidget* parent = nullptr);
    ~VideoContainer() override;

    void setPos(const QRect& rect) override;
    QString userId() const override { return m_uid; }
    QString deviceId() const override { return m_streamId; }

    // Shows the record; attaches the tile to it.
    void subscribe(const UserVideoPtr& record);
    // Gives the record back and empties the tile.
    void detachVideo();
    // Empties the tile: avatar look, controls hidden, marks and flags cleared; the stream id stays.
    void resetView();
    // A share shown as a gallery tile reads "paused" for status 7.
    void updateShareStatus(int status);
    void onUserNameChanged(const QString& uid, const QString& name);
    void onUserAudioStatusChange(const QString& uid, bool muted);
    void onUserVideoStatusChange(const QString& uid, const QString& deviceId, bool muted);
    void onLowOrRaiseHandStatusChanged(const QString& uid, bool lowered, bool byOther);
    // The host changed: the tile shows whether its own user is host now.
    void onHostChangeNotification(const QString& uid);
    void onAudioVolumeIndication(const QString& uid, unsigned int volume);
    // The speakers now talking, first the loudest: the tile's speaking mark follows its user.
    void onUserTalkingStatusChange(const QStringList& speakers);
    // 0 not speaking, 1 speaking, 2 no mark; the border is re-polished only on a change.
    void setSpeaking(int mark);
    void enableSpeakingMark(bool enable);
    QString speakingMark() const;
    bool handRaised() const { return m_handUp; }

    // The calling placeholder of an invited user: 1 busy, 2 rejected, 3 no answer, else calling.
    void setUserInfo(const QString& name, const QString& avatarUrl);
    void updateInviteStatus(int status);
    // The name bar's network bars.
    void setNetworkStatus(int quality);
    // Shown or hidden by the layouts; a shown tile of a class shows its user's reward.
    void setViewVisible(bool visible);
    bool viewVisible() const { return m_bViewVisible; }
    // The element takes the stream again (both ids set).
    void resubscribe();
    // Reward and authorisation marks: never for a host, only in a class.
    void setRewardEnabled(bool enabled);
    void updateReward(bool show, int count);
    void setAuthorized(bool authorized);
    void updateToolsVisible();
    void setNameLabelAvailable(bool available);
    // The caption over the avatar while the user is on a phone call.
    void setPhoneCallStatus(bool inCall);
    QLabel* shareStatusLabel() const { return m_shareStatus; }
    bool isInvitePlaceholder() const { return m_bIsInvite; }
    ZUVMovieButton* inviteButton() const { return m_btnInviteStatus; }

    // The video pane's handle: the render element is bound to the tile itself and fills it, so the
    // registry, the pool and the element all know the tile by this one handle.
    quint64 getRendView() const { return renderHandle(this); }
    quint64 viewId() const { return getRendView(); }
    ZUVSDK::IVideoRenderElement* element() const { return m_element; }
    VideoLabelView* label() const { return m_label; }
    AvatarLabel* avatar() const { return m_avatar; }
    RewardsOnVideo* rewards() const { return m_rewards; }
    bool isShowingAvatar() const { return m_avatarShown; }
    // The tile's sort key: hosts and the local user first, a share 0, an invited or unknown user
    // after everybody who joined.
    qint64 joinTime() const { return m_joinTime; }
    // A share tile's caption with its sharer's name, made ready but not shown.
    void updateShareLabel();
    QString shareCaption() const { return m_shareCaption; }
    bool m_bLayered = false;
    bool m_bIsShareVideo = false;

    // Test seam: picks the stream type now, as the timer would.
    void chooseStreamType();

    // Clicks, drags and the layer look. A press sequence is counted for 300 ms, then dispatched.
    void dispatchClicks();
    void mouseSingleClicked();
    void mouseDoubleClicked();
    void changeLayerStatus(bool layered, const QString& layerType, QPoint pos);
    void moveToOrginalPos();
    void setLayerStatus(bool layered);
    bool canDrag() const { return m_bCanDrag; }
    // Whether a drag may pull the tile out of the strip; a tile in a camera window is moved by it.
    void setCanDrag(bool canDrag) { m_bCanDrag = canDrag; }
    bool isDragging() const { return m_bDragging; }
    bool speakingMarkEnabled() const { return m_bSpeakingMarkEnabled; }
    QWidget* borderFrame() const { return m_borderFrame; }
    QTimer* clickTimer() const { return m_clickTimer; }
    // The more button: shown on hover where the user may act on this tile.
    void mouseEnterTriggered();
    void setBtnMoreAvailable(bool available);
    QPushButton* moreButton() const { return m_btnMore; }
    bool m_bIsHost = false;

public slots:
    void onSlotDragUp();
    void on_slot_rewardChanged(const QString& uid, int count);
    void on_btnVideoMore_clicked();
    void onSlotMenuAboutToHide();
    void on_btnInviteStatus_clicked();

signals:
    void closed();
    void sigVideoStatus(bool videoOff);
    void sigViewClicked(const QString& uid, const QString& streamId, bool share);
    void sigViewLayered(bool layered, const QString& uid, const QString& streamId, const QString& layerType,
                        QPoint pos);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void showAvatar(bool avatar);
    // The name and its role suffix, on the name bar and on the render element.
    void updateNameLabel(const QString& name, bool self);
    void showHandUp(bool raised);
    void moveWidget(QMouseEvent* event);
    void layoutChildren();
    void onVideoStatus(bool videoOff);
    qint64 placeholderJoinTime() const;

    ZUVSDK::IVideoRenderElement* m_element = nullptr;
    QWidget* m_elementWidget = nullptr;
    AvatarLabel* m_avatar = nullptr;
    VideoLabelView* m_label = nullptr;
    QLabel* m_shareStatus = nullptr;
    RewardsOnVideo* m_rewards = nullptr;
    QTimer* m_streamTypeTimer = nullptr;
    UserVideoPtr m_record;
    QString m_uid;
    QString m_streamId;
    bool m_videoOff = true;
    bool m_avatarShown = true;
    QWidget* m_borderFrame = nullptr;
    QTimer* m_clickTimer = nullptr;
    int m_clickCount = 0;
    QPoint m_pressPos;
    QRect m_posRect;
    bool m_bCanDrag = false;
    bool m_bDragging = false;
    bool m_bSpeakingMarkEnabled = true;
    bool m_bMoreAvailable = true;
    QPushButton* m_btnMore = nullptr;
    QPushButton* m_btnHandup = nullptr;
    ZUVMovieButton* m_btnInviteStatus = nullptr;
    QString m_userName;
    bool m_bIsInvite = false;
    bool m_handUp = false;
    bool m_bViewVisible = false;
    bool m_bNameLabelAvailable = true;
    qint64 m_joinTime = 0;
    QString m_shareCaption;
};
