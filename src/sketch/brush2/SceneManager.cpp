/*
 * Keeps the live whiteboard views in a registry keyed by business id and moves their network
 * traffic both ways. Incoming bytes are parsed, screened by the addressed view, relayed to the
 * other participants when that view is the server, and handed to the view as an event. Outgoing
 * data runs from a view through its send channel to the participants listed for its board. A
 * recursive lock guards the registry and a plain one the host's channel; where both are held, the
 * registry lock is taken first.
 */
#include "brush2/SceneManager.h"

#include "brush2/BrushView.h"
#include "brush2/event/ProtoEventHelper.h"
#include "brush2/render/RenderThread.h"
#include "common/BrushConfigNew.h"
#include "icore/BrushLog.h"

namespace Brush2 {

namespace {
const char* kTag = "SceneManager";
}

void SceneManagerPrivate::send(int businessId, const std::string& clientUuid, const char* data, int size,
                               EventType type)
{
    if (m_manager) m_manager->send(businessId, clientUuid, data, size, type);
}

SceneManager* SceneManager::getInstance()
{
    static SceneManager* sInstance = new SceneManager();
    return sInstance;
}

SceneManager::SceneManager() : sendChannel(new SceneManagerPrivate(this))
{
    BrushConfigNew::getInstance();
}

std::shared_ptr<IBrushView> SceneManager::createBrushView(std::string uuid, int businessId, bool synergy,
                                                          float canvasWidth, float canvasHeight)
{
    std::lock_guard lock(m_mutex);
    BrushLog::w(kTag, "SceneManager::createBrushView business:%d, synergy:%s, canvas:(%f, %f)", businessId,
                synergy ? "true" : "false", canvasWidth, canvasHeight);
    if (clientBeans.count(businessId)) {
        BrushLog::e(kTag, "Error: has exists brush instance at businessId:%d", businessId);
        return nullptr;
    }
    auto* bean = new BrushClientBean();
    bean->view = std::make_shared<BrushView>(std::move(uuid), businessId, synergy, sendChannel);
    bean->view->setWeakSelf(bean->view);
    clientBeans[businessId] = bean;
    // A zero width would divide by zero, so the view size is then left alone. Otherwise the width
    // is fixed at 1000 and the height keeps the proportions: 1920 by 1080 gives 1000 by 562.5.
    if (canvasWidth != 0) bean->view->updateViewSize(1000, 1000 * canvasHeight / canvasWidth, 1);
    return bean->view;
}

bool SceneManager::destroyBrushView(int businessId)
{
    BrushClientBean* bean = nullptr;
    {
        std::lock_guard lock(m_mutex);
        BrushLog::w(kTag, "SceneManager::destroyBrushView business: %d", businessId);
        auto it = clientBeans.find(businessId);
        if (it == clientBeans.end()) return true;
        bean = it->second;
        bean->view->destroy();
        clientBeans.erase(it);
    }
    // Freed after the registry lock is let go, so a dying view's notice takes only the locks it needs.
    delete bean;
    // This drops only the registry's reference; a caller still holding the shared pointer keeps
    // the view object alive, though destroy() has run on it.
    return true;
}

std::shared_ptr<BrushView> SceneManager::getBrushView(int businessId)
{
    std::lock_guard lock(m_mutex);
    auto it = clientBeans.find(businessId);
    return it == clientBeans.end() ? nullptr : it->second->view;
}

int SceneManager::getBrushViewCount()
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(clientBeans.size());
}

void SceneManager::registerClient(int businessId, const std::string& clientUuid)
{
    if (clientUuid.empty()) return;
    std::lock_guard lock(m_mutex);
    auto it = clientBeans.find(businessId);
    if (it == clientBeans.end()) return;
    // The board's own id is no other participant: listed, every broadcast would be addressed to
    // it, and each peer drops what is addressed to the sender's board.
    if (it->second->view && clientUuid == it->second->view->getUuid()) return;
    auto& clients = it->second->clients;
    // Each id is listed once: sendExclude sends once per entry, and unregisterClient erases only
    // the first match.
    if (std::find(clients.begin(), clients.end(), clientUuid) == clients.end()) clients.push_back(clientUuid);
}

void SceneManager::unregisterClient(int businessId, const std::string& clientUuid)
{
    if (clientUuid.empty()) return;
    std::lock_guard lock(m_mutex);
    auto it = clientBeans.find(businessId);
    if (it == clientBeans.end()) return;
    auto& clients = it->second->clients;
    auto c = std::find(clients.begin(), clients.end(), clientUuid);
    if (c != clients.end()) clients.erase(c);
}

bool SceneManager::isRegisterClient(int businessId, const std::string& clientUuid)
{
    if (clientUuid.empty()) return false;
    std::lock_guard lock(m_mutex);
    auto it = clientBeans.find(businessId);
    if (it == clientBeans.end()) return false;
    auto& clients = it->second->clients;
    return std::find(clients.begin(), clients.end(), clientUuid) != clients.end();
}

