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
    void showShareToolbar();
    void setShareWid(std::uint32_t windowId) { m_shareWid = windowId; }
    std::uint32_t shareWid() const { return m_shareWid; }

private:
    MacShareManager() = default;
    QPointer<QWidget> m_window;
    QPointer<ShareToolbarVC> m_toolbar;
    std::uint32_t m_shareWid = 0;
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
    static void updateDesktopAudioState(bool on);
    static void updatePCAudioConnected(bool connected);
    static void startDesktopAudio();
    static bool pausedByUser();
};
