// zuv_forwarder_bench: a class's media through the forwarder program. Every participant
// publishes a sound (50 packets a second), the teacher 720p-like video (300 packets a second),
// four students on stage small video (50 a second); each subscribes to everybody else's sound,
// the teacher's and the stage's pictures, as a class window does. Prints packets a second in
// and out, what was lost, and the program's CPU and memory beside the goal: a class of fifty
// within two cores.
#include "ForwarderPeer.h"

#include <QCoreApplication>
#include <QJsonArray>

#include <sys/epoll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace zuv::forwarder;
using namespace zuv::forwarder::test;

namespace {

// Participant 0 is the teacher and 1 to 4 are on stage, so the test i <= kStage picks the five who
// send video.
constexpr int kStage = 4;
constexpr int kTeacherPacketsPerTick = 6; // 300 a second of 1100 bytes, some 2.6 Mbit/s
constexpr int kTickMs = 20;

// Sends and receives through separate peers, each with its own session in the forwarder. The
// sequence numbers are 16 bits wide and wrap to 0 after 65535, as RTP's do; at 300 packets a
// second the teacher's video gets there in under four minutes.
struct Participant {
    std::unique_ptr<ForwarderPeer> publisher;
    std::unique_ptr<ForwarderPeer> subscriber;
    bool video = false;
    uint16_t audioSeq = 0;
    uint16_t videoSeq = 0;
};

// User plus system time since the process started, so a load figure takes two readings and their
// difference. Counting starts after the last ')' because the name may contain spaces; the first
// field there is number 3. An unreadable process gives 0.
double processCpuSeconds(qint64 pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    auto close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream rest(text.substr(close + 2));
    std::string field;
    double utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::stod(field);
        if (i == 15) stime = std::stod(field);
    }
    return (utime + stime) / double(sysconf(_SC_CLK_TCK));
}

