// The socket.io engine against the local conference server: handshake, pings, events and
// acknowledgements, and the connection faults the server can script.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "../SignalingTestSupport.h"
#include "rtc/sioclient/ReachabilityListener.h"
#include "rtc/sioclient/sio_client.h"

namespace {

using namespace std::chrono_literals;
using zuv::test::waitFor;

// The change callback handed to start() is dropped, so writing `up` alone tells the listener
// nothing. A test sets `up` first and then calls reachabilityChanged() itself. `up` is atomic
// because the listener may read it on another thread.
class FakeMonitor final : public sio::ReachabilityMonitor {
public:
    bool start(std::function<void()>) override { return true; }
    void stop() override {}
    bool isReachable() override { return up; }
    std::atomic<bool> up{true};
};

class SioEngine : public ::testing::Test {
protected:
    // Service, control and fake monitor are built once and shared by all tests of the suite, so
    // state a test leaves on the server lasts until the control->reset() in SetUp(). Ownership of
    // the monitor moves to the listener singleton; the raw pointer is kept only to flip `up`.
    static void SetUpTestSuite()
    {
        service = new zuv::test::PrivateService();
        control = new zuv::test::ConferenceControl(*service);
        auto fake = std::make_unique<FakeMonitor>();
        monitor = fake.get();
        sio::ReachabilityListener::sharedInstance().replaceMonitorForTesting(std::move(fake));
    }
    static void TearDownTestSuite()
    {
        // The control was built on a reference to the service, so it goes first.
        delete control;
        delete service;
    }
    // Besides gtest, the fault table test calls this once per row, so everything a run can change
    // is put back here. Counters and vectors are cleared before the new client gets its listeners,
    // so nothing it reports is wiped.
    void SetUp() override
    {
        control->reset();
        opens = fails = namespaceOpens = 0;
        closes.clear();
        delays.clear();
        // The scale does not alter the delays reported to the reconnect listener: the give-up test
        // sees 2000 to 10125 with 0.02 in force.
        sio::client::set_reconnect_time_scale_for_testing(0.02);
        client = std::make_unique<sio::client>();
        client->set_logs_quiet();
        client->set_open_listener([this] { ++opens; });
        client->set_fail_listener([this] { ++fails; });
        // The close and reconnect listeners append to vectors that the test thread reads, hence
        // the mutex. The other listeners touch only atomics.
        client->set_close_listener([this](sio::client::close_reason r) {
            std::lock_guard lock(mutex);
            closes.push_back(r);
        });
        client->set_reconnect_listener([this](unsigned, unsigned delay) {
            std::lock_guard lock(mutex);
            delays.push_back(delay);
        });
        client->set_socket_open_listener([this](const std::string&) { ++namespaceOpens; });
    }
    // A second call finds no client and returns, which the fault table test relies on, as it tears
    // down by hand before gtest does. The listeners capture the fixture, so they are cleared
    // before the client is destroyed.
    void TearDown() override
    {
        if (!client) return;
        client->clear_con_listeners();
        client->clear_socket_listeners();
        client.reset();
        sio::client::set_reconnect_time_scale_for_testing(1);
    }
    // The ASSERT leaves only this helper, so after a failure the calling test goes on with its
    // next statement. The wait is for the namespace, which opens after the connection itself.
    void connectAndWait()
    {
        client->connect(control->url());
        ASSERT_TRUE(waitFor([&] { return namespaceOpens >= 1; })) << "namespace never connected";
    }
    // Hands out a copy taken under the lock, so callers can compare it at leisure while the client
    // may still be adding delays.
    std::vector<unsigned> reconnectDelays()
    {
        std::lock_guard lock(mutex);
        return delays;
    }
    std::size_t closeCount()
    {
        std::lock_guard lock(mutex);
        return closes.size();
    }

