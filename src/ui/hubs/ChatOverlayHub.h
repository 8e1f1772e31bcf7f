#pragma once

#include "HubInstance.h"

class QWidget;

// The meeting window's two chat overlays, made by the toolbar manager: the one attached to the
// meeting window and the free-standing one on top of the desktop. Either may be null. Main thread.
class ChatOverlayHub {
public:
    virtual ~ChatOverlayHub() = default;

    static ChatOverlayHub* getInstance() { return HubInstance<ChatOverlayHub>::get(); }
    static void setInstance(ChatOverlayHub* hub) { HubInstance<ChatOverlayHub>::set(hub); }

    virtual QWidget* mainChatOverlay() const = 0;
    virtual QWidget* desktopChatOverlay() const = 0;
};
