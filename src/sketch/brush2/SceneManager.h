#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "BrushEvent.pb.h"
#include "brush2/IBrushView.h"

namespace Brush2 {

class BrushView;
class SceneManager;

// The host's outgoing channel; the scene manager owns it. Slot order is fixed.
class IBrushNetChannel {
public:
    virtual ~IBrushNetChannel() = default;
    virtual void send(const char* clientUuid, const char* data, int size, EventType type) = 0;
};

// One registered whiteboard and the participants known to share it.
struct BrushClientBean {
    std::shared_ptr<BrushView> view;
    std::vector<std::string> clients;
};

// The send channel every view is given; forwards to the manager.
class SceneManagerPrivate : public IBrushSendChannel {
public:
    explicit SceneManagerPrivate(SceneManager* manager) : m_manager(manager) {}
    void send(int businessId, const std::string& clientUuid, const char* data, int size,
              EventType type) override;

private:
    SceneManager* m_manager;
};

// The process-wide registry of whiteboard views by business id, and the network road between
// them and the host.
class SceneManager {
public:
    static SceneManager* getInstance();

    std::shared_ptr<IBrushView> createBrushView(std::string uuid, int businessId, bool synergy,
                                                float canvasWidth, float canvasHeight);
    bool destroyBrushView(int businessId);
    std::shared_ptr<BrushView> getBrushView(int businessId);
    int getBrushViewCount();
    void registerClient(int businessId, const std::string& clientUuid);
    void unregisterClient(int businessId, const std::string& clientUuid);
    bool isRegisterClient(int businessId, const std::string& clientUuid);
    std::vector<std::string> getClients(int businessId);
    BrushClientBean* findBrushClient(const std::string& clientUuid, int businessId);
    void setNetChannel(IBrushNetChannel* channel);
    // clientUuid is the sender as the host authenticated it.
    bool recvData(const std::string& clientUuid, const char* data, int size);
    void recvProtoData(const std::string& clientUuid, BrushProto::Event& message);
    bool isQueueFull();
    void send(int businessId, const std::string& clientUuid, const char* data, int size, EventType type);
    void send(const std::string& clientUuid, const char* data, int size, EventType type);
    void sendExclude(int businessId, const std::string& excluded, const char* data, int size, EventType type);

private:
    SceneManager();
    bool handOver(const std::string& clientUuid, BrushProto::Event& message, bool relay, const char* data,
                  int size);

    std::recursive_mutex m_mutex;
    std::unordered_map<int, BrushClientBean*> clientBeans;
    // Installing a channel and sending through it are kept apart by this lock.
    std::mutex m_channelMutex;
    IBrushNetChannel* netChannel = nullptr;
    SceneManagerPrivate* sendChannel;
};

}  // namespace Brush2
