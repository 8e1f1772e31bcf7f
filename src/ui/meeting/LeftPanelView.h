#pragma once

// The controller of the content area below the title bar: it creates the video dock area on the
// background widget, receives the SDK's video and synchronised-data events (on the SDK thread,
// continuing on the main thread with copies of the texts) and follows the meeting's life.

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSharedPointer>
#include <memory>

#include "ISDKMeetingEventWrapper.h"
#include "LeftPanelViewPrivate.h"
#include "MeetingShareManager.h"
#include "MeetingVideoManagerEx.h"
#include "MeetingToolbarManager.h"
#include "VideoDockArea.h"
#include "util/MeetingSession.h"

class MeetingServices;
class StudentInfo;
struct ApplyUserInfo;
class QWidget;


class LeftPanelView : public QObject, public ISDKMeetingEventWrapper {
    Q_OBJECT
public:
    LeftPanelView(QWidget* bkWidget, MeetingServices* services);
    ~LeftPanelView() override;

    LeftPanelViewPrivate* d() { return &m_d; }
    MeetingToolbarManager* toolbarManager() { return m_toolbar.get(); }
    MeetingVideoManagerEx* videoManager() { return m_video.get(); }
    void setGeometry(int x, int y, int w, int h);
    // The screen's DPI (96 is a scale of 1): bars and video layouts follow it.
    void onDPIChanged(int dpi);
    QRect geometry() const { return m_d.m_rect; }
    void setVisible(bool visible);
    bool isVisible() const { return m_d.m_bVisible; }
    void raise();
    // The window moved (the point is not used).
    void move(const QPoint& point);

    void onMeetingStarted();
    void onMeetingReconnected();
    void hideMeetingViews();
    void handleMeetingLeave();
    void reInit();
    // Breakout rooms: the tool windows close, the bars follow the room.
    void closeAllPluginWidgets();
    void onBreakroomStatusChanged();

    // SDK thread.
    void onUserJoin(std::vector<ZUVSDK::IParticipantInfo*>& list, const wchar_t* userId,
                    const wchar_t* json) override;
    void onUserLeft(std::vector<ZUVSDK::IParticipantInfo*>& list, const wchar_t* userId,
                    const wchar_t* json) override;
    void onUserVideoAvalible(ZUVSDK::IUserVideo* video) override;
    void onUserVideoRemoved(ZUVSDK::IUserVideo* video) override;
    void onSnapFileReceived(const wchar_t* senderId, const wchar_t* snapFile) override;
    void onSyncDataReceived(const wchar_t* senderId, const wchar_t* json) override;
    void onUserAudioStatusChange(const wchar_t* userId, bool muted, bool byHost, bool failed) override;
    void onUserVideoStatusChange(const wchar_t* userId, ZUVSDK::IUserVideo* video) override;
    void onRoomModeChanged(const char* mode, bool forced) override;
    void onActiveVideoUserChanged(const wchar_t* userId) override;
    void onUserRoleChanged(const wchar_t* userId) override;
    void onLowOrRaiseHandStatusChanged(const wchar_t* userId, bool lowered, bool byOther) override;
    void onAudioVolumeIndication(const wchar_t* userId, unsigned int volume, int totalVolume) override;
    void onUserActiveAudioChange(ZUVSDK::IList<wchar_t*>* list) override;

public slots:
    // A share event from the meeting window: the video layout first, then the managers in order.
    // The video area's layout, with the recording following it.
    void changeVideoLayout(int layout);
    // Full screen: the float layout (back to the room's own when leaving), or with no re-layout only
    // the bottom bar, kept in a class.
    void onEnterFullScreenMode(bool enter, bool relayout);
    // The room mode changed: the managers follow, our hand goes down, page windows only in a class.
    void onMeetingModeChanged(int mode);
    // The skin's transparency changed: the bottom bar and the dock area repaint.
    void onTransparenceChanged(bool on);
    bool fullScreenMode() const { return m_bFullScreen; }
    void showBottomToolbar(bool show);
    void handleUserShareStatusChanged(int status, const QString& userId);
    void onParticipantInvited(const QString& userId, const QString& name, const QString& avatar);
    void onInvitedStatusChanged(const QString& userId, int status);
    void onUserOnline(const QString& userId);
    void onUserOffline(const QString& userId, const QString& meetingUserId = {});
    // Main thread, after the hop.
    void applySnapFile(const QString& senderId, const QString& path);
    void applySyncData(const QString& senderId, const QString& json);
    // Names, hands, levels and speakers reach the tiles, the active view and the bars.
    void onNameChangeNotification(const QString& userId, const QString& newName);
    void onHandStatusChangeNotification(const QString& userId, bool lowered, bool byOther);
    void onVolumeIndication(const QString& userId, unsigned int volume, int totalVolume);
    void onSpeakerChanged(const QStringList& speakers, const QString& names);
    // The host asks us to open the microphone or the camera (modal; one of each at a time).
    void on_slot_requestAudioEnabled();
    void on_slot_requestVideoEnabled();
    // On or off stage: the registry, the tiles and, for ourselves, the stage hint.
    void onUserStageStatusChanged(const QString& userId, bool onStage);
    // Arrivals, departures, a new host and the host's mute-all: the bars and the toasts.
    void onUserJoinNotification(const QString& userId, const QString& externalUid, bool notify);
    // `mayHaveMoved`: the breakout rooms are open, so the participant may only have gone to another
    // room; he is not said to have left the meeting.
    void onUserLeaveNotification(const QString& userId, QSharedPointer<StudentInfo> info, bool mayHaveMoved = false);
    void onHostChangeNotification(const QString& userId);
    void onHostMuteAllAudio(bool allMuted, bool second);
    // Someone asks to be admitted: the host hears of it.
    void onApplyJoinRequest(QSharedPointer<ApplyUserInfo> applier);
    // The roster's camera states: ours closed or opened by the host is told (the tiles follow the SDK's).
    void onUserVideoStatusNotification(const QString& userId, const QString& deviceId, bool off, bool byHost);

