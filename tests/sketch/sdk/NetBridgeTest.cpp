/*
 * Exercises the path of outgoing data from the scene manager through BrushV2NetHelper to a host's
 * delegate, and the handling of bytes received from a peer. Transport records what reaches the
 * delegate. Scene manager and helper are process-wide singletons, so each fixture detaches the
 * delegate when its test ends. Other tests cover the lifetime of the delegate, the demo server
 * sharing the same slot, and reading the context id out of a raw unit.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <optional>
#include <thread>
#include <string>
#include <utility>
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
        // Built from pointer and size, so zero bytes inside the data are kept and the record does
        // not depend on the caller's buffer.
        sent.push_back({clientId, std::string(data, static_cast<size_t>(size)), size, eventType});
    }
    std::mutex mutex;
    std::vector<Sent> sent;
};

void coreSends(const std::string& client, const std::string& bytes, int type)
{
    // Enters at the core's end, so the whole route to the delegate is tested and not just the
    // helper.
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
    // The zero byte in the middle would cut the data to one character if it were handled as a C
    // string along the way.
    EXPECT_EQ(transport->sent[0], (Sent{"", std::string("a\0b", 3), 3, 2001}));
    EXPECT_EQ(transport->sent[1], (Sent{"peer-7", "xyz", 3, 7001}));
}

TEST_F(NetBridgeTest, AReleasedDelegateStopsReceiving)
{
    auto transport = std::make_shared<Transport>();
    std::weak_ptr<Transport> watch = transport;
    helper->setDelegate(transport);
    transport.reset();
    // The helper holds no owning reference: once the host drops its pointer the delegate is gone.
    // A host therefore has to keep its delegate alive itself.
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
    // Setting the same delegate twice must not deliver twice, and the data sent while none was set
    // is not queued for later.
    ASSERT_EQ(second->sent.size(), 1u);
    EXPECT_EQ(second->sent[0].data, "kept");
}

TEST_F(NetBridgeTest, BytesThatAreNoEventChangeNothing)
{
    const char junk[] = {0x01, 0x7f, 0x00, 0x13};
    helper->recvData("peer", junk, sizeof junk);
    helper->recvData(nullptr, junk, sizeof junk);
    helper->recvData("peer", nullptr, 0);
    // This count covers the whole process, so it presumes that no view is left over from an
    // earlier test.
    EXPECT_EQ(Brush2::SceneManager::getInstance()->getBrushViewCount(), 0);
}

TEST_F(NetBridgeTest, DemoStopLeavesAnotherDelegateInPlace)
{
    auto demo = BrushV2NetDemo::shareInstance();
    // Port 0 lets the system choose a free one, so parallel runs do not collide.
    demo->startServer(0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // listenPort stays 0 until the server listens, which may be after startServer returns. The
    // deadline keeps a failed start from hanging the run.
    while (demo->listenPort() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GT(demo->listenPort(), 0);
    EXPECT_EQ(helper->delegate(), demo);
    auto host = std::make_shared<Transport>();
    helper->setDelegate(host);
    demo->stop();
    // The demo installed itself as delegate on starting, but the host has replaced it since.
    // Stopping may clear the slot just when the demo still occupies it.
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
        // 0x20 is field 4 as a varint, and F7 07 is 119 + 7 * 128 = 1015. 0x30 0x01 sets field 6
        // to 1, and 0x2A opens field 5. The name's length is a single byte, so names must stay
        // below 128 bytes.
        return std::string("\x20\xf7\x07\x30\x01\x2a", 6) + char(name.size()) + name;
    };
    // The name read, none when the unit cannot be read.
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases{
        {unit("u2"), "u2"},
        {std::string("\x20\xf7\x07", 3), ""},
        {unit("u2") + "\x2a\x02u3", "u3"},          // named again after: the last name
        {unit("u2") + "\x2a\x09u3", std::nullopt},  // a name past the end
        {"\xff\xff", std::nullopt},                    // a cut tag
        {std::string("\x02\x01x", 3), std::nullopt},  // field 0
        {"", ""},
    };
    for (const auto& [packet, expected] : cases) {
        std::string contextId;
        const bool read = BrushV2NetHelper::unitContextId(packet.data(), int(packet.size()), contextId);
        // A unit without a name reads successfully and gives an empty string, while an unreadable
        // one gives no value. The optional keeps these two results apart. The length 9 in the
        // fourth case is followed by two bytes, so that unit counts as unreadable despite the
        // valid name before it.
        EXPECT_EQ(read ? std::optional<std::string>(contextId) : std::nullopt, expected) << packet;
    }
    std::string contextId;
    // A null packet is refused, unlike the empty string in the table, which also has size 0 but a
    // valid pointer.
    EXPECT_FALSE(BrushV2NetHelper::unitContextId(nullptr, 0, contextId));
}
