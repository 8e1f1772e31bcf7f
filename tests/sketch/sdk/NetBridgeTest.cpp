#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

#include "brush2/SceneManager.h"
#include "sdk/BrushV2NetDemo.h"
#include "sdk/BrushV2NetHelper.h"

namespace {

struct Sent {
    std::string client;
    std::string data;
    int size;
    int type;
    bool operator==(const Sent&) const = default;
};

class Transport : public BrushV2NetDelegate {
public:
    void send(const char* clientId, const char* data, int size, int eventType) override
    {
        std::lock_guard lock(mutex);
        sent.push_back({clientId, std::string(data, static_cast<size_t>(size)), size, eventType});
    }
    std::mutex mutex;
    std::vector<Sent> sent;
};

void coreSends(const std::string& client, const std::string& bytes, int type)
{
    Brush2::SceneManager::getInstance()->send(client, bytes.data(), static_cast<int>(bytes.size()),
                                              static_cast<Brush2::EventType>(type));
}

class NetBridgeTest : public ::testing::Test {
protected:
    void TearDown() override { BrushV2NetHelper::shareInstance()->setDelegate(nullptr); }
    BrushV2NetHelper* helper = BrushV2NetHelper::shareInstance();
};

TEST_F(NetBridgeTest, EachCoreSendIsOneDelegateCall)
{
    auto transport = std::make_shared<Transport>();
    helper->setDelegate(transport);
    coreSends("", std::string("a\0b", 3), 2001);
    coreSends("peer-7", "xyz", 7001);
    ASSERT_EQ(transport->sent.size(), 2u);
    EXPECT_EQ(transport->sent[0], (Sent{"", std::string("a\0b", 3), 3, 2001}));
    EXPECT_EQ(transport->sent[1], (Sent{"peer-7", "xyz", 3, 7001}));
}

TEST_F(NetBridgeTest, AReleasedDelegateStopsReceiving)
{
    auto transport = std::make_shared<Transport>();
    std::weak_ptr<Transport> watch = transport;
    helper->setDelegate(transport);
    transport.reset();
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(helper->delegate(), nullptr);
    coreSends("", "x", 2002);  // nobody to call, nothing fails
}

TEST_F(NetBridgeTest, NilThenANewDelegateInstallsAFreshChannel)
{
    auto first = std::make_shared<Transport>();
    auto second = std::make_shared<Transport>();
    helper->setDelegate(first);
    helper->setDelegate(nullptr);  // the scene manager deletes its channel here
    coreSends("", "lost", 2001);
    helper->setDelegate(second);
    helper->setDelegate(second);  // the same channel again changes nothing
    coreSends("", "kept", 2001);
    EXPECT_TRUE(first->sent.empty());
    ASSERT_EQ(second->sent.size(), 1u);
    EXPECT_EQ(second->sent[0].data, "kept");
}

TEST_F(NetBridgeTest, BytesThatAreNoEventChangeNothing)
{
    const char junk[] = {0x01, 0x7f, 0x00, 0x13};
    helper->recvData("peer", junk, sizeof junk);
    helper->recvData(nullptr, junk, sizeof junk);
    helper->recvData("peer", nullptr, 0);
    EXPECT_EQ(Brush2::SceneManager::getInstance()->getBrushViewCount(), 0);
}

TEST_F(NetBridgeTest, DemoStopLeavesAnotherDelegateInPlace)
{
    auto demo = BrushV2NetDemo::shareInstance();
    demo->startServer(0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (demo->listenPort() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GT(demo->listenPort(), 0);
    EXPECT_EQ(helper->delegate(), demo);
    auto host = std::make_shared<Transport>();
    helper->setDelegate(host);
    demo->stop();
    EXPECT_EQ(helper->delegate(), host);
    EXPECT_EQ(demo->listenPort(), 0);
    demo->send("", "x", 1, 2001);  // no socket: nothing happens
}

}  // namespace

// The name a unit speaks in, as the whiteboard reads a received unit: the last one given wins, and
// a unit it cannot read names nobody.
TEST_F(NetBridgeTest, AUnitsContextIdIsReadAsTheWhiteboardReadsIt)
{
    // A tool unit (1015) of business 1 named `name` (field 5).
    const auto unit = [](const std::string& name) {
        return std::string("\x20\xf7\x07\x30\x01\x2a", 6) + char(name.size()) + name;
    };
    const struct {
        const char* name;
        std::string packet;
        bool read;
        std::string contextId;
    } cases[] = {
        {"a name", unit("u2"), true, "u2"},
        {"no name", std::string("\x20\xf7\x07", 3), true, ""},
        {"named again after", unit("u2") + "\x2a\x02u3", true, "u3"},
        {"a name past the end", unit("u2") + "\x2a\x09u3", false, ""},
        {"a cut tag", "\xff\xff", false, ""},
        {"field 0", std::string("\x02\x01x", 3), false, ""},
        {"nothing", "", true, ""},
    };
    for (const auto& c : cases) {
        std::string contextId = "before";
        EXPECT_EQ(BrushV2NetHelper::unitContextId(c.packet.data(), int(c.packet.size()), contextId), c.read) << c.name;
        if (c.read) {
            EXPECT_EQ(contextId, c.contextId) << c.name;
        }
    }
    std::string contextId;
    EXPECT_FALSE(BrushV2NetHelper::unitContextId(nullptr, 0, contextId));
}