    // Every toast of the content area: the bottom bar shows; the raise-hand list hangs at the roster button.
    void on_slot_showToastView(int type, const QString& text);

signals:
    void sgnEnterFullscreen(bool);
    void sgnPopupToast(int type, const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    // A request to be admitted, queued to the session it came in.
    void queueApplyJoinRequest(QSharedPointer<ApplyUserInfo> applier);

private:
    // An all-white skin: a class takes the default picture from the skin's folder, a meeting the skin.
    void applyDefaultBackground(bool teaching);
    // Every tile of the pool (shown or free) and the active view get the event.
    template <class Fn>
    void forEachTile(Fn&& fn)
    {
        if (m_video)
            for (VideoContainer* tile : m_video->videoContainerManager().tiles()) fn(tile);
    }

    void connectStagePrompts();
    // The host's requests still open and our own asks to speak: they belong to the session asked in.
    void closeStageRequests();
    // The host closed or opened our microphone: the request goes, a toast tells us.
    void onOwnAudioStatusChanged(bool muted, bool byHost);
    // "teacher" in a class, else "host".
    QString roleWord() const;

    MeetingServices* m_services;
    LeftPanelViewPrivate m_d;
    QPointer<QWidget> m_pAudioRequestDlg;
    QPointer<QWidget> m_pVideoRequestDlg;
    // The record of a participant who left, as the roster had it, until the leave reaches the
    // video area: the open tools are told who left with it.
    QHash<QString, QString> m_leftParticipants;
    template <class F>
    void postToSession(F fn)
    {
        postToSession(this, std::move(fn));
    }

public:
    // Runs `fn` on `context`'s thread unless the meeting was reset meanwhile (MeetingSession).
    template <class F>
    static void postToSession(QObject* context, F fn)
    {
        MeetingSession::post(context, std::move(fn));
    }
    QWidget* audioRequestDialog() const { return m_pAudioRequestDlg; }
    QWidget* videoRequestDialog() const { return m_pVideoRequestDlg; }
    std::unique_ptr<MeetingShareManager> m_share;
    std::unique_ptr<MeetingToolbarManager> m_toolbar;
    std::unique_ptr<MeetingVideoManagerEx> m_video;
    bool m_bFullScreen = false;
};
