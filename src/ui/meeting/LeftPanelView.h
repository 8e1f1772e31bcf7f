#pragma once

// The controller of the content area below the title bar: it creates the video dock area on the
// background widget, receives the SDK's video and synchronised-data events (on the SDK thread,
// continuing on the main thread with copies of the texts) and follows the meeting's life.

#include <QObject>
#include <QPointer>
#include <QRect>
#include <memory>

#include "ISDKMeetingEventWrapper.h"
#include "LeftPanelViewPrivate.h"
#include "MeetingShareManager.h"
#include "MeetingVideoManagerEx.h"
#include "MeetingToolbarManager.h"
#include "VideoDockArea.h"

class MeetingServices;
class QWidget;


class LeftPanelView : public QObject, public ISDKMeetingEventWrapper {
    Q_OBJECT
public:
    LeftPanelView(QWidget* bkWidget, MeetingServices* services);
    ~LeftPanelView() override;

    LeftPanelViewPrivate* d() { return &m_d; }
    MeetingToolbarManager* toolbarManager() { return m_toolbar.get(); }
    MeetingShareManager* shareManager() { return m_share.get(); }
    MeetingVideoManagerEx* videoManager() { return m_video.get(); }
    void setGeometry(int x, int y, int w, int h);
    // The screen's DPI (96 is a scale of 1): bars and video layouts follow it.
    void onDPIChanged(int dpi);
    QRect geometry() const { return m_d.m_rect; }
    void setVisible(bool visible);
    bool isVisible() const { return m_d.m_bVisible; }
    void raise();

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

public slots:
    // A share event from the meeting window: the video layout first, then the managers in order.
    void handleUserShareStatusChanged(int status, const QString& userId);
    void onParticipantInvited(const QString& userId, const QString& name, const QString& avatar);
    void onInvitedStatusChanged(const QString& userId, int status);
    void onUserOnline(const QString& userId);
    void onUserOffline(const QString& userId);
    // Main thread, after the hop.
    void applySnapFile(const QString& senderId, const QString& path);
    void applySyncData(const QString& senderId, const QString& json);

signals:
    void sgnEnterFullscreen(bool);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MeetingServices* m_services;
    LeftPanelViewPrivate m_d;
    std::unique_ptr<MeetingShareManager> m_share;
    std::unique_ptr<MeetingToolbarManager> m_toolbar;
    std::unique_ptr<MeetingVideoManagerEx> m_video;
};
