// The socket server on loopback TCP and UDP sockets: readiness from the returned event mask,
// wake-ups, process-I/O off, registration warnings, options and connect states.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/webrtc/WebRtcLog.h"
#include "rtc/audio/base/PhysicalSocketServer.h"

using namespace zuv::rtc;

namespace {

// Runs a PhysicalSocketServer against real loopback sockets and checks which signals its waits
// deliver. Sockets come from CreateSocket, Events counts the signals they raise, and pump repeats
// short waits until a condition on those counts holds. Binding to port 0 lets the kernel pick a
// free port, so tests read the peer address back through GetLocalAddress. In each test the server
// is declared before its sockets, so the sockets are destroyed first.
std::unique_ptr<PhysicalSocket> udpOn(PhysicalSocketServer& ss)
{
    std::unique_ptr<PhysicalSocket> s(ss.CreateSocket(AF_INET, SOCK_DGRAM));
    EXPECT_EQ(s->Bind(SocketAddress::Loopback4(0)), 0);
    return s;
}

// The handlers capture this, so an instance must stay at its address for as long as a wait can
// still deliver to the attached socket.
struct Events {
    int read = 0, write = 0, connect = 0, close = 0;
    void attach(PhysicalSocket& s)
    {
        s.SignalReadEvent = [this](PhysicalSocket*) { ++read; };
        s.SignalWriteEvent = [this](PhysicalSocket*) { ++write; };
        s.SignalConnectEvent = [this](PhysicalSocket*) { ++connect; };
        s.SignalCloseEvent = [this](PhysicalSocket*, int) { ++close; };
    }
};

// The condition is tested before each wait, so one that already holds costs no wait. By default 50
// rounds of 20 ms bound the waiting to about one second, and the final test catches an event
// delivered in the last round.
template <typename Pred>
bool pump(PhysicalSocketServer& ss, Pred pred, int rounds = 50)
{
    for (int i = 0; i < rounds && !pred(); ++i) ss.Wait(20, true);
    return pred();
}

TEST(PhysicalSocketServerTest, UdpReadinessArrivesAsReadAndWriteEvents)
{
    PhysicalSocketServer ss;
    auto a = udpOn(ss), b = udpOn(ss);
    Events ea;
    ea.attach(*a);
    ASSERT_TRUE(pump(ss, [&] { return ea.write > 0; }));  // writable at once
    EXPECT_EQ(ea.read, 0);
    const char msg[] = "ping";
    ASSERT_EQ(b->SendTo(msg, 4, a->GetLocalAddress()), 4);
    ASSERT_TRUE(pump(ss, [&] { return ea.read > 0; }));
    char buf[16];
    SocketAddress from;
    EXPECT_EQ(a->RecvFrom(buf, sizeof buf, &from, nullptr), 4);
    EXPECT_EQ(from.port(), b->GetLocalAddress().port());
    // Comparing with a snapshot instead of 1 tolerates several read signals before the datagram
    // was taken.
    const int reads = ea.read;
    ss.Wait(50, true);
    EXPECT_EQ(ea.read, reads);  // nothing more to read
}

TEST(PhysicalSocketServerTest, TcpConnectAcceptReadAndClose)
{
    PhysicalSocketServer ss;
    std::unique_ptr<PhysicalSocket> listener(ss.CreateSocket(AF_INET, SOCK_STREAM));
    ASSERT_EQ(listener->Bind(SocketAddress::Loopback4(0)), 0);
    ASSERT_EQ(listener->Listen(5), 0);
    Events el, ec, es;
    el.attach(*listener);
    std::unique_ptr<PhysicalSocket> client(ss.CreateSocket(AF_INET, SOCK_STREAM));
    ec.attach(*client);
    ASSERT_EQ(client->Connect(listener->GetLocalAddress()), 0);
    // No wait may run between the two calls: it could complete the connect, and the second call
    // would no longer find one in progress.
    EXPECT_EQ(client->Connect(listener->GetLocalAddress()), -1);
    EXPECT_EQ(client->GetError(), EALREADY);
    ASSERT_TRUE(pump(ss, [&] { return ec.connect > 0 && el.read > 0; }));
    EXPECT_EQ(client->GetState(), PhysicalSocket::CS_CONNECTED);
    std::unique_ptr<PhysicalSocket> served(listener->Accept(nullptr));
    ASSERT_TRUE(served);
    es.attach(*served);
    ASSERT_EQ(client->Send("hello", 5), 5);
    ASSERT_TRUE(pump(ss, [&] { return es.read > 0; }));
    char buf[8];
    // The 5 bytes are still queued here. Were the 0 taken for end of stream, the next Recv could
    // not return them.
    EXPECT_EQ(served->Recv(buf, 0, nullptr), 0);  // a zero-length read is no end of stream
    EXPECT_EQ(served->Recv(buf, sizeof buf, nullptr), 5);
    client->Close();
    ASSERT_TRUE(pump(ss, [&] { return es.close > 0; }));
    EXPECT_EQ(served->GetState(), PhysicalSocket::CS_CLOSED);
}

// A reset connection reports its close once; afterwards the socket asks for nothing and the
// hang-up that stays pending on it must not come back on every wait.
TEST(PhysicalSocketServerTest, ResetConnectionClosesOnce)
{
    PhysicalSocketServer ss;
    std::unique_ptr<PhysicalSocket> listener(ss.CreateSocket(AF_INET, SOCK_STREAM));
    ASSERT_EQ(listener->Bind(SocketAddress::Loopback4(0)), 0);
    ASSERT_EQ(listener->Listen(5), 0);
    Events el, es;
    el.attach(*listener);
    const SocketAddress at = listener->GetLocalAddress();
    // A plain blocking socket outside the server. Its connect returns before Accept is called
    // because the kernel finishes the handshake for the listen backlog.
    const int peer = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(peer, 0);
    ASSERT_EQ(::connect(peer, reinterpret_cast<const sockaddr*>(&at.storage), at.length), 0);
    ASSERT_TRUE(pump(ss, [&] { return el.read > 0; }));
    std::unique_ptr<PhysicalSocket> served(listener->Accept(nullptr));
    ASSERT_TRUE(served);
    es.attach(*served);
    // Linger on with a zero timeout makes close abort the connection instead of ending it in the
    // normal way.
    const linger reset{1, 0};
    ASSERT_EQ(::setsockopt(peer, SOL_SOCKET, SO_LINGER, &reset, sizeof reset), 0);
    ::close(peer);  // RST
    ASSERT_TRUE(pump(ss, [&] { return es.close > 0; }));
    // Extra waits give the pending hang-up five chances to raise the count above 1.
    for (int i = 0; i < 5; ++i) ss.Wait(10, true);
    EXPECT_EQ(es.close, 1);
}

TEST(PhysicalSocketServerTest, WaitsWakeUpsAndProcessIoOff)
{
    PhysicalSocketServer ss;
    using Clock = std::chrono::steady_clock;
    auto t0 = Clock::now();
    EXPECT_TRUE(ss.Wait(0, true));  // nothing ready: at once
    EXPECT_LT(Clock::now() - t0, std::chrono::milliseconds(50));

    // The wake-up has to be remembered: the next wait has no deadline, so a lost one would block
    // the test forever.
    ss.WakeUp();  // before the wait
    t0 = Clock::now();
    EXPECT_TRUE(ss.Wait(-1, true));
    EXPECT_LT(Clock::now() - t0, std::chrono::milliseconds(200));

    t0 = Clock::now();
    EXPECT_TRUE(ss.Wait(120, true));  // runs to its deadline
    EXPECT_GE(Clock::now() - t0, std::chrono::milliseconds(110));

    // Process I/O off: a ready socket is not delivered, and the wait still sleeps until woken.
    auto a = udpOn(ss), b = udpOn(ss);
    Events ea;
    ea.attach(*a);
    // With a datagram queued, the socket is both readable and writable, so the zero sum below
    // covers both signals.
    ASSERT_EQ(b->SendTo("x", 1, a->GetLocalAddress()), 1);
    t0 = Clock::now();  // before the waker starts: it wakes the wait 100 ms after this at the soonest
    std::thread waker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ss.WakeUp();
    });
    // EXPECT, not ASSERT: returning before the join would destroy a joinable thread and terminate
    // the process.
    EXPECT_TRUE(ss.Wait(-1, false));
    EXPECT_GE(Clock::now() - t0, std::chrono::milliseconds(80));
    waker.join();
    EXPECT_EQ(ea.read + ea.write, 0);
    ASSERT_TRUE(pump(ss, [&] { return ea.read > 0; }));  // still armed for the next wait
}

