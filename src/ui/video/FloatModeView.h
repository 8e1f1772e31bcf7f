/*
 * Holds the state of float mode and the calls that change it. Callers switch the window with
 * enterMode and leaveMode, passing the gallery widget both times, and report speaker, mute and
 * leave events through the other methods and slots. Mode, speaker uid and speaker tile are read
 * back through the inline getters, and sizeChanged carries a rectangle out to listeners.
 */
#pragma once

// The small always-on-top window of float mode: a title bar with the participant count and the
// mode buttons, the line of current speakers and, in the "all" mode, the dock area with the
// thumbnails of the current page. The video manager shows and hides it. Main thread.

#include <QPointer>
#include <QString>

#include "base/ZUVWidgetExt.h"

class ILayoutController;
class QFrame;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class VideoContainer;
class VideoContainerManager;

class FloatModeView : public ZUVWidgetExt {
    Q_OBJECT
public:
    // dpi 0: the screen's.
    explicit FloatModeView(QWidget* parent = nullptr, int dpi = 0);
    ~FloatModeView() override;

    void setVideoViewManager(VideoContainerManager* pool);
    void createActiveSpkView();
    void enterMode(QWidget* gallery);
    void leaveMode(QWidget* gallery);
    void subscribeActiveSpkVideo(const QString& uid);
    void onUserLeft(const QString& uid);
    void onUserVideoRemoved(const QString& uid, const QString& deviceId);
    void resizeView();

    // Has a value outside float mode too: m_mode starts at 2 while m_bInFloatMode starts false, so
    // read it together with inFloatMode().
    int mode() const { return m_mode; }
    bool inFloatMode() const { return m_bInFloatMode; }
    QString speakerUid() const { return m_speakerUid; }
    VideoContainer* activeSpeakerView() const { return m_activeSpkView; }

    ILayoutController* m_layoutController = nullptr;

public slots:
    // Qt's connectSlotsByName matches this on_object_signal spelling at run time, so a rename can
    // cut such a connection without a compile error.
    void on_btnMiniMode_clicked();
    void on_btnAll_clicked();
    void on_toolButtonAudioMute_clicked();
    void onRezieFloatView();
    void onParticipantCountChanged();
    void onSlotSpeakerChanged(const QString& strFirstUid, const QString& names);
    void onUserAudioStatusChanged(const QString& uid, bool muted, bool byHost, bool flag);

signals:
    void sizeChanged(QRect rect);

protected:
    void showEvent(QShowEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildForm();
    void hideTitleWhenLeft();

    // These four and m_dpi have no initializer here, so the constructor has to set them before a
    // size is computed.
    int m_videoHeight;
    int m_talkingHeight;
    int m_titleHeight;
    int m_width;
    bool m_bInFloatMode = false;
    int m_mode = 2;
    // Guarded: it turns null when the tile is deleted elsewhere, so callers of activeSpeakerView()
    // must expect null.
    QPointer<VideoContainer> m_activeSpkView;
    VideoContainerManager* m_videoViewManager = nullptr;
    QString m_speakerUid;
    bool m_bFirstShow = true;
    int m_dpi;

    QWidget* m_contentView = nullptr;
    QWidget* m_titleView = nullptr;
    QFrame* m_talkingFrame = nullptr;
    QToolButton* m_audioMute = nullptr;
    QFrame* m_line = nullptr;
    QLabel* m_labTalking = nullptr;
    QWidget* m_smallActive = nullptr;
    QVBoxLayout* m_activeLayout = nullptr;
    QFrame* m_thumbnails = nullptr;
    QVBoxLayout* m_thumbLayout = nullptr;
    QLabel* m_labTitle = nullptr;
    QPushButton* m_btnMini = nullptr;
    QPushButton* m_btnTalking = nullptr;
    QPushButton* m_btnAll = nullptr;
};
