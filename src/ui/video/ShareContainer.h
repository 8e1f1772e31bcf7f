#pragma once

// The large active view of the meeting area: one tile that renders another participant's screen
// share or, when none is shown, one participant's camera. It keeps no link to the user video
// registry and picks the remote stream by a fixed rule (high 1920x1080 for a camera, low 160x120
// for the stream it leaves). A caption bar floats at the top centre of the background widget while
// another participant's share is shown and offers the zoom of the shared screen.

#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

#include "IVideoContainer.h"

class AvatarLabel;

namespace ZUVSDK {
class IVideoRenderElement;
}

class QFrame;
class QLabel;
class QPushButton;
class QToolButton;
class QAction;
class VideoLabelView;

// What the share tile reads of a participant.
struct ShareParticipant {
    QString userId;
    QString name;
    QString avatarUrl;
    QString meetingUid;
    QString screenTrack;
    bool host = false;
    bool self = false;
    bool hasAudio = false;
    bool audioMuted = true;
};

// What the share tile asks of the meeting; the default goes to the conference manager.
struct ShareTileFacts {
    std::function<std::optional<ShareParticipant>(const QString& uid)> participant;
    std::function<std::optional<ShareParticipant>()> sharingUser;
    std::function<int()> sharingStatus;
    std::function<void(int percent)> setShareVideoScaled;
    std::function<bool()> canFullscreenProjector;
    std::function<QString(bool self)> roleText;
    // Opens the zoom menu of the shared screen; its triggered(QAction*) goes to the bar's
    // onMoreMenuClicked. Installed by the menu layer, nothing until then.
    std::function<void(QWidget* bar, QToolButton* button, QPoint point, int current)> showZoomMenu;
    // A usage event with one number (the analytics wrapper).
    std::function<void(const char* event, const char* key, int value)> usageEvent;
    static ShareTileFacts& current();
};

// The caption over the shown share: "<name> is sharing" and the zoom button.
class ShareLabelView : public QWidget {
    Q_OBJECT
public:
    explicit ShareLabelView(QWidget* parent = nullptr);

    void resetScaleStatus();
    void setShareStatus(int status, const QString& uid, const QString& name);
    void updateUserName(const QString& name);
    void updateUserName(const QString& uid, const QString& name);
    void setZoomBtnEnabled(bool enabled);

    int zoomIndex() const { return m_zoomIndex; }
    int shareStatus() const { return m_shareStatus; }
    QLabel* infoLabel() const { return m_labShareInfo; }
    QToolButton* zoomButton() const { return m_toolButtonZoom; }
    QFrame* line() const { return m_lineA; }
    QFrame* frame() const { return m_frame; }

public slots:
    void on_toolButtonZoom_clicked();
    void onMoreMenuClicked(QAction* action);

private:
    QFrame* m_frame = nullptr;
    QLabel* m_labShareInfo = nullptr;
    QFrame* m_lineA = nullptr;
    QToolButton* m_toolButtonZoom = nullptr;
    int m_shareStatus = 0;
    int m_zoomIndex = 0;
    QString m_uid;
};

class ShareContainer : public IVideoContainer {
    Q_OBJECT
public:
    explicit ShareContainer(int elementType = 2, QWidget* parent = nullptr);
    ~ShareContainer() override;

    void setPos(const QRect&) override {}
    QString userId() const override { return m_uid; }
    QString deviceId() const override { return m_streamId; }

    QString getCurrentRenderUserId() const { return m_uid; }
    QString getCurrentRenderStreamId() const { return m_streamId; }
    void resubscribe() {}
    void subscribe(const QString& uid, const QString& streamId);
    void unsubscribe();
    void setFrameDropEnabled(bool enabled);
    void setRenderDataType(int type);
    void setCurrentRenderUserId(const QString& uid);
    void setCurrentRenderStreamId(const QString& streamId);
    void reset();
    void detachRenderStreamId();
    void setShareVideo(bool share);
    bool isShareVideo() const { return m_bIsShareVideo; }
    void handleShareStatusChanged(int status);
    void updateNameLabel(const QString& name, bool self);
    void onDpiChanged(int dpi);

    // Participant events, passed on by the pool.
    virtual void onHostChangeNotification(const QString& uid);
    virtual void onLowOrRaiseHandStatusChanged(const QString& uid, bool, bool);
    virtual void onUserNameChanged(const QString& uid, const QString& name);
    virtual void onUserAudioStatusChange(const QString& uid, bool, bool, bool);
    virtual void onUserVideoStatusChange(const QString& uid, const QString& deviceId, bool videoOff);
    virtual void onUserTalkingStatusChange();
    virtual void onAudioVolumeIndication(const QString& uid, unsigned int volume, int);

    bool videoOff() const { return m_bVideoOff; }
    // The video manager says whether the stream it binds next has its camera off.
    void setVideoOff(bool off) { m_bVideoOff = off; }
    // 1 video, 2 avatar: the last type given to the element.
    bool showsAvatar() const { return m_avatarShown; }
    ShareLabelView* shareLabel() const { return m_shareLabelView; }
    QPushButton* projectorButton() const { return m_btnProjector; }
    AvatarLabel* avatar() const { return m_iconAvatar; }
    QWidget* videoPane() const { return m_widgetVideo; }
    // The handle of the video pane the render element is bound to.
    quint64 getRendView() const { return renderHandle(m_widgetVideo); }
    ZUVSDK::IVideoRenderElement* element() const { return m_render; }

signals:
    void sigVideoPinned(bool pinned);

public slots:
    void on_btnVideoPin_clicked();
    void on_btnProjector_clicked();
    void on_slot_micDeviceChanged(int value);
    void onSlotStatusChanged(int kind);
    void onNameLabelVisibleChanged(bool) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeShareLabel();
    void subscribeElement();
    void postStatus(int kind);

    bool m_bIsShareVideo = false;
    QFrame* m_borderFrame = nullptr;
    QWidget* m_widgetAvatar = nullptr;
    AvatarLabel* m_iconAvatar = nullptr;
    QWidget* m_widgetVideo = nullptr;
    QPushButton* m_btnProjector = nullptr;
    QPointer<ShareLabelView> m_shareLabelView;
    VideoLabelView* m_videoLabelView = nullptr;
    QString m_uid;
    QString m_streamId;
    bool m_bVideoOff = true;
    bool m_avatarShown = true;
    ZUVSDK::IVideoRenderElement* m_render = nullptr;
    QWidget* m_renderWidget = nullptr;
};

// Avatar edge of the share tile for a tile `h` pixels high.
int shareTileAvatarSize(int h);
// The caption text: a name over 30 characters is cut to 30 and "..." follows.
QString shareCaptionName(const QString& name);