    static zuv::test::PrivateService* service;
    static zuv::test::ConferenceControl* control;
    static FakeMonitor* monitor;
    std::unique_ptr<sio::client> client;
    // namespaceOpens counts over the whole test: 1 is the first connect, and 2 or more means the
    // link came back.
    std::atomic<int> opens{0}, fails{0}, namespaceOpens{0};
    std::mutex mutex;
    std::vector<sio::client::close_reason> closes;
    std::vector<unsigned> delays;
};
zuv::test::PrivateService* SioEngine::service = nullptr;
zuv::test::ConferenceControl* SioEngine::control = nullptr;
FakeMonitor* SioEngine::monitor = nullptr;

TEST_F(SioEngine, EmitsWithAcknowledgementAndReceivesPushedEvents)
{
    // 1099511627776 is 2^40, too big for 32 bits, so the reply also proves that integers keep
    // their 64-bit value.
    control->ack("probe", R"({"kind":"ok","data":{"n":1099511627776}})");
    connectAndWait();
    EXPECT_FALSE(client->get_sessionid().empty());
    std::atomic<bool> answered{false};
    sio::message::list reply;
    std::mutex replyMutex;
    // `answered` is set after the reply is stored, so a test thread that sees it true finds the
    // reply complete.
    client->socket()->emit("probe", sio::message::list("hello"), [&](const sio::message::list& ack) {
        std::lock_guard lock(replyMutex);
        reply = ack;
        answered = true;
    });
    ASSERT_TRUE(waitFor([&] { return answered.load(); }));
    {
        std::lock_guard lock(replyMutex);
        // The scripted kind and data arrive as two separate acknowledgement arguments, the string
        // first and the object second.
        ASSERT_EQ(reply.size(), 2u);
        EXPECT_EQ(reply[0]->get_string(), "ok");
        EXPECT_EQ(reply[1]->find("n")->get_int(), 1099511627776);
    }
    auto probe = control->eventsNamed("probe");
    ASSERT_EQ(probe.size(), 1u);
    EXPECT_EQ(probe[0]["args"][0].asString(), "hello");
    EXPECT_TRUE(probe[0]["ackId"].isInt());

    std::atomic<int> pushed{0};
    std::string text;
    // The handler is in place before the push, so the event cannot slip past. It writes `text`
    // before raising the atomic counter, which makes the unlocked read after the wait well
    // ordered.
    client->socket()->on("stream", [&](sio::event& ev) {
        text = ev.get_message()->find("id")->get_string();
        ++pushed;
    });
    control->push("stream", R"([{"id":"s-1"}])");
    ASSERT_TRUE(waitFor([&] { return pushed.load() == 1; }));
    EXPECT_EQ(text, "s-1");
}

TEST_F(SioEngine, AnswersEveryPingAndDeclaresTheLinkDeadWhenPingsStop)
{
    // A time-out a loaded machine's pong meets.
    control->settings(R"({"pingInterval":150,"pingTimeout":5000})");
    // The Engine.IO handshake carries the ping interval and time-out, so the settings have to be
    // made before connecting.
    connectAndWait();
    // About ten pings; one missed pong would make the server close the link.
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(closeCount(), 0u);
    EXPECT_TRUE(reconnectDelays().empty());
    EXPECT_TRUE(client->opened());

    // With no more pings the client gives up after interval plus time-out, here 150 + 5000 = 5150
    // ms.
    control->fault(R"({"kind":"stopPing"})");
    ASSERT_TRUE(waitFor([&] { return !reconnectDelays().empty(); }))
        << "no reconnect after the ping time-out";
    ASSERT_TRUE(waitFor([&] { return namespaceOpens >= 2; })) << "never reconnected";
}

TEST_F(SioEngine, FaultsOfTheServerEndOrRestartTheLink)
{
    struct Row {
        const char* fault;
        bool reconnects;
    };
    const Row rows[] = {
        {R"({"kind":"close","code":1000})", false},
        {R"({"kind":"close","code":4000})", true},
        {R"({"kind":"reset"})", true},
        {R"({"kind":"eioClose"})", true},  // not left hanging until the ping time-out
    };
    // gtest has already run SetUp() once; every row replaces that client with a new one and resets
    // the server, so no fault or count carries over.
    for (const auto& row : rows) {
        SetUp();
        connectAndWait();
        control->fault(row.fault);
        if (row.reconnects) {
            EXPECT_TRUE(waitFor([&] { return namespaceOpens >= 2; }, 15s)) << row.fault;
            // A link that is being restored is not reported as closed; the close listener is for a
            // final end, as with code 1000.
            EXPECT_EQ(closeCount(), 0u) << row.fault;
        } else {
            ASSERT_TRUE(waitFor([&] { return closeCount() == 1; })) << row.fault;
            // closeCount() takes this same non-recursive mutex, so it may not be called below this
            // line. The guard ends with the block, before TearDown() destroys the client.
            std::lock_guard lock(mutex);
            EXPECT_EQ(closes[0], sio::client::close_reason_normal) << row.fault;
            EXPECT_TRUE(delays.empty()) << row.fault;
        }
        TearDown();
    }
}

TEST_F(SioEngine, ALostNetworkClosesTheLinkAtOnce)
{
    control->settings(R"({"pingInterval":20000,"pingTimeout":20000})");
    connectAndWait();
    monitor->up = false;
    sio::ReachabilityListener::sharedInstance().reachabilityChanged();
    // Long before the 40 s ping time-out.
    ASSERT_TRUE(waitFor([&] { return !reconnectDelays().empty(); }, 10s));
    monitor->up = true;
    sio::ReachabilityListener::sharedInstance().reachabilityChanged();
    ASSERT_TRUE(waitFor([&] { return namespaceOpens >= 2; }));
}

TEST_F(SioEngine, ANetworkLossWhileWaitingToReconnectKeepsTheReconnect)
{
    // Slow enough that the loss surely lands while the reconnect waits.
    sio::client::set_reconnect_time_scale_for_testing(0.4);
    connectAndWait();
    control->fault(R"({"kind":"reset"})");
    ASSERT_TRUE(waitFor([&] { return !reconnectDelays().empty(); }));
    monitor->up = false;
    sio::ReachabilityListener::sharedInstance().reachabilityChanged();
    // The loss must be dealt with before `up` turns true again; a late isReachable() would
    // otherwise see only a network that is up.
    sio::ReachabilityListener::sharedInstance().waitIdle();
    monitor->up = true;
    sio::ReachabilityListener::sharedInstance().reachabilityChanged();
    ASSERT_TRUE(waitFor([&] { return namespaceOpens >= 2; })) << "the lost link was never restored";
    EXPECT_EQ(closeCount(), 0u);
}

// A bare name gains a leading slash and an empty one means the root, so both spellings return the
// same socket. No connection is needed for this.
TEST_F(SioEngine, NamespacesAreNormalised)
{
    auto& chat = client->socket("chat");
    EXPECT_EQ(chat, client->socket("/chat"));
    EXPECT_EQ(client->socket(""), client->socket("/"));
    EXPECT_EQ(chat->get_namespace(), "/chat");
}

TEST_F(SioEngine, ABadHandshakeIsClosedAndRetried)
{
    control->fault(R"({"kind":"badOpen","count":1})");
    client->connect(control->url());
    ASSERT_TRUE(waitFor([&] { return namespaceOpens >= 1; }));
    EXPECT_EQ(reconnectDelays().size(), 1u);
    // The open listener fires for the spoiled handshake as well as for the good one, while the
    // namespace opens only on the second.
    EXPECT_EQ(opens.load(), 2);
}

TEST_F(SioEngine, GivesUpAfterItsAttemptsWithGrowingDelays)
{
    client->set_reconnect_attempts(5);
    client->set_reconnect_delay(2000);
    connectAndWait();
    // Upgrades are refused before the reset cuts the link, otherwise the first reconnect could
    // succeed. A count of 1000 is far more than the five attempts use.
    control->fault(R"({"kind":"refuseUpgrades","count":1000})");
    control->fault(R"({"kind":"reset"})");
    ASSERT_TRUE(waitFor([&] { return fails.load() == 1; }, 30s));
    // Each delay is 1.5 times the one before: 2000, 3000, 4500, 6750, 10125. Unscaled they add up
    // to over 26 s.
    EXPECT_EQ(reconnectDelays(), (std::vector<unsigned>{2000, 3000, 4500, 6750, 10125}));
    // Leaves time for a wrongly repeated failure report to show up.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(fails.load(), 1);
    EXPECT_EQ(closeCount(), 0u);
}

TEST_F(SioEngine, TrustsOnlyAServerItCanVerify)
{
    // Kept so that the end of the test can put it into SSL_CERT_FILE for the tests that run later
    // in this process.
    const std::string caFile = service->caFile();
    ::unsetenv("SSL_CERT_FILE");
    ::setenv("ZUV_CA_FILE", "", 1);
    // With no attempts left to make, the refused certificate reaches the fail listener directly
    // instead of starting a series of reconnects.
    client->set_reconnect_attempts(0);
    client->connect(control->url());
    ASSERT_TRUE(waitFor([&] { return fails.load() == 1; }));
    EXPECT_EQ(opens.load(), 0);

    // The CA the application is configured with is trusted besides the system's.
    ::setenv("ZUV_CA_FILE", caFile.c_str(), 1);
    connectAndWait();
    ::unsetenv("ZUV_CA_FILE");
    ::setenv("SSL_CERT_FILE", caFile.c_str(), 1);
}

TEST_F(SioEngine, AFailedStartDoesNotBlockTheNextConnect)
{
    client->connect("nonsense://nowhere");
    ASSERT_TRUE(waitFor([&] { return fails.load() == 1; }));
    connectAndWait();
}

// Nothing is connected here, and the counter is read without a wait, so the drop callback has to
// run inside emit() itself.
TEST_F(SioEngine, PayloadsEmittedWithTheLinkDownAreReportedDropped)
{
    std::atomic<int> dropped{0};
    client->socket()->emit(
        "early", {}, [](const sio::message::list&) {}, [&] { ++dropped; });
    EXPECT_EQ(dropped.load(), 1);
}

}  // namespace
