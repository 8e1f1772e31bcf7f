/*
 * Runs SocketChannelImpl over real TCP connections on this machine, as server and as client, and
 * checks framing, peer names, disconnect reports and the listening address. A Recorder collects
 * what the channel's callbacks report and wakes the test thread waiting on it. Server bundles a
 * recorder with a channel that listens on a port the system picks. Some tests put raw sockets at
 * the other end, so the bytes on the wire are seen without the channel's own code; others pair two
 * channels.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/net/SocketChannelImpl.h"

using Brush2::SocketChannelImpl;
using namespace std::chrono_literals;

namespace {
// An upper limit for waits, not a delay: a wait ends as soon as its condition holds.
constexpr auto kWait = 10s;

// What a channel reported, with waits on conditions rather than on time.
struct Recorder {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> connects, disconnects;
    std::vector<std::pair<std::string, std::string>> messages;

    // The callbacks keep a pointer to this recorder, so it has to outlive the channel. Attach
    // before starting the channel, or early reports are missed.
    void attach(SocketChannelImpl& ch) {
        ch.setOnConnectCallback([this](const char*, int, const std::string& peer) { add(connects, peer); });
        ch.setOnDisconnectCallback([this](const std::string& peer) { add(disconnects, peer); });
        ch.setRecvDataCallback([this](const std::string& peer, const char* d, int n) {
            std::lock_guard lock(mutex);
            messages.emplace_back(peer, std::string(d, static_cast<size_t>(n)));
            changed.notify_all();
        });
    }
    void add(std::vector<std::string>& list, const std::string& v) {
        std::lock_guard lock(mutex);
        list.push_back(v);
        changed.notify_all();
    }
    template <typename Pred>
    bool waitFor(Pred pred) {
        // The predicate runs with the mutex held, so it may read the lists directly but must not
        // call connectCount, which would lock the same mutex again. The result is false if the
        // limit passes first.
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, kWait, pred);
    }
    size_t connectCount() {
        std::lock_guard lock(mutex);
        return connects.size();
    }
};

// The port reads 0 until the server has one. The loop looks up to 1000 times, 10 ms apart, so it
// gives up after about 10 seconds and then returns 0.
int waitForPort(SocketChannelImpl& server) {
    for (int i = 0; i < 1000 && server.listenPort() == 0; ++i) std::this_thread::sleep_for(10ms);
    return server.listenPort();
}

int rawConnect(int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

void rawWrite(int fd, const std::string& bytes) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE that
    // would end the test program.
    ASSERT_EQ(send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
}

// Returns fewer than n bytes if the peer closes or the limit passes, and the caller's comparison
// then fails.
std::string rawRead(int fd, size_t n) {
    std::string out;
    auto deadline = std::chrono::steady_clock::now() + kWait;
    while (out.size() < n && std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        char buf[4096];
        // Asks for no more than is still missing, so bytes of a following frame stay in the socket
        // for the next call.
        ssize_t r = recv(fd, buf, std::min(sizeof(buf), n - out.size()), 0);
        if (r <= 0) break;
        out.append(buf, static_cast<size_t>(r));
    }
    return out;
}

// An orderly close makes recv give 0. Waiting data gives 1 and a reset gives -1, and both count as
// false.
bool rawClosedByPeer(int fd) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 10000) <= 0) return false;
    char c;
    return recv(fd, &c, 1, 0) == 0;
}

// Builds the prefix with htonl instead of FrameAssembler, so the tests check the format
// independently.
std::string frame(const std::string& payload) {
    uint32_t n = htonl(static_cast<uint32_t>(payload.size()));
    return std::string(reinterpret_cast<const char*>(&n), 4) + payload;
}

int unusedPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // With port 0 the system chooses one, and getsockname then tells which it was. The socket
    // never listens, so a connection to that port is refused.
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    socklen_t len = sizeof(addr);
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    return ntohs(addr.sin_port);
}

// An IPv4 address of this machine other than loopback, or "" when it has none.
std::string outsideAddress() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return "";
    std::string found;
    for (ifaddrs* i = list; i && found.empty(); i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
        auto* in = reinterpret_cast<sockaddr_in*>(i->ifa_addr);
        // The top byte decides: the whole 127.x.x.x range is loopback.
        if (ntohl(in->sin_addr.s_addr) >> 24 == 127) continue;
        char text[INET_ADDRSTRLEN];
        inet_ntop(AF_INET, &in->sin_addr, text, sizeof(text));
        found = text;
    }
    freeifaddrs(list);
    return found;
}

int connectTo(const std::string& address, int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, address.c_str(), &addr.sin_addr);
    int r = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    close(fd);
    return r;
}

// The addresses this process listens on at a TCP port, as the kernel lists them: other programs may
// listen on the same port at another address, so a connection attempt would prove nothing.
std::vector<std::string> ownListeningAddresses(int port) {
    // The kernel table names sockets by inode and also lists those of other processes. This
    // process's inodes are gathered first, to filter the table with.
    std::set<std::string> ownSockets;
    if (DIR* fds = opendir("/proc/self/fd")) {
        while (dirent* e = readdir(fds)) {
            char target[64] = {};
            const std::string link = std::string("/proc/self/fd/") + e->d_name;
            const ssize_t n = readlink(link.c_str(), target, sizeof(target) - 1);
            // A socket's link reads like socket:[12345]. Here n is 14, so 8 characters are skipped
            // and n - 9 = 5 digits are kept, without the closing bracket.
            if (n > 8 && std::string(target, 8) == "socket:[") ownSockets.insert(std::string(target + 8, n - 9));
        }
        closedir(fds);
    }
    std::vector<std::string> found;
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line);  // heading
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
        // Columns are split at spaces; the two queue sizes are joined by a colon and so are read
        // as one field, as are the timer's two parts.
        fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
        const auto colon = local.find(':');
        if (state != "0A" || colon == std::string::npos || !ownSockets.count(inode)) continue;  // 0A: listening
        // The port is in hexadecimal: 1F90 is 8080.
        if (std::stoi(local.substr(colon + 1), nullptr, 16) != port) continue;
        in_addr address{};
        address.s_addr = static_cast<in_addr_t>(std::stoul(local.substr(0, colon), nullptr, 16));
        char text[INET_ADDRSTRLEN];
        inet_ntop(AF_INET, &address, text, sizeof(text));
        found.push_back(text);
    }
    return found;
}

// Skips the six letters of mobile: mobile12 gives 12.
int mobileNumber(const std::string& name) { return std::stoi(name.substr(6)); }

struct Server {
    // Declared before channel and so destroyed after it, because the channel still reports while
    // it is being torn down.
    Recorder rec;
    std::unique_ptr<SocketChannelImpl> channel = std::make_unique<SocketChannelImpl>();
    int port = 0;
    Server() {
        rec.attach(*channel);
        channel->startServer(0);
        port = waitForPort(*channel);
    }
    // Waits for the server to report the new peer before returning. Peers connected one after
    // another thus stand in connects in the same order, and the tests match sockets to names by
    // position.
    int connectPeer() {
        size_t before = rec.connectCount();
        int fd = rawConnect(port);
        rec.waitFor([&] { return rec.connects.size() > before; });
        return fd;
    }
};
}  // namespace

TEST(SocketChannel, FramesOnTheWireAndSendsToEveryPeer) {
    Server server;
    ASSERT_GT(server.port, 0);
    int a = server.connectPeer(), b = server.connectPeer(), c = server.connectPeer();
    ASSERT_EQ(server.rec.connects.size(), 3u);
    EXPECT_EQ(mobileNumber(server.rec.connects[1]), mobileNumber(server.rec.connects[0]) + 1);
    server.channel->sendData("", "abc", 3);
    for (int fd : {a, b, c}) EXPECT_EQ(rawRead(fd, 7), std::string("\x00\x00\x00\x03" "abc", 7));
    server.channel->sendData(server.rec.connects[1].c_str(), "", 0);  // one peer, length 0
    EXPECT_EQ(rawRead(b, 4), std::string("\x00\x00\x00\x00", 4));
    server.channel->sendData("nobody", "x", 1);
    for (int fd : {a, b, c}) close(fd);
}

TEST(SocketChannel, SplitCoalescedAndEmptyMessagesArriveWhole) {
    Server server;
    int fd = server.connectPeer();
    const std::string stream = frame("hello") + frame("") + frame(std::string(30000, 'w')) + frame("hi");
    rawWrite(fd, stream.substr(0, 3));
    std::this_thread::sleep_for(20ms);
    // The first write ended one byte short of the prefix; these five bytes are its last byte and
    // hell, and the o comes with the rest. The pauses let the pieces arrive separately.
    rawWrite(fd, stream.substr(3, 5));
    std::this_thread::sleep_for(20ms);
    rawWrite(fd, stream.substr(8));
    ASSERT_TRUE(server.rec.waitFor([&] { return server.rec.messages.size() == 4; }));
    EXPECT_EQ(server.rec.messages[0].second, "hello");
    EXPECT_EQ(server.rec.messages[1].second, "");
    EXPECT_EQ(server.rec.messages[2].second.size(), 30000u);
    EXPECT_EQ(server.rec.messages[3].second, "hi");
    EXPECT_EQ(server.rec.messages[0].first, server.rec.connects[0]);
    close(fd);
}

TEST(SocketChannel, PeersSendingAtOnceAreReassembledApart) {
    Server server;
    int a = server.connectPeer(), b = server.connectPeer();
    const std::string nameA = server.rec.connects[0], nameB = server.rec.connects[1];
    // Six bytes are the prefix and two letters. Both peers now have half a message pending, so a
    // buffer shared between them would mix the letters.
    rawWrite(a, frame("AAAA").substr(0, 6));
    rawWrite(b, frame("BBBB").substr(0, 6));
    std::this_thread::sleep_for(30ms);
    rawWrite(a, "AA");
    rawWrite(b, "BB");
    ASSERT_TRUE(server.rec.waitFor([&] { return server.rec.messages.size() == 2; }));
    for (const auto& [peer, body] : server.rec.messages) EXPECT_EQ(body, peer == nameA ? "AAAA" : "BBBB");
    close(a);
    close(b);
}

TEST(SocketChannel, BadLengthPrefixClosesOnlyThatConnection) {
    // One length has the top bit set, the other is the largest without it, 2147483647. Each gets a
    // fresh server.
    for (std::string prefix : {std::string("\x80\x00\x00\x01", 4), std::string("\x7F\xFF\xFF\xFF", 4)}) {
        Server server;
        int bad = server.connectPeer(), good = server.connectPeer();
        const std::string badName = server.rec.connects[0];
        rawWrite(bad, prefix + "xxxx");
        EXPECT_TRUE(rawClosedByPeer(bad));
        ASSERT_TRUE(server.rec.waitFor([&] { return !server.rec.disconnects.empty(); }));
        EXPECT_EQ(server.rec.disconnects[0], badName);
        rawWrite(good, frame("still here"));
        ASSERT_TRUE(server.rec.waitFor([&] { return server.rec.messages.size() == 1; }));
        EXPECT_EQ(server.rec.messages[0].second, "still here");
        close(bad);
        close(good);
    }
}

TEST(SocketChannel, TwoChannelObjectsTalkAndNameEachOther) {
    Server server;
    Recorder clientRec;
    auto client = std::make_unique<SocketChannelImpl>();
    clientRec.attach(*client);
    client->connectServer("localhost", server.port);  // resolved by name, IPv4 first
    ASSERT_TRUE(clientRec.waitFor([&] { return clientRec.connects.size() == 1; }));
    ASSERT_TRUE(server.rec.waitFor([&] { return server.rec.connects.size() == 1; }));
    const std::string clientName = clientRec.connects[0], serverSideName = server.rec.connects[0];
    EXPECT_EQ(clientName.rfind("client", 0), 0u);
    EXPECT_EQ(serverSideName.rfind("mobile", 0), 0u);
    client->sendData("", "hello", 5);
    ASSERT_TRUE(server.rec.waitFor([&] { return server.rec.messages.size() == 1; }));
    // Each end has its own name for the same connection, and a message is reported under the
    // receiver's name for it.
    EXPECT_EQ(server.rec.messages[0], std::make_pair(serverSideName, std::string("hello")));
    server.channel->sendData(serverSideName.c_str(), "back", 4);
    ASSERT_TRUE(clientRec.waitFor([&] { return clientRec.messages.size() == 1; }));
    EXPECT_EQ(clientRec.messages[0], std::make_pair(clientName, std::string("back")));
    client->connectServer("127.0.0.1", server.port);  // a second start does nothing
    client.reset();
    ASSERT_TRUE(server.rec.waitFor([&] { return server.rec.disconnects.size() == 1; }));
    EXPECT_EQ(server.rec.disconnects[0], serverSideName);
    // The client's network thread has ended with the reset, so the list can be read without the
    // lock.
    EXPECT_EQ(clientRec.disconnects, std::vector<std::string>{clientName});
}

TEST(SocketChannel, RefusedConnectionReportsOnlyADisconnect) {
    Recorder rec;
    SocketChannelImpl client;
    rec.attach(client);
    client.connectServer("127.0.0.1", unusedPort());
    ASSERT_TRUE(rec.waitFor([&] { return rec.disconnects.size() == 1; }));
    EXPECT_EQ(rec.disconnects[0].rfind("client", 0), 0u);
    EXPECT_TRUE(rec.connects.empty());
    client.sendData("", "dropped", 7);  // no peer: nothing is queued
}

TEST(SocketChannel, DestroyingAServerReportsEveryDeparture) {
    auto server = std::make_unique<Server>();
    int a = server->connectPeer(), b = server->connectPeer();
    const auto peers = server->rec.connects;
    Recorder& rec = server->rec;
    server->channel.reset();  // joins the network thread, which reports on its way out
    std::vector<std::string> gone = rec.disconnects;
    // The order of the reports is left open, so both lists are sorted. The name server is reported
    // beside the two peers, which makes three departures.
    std::sort(gone.begin(), gone.end());
    std::vector<std::string> expected{peers[0], peers[1], "server"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(gone, expected);
    EXPECT_TRUE(rawClosedByPeer(a));
    close(a);
    close(b);
}

TEST(SocketChannel, NamesContinueAcrossServerObjects) {
    int first = 0;
    {
        // Destroyed at the end of the block, so the numbering must live outside the server object
        // to carry on in the next.
        Server one;
        int fd = one.connectPeer();
        first = mobileNumber(one.rec.connects[0]);
        close(fd);
    }
    Server two;
    int fd = two.connectPeer();
    EXPECT_EQ(mobileNumber(two.rec.connects[0]), first + 1);
    close(fd);
}

// Messages still queued by a channel that is gone are never written through another one.
TEST(SocketChannel, QueuedMessagesDieWithTheirChannel) {
    Server server;
    for (int round = 0; round < 5; ++round) {
        auto doomed = std::make_unique<SocketChannelImpl>();
        Recorder doomedRec;
        doomedRec.attach(*doomed);
        doomed->connectServer("127.0.0.1", server.port);
        ASSERT_TRUE(doomedRec.waitFor([&] { return doomedRec.connects.size() == 1; }));
        // Sent in a burst and followed at once by the reset, so that messages can still be queued
        // when the channel goes.
        for (int i = 0; i < 2000; ++i) doomed->sendData("", "old", 3);
        doomed.reset();
    }
    server.rec.waitFor([&] { return server.rec.disconnects.size() == 5; });
    Recorder freshRec;
    SocketChannelImpl fresh;
    freshRec.attach(fresh);
    fresh.connectServer("127.0.0.1", server.port);
    ASSERT_TRUE(freshRec.waitFor([&] { return freshRec.connects.size() == 1; }));
    ASSERT_TRUE(server.rec.waitFor([&] { return server.rec.connects.size() == 6; }));
    // The five doomed channels took indexes 0 to 4, so the sixth connection is the fresh one.
    const std::string freshName = server.rec.connects[5];
    fresh.sendData("", "new", 3);
    ASSERT_TRUE(server.rec.waitFor([&] {
        for (auto& m : server.rec.messages)
            if (m.first == freshName) return true;
        return false;
    }));
    // One message has arrived under this name by now; anything but new would be a leftover of an
    // earlier channel.
    for (auto& m : server.rec.messages)
        if (m.first == freshName) {
            EXPECT_EQ(m.second, "new");
        }
}

TEST(SocketChannel, ServerListensOnLoopbackUnlessToldOtherwise) {
    const std::string outside = outsideAddress();
    if (outside.empty()) GTEST_SKIP() << "no address besides loopback";
    Server server;
    EXPECT_EQ(connectTo("127.0.0.1", server.port), 0);
    // The list must match exactly, so a further listening address would fail as well.
    EXPECT_EQ(ownListeningAddresses(server.port), std::vector<std::string>{"127.0.0.1"});

    SocketChannelImpl named;
    named.startServer(0, outside.c_str());
    int port = waitForPort(named);
    ASSERT_GT(port, 0);
    EXPECT_EQ(connectTo(outside, port), 0);
}
