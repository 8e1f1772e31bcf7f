#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "sdk/BrushV2NetHelper.h"
#include "sdk/SketchExport.h"

namespace Brush2 {
class SocketChannelImpl;
}

// A transport for trials without a host transport: the whiteboard's TCP test channel, with peer
// names standing for client ids. It listens on 127.0.0.1 unless given another address and has
// no authentication; ZUVMeeting never starts it.
class SKETCH_EXPORT BrushV2NetDemo : public BrushV2NetDelegate, public std::enable_shared_from_this<BrushV2NetDemo> {
public:
    static std::shared_ptr<BrushV2NetDemo> shareInstance();
    ~BrushV2NetDemo() override;

    void initSocket();
    void startServer(int port, const char* host = nullptr);
    void connectServer(const std::string& host, int port, std::function<void(bool)> connect);
    void send(const char* clientId, const char* data, int size, int eventType) override;
    void stop();
    // The port a started server listens on; 0 otherwise.
    int listenPort() const;

private:
    BrushV2NetDemo() = default;
    void replaceSocket();

    mutable std::mutex m_mutex;
    std::unique_ptr<Brush2::SocketChannelImpl> m_socket;
};
