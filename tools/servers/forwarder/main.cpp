// zuv_media_forwarder: the local meeting service's media plane. One thread does the work (an
// epoll loop over the UDP socket, the control requests on stdin and a 100 ms tick); the kernel's
// sends of the forwarded packets run on the send threads.
#include "ControlChannel.h"
#include "Forwarder.h"

#include <sys/epoll.h>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <string>

using namespace zuv::forwarder;

namespace {

// The seconds are widened to 64 bits before the multiplication, and the nanoseconds are cut down,
// not rounded: 5 s and 123999999 ns give 5123.
int64_t clockMs(clockid_t id) {
    timespec t{};
    clock_gettime(id, &t);
    return int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// Gives main its exit status, 2, for bad arguments and also for a certificate or socket that
// cannot be set up.
int usage(const char *message) {
    std::fprintf(stderr, "zuv_media_forwarder: %s\nusage: zuv_media_forwarder --address A [--port P] [--send-threads K] [--consent-ms MS] [--key-frame-gap-ms MS]\n", message);
    return 2;
}

} // namespace

int main(int argc, char **argv) {
    std::string address = "127.0.0.1";
    long port = 0;
    long sendThreads = 2;
    long consentMs = Forwarder::kConsentMs;
    long keyFrameGapMs = Forwarder::kKeyFrameGapMs;
    // A known option given last, with no value after it, fails its `i + 1 < argc` test and ends up
    // reported as an unknown argument.
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--consent-ms" && i + 1 < argc) {
            char *end = nullptr;
            consentMs = std::strtol(argv[++i], &end, 10);
            // strtol stops at the first character it cannot use, so "250x" leaves `end` on the x
            // and is refused.
            if (*end || consentMs < 100) return usage("--consent-ms takes 100 or more");
        } else if (arg == "--key-frame-gap-ms" && i + 1 < argc) {
            char *end = nullptr;
            keyFrameGapMs = std::strtol(argv[++i], &end, 10);
            if (*end || keyFrameGapMs < 0) return usage("--key-frame-gap-ms takes 0 or more");
        } else if (arg == "--send-threads" && i + 1 < argc) {
            char *end = nullptr;
            sendThreads = std::strtol(argv[++i], &end, 10);
            if (*end || sendThreads < 0 || sendThreads > 16) return usage("--send-threads takes 0-16");
        } else if ((arg == "--address" || arg == "--port") && i + 1 < argc) {
            std::string value = argv[++i];
            if (arg == "--address") {
                address = value;
                continue;
            }
            char *end = nullptr;
            port = std::strtol(value.c_str(), &end, 10);
            // An empty value needs its own test: strtol turns it into 0 with `*end` already at the
            // terminator, which would pass as port 0.
            if (value.empty() || *end || port < 0 || port > 65535) return usage("--port takes 0-65535");
        } else {
            return usage(("unknown argument " + arg).c_str());
        }
    }
    // With the signal ignored, writing to a stdout whose reader has gone fails with an error
    // instead of killing the process.
    std::signal(SIGPIPE, SIG_IGN);

    DtlsIdentity identity;
    if (!identity.valid()) return usage("cannot make a DTLS certificate");
    // On the heap because its two slot arrays alone take 2 x 256 x 2048 bytes, 1 MiB.
    auto socket = std::make_unique<UdpSocket>();
    std::string error;
    if (!socket->open(address, uint16_t(port), error)) return usage(error.c_str());

    ControlChannel control(STDOUT_FILENO);
    SendLanes lanes(*socket, std::size_t(sendThreads));
    // The forwarder holds on to things declared above it, and the callback captures `control` by
    // reference; declared last, it is destroyed first.
    Forwarder forwarder(*socket, lanes, identity, [&](const QJsonObject &event) { control.write(event); });
    forwarder.setConsentMs(consentMs);
    forwarder.setKeyFrameGapMs(keyFrameGapMs);
    control.write(QJsonObject{{"event", "ready"}, {"port", socket->port()},
                              {"fingerprint", QString::fromStdString(identity.fingerprint())}});

    int epoll = epoll_create1(EPOLL_CLOEXEC);
    // Requests are read on the thread that also moves the media, so a read of stdin must not block
    // it. The other flags are kept.
    fcntl(STDIN_FILENO, F_SETFL, fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK);
    epoll_event in{};
    // Level-triggered: a descriptor with input left over is reported again by the next epoll_wait,
    // so stopping early loses no wakeup.
    in.events = EPOLLIN;
    in.data.fd = socket->fd();
    epoll_ctl(epoll, EPOLL_CTL_ADD, socket->fd(), &in);
    in.data.fd = STDIN_FILENO;
    epoll_ctl(epoll, EPOLL_CTL_ADD, STDIN_FILENO, &in);

    int64_t nextTick = clockMs(CLOCK_MONOTONIC) + 100;
    bool running = true;
    while (running) {
        int64_t now = clockMs(CLOCK_MONOTONIC);
        epoll_event events[4];
        // Sleeps no longer than the next tick allows: due at 1100 with now at 1040 waits 60 ms,
        // and an overdue tick waits 0. A failed wait returns -1, which skips the event loop.
        int n = epoll_wait(epoll, events, 4, int(nextTick > now ? nextTick - now : 0));
        for (int e = 0; e < n; ++e) {
            if (events[e].data.fd == STDIN_FILENO) {
                if (!control.readRequests(forwarder, clockMs(CLOCK_MONOTONIC))) running = false;
                continue;
            }
            // Drain a while, then let the control channel and the tick have their turn.
            for (int round = 0; round < 16; ++round) {
                std::size_t count = socket->receive();
                // An empty socket ends the drain early; otherwise it stops after 16 batches, at
                // most 4096 datagrams.
                if (!count) break;
                // One pair of clock readings serves the whole batch, so its datagrams share the
                // same arrival time.
                int64_t at = clockMs(CLOCK_MONOTONIC);
                int64_t wall = clockMs(CLOCK_REALTIME);
                for (std::size_t i = 0; i < count; ++i) {
                    std::size_t length = 0;
                    PeerAddress from;
                    const uint8_t *data = socket->received(i, length, from);
                    forwarder.onDatagram(data, length, from, at, wall);
                }
                forwarder.flush();
            }
        }
        now = clockMs(CLOCK_MONOTONIC);
        if (now >= nextTick) {
            forwarder.onTick(now);
            // Counted from now, not from the missed deadline, so late ticks do not pile up: one
            // due at 1100 but run at 1350 is followed by 1450.
            nextTick = now + 100;
        }
    }
    // Runs while the socket, lanes and control channel still exist; they are destroyed only when
    // main returns.
    forwarder.closeAll();
    close(epoll);
    return 0;
}
