#pragma once

#include <QPointer>
#include <QWidget>

#include <cstdint>

class ShareToolbarVC;

// The native share manager: the sharer's toolbar panel and what is shared. Made on first use.
class MacShareManager {
public:
    static MacShareManager* shareInstance();

    ShareToolbarVC* shareToolbarVC();
    QWidget* window() const { return m_window; }
    // Builds the toolbar panel for a screen share; an index beyond the screens drops it.
    void initWindows(int screenIndex);
    // Centred at the bottom of the first screen's free area, refreshed with the meeting's state.
    void showShareToolbar();
    void hideShareToolbar();
    // What a display change does a second later: the expanded toolbar goes back to its place.
    static void displayFollowUp(ShareToolbarVC* toolbar);
    // The host sees who raises a hand while the panel is up.
    void onUserHandStatusChanged(const QString& userId, bool lowered);
    void updatePauseStatus(bool paused);
    // The shared window goes to the toolbar, which pauses by it.
    void setShareWid(std::uint32_t windowId);
    std::uint32_t shareWid() const { return 0; }
    bool recordingState = false;
    bool liveState = false;

private:
    MacShareManager() = default;
    QPointer<QWidget> m_window;
    QPointer<ShareToolbarVC> m_toolbar;
    bool m_hasScreen = false;
};

// The door through which the widget side drives the native share toolbar.
class MeetingShareManagerMac {
public:
    static void setShareScreenIndex(int screenIndex);
    static void setAppShareIndex(unsigned windowId);
    static void showShareToolbarWindow();
    static void hideShareToolbarWindow();
    // byUser false: the shared window left the screen. A pause the user made is never lifted
    // automatically.
    static void pauseShare(bool byUser);
    static void resumeShare(bool byUser);
    static void updateSelfAudioState(bool muted);
    static void updateSelfAudioVolumn(int level);
    static void updateSelfVideoState(bool cameraMuted);
    static void showUserHandStatusChanged(const QString& userId, bool lowered);
    static void updateSharePauseStatus(bool paused);
    static void updateRecordingState(bool recording);
    static void updateMemberCount();
    static void updateLivingState(bool living);
    static void updateReconnecting(bool reconnecting);
    static void updateDesktopAudioState(bool on);
    static void updatePCAudioConnected(bool connected);
    static void startDesktopAudio();
    // The computer's sound goes along with the share now.
    static bool desktopAudioOn();
    static bool pausedByUser();
};