std::vector<std::string> SceneManager::getClients(int businessId)
{
    std::lock_guard lock(m_mutex);
    auto it = clientBeans.find(businessId);
    return it == clientBeans.end() ? std::vector<std::string>{} : it->second->clients;
}

// Looks up by businessId alone; clientUuid only serves the log text. The raw pointer dies with
// destroyBrushView, so use it with m_mutex held, as handOver does.
BrushClientBean* SceneManager::findBrushClient(const std::string& clientUuid, int businessId)
{
    std::lock_guard lock(m_mutex);
    auto it = clientBeans.find(businessId);
    if (it == clientBeans.end()) {
        BrushLog::d(kTag, "Error: can not find the brushClientBean at businessId:%d and client:%s\n",
                    businessId, clientUuid.c_str());
        return nullptr;
    }
    return it->second;
}

void SceneManager::setNetChannel(IBrushNetChannel* channel)
{
    std::lock_guard lock(m_channelMutex);
    // The old channel is deleted under the lock that send() holds while using it, and reinstalling
    // the same pointer must not delete it. Null uninstalls; later sends are then dropped.
    if (netChannel && netChannel != channel) delete netChannel;
    netChannel = channel;
}

// Reads data and size only when relay is true; peers get the bytes as received. False means that
// no board has the message's business id or that its view refused the message.
bool SceneManager::handOver(const std::string& clientUuid, BrushProto::Event& message, bool relay,
                            const char* data, int size)
{
    std::shared_ptr<BrushView> view;
    Event* event = nullptr;
    bool accepted = false;
    {
        // findBrushClient and sendExclude lock m_mutex again on this thread, which works only
        // because it is recursive.
        std::lock_guard lock(m_mutex);
        BrushClientBean* bean = findBrushClient(clientUuid, message.businessid());
        if (!bean) return false;
        // This shared copy keeps the view alive after the lock is released, even if the board is
        // destroyed meanwhile.
        view = bean->view;
        accepted = view->screenNetUnit(clientUuid, message);
        if (accepted) {
            event = ProtoEventHelper::getInstance()->fromProtoEvent(&message, true);
            // More than one participant must be listed: with an empty list sendExclude would fall
            // back to an unaddressed send.
            if (relay && view->getIsServer() && !clientUuid.empty() && bean->clients.size() > 1)
                sendExclude(view->getBusinessId(), clientUuid, data, size,
                            static_cast<EventType>(message.eventtype()));
        }
    }
    // Handed to the render thread outside the registry lock: that thread takes it to register
    // clients, and the hand-over waits while the render queue is full.
    view->endStalledReplay();
    if (!accepted) return false;
    view->triggerEventFromNet(clientUuid, event, {});
    return true;
}

bool SceneManager::recvData(const std::string& clientUuid, const char* data, int size)
{
    if (!data || size < 0) return false;
    BrushProto::Event message;
    if (!message.ParseFromArray(data, size)) {
        BrushLog::e("BrushView", "SceneManager::recvData error, is not protobuf data");
        return false;
    }
    return handOver(clientUuid, message, true, data, size);
}

void SceneManager::recvProtoData(const std::string& clientUuid, BrushProto::Event& message)
{
    handOver(clientUuid, message, false, nullptr, 0);
}

bool SceneManager::isQueueFull()
{
    return RenderThread::get()->isQueueFull();
}

void SceneManager::send(int businessId, const std::string& clientUuid, const char* data, int size,
                        EventType type)
{
    if (clientUuid.empty())
        sendExclude(businessId, "", data, size, type);
    else
        send(clientUuid, data, size, type);
}

void SceneManager::send(const std::string& clientUuid, const char* data, int size, EventType type)
{
    // This mutex is not recursive and stays held during the call, so a channel must not call
    // send() or setNetChannel() from inside its own send.
    std::lock_guard lock(m_channelMutex);
    if (netChannel) netChannel->send(clientUuid.c_str(), data, size, type);
}

void SceneManager::sendExclude(int businessId, const std::string& excluded, const char* data, int size,
                               EventType type)
{
    std::lock_guard lock(m_mutex);
    {
        // Released again before the sends below, since send() takes this lock itself and would
        // deadlock.
        std::lock_guard channel(m_channelMutex);
        if (!netChannel) return;
    }
    auto it = clientBeans.find(businessId);
    if (it == clientBeans.end() || it->second->clients.empty()) {
        send(std::string(), data, size, type);
        return;
    }
    // Copied because the recursive lock does not stop the channel from changing the list on this
    // same thread during the loop. With a, b and c listed and b excluded, a and c are sent to.
    const std::vector<std::string> clients = it->second->clients;
    for (const std::string& c : clients)
        if (excluded.empty() || c != excluded) send(c, data, size, type);
}

}  // namespace Brush2
