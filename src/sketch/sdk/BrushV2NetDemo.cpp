/*
 * Runs a socket channel as the transport behind the shared net helper: received data goes to the
 * scene manager, and send writes to the current channel. startServer and connectServer each
 * register this object as the helper's delegate and replace the channel before opening it; stop
 * withdraws both. The mutex guards the channel pointer.
 */
#include "sdk/BrushV2NetDemo.h"

#include "brush2/SceneManager.h"
#include "common/net/SocketChannelImpl.h"

std::shared_ptr<BrushV2NetDemo> BrushV2NetDemo::shareInstance()
{
    static std::shared_ptr<BrushV2NetDemo> instance(new BrushV2NetDemo());
    return instance;
}

BrushV2NetDemo::~BrushV2NetDemo() = default;

void BrushV2NetDemo::replaceSocket()
{
    std::unique_ptr<Brush2::SocketChannelImpl> old;
    {
        // Only the move is locked. Joining under the mutex could hang if the channel's thread were
        // waiting for it in send; meanwhile send finds no channel and drops its data.
        std::lock_guard lock(m_mutex);
        old = std::move(m_socket);
    }
    old.reset();  // the old channel's thread is joined before the next one starts
    auto socket = std::make_unique<Brush2::SocketChannelImpl>();
    socket->setRecvDataCallback([](const std::string& peer, const char* data, int length) {
        Brush2::SceneManager::getInstance()->recvData(peer, data, length);
    });
    std::lock_guard lock(m_mutex);
    m_socket = std::move(socket);
}

void BrushV2NetDemo::initSocket()
{
    replaceSocket();
}

void BrushV2NetDemo::startServer(int port, const char* host)
{
    // shared_from_this needs an object already owned by a shared_ptr, as the one from
    // shareInstance is.
    BrushV2NetHelper::shareInstance()->setDelegate(shared_from_this());
    initSocket();
    std::lock_guard lock(m_mutex);
    m_socket->startServer(port, host);
}

void BrushV2NetDemo::connectServer(const std::string& host, int port, std::function<void(bool)> connect)
{
    BrushV2NetHelper::shareInstance()->setDelegate(shared_from_this());
    initSocket();
    std::lock_guard lock(m_mutex);
    // Set before connecting, so that a quick connection still finds the callback.
    if (connect)
        m_socket->setOnConnectCallback(
            [connect](const char*, int, const std::string&) { connect(true); });
    m_socket->connectServer(host.c_str(), port);
}

void BrushV2NetDemo::send(const char* clientId, const char* data, int size, int)
{
    std::lock_guard lock(m_mutex);
    if (m_socket) m_socket->sendData(clientId, data, size);
}

void BrushV2NetDemo::stop()
{
    BrushV2NetHelper* helper = BrushV2NetHelper::shareInstance();
    // A delegate that someone else has set since stays in place.
    if (helper->delegate().get() == this) helper->setDelegate(nullptr);
    // Declared outside the locked block, so the channel is destroyed after the mutex is released.
    std::unique_ptr<Brush2::SocketChannelImpl> old;
    {
        std::lock_guard lock(m_mutex);
        old = std::move(m_socket);
    }
}

int BrushV2NetDemo::listenPort() const
{
    std::lock_guard lock(m_mutex);
    return m_socket ? m_socket->listenPort() : 0;
}
