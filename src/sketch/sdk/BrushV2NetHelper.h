#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "sdk/SketchExport.h"

// The host's transport. Called on the thread the core sends on (the io worker, or a receive
// thread while a server whiteboard relays); copy the bytes to keep them. An empty client id
// means every peer.
class SKETCH_EXPORT BrushV2NetDelegate {
public:
    virtual ~BrushV2NetDelegate() = default;
    virtual void send(const char* clientId, const char* data, int size, int eventType) = 0;
};

class NetChannelImpl;

// Bridge between the host's transport and the whiteboards. The delegate is held weakly.
class SKETCH_EXPORT BrushV2NetHelper {
public:
    static BrushV2NetHelper* shareInstance();

    void setDelegate(const std::shared_ptr<BrushV2NetDelegate>& delegate);
    std::shared_ptr<BrushV2NetDelegate> delegate() const;
    // clientId must be the sender as the host's transport authenticated it (never a name the
    // message claims for itself): the whiteboard trusts it to tell participants apart.
    void recvData(const char* clientId, const char* data, int lenght);
    // The participant a received unit speaks as (its context id), read as the whiteboard reads the
    // unit; false when the whiteboard cannot read it. Any thread.
    static bool unitContextId(const char* data, int size, std::string& contextId);

private:
    BrushV2NetHelper() = default;

    mutable std::mutex m_mutex;
    std::weak_ptr<BrushV2NetDelegate> m_delegate;
    std::mutex m_installMutex;
    // The channel the scene manager holds now (it deletes it when replaced or removed).
    NetChannelImpl* m_installed = nullptr;
};