// The kernel gives the value in kB, so 51200 becomes 50 MB; stod skips the blanks before the
// number.
double residentMb(qint64 pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// The machine's load averages over 1, 5 and 15 minutes, printed beside the result because other
// work on the machine affects it.
std::string load() {
    std::ifstream f("/proc/loadavg");
    std::string a, b, c;
    f >> a >> b >> c;
    return a + " " + b + " " + c;
}

double nowSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Session and feed names: name('p', 3) is "p3". The letters are p and s for the publishing and
// subscribing sessions, a and v for sound and video feeds; publish and subscribe have to use the
// same ones.
QString name(char kind, int i) { return QStringLiteral("%1%2").arg(kind).arg(i); }

// Measures one class size with a forwarder process of its own. False means that setup failed or
// that the forwarder didn't finish with 0; loss or load beyond the goal is printed but doesn't
// make the run fail.
bool runClass(int n, int seconds, const QStringList &arguments) {
    DtlsIdentity identity;
    ForwarderProcess process(QStringLiteral(ZUV_BINARY_DIR "/bin/zuv_media_forwarder"), arguments);
    if (!process.started()) {
        std::fprintf(stderr, "the forwarder did not start\n");
        return false;
    }
    std::vector<Participant> people(static_cast<std::size_t>(n));
    double setupStart = nowSeconds();
    for (int i = 0; i < n; ++i) {
        Participant &p = people[std::size_t(i)];
        p.video = i <= kStage;
        for (int side = 0; side < 2; ++side) {
            auto peer = std::make_unique<ForwarderPeer>(identity);
            QString session = name(side == 0 ? 'p' : 's', i);
            QJsonObject reply = process.call({{"op", "open"}, {"session", session},
                                              {"remoteFingerprint", QString::fromStdString(identity.fingerprint())}});
            // The order matters: the check needs the credentials from the reply to "open", and the
            // DTLS handshake follows on the path it has confirmed. The handshake is given the
            // forwarder's fingerprint, just as "open" passed on this side's.
            if (!peer->check(process.port(), reply.value("ufrag").toString().toStdString(),
                             reply.value("pwd").toString().toStdString()) ||
                !peer->handshake(process.fingerprint())) {
                std::fprintf(stderr, "participant %d did not connect\n", i);
                return false;
            }
            (side == 0 ? p.publisher : p.subscriber) = std::move(peer);
        }
        // The SSRCs and payload types must match what the sender thread puts into its packets:
        // 1000 + i with 111 for sound, 5000 + i with 96 for video. With at most 200 participants
        // the two ranges don't meet.
        QJsonArray feeds{QJsonObject{{"feed", name('a', i)}, {"kind", "audio"}, {"ssrc", 1000 + i},
                                     {"payloads", QJsonObject{{"111", "opus"}}}}};
        if (p.video)
            feeds.append(QJsonObject{{"feed", name('v', i)}, {"kind", "video"}, {"ssrc", 5000 + i},
                                     {"payloads", QJsonObject{{"96", "VP8"}}}});
        process.send({{"op", "publish"}, {"session", name('p', i)}, {"feeds", feeds}});
    }
    // A second loop, so that the feeds of all participants have been announced before anyone
    // subscribes to them.
    for (int i = 0; i < n; ++i) {
        QJsonArray outlets;
        for (int j = 0; j < n; ++j) {
            if (j == i) continue;
            // Outgoing SSRCs are even for sound and odd for video, so they can't collide within a
            // session: feed 3 gets 100006 and 100007. The payload map runs from codec to number
            // here, the reverse of the one in publish.
            outlets.append(QJsonObject{{"feed", name('a', j)}, {"ssrc", 100000 + 2 * j},
                                       {"payloads", QJsonObject{{"opus", 111}}}});
            if (j <= kStage)
                outlets.append(QJsonObject{{"feed", name('v', j)}, {"ssrc", 100001 + 2 * j},
                                           {"payloads", QJsonObject{{"VP8", 96}}}});
        }
        process.send({{"op", "subscribe"}, {"session", name('s', i)}, {"outlets", outlets}});
    }
    // The reply to this call is checked before any media flows; those to publish and subscribe
    // aren't looked at here.
    if (!process.call({{"op", "stats"}}).value("ok").toBool()) return false;
    std::printf("class of %d: %d sessions connected in %.1f s\n", n, 2 * n, nowSeconds() - setupStart);

    // Receivers: two threads, each an epoll over half the subscribers' sockets; one packet in 16
    // is checked and decrypted, all are counted.
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> received{0};
    std::atomic<uint64_t> undecodable{0};
    std::vector<std::thread> receivers;
    for (int t = 0; t < 2; ++t) {
        receivers.emplace_back([&, t] {
            int ep = epoll_create1(0);
            // Every second subscriber: of five, one thread reads 0, 2 and 4 and the other 1 and 3.
            // Each peer is thus read and decrypted by a single thread and needs no lock.
            for (int i = t; i < n; i += 2) {
                epoll_event e{};
                e.events = EPOLLIN;
                e.data.u32 = uint32_t(i);
                epoll_ctl(ep, EPOLL_CTL_ADD, people[std::size_t(i)].subscriber->fd(), &e);
            }
            // 128 KiB of buffers kept off the stack; thread_local gives each receiver its own set,
            // which a plain static would make them share.
            static thread_local uint8_t bufs[64][2048];
            mmsghdr msgs[64];
            iovec vecs[64];
            uint64_t count = 0;
            while (!stop.load(std::memory_order_relaxed)) {
                epoll_event events[32];
                // The 50 ms limit lets the thread notice stop even when no packets come.
                int k = epoll_wait(ep, events, 32, 50);
                for (int e = 0; e < k; ++e) {
                    ForwarderPeer &peer = *people[events[e].data.u32].subscriber;
                    // Reads batches of up to 64 until the socket is empty, with the headers set up
                    // afresh for each batch because recvmmsg writes to them.
                    for (;;) {
                        for (int m = 0; m < 64; ++m) {
                            vecs[m] = {bufs[m], sizeof bufs[m]};
                            msgs[m] = {};
                            msgs[m].msg_hdr.msg_iov = &vecs[m];
                            msgs[m].msg_hdr.msg_iovlen = 1;
                        }
                        int got = recvmmsg(peer.fd(), msgs, 64, MSG_DONTWAIT, nullptr);
                        if (got <= 0) break;
                        for (int m = 0; m < got; ++m) {
                            // First bytes 128 to 191 carry version 2 in their top two bits, as RTP
                            // and RTCP do. STUN and DTLS messages on the same socket start lower
                            // and aren't counted as media.
                            if (bufs[m][0] < 128 || bufs[m][0] >= 192) continue;
                            if (++count % 16 == 0) {
                                std::size_t length = msgs[m].msg_len;
                                bool rtcp = false;
                                if (!peer.unprotect(bufs[m], length, rtcp)) undecodable.fetch_add(1);
                            }
                            received.fetch_add(1, std::memory_order_relaxed);
                        }
                    }
                }
            }
            close(ep);
        });
    }

    // The sender: one thread, a tick every 20 ms.
    std::atomic<uint64_t> expected{0};
    std::atomic<uint64_t> sent{0};
    std::atomic<bool> stopSending{false};
    std::thread sender([&] {
        std::vector<uint8_t> sound(80, 0xf8); // a 20 ms Opus packet's table of contents and bytes
        std::vector<uint8_t> teacher(1100, 0x55);
        std::vector<uint8_t> stage(1000, 0x33);
        // Ticks are scheduled at absolute times from one starting point, so the time spent sending
        // doesn't add up to a drift; after a late tick the following sleeps end sooner.
        timespec next{};
        clock_gettime(CLOCK_MONOTONIC, &next);
        for (uint32_t tick = 0; !stopSending.load(); ++tick) {
            for (int i = 0; i < n; ++i) {
                Participant &p = people[std::size_t(i)];
                // The timestamp grows by 960 a tick, which is 20 ms on Opus's 48 kHz clock; video
                // grows by 1800, the same time at 90 kHz.
                p.publisher->sendRtp(111, p.audioSeq++, tick * 960, uint32_t(1000 + i), false, sound);
                // Six packets for the teacher, one for each on stage and none for the rest. A
                // tick's video packets share one timestamp, and the flag is true for the last of
                // them.
                int videoPackets = i == 0 ? kTeacherPacketsPerTick : p.video ? 1 : 0;
                for (int v = 0; v < videoPackets; ++v)
                    p.publisher->sendRtp(96, p.videoSeq++, tick * 1800, uint32_t(5000 + i), v + 1 == videoPackets,
                                         i == 0 ? teacher : stage);
                sent.fetch_add(uint64_t(1 + videoPackets));
                // Everybody but the publisher should receive each packet: in a class of 50 the
                // teacher's 7 packets a tick make 343 expected deliveries.
                expected.fetch_add(uint64_t(1 + videoPackets) * uint64_t(n - 1));
            }
            next.tv_nsec += kTickMs * 1000000L;
            // clock_nanosleep refuses a nanosecond part of a full second or more, so the excess is
            // carried over.
            if (next.tv_nsec >= 1000000000L) {
                next.tv_nsec -= 1000000000L;
                ++next.tv_sec;
            }
            clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
        }
    });

    std::this_thread::sleep_for(std::chrono::seconds(2)); // warm up
    double t0 = nowSeconds();
    double cpu0 = processCpuSeconds(process.pid());
    // Starting values of counters that have been running since before the warm-up; the rates below
    // use only the differences.
    uint64_t received0 = received.load(), expected0 = expected.load(), sent0 = sent.load();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    // Read before the sender stops, so the idle time that follows doesn't dilute the load.
    double cpu1 = processCpuSeconds(process.pid());
    double t1 = nowSeconds();
    uint64_t expected1 = expected.load(), sent1 = sent.load();
    // The sender ends first and the receivers keep reading for 300 ms; stopping them together
    // would count packets still in flight as lost.
    stopSending = true;
    sender.join();
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // what is on its way arrives
    uint64_t received1 = received.load();
    stop = true;
    for (auto &r : receivers) r.join();

    QJsonObject counters = process.call({{"op", "stats"}}).value("counters").toObject();
    double window = t1 - t0;
    // CPU seconds per second of the window: 5 s used in 10 s are 0.5 cores.
    double cores = (cpu1 - cpu0) / window;
    double in = double(sent1 - sent0) / window;
    double out = double(received1 - received0) / window;
    double want = double(expected1 - expected0) / window;
    // Packets in flight when the window opened, or sent just before the sender stopped, are
    // received but not expected, so out can exceed want; the loss is then held at 0.
    double lost = want > 0 ? std::max(0.0, 100.0 * (1.0 - out / want)) : 0;
    double perCore = cores > 0 ? out / cores : 0;
    std::printf("  in %.0f packets/s, out %.0f packets/s (expected %.0f), lost %.2f %%, undecodable %llu, "
                "dropped by the forwarder: malformed %d, srtp %d, send failed %d\n",
                in, out, want, lost, (unsigned long long)undecodable.load(), counters.value("malformed").toInt(),
                counters.value("srtpAuth").toInt(), counters.value("sendFailed").toInt());
    std::printf("  forwarder %.2f cores, %.1f MB, %.0f packets/s a core; load %s\n", cores, residentMb(process.pid()),
                perCore, load().c_str());
    // Fifty's traffic: 50 x 49 sounds at 50 a second, the teacher's and the stage's pictures to 49 each.
    double fifty = 50.0 * 49 * 50 + 49.0 * (kTeacherPacketsPerTick + kStage) * (1000.0 / kTickMs);
    // Fifty's traffic comes to 122,500 sounds and 24,500 video packets, 147,000 a second in all.
    // At 100,000 packets a second a core that would take 1.47 cores; the estimate assumes that
    // load grows in step with packets sent out. It is 0 when no rate could be measured.
    std::printf("forwarder, class of %d: out %.0f packets/s, lost %.2f %%, %.2f cores / %.1f MB; fifty's %.0f "
                "packets/s at this rate: %.2f cores (goal 2)\n",
                n, out, lost, cores, residentMb(process.pid()), fifty, perCore > 0 ? fifty / perCore : 0);
    // Comes last because the counters and the memory figure are read from the running forwarder.
    return process.finish() == 0;
}

} // namespace

// Runs 10, 25 and 50 participants in turn unless --participants names one size. Returns 2 for bad
// arguments, 1 as soon as a class fails, with the remaining sizes skipped, and 0 otherwise.
int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    std::vector<int> sizes = {10, 25, 50};
    int seconds = 10;
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // An option without its value fails the i + 1 < argc test and ends in the usage message.
        if (arg == "--participants" && i + 1 < argc) sizes = {std::atoi(argv[++i])};
        else if (arg == "--seconds" && i + 1 < argc) seconds = std::atoi(argv[++i]);
        else if (arg == "--send-threads" && i + 1 < argc) arguments << "--send-threads" << argv[++i];
        else {
            std::fprintf(stderr, "usage: zuv_forwarder_bench [--participants N] [--seconds S] [--send-threads K]\n");
            return 2;
        }
    }
    for (int n : sizes) {
        // atoi turns text that isn't a number into 0, which is refused here. Two is the least,
        // since a packet needs somebody else to receive it.
        if (n < 2 || n > 200 || seconds < 1) {
            std::fprintf(stderr, "participants 2-200, seconds at least 1\n");
            return 2;
        }
        if (!runClass(n, seconds, arguments)) return 1;
    }
    return 0;
}
