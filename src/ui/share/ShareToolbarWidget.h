#pragma once

#include <QRect>
#include <QTimer>

#include "base/ZUVWidgetExt.h"

class IconButton;
class QFrame;
class QLabel;
class QToolButton;
class ZUVAduioLabel;
class ZUVMenuButton;

// The sharer's toolbar: a status strip (pause text, microphone level, recording and live marks,
// stop) above a row of tool buttons. Frameless, top-most, translucent; one per meeting, made hidden
// by the share manager. The button row hides after 6 s without the mouse (mini mode) unless a menu
// of it is open. State it shows is also relayed to the native share toolbar.
class ShareToolbarWidget : public ZUVWidgetExt {
    Q_OBJECT
public:
    explicit ShareToolbarWidget(QWidget* parent = nullptr);
    ~ShareToolbarWidget() override;

    Q_INVOKABLE void setMicophoneMute(bool muted);
    void setCameraMute(bool muted);
    void setRecordingState(bool recording);
    Q_INVOKABLE void updateShareStatus(bool paused);
    void updateInfoFrameStyle();
    Q_INVOKABLE void updateMemberCount();
    void updateConferenceId();
    void setAnnotateEnabled(bool enabled);
    void resetToolbar();
    void setParentRect(const QRect& area);
    void showToolbar();

    QTimer* autoHideTimer() { return &m_autoHide; }
    bool menuShowing() const { return m_menuShowing; }

    // The form, by object name.
    QFrame *bottomFrame = nullptr, *meetingInfoFrame = nullptr, *topFrame = nullptr, *frameAudio = nullptr;
    QLabel *labelShareIcon = nullptr, *labPause = nullptr, *labelRecord = nullptr, *labelLive = nullptr;
    ZUVAduioLabel* labelAudio = nullptr;
    QToolButton *toolButtonShareStop = nullptr, *toolButtonSelectAudio = nullptr, *toolButtonSpeaker = nullptr,
                *toolButtonNewShare = nullptr, *toolButtonSharePause = nullptr, *toolButtonSharePCAudio = nullptr,
                *toolButtonMember = nullptr, *toolButtonApps = nullptr, *toolButtonViewWhiteboard = nullptr,
                *toolButtonTagging = nullptr;
    ZUVMenuButton *toolButtonAudio = nullptr, *toolButtonCamera = nullptr, *toolButtonRecord = nullptr;
    IconButton* toolButtonMore = nullptr;

signals:
    void sigPauseSharing(bool pause);

public slots:
    void on_slot_updatePos(QRect area);
    void on_slot_timeout_autoHide();
    void onSlotMenuAboutToShow();
    void onSlotMenuAboutToHide();
    void onSlotSpeakerMuteChanged(bool muted);
    void onUserRoleChanged(QString role);
    void onLocalVideoStatusChanged(bool cameraOff);
    void onAudioVolumeIndication(QString userId, unsigned volume, int);
    void onUserAudioStatusChanged(QString userId, bool muted, bool, bool);
    // The host sees raised hands while sharing, on this widget when shown and always on the
    // native panel, which the user sees while this widget stays hidden.
    void onUserHandStatusChanged(QString userId, bool lowered);
    void onPCSoundStatusChanged(bool on);
    void onLiveStatusChanged(int status);
    void onPCAudioConnected();
    void onPCAudioDisconnected();

    void on_toolButtonAudio_clicked();
    void on_toolButtonAudioSetting_clicked(QPoint p);
    void on_toolButtonCamera_clicked();
    void on_toolButtonVideoSetting_clicked(QPoint p);
    void on_toolButtonSpeaker_clicked(bool checked);
    void on_toolButtonSelectAudio_clicked();
    void on_toolButtonNewShare_clicked();
    void on_toolButtonSharePause_clicked();
    void on_toolButtonShareStop_clicked();
    void on_toolButtonMember_clicked();
    void on_toolButtonApps_clicked();
    void on_toolButtonMore_clicked();
    void on_toolButtonRecord_clicked();
    void on_toolButtonRecordSetting_clicked(QPoint);
    void onSlotRecordStatusChanged();
    void onRefreshChatUnreadBadge(const QString& text);
    void on_sig_updateApplyJoinBadge(const QString& text);
    void on_toolButtonTagging_clicked();
    void on_toolButtonViewWhiteboard_clicked(bool checked);
    void on_toolButtonSharePCAudio_clicked();
    void on_slot_menuItem_clicked(int id);
    void on_slot_devMenu_clicked(int kind, int index, QString deviceId);
    void on_sig_quitFromSystem();
    void on_btnMoveDown_clicked(bool checked);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The red corner dot of "More": unread chat, else people waiting to be admitted.
    void updateMoreBadge();
    // Pause (16), resume (17) and stop (18) of the own local recording.
    void onRecordMenuItem(int id);
    void buildForm();
    void initWidgets();
    void setStyleProp(QWidget* widget, const char* name, const QVariant& value);

    QTimer m_autoHide;
    bool m_menuShowing = false;
};
