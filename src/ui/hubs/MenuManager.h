#pragma once

#include "HubInstance.h"

// The meeting window's menus. Installed by the toolbar layer; main thread.
class MenuManager {
public:
    virtual ~MenuManager() = default;

    static MenuManager* getInstance() { return HubInstance<MenuManager>::get(); }
    static void setInstance(MenuManager* hub) { HubInstance<MenuManager>::set(hub); }

    virtual void setMultiCameraStatus(bool on) = 0;
};
