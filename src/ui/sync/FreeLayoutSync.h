#pragma once

#include <QJsonObject>
#include <QString>

// What the bars need of the meeting window's synchronised-data manager: resynchronising the free
// layouts and the whiteboard history. The synchronised-data layer implements it; it guards its
// buffers itself, so the call may come from a worker thread.
class FreeLayoutSync {
public:
    virtual ~FreeLayoutSync() = default;
    virtual void syncFreeLayouts() = 0;
    // The same on a worker the manager owns (and joins when it goes).
    virtual void syncFreeLayoutsLater() { syncFreeLayouts(); }
    // Shows or hides the screen-cast layer for every participant.
    virtual void sendLayerScreenCastEnabled(bool) {}
    // The layer type ("grid" or "custom") of everybody; only the host's is sent.
    virtual void sendVideoLayerTypeChanged(const QString&) {}
    // The host shows or hides the class's video area for everybody (nothing for others).
    virtual void sendVideoAreaEnabled(bool) {}
    // A whiteboard snapshot was downloaded to this path: the board restores from it.
    virtual void syncBrushHistoryData(const QString&) {}
    // A whiteboard snapshot finished loading: the board data buffered meanwhile may follow.
    virtual void recvSnapLoadFinished(bool) {}
    // Whether a whiteboard restore ended without the snapshot it asked for (it failed to load or
    // never came) since the last call: the board's reset took the user's tools, and nothing
    // replayed brought them back.
    virtual bool takeSnapshotMissed() { return false; }
    // A message another participant sent, or the service's full list; main thread.
    virtual void recvData(const QString&, const QJsonObject&) {}
    // The meeting is joined again: what the board drew and has not sent waits for the rejoined
    // meeting's resynchronisation (main thread).
    virtual void holdBoardForRejoin() {}
};
