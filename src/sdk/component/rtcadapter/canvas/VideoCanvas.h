#pragma once

// The native content of one video tile: the render view with its overlays (avatar, info bar with host
// mark, microphone level and name, reward badge, share-paused hint, raised hand, frame-stuck spinner)
// inside the tile widget the UI hands down. A widget library: only the UI side links it.

#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <mutex>
#include <string>

#include "ViewFrameSink.h"
#include "rtc/video/view/RTCVideoView.h"
#include "rtcadapter/engineapi/ZuvRtcEngine.h"

namespace zuv::rtc::canvas {

// "images/Host" -> Resources/images/Host.png when shipped, else the drawn image of that name.
QPixmap bundleImage(const QString& name);

class ZUVRTCMicView : public QWidget {
    Q_OBJECT
public:
    explicit ZUVRTCMicView(QWidget* parent = nullptr);
    void setIsMicOpen(bool open);
    bool isMicOpen() const { return m_open; }
    void setVolumn(int level);
    int volumn() const { return m_level; }
    void setOnImage(const QPixmap& image) { m_on = image; }
    void setOffImage(const QPixmap& image) { m_off = image; }
    void setAnimationOrigin(QPointF origin) { m_origin = origin; }
    void setAnimationWidth(double width) { m_width = width; }
    void setAnimationHeight(double height) { m_height = height; }
    QWidget* levelBar() const { return m_bar; }

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    QLabel* m_image;
    QWidget* m_bar;
    QPixmap m_on, m_off;
    bool m_open = false;
    int m_level = 0;
    QPointF m_origin{4, 5};
    double m_width = 8, m_height = 0;
};

class ZUVRTCVideoInfoView : public QWidget {
    Q_OBJECT
public:
    explicit ZUVRTCVideoInfoView(QWidget* parent = nullptr);
    void updateName(const QString& name);
    void setMicMute(bool muted);
    void setAudioVolume(int level);
    void setHostIdentify(bool host);
    bool hostShown() const { return !m_host->isHidden(); }
    QLabel* nameLabel() const { return m_name; }
    QLabel* shareImage() const { return m_share; }
    ZUVRTCMicView* micView() const { return m_mic; }

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void relayout();
    QLabel* m_host;
    QLabel* m_share;
    ZUVRTCMicView* m_mic;
    QLabel* m_name;
};

// A circle of dots turning while video frames stop arriving.
class Spinner : public QWidget {
    Q_OBJECT
public:
    explicit Spinner(QWidget* parent = nullptr);
    void start();
    void stop();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QTimer m_timer;
    int m_step = 0;
};

// Mouse entry and exit over the tile, posted to the tile widget as events 1000 and 65535. The
// widget is held itself, never by its window id: asking a tile for one makes it and every widget
// above it native windows of the X server, which show black in a see-through window (the float
// window's thumbnails).
class TrackingView : public QObject {
    Q_OBJECT
public:
    static constexpr int kEnterEvent = 1000;
    static constexpr int kLeaveEvent = 65535;
    TrackingView(QWidget* watched, QWidget* dest);
    void setDestWidget(quint64 id) { m_dest = QWidget::find(static_cast<WId>(id)); }

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    QPointer<QWidget> m_dest;
};

class ZUVRTCVideoCanvas : public QObject, public RTCVideoViewDelegate {
    Q_OBJECT
public:
    ZUVRTCVideoCanvas(QWidget* parentWnd, bool isMain);
    ~ZUVRTCVideoCanvas() override;

    void subscribe(const std::string& userId, const std::string& streamId);
    void unsubscribe();
    void updateName(const QString& name);
    void setIsSelf(bool self);
    // The local camera is drawn mirrored on the user's own tile while the class-wide switch is on;
    // a shared screen never is.
    void updateMirror();
    void setMicMute(bool muted)
    {
        if (m_info) m_info->setMicMute(muted);
    }
    void setAudioVolume(int level)
    {
        if (m_info) m_info->setAudioVolume(level);
    }
    void setHostIdentify(bool host);
    void setIsMain(bool main) { m_isMain = main; }
    bool isMain() const { return m_isMain; }
    void updateReward(bool show, long long count);
    void updateIsSharing(bool sharing, const QString& name);
    void updateShareStatus(bool paused);
    void setHandup(bool raised);
    virtual void showAvatar(bool show);
    void updateAvatar();
    void resetAvatar();
    void frameChanged();

    void videoViewDidChangeVideoSize(RTCVideoView*, QSize) override {}
    void frameStucked(bool stuck) override;
    void videoViewWillBeDestroyed(RTCVideoView* view) override;

    std::string userId() const;
    std::string divId() const;
    QWidget* view() const { return m_view; }
    RTCVideoView* renderView() const { return m_render; }
    QLabel* avatar() const { return m_avatar; }
    bool avatarIsDefault() const { return m_avatarDefault; }
    ZUVRTCVideoInfoView* infoView() const { return m_info; }
    QWidget* rewardView() const { return m_reward; }
    QLabel* rewardLabel() const { return m_rewardLabel; }
    QLabel* sharePausedHint() const { return m_hint; }
    QLabel* handup() const { return m_hand; }
    Spinner* spinner() const { return m_spin; }
    bool spinnerShown() const { return m_spin && m_spin->parentWidget() != nullptr; }

    // The thumbnail of an account: <app data>/thumb/<text before the first "-">, or empty when the id
    // has no "-" or its account part could leave the folder.
    static QString thumbnailPath(const std::string& userId);
    // The overlay's width for a name: text + microphone (20) + host mark (20 while shown) + 8.
    static int infoWidth(const QString& name, bool hostShown, int viewWidth);

protected:
    bool eventFilter(QObject* object, QEvent* event) override;
    void placeRenderedContent();  // the render view's own place in the tile
    std::shared_ptr<zuv::media::VideoSinkInterface> sink() const;
    virtual void layoutChildren();

    // Shared with the tasks on "engine.working"; they may outlive the canvas.
    struct Subscription {
        std::mutex mutex;
        std::string userId, divId;
        std::weak_ptr<engine::IRtcStream> stream;
    };

    QPointer<QWidget> m_view;
    bool m_isMain;
    bool m_isSelf = false;
    bool m_isSharing = false;
    bool m_showsScreen = false;  // the attached stream is a screen share
    RTCVideoView* m_render = nullptr;
    // Children of the tile: a tile that goes before the canvas takes them along.
    QPointer<QLabel> m_avatar;
    bool m_avatarDefault = true;
    QPointer<ZUVRTCVideoInfoView> m_info;
    QPointer<QWidget> m_reward;
    QPointer<QLabel> m_rewardLabel;
    QPointer<QLabel> m_hint;
    QPointer<QLabel> m_hand;
    // Owned; parented to the view only while shown, so a tile that goes first takes it along.
    QPointer<Spinner> m_spin;
    TrackingView* m_tracking = nullptr;
    std::shared_ptr<Subscription> m_sub = std::make_shared<Subscription>();
    std::shared_ptr<ViewFrameSink> m_sink;  // frames reach the view only while the canvas lives
    int m_avatarToken = 0;
};

}  // namespace zuv::rtc::canvas
