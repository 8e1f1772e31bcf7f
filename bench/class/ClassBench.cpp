// The class bench: a teacher publishing 1280x720 at 30 fps with sound, students publishing sound,
// four of them on stage with 320x180 pictures, each a process of its own on the conference client
// and media engine; every student subscribes to the teacher and those on stage with their pictures
// and to everybody's sound, as a class window does. Frames are counted after decoding, where a
// window would draw them. The last student joins a full class; its time from Join to the
// teacher's first picture is the join figure.
#include "Participant.h"
#include "Processes.h"
#include "TestService.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono;
using namespace zuv::bench;

namespace {

constexpr int kStage = 4;
constexpr int kMaxParticipants = 200;  // processes of this machine, whatever is asked

struct Options {
    std::vector<int> sizes{10, 25, 50};
    double windowS = 10;
    // Only the class window subscribes; the others publish alone. A window's N - 1 sounds then fit
    // a machine that cannot hold N participants each receiving everybody.
    bool windowOnly = false;
};

struct Figures {
    double window = 0, cpu = 0, rss = 0;
    long teacher = -1, stage = 0, sounds = 0, sound = 0, gaps = 0;
    bool ok = false;
    std::map<std::string, double> all;  // every pair, the class window's among them
};

Figures parseFigures(const std::string& line)
{
    Figures f;
    if (line.rfind("figures ", 0) != 0) return f;
    std::istringstream in(line.substr(8));
    std::string pair;
    std::map<std::string, double> v;
    while (in >> pair)
        if (const auto eq = pair.find('='); eq != std::string::npos) {
            v[pair.substr(0, eq)] = std::atof(pair.c_str() + eq + 1);
            // A kind of thread: "t.<kind>=<mcores>/<threads>/<wakeups a second>".
            const auto slash = pair.find('/', eq);
            if (pair.rfind("t.", 0) == 0 && slash != std::string::npos) {
                const std::string kind = pair.substr(2, eq - 2);
                v["n." + kind] = std::atof(pair.c_str() + slash + 1);
                if (const auto second = pair.find('/', slash + 1); second != std::string::npos)
                    v["w." + kind] = std::atof(pair.c_str() + second + 1);
            }
        }
    f.window = v["window"];
    f.teacher = static_cast<long>(v["teacher"]);
    f.stage = static_cast<long>(v["stage"]);
    f.sounds = static_cast<long>(v["sounds"]);
    f.sound = static_cast<long>(v["sound"]);
    f.gaps = static_cast<long>(v["gaps"]);
    f.cpu = v["cpu"];
    f.rss = v["rss"];
    f.ok = f.window > 0;
    f.all = std::move(v);
    return f;
}

// Reads until the participant says it is ready ("ready <join ms>"); -1 when it does not.
long waitReady(Child& child, steady_clock::time_point deadline)
{
    for (;;) {
        const std::string line = child.readLine(deadline);
        if (line.empty()) return -1;
        if (line.rfind("ready ", 0) == 0) return std::atol(line.c_str() + 6);
        if (line.rfind("failed", 0) == 0) {
            std::fprintf(stderr, "participant %d: %s\n", child.pid(), line.c_str());
            return -1;
        }
    }
}

double median(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The last joiner's class window: its pictures from arrival to paint, its playout blocks.
void printWindow(const Figures& f)
{
    auto v = [&](const char* key) {
        const auto it = f.all.find(key);
        return it == f.all.end() ? 0.0 : it->second;
    };
    const double s = f.window;
    std::printf("  class window (the last joiner, %ld sounds): %.2f cores / %.0f MB\n", f.sounds, f.cpu / (s * 1000),
                f.rss);
    std::printf("    teacher: %.0f of %ld pictures shown (%.1f a second; the view draws 15), arrival to paint "
                "median %.1f / p99 %.1f / max %.1f ms\n",
                v("wteacher"), f.teacher, v("wteacher") / s, v("wteacher50"), v("wteacher99"), v("wteacherMax"));
    std::printf("    stage: %.0f of %ld pictures shown, median %.1f / p99 %.1f / max %.1f ms; over 33.3 ms: %.0f "
                "pictures in all\n",
                v("wstage"), f.stage, v("wstage50"), v("wstage99"), v("wstageMax"), v("wlate"));
    std::printf("    playout: %.0f blocks of 10 ms (%.0f a second), mixing median %.0f / p99 %.0f / max %.0f us, "
                "%.0f over 10 ms, %.0f asked late, %.0f sink underruns, %.0f voice blocks missing (%.2f %%)\n",
                v("wblocks"), v("wblocks") / s, v("wmix50"), v("wmix99"), v("wmixMax"), v("wmixOver"),
                v("wlateBlocks"), v("wunderruns"), v("wstarved"),
                v("wblocks") && f.sounds ? 100 * v("wstarved") / (v("wblocks") * f.sounds) : 0.0);
    // Its threads by kind, the busiest first: where a received stream's processor time goes.
    std::vector<std::pair<double, std::string>> kinds;
    for (const auto& [key, value] : f.all)
        if (key.rfind("t.", 0) == 0) kinds.emplace_back(value, key.substr(2));
    std::sort(kinds.rbegin(), kinds.rend());
    std::printf("    threads: %.0f, waking %.0f times a second; by kind, mcores (threads, wakeups a second):",
                v("wthreads"), v("wwakeups"));
    for (const auto& [mcores, kind] : kinds)
        if (mcores >= 0.5 || v(("w." + kind).c_str()) >= 50)
            std::printf(" %s %.1f (%.0f, %.0f)", kind.c_str(), mcores, v(("n." + kind).c_str()),
                        v(("w." + kind).c_str()));
    std::printf("\n");
}

bool runClass(int n, const Options& options)
{
    zuv::test::PrivateService service;
    const std::string dir = zuv::test::scratchDir("class-bench-" + std::to_string(n));
    const std::string room = "room-class-" + std::to_string(n);
    std::vector<std::unique_ptr<Child>> people;
    auto start = [&](const std::string& role, int index, bool window = false) {
        const std::string uid = "u-class-" + std::to_string(index);
        std::vector<std::string> args{"zuv_class_bench", "--participant", role, "--control",
                                      service.info().controlBase(), "--ca", service.caFile(), "--room", room,
                                      "--uid", uid};
        if (window) args.push_back("--window");
        if (options.windowOnly && !window) args.push_back("--publish-only");
        people.push_back(std::make_unique<Child>(args, dir + "/" + uid + ".log"));
        return people.back().get();
    };
    const auto joinLimit = [] { return steady_clock::now() + seconds(30); };

    // The teacher first, then the stage, then the class; the last student joins a full class.
    if (waitReady(*start("teacher", 0), joinLimit()) < 0) {
        std::printf("class of %d: the teacher did not join (logs in %s)\n", n, dir.c_str());
        return false;
    }
    // One at a time, as a class fills: a burst of joins holds the service's single event loop
    // long enough for the connections already running to fail their consent checks.
    // A student who does not see the teacher ends the filling: the class no longer holds.
    int ready = 1;
    for (int i = 1; i < n - 1 && ready == i; ++i)
        ready += waitReady(*start(i <= kStage ? "stage" : "student", i), joinLimit()) >= 0;
    long lastJoinMs = -1;
    if (ready == n - 1) {
        std::this_thread::sleep_for(seconds(2));
        lastJoinMs = waitReady(*start(n - 1 <= kStage ? "stage" : "student", n - 1, true), joinLimit());
        ready += lastJoinMs >= 0;
    }
    std::this_thread::sleep_for(seconds(2));

    // The service is the Node.js process and the media forwarder it starts.
    const double serviceCpuStart = treeCpuMs(service.pid());
    const auto windowStart = steady_clock::now();
    for (auto& p : people) p->send("m");
    std::this_thread::sleep_for(duration<double>(options.windowS));
    for (auto& p : people) p->send("e");
    const double serviceCores =
        (treeCpuMs(service.pid()) - serviceCpuStart) / duration<double, std::milli>(steady_clock::now() - windowStart).count();
    const double serviceMb = treeResidentMb(service.pid());

    std::vector<Figures> figures;
    for (auto& p : people) {
        Figures f;
        const auto deadline = steady_clock::now() + seconds(20);
        for (std::string line; !f.ok && !(line = p->readLine(deadline)).empty();) f = parseFigures(line);
        figures.push_back(f);
    }
    for (auto& p : people) p->finish();

    // The students' view of the teacher; the teacher's camera gives 30 pictures a second.
    std::vector<double> fps;
    double lost = 0, expected = 0, cpuCores = 0, rss = 0, soundShare = 0;
    long gaps = 0, reported = 0, soundTracks = 0, listeners = 0;
    const bool windowJoined = ready == n;  // the last joiner runs the window's path
    long headless = 0;
    for (std::size_t i = 0; i < figures.size(); ++i) {
        const Figures& f = figures[i];
        if (!f.ok) continue;
        ++reported;
        if (!(windowJoined && i + 1 == figures.size())) {
            ++headless;
            cpuCores += f.cpu / (f.window * 1000);
            rss += f.rss;
        }
        gaps += f.gaps;
        soundTracks += f.sounds;
        if (f.sounds) {
            soundShare += f.sound / (f.window * 100.0 * f.sounds);
            ++listeners;
        }
        if (i == 0 || (options.windowOnly && f.teacher < 0)) continue;
        fps.push_back(std::max<long>(f.teacher, 0) / f.window);
        expected += 30 * f.window;
        lost += std::max(0.0, 30 * f.window - std::max<long>(f.teacher, 0));
    }
    const int students = options.windowOnly ? 1 : n - 1;
    for (int missing = static_cast<int>(fps.size()); missing < students; ++missing) {
        fps.push_back(0);  // never joined: nothing delivered
        expected += 30 * options.windowS;
        lost += 30 * options.windowS;
    }
    const double minFps = fps.empty() ? 0 : *std::min_element(fps.begin(), fps.end());
    const double lostPct = expected > 0 ? 100 * lost / expected : 100;
    std::printf("class of %d: %d of %d joined, %ld reported over %.1f s\n", n, ready, n, reported, options.windowS);
    std::printf("  last join to the teacher's first picture: %ld ms\n", lastJoinMs);
    std::printf("  teacher's frames at each student (decoded): min %.1f / median %.1f fps, lost %.2f %%\n", minFps,
                median(fps), lostPct);
    std::printf("  sound delivered: %.1f %% of %ld received tracks' 10 ms frames, %ld gaps over 60 ms\n",
                soundTracks ? 100 * soundShare / std::max<long>(listeners, 1) : 0.0, soundTracks, gaps);
    std::printf("  participants: %.2f cores / %.0f MB a person (headless)\n", headless ? cpuCores / headless : 0,
                headless ? rss / headless : 0);
    if (windowJoined && figures.back().ok) printWindow(figures.back());
    std::printf("class of %d: join %.2f s, teacher fps min/median %.1f/%.1f, lost %.2f %%, service %.2f cores / %.0f MB\n",
                n, lastJoinMs / 1000.0, minFps, median(fps), lostPct, serviceCores, serviceMb);
    std::fflush(stdout);
    return ready == n && reported == n && minFps > 0;
}

int usage()
{
    std::fprintf(stderr, "usage: zuv_class_bench [--participants N] [--seconds S] [--window-only] [--smoke]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    ParticipantRole who;
    bool smoke = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "--smoke") {
            smoke = true;
        } else if (a == "--participants" && more) {
            const int n = std::atoi(argv[++i]);
            if (n < 2 || n > kMaxParticipants) return usage();
            options.sizes = {n};
        } else if (a == "--seconds" && more) {
            options.windowS = std::atof(argv[++i]);
            if (!(options.windowS >= 1 && options.windowS <= 600)) return usage();
        } else if (a == "--participant" && more) {
            who.role = argv[++i];
        } else if (a == "--control" && more) {
            who.controlBase = argv[++i];
        } else if (a == "--ca" && more) {
            who.caFile = argv[++i];
        } else if (a == "--room" && more) {
            who.room = argv[++i];
        } else if (a == "--uid" && more) {
            who.uid = argv[++i];
        } else if (a == "--window") {
            who.window = true;
        } else if (a == "--window-only") {
            options.windowOnly = true;
        } else if (a == "--publish-only") {
            who.listens = false;
        } else {
            return usage();
        }
    }
    if (!who.role.empty()) return runParticipant(who);
    if (smoke) {
        options.sizes = {3};
        options.windowS = 3;
    }
    bool ok = true;
    for (int n : options.sizes) ok = runClass(n, options) && ok;
    // A class holds when everyone joined, reported and kept receiving the teacher's pictures.
    return ok ? 0 : 1;
}