TEST(PhysicalSocketServerTest, RegistrationWarningsAndOptions)
{
    std::vector<std::string> lines;
    // The sink holds a reference to lines, so it is cleared before that vector goes away.
    zuv::webrtc::setLogSink([&](zuv::webrtc::LogSeverity, const std::string& l) { lines.push_back(l); });
    PhysicalSocketServer ss;
    auto a = udpOn(ss);
    const std::size_t count = ss.dispatcher_count();
    // The socket is already registered, so adding it again must leave the count as it was.
    ss.Add(dynamic_cast<Dispatcher*>(a.get()));
    EXPECT_EQ(ss.dispatcher_count(), count);
    // A minimal dispatcher that is never added, there only to be removed.
    struct Unknown : Dispatcher {
        std::uint32_t GetRequestedEvents() override { return 0; }
        void OnEvent(std::uint32_t, int) override {}
        int GetDescriptor() override { return -1; }
        bool IsDescriptorClosed() override { return false; }
    } unknown;
    ss.Remove(&unknown);
    zuv::webrtc::setLogSink({});
    int dup = 0, unk = 0;
    for (const auto& l : lines) {
        dup += l.find("asked to add a duplicate dispatcher") != std::string::npos;
        unk += l.find("asked to remove a unknown dispatcher") != std::string::npos;
    }
    EXPECT_EQ(dup, 1);
    EXPECT_EQ(unk, 1);

    // IP carries DSCP in the upper six bits of the TOS byte, where 46 becomes 184; the caller must
    // still read back 46.
    ASSERT_EQ(a->SetOption(PhysicalSocket::OPT_DSCP, 46), 0);
    int v = 0;
    ASSERT_EQ(a->GetOption(PhysicalSocket::OPT_DSCP, &v), 0);
    EXPECT_EQ(v, 46);
    EXPECT_EQ(a->GetOption(PhysicalSocket::OPT_DONTFRAGMENT, &v), -1);
    EXPECT_EQ(a->SetOption(PhysicalSocket::OPT_IPV6_V6ONLY, 1), -1);
}

TEST(PhysicalSocketServerTest, WithoutTheWaitSetEveryWaitFails)
{
    // The variable is set only around construction, so later tests in this process do not inherit
    // it.
    setenv("EVENT_NOKQUEUE", "1", 1);
    PhysicalSocketServer ss;
    unsetenv("EVENT_NOKQUEUE");
    // A zero timeout with nothing ready normally returns true, so false here cannot be mistaken
    // for an idle wait.
    EXPECT_FALSE(ss.Wait(0, true));
}

}  // namespace
