#pragma once

#include <string>

#include "HubInstance.h"

class VideoContainerManager;

// The meeting window's menus. Installed by the toolbar layer; main thread.
class MenuManager {
public:
    virtual ~MenuManager() = default;

    static MenuManager* getInstance() { return HubInstance<MenuManager>::get(); }
    static void setInstance(MenuManager* hub) { HubInstance<MenuManager>::set(hub); }

    virtual void setMultiCameraStatus(bool on) = 0;
    // The meeting's tile pool, handed over once by the video manager as it starts.
    virtual void setVideoViewManager(VideoContainerManager* pool) { (void)pool; }
    // Hands the host role over, asking first to stop a live stream; false when this manager does not
    // do it, and the caller hands the role over itself.
    virtual bool makeNewHost(const std::wstring& userId)
    {
        (void)userId;
        return false;
    }
};
