#pragma once

// What the bars need of the meeting window's synchronised-data manager: resynchronising the free
// layouts and the whiteboard history. The synchronised-data layer implements it; it guards its
// buffers itself, so the call may come from a worker thread.
class FreeLayoutSync {
public:
    virtual ~FreeLayoutSync() = default;
    virtual void syncFreeLayouts() = 0;
    // Shows or hides the screen-cast layer for every participant.
    virtual void sendLayerScreenCastEnabled(bool) {}
};
