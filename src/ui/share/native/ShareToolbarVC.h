#pragma once

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>

class QLabel;
class ZUVFlatButton;
namespace zuv::rtc::canvas {
class ZUVRTCMicView;
}

// The sharer's floating toolbar panel (top-most, frameless, not activating): an information strip
// (share icon, hint, microphone level, recording and live marks, stop button) above a white row of
// buttons, and the meeting state they show. Its computer-sound control holds the checks before
// computer sound may start, the alerts at each refusal, starting and ending it in the conference,
// following the state the conference reports, and the swap of the microphone and computer-audio
// buttons.
class ShareToolbarVC : public QWidget {
    Q_OBJECT
public:
    // Shows an alert over the toolbar; the completion gets whether the first button was chosen.
    using AlertPresenter =
        std::function<void(QWidget* over, const QString& message, const QStringList& buttons, std::function<void(bool)>)>;
    static void setAlertPresenter(AlertPresenter presenter);
    // Mutes the microphone at the audio device again after computer sound ended; runs off the
    // main thread. Unset: logged only.
    static void setMicrophoneMuter(std::function<void()> muter);

    using MicView = zuv::rtc::canvas::ZUVRTCMicView;
    static constexpr int kWidth = 720;
    static constexpr int kHeight = 72;

    explicit ShareToolbarVC(QWidget* parent = nullptr);

    void updateInfo();
    void updateMemberCount();
    void updateAudioState(bool muted);
    void updateAudioVolumn(int level);
    void updateVideoState(bool off);
    void updatePauseStatus(bool paused);
    void updateShareState();
    void p_updateHintInfo();
    void updateRecordingState(bool recording);
    // While the link is down the strip says so: the meeting window, which would, is hidden.
    void updateReconnecting(bool reconnecting);
    void updateLivingState(bool live);
    void p_updateRecordviewAndLiveviewConstraint();
    // The icon of a tool: our per-user icon folder first, else the bundled plug-in icons. A name
    // that could leave the folder ('/', '\', "..") gives no path.
    static QString p_iconPath(const QString& fileName);
    // A null image for an invalid one (logged).
    static QImage p_imageResize(const QImage& image, QSize newSize);

    void desktopAudioClicked(QObject* sender = nullptr);
    // The share is over: its open alerts close unconfirmed, and an answer still on its way (an
    // alert, the microphone permission) starts no computer sound after it.
    void shareEnded();
    void startDesktopAudio();
    void endDesktopAudio();
    void updateDesktopAudioState(bool on);
    void updatePCAudioConnected(bool connected);
    void p_updateDesktopAudioState();
    // Collapses to the information strip 3 s later; a new start replaces the pending one.
    void p_startAutohideTimer();
    void autoHideFired();
    void uncollapse();
    void updateCollapseState();
    // Expands when the pointer (in this view's coordinates) is over the information strip.
    void p_wheatherShowButtonContainer(QPoint pointer);
    void p_updateFrame();
    // Pushes the dragged panel back inside its screen and below the menu bar.
    void clampAfterDrag();
    // Whether the panel sits in the upper half of its screen, so menus open downwards.
    bool p_isInUpper() const;
    // The height of the desktop's menu bar at the top of the screen; none here.
    static int menuBarHeight() { return 0; }
    QTimer autoCollapseTimer;

    // What the controls and menu rows do.
    void audioBtnClicked();
    void pcAudioBtnClicked();
    void audioSelectBtnClicked();
    void videoBtnClicked();
    void videoSelectBtnClicked();
    void shareStatusBtnClicked();
    void stopShareClicked();
    void participantBtnClicked();
    void recordBtnClicked();
    void recordMoreClicked();
    void moreBtnClicked();
    // The tools this user may open here, through the meeting's tool list.
    void applicationBtnClicked();
    void chatClicked();
    void invitationClicked();
    void applyJoinClicked();
    void startLiveClicked();
    void stopLiveClicked();
    void settingClicked();
    void exitClicked();
    void notesClicked();
    void resumeRecordClicked();
    void pauseRecordClicked();
    void completeRecordClicked();
    void singleRecordClicked();
    void multiRecordClicked();
    void cloudRecordClicked();
    void changeLocalRecordPermissionsToOnlyHost();
    void changeLocalRecordPermissionsToAll();
    // The More menu for the meeting as it is now; none without the own participant record.
    class QMenu* buildMoreMenu();
    // Where a menu of the given height opens from an anchor button: downwards from the panel's lower
    // edge in the upper half of the screen, else with its lower edge on the button row's top.
    QPoint menuPoint(QWidget* anchor, int menuHeight) const;
    // The More menu last opened, while it is open.
    QPointer<class QMenu> moreMenu;

    bool isDesktopAudioOn = false;
    bool isVideoOn = false;
    bool isRecording = false;
    bool stopBecauseInvalid = false;
    bool isReconnecting = false;
    bool isCollapsed = false;
    unsigned shareWid = 0;
    QRect windowPosition;
    QColor infoColor;
    // The gap the strip keeps for the recording and live marks.
    int recordViewRC = -8;
    bool shouldStartDesktopAudioWhileResumeShare = false;
    bool isShareOn = true;
    bool isAudioOn = false;
    bool isShowingAlert = false;
    int autohideStarts = 0;
    // Counts the shares this toolbar served; an answer given for an earlier one is dropped.
    int shareRound = 0;

    ZUVFlatButton *pcAudioBtn = nullptr, *audioBtn = nullptr, *audioSelectBtn = nullptr, *videoBtn = nullptr,
                  *videoSelectBtn = nullptr, *shareStatusBtn = nullptr, *participantBtn = nullptr,
                  *recordBtn = nullptr, *recordMoreBtn = nullptr, *desktopAudioBtn = nullptr,
                  *applicationBtn = nullptr, *moreBtn = nullptr, *stopShareBtn = nullptr;
    QLabel *infoLabel = nullptr, *infoIcon = nullptr, *liveView = nullptr;
    QWidget *btnContainer = nullptr, *infoContainer = nullptr, *recordingView = nullptr;
    MicView *micView = nullptr, *micViewInButton = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyStripColour(const QColor& colour);
    static QColor pausedStripColour();
    QPoint m_dragOffset;
    bool m_dragging = false;
    class QSpacerItem* m_marksGap = nullptr;
    ZUVFlatButton* makeButton(const char* name, bool tint, const QString& title, const char* image);
    // A button's title, the button at least as wide as it (the member count and the pause and
    // record states change the titles after the row is laid out).
    static void setTitle(ZUVFlatButton* button, const QString& title);
    void showAlert(const QString& message, const QStringList& buttons, std::function<void(bool)> done,
                   bool restartAutohide);
};
