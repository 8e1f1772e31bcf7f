#pragma once

#include "HubInstance.h"

namespace ZUVSDK {
class IMeetingBreakoutRoomsEvent;
}

// The breakout-room state and the breakout controller's event listener. Installed by the roster
// layer.
class BreakoutHelper {
public:
    virtual ~BreakoutHelper() = default;

    static BreakoutHelper* getInstance() { return HubInstance<BreakoutHelper>::get(); }
    static void setInstance(BreakoutHelper* hub) { HubInstance<BreakoutHelper>::set(hub); }

    virtual bool isInBreakoutRoom() = 0;
    // -1 outside breakout rooms.
    virtual int currentRoomId() = 0;
    virtual ZUVSDK::IMeetingBreakoutRoomsEvent* breakoutEvent() = 0;
};
