#include "sdk/BrushV2NetHelper.h"

#include <string>

#include "BrushEvent.pb.h"
#include "brush2/SceneManager.h"

// The core's outgoing channel: hands each message to the bridge's current delegate.
class NetChannelImpl : public Brush2::IBrushNetChannel {
public:
    void send(const char* clientId, const char* data, int size, Brush2::EventType type) override;
};

void NetChannelImpl::send(const char* clientId, const char* data, int size, Brush2::EventType type)
{
    std::shared_ptr<BrushV2NetDelegate> delegate = BrushV2NetHelper::shareInstance()->delegate();
    if (delegate) delegate->send(clientId, data, size, static_cast<int>(type));
}

BrushV2NetHelper* BrushV2NetHelper::shareInstance()
{
    static BrushV2NetHelper* instance = new BrushV2NetHelper();
    return instance;
}

void BrushV2NetHelper::setDelegate(const std::shared_ptr<BrushV2NetDelegate>& delegate)
{
    {
        std::lock_guard lock(m_mutex);
        m_delegate = delegate;
    }
    // Not under m_mutex: the core sends under its channel lock and then reads the delegate.
    std::lock_guard install(m_installMutex);
    if (delegate) {
        // A removed channel was deleted by the scene manager: install a fresh one.
        if (!m_installed) m_installed = new NetChannelImpl();
        Brush2::SceneManager::getInstance()->setNetChannel(m_installed);
    } else {
        Brush2::SceneManager::getInstance()->setNetChannel(nullptr);
        m_installed = nullptr;
    }
}

std::shared_ptr<BrushV2NetDelegate> BrushV2NetHelper::delegate() const
{
    std::lock_guard lock(m_mutex);
    return m_delegate.lock();
}

void BrushV2NetHelper::recvData(const char* clientId, const char* data, int lenght)
{
    if (!clientId) return;
    Brush2::SceneManager::getInstance()->recvData(std::string(clientId), data, lenght);
}

bool BrushV2NetHelper::unitContextId(const char* data, int size, std::string& contextId)
{
    // The parse the scene manager makes of every received unit.
    BrushProto::Event unit;
    if (!data || size < 0 || !unit.ParseFromArray(data, size)) return false;
    contextId = unit.contextid();
    return true;
}
