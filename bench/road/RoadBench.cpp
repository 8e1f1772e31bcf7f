// N real ZUVMeeting processes meet on a private local meeting service, driven like the road
// test. Per meeting size and run: the last joiner's time from its click on Join to "You are in
// the meeting." and to the first remote camera picture in its meeting window, then, after the
// meeting settled, CPU per participant and the resident memory of one client (program and web
// engine processes), and the machine's load. Prints min/median/max over the runs, and where the
// last joiner's time went: the first of each of its time marks (platform/system/TimeMarks.h), in
// ms after its Join click.
// Each client runs in a session of its own, as a person's login on a machine of its own, and so
// does the service, as a deployment runs it: the kernel schedules each session as one group
// (sched_autogroup), so in one session the nine would share one group's part of a loaded machine.
// --one-session keeps them all in the bench's session, for comparison.
// usage (inside scripts/test-env): zuv_road_bench [--clients 2,4,9] [--runs 3] [--settle 10] [--one-session]

#include "RoadDriver.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <unistd.h>

using namespace zuv::road;

namespace {

constexpr int kStepMs = 90000;
constexpr int kMaxClients = 16;

bool g_ownSessions = true;

// The process groups of the sessions the bench started: outside its own, an interrupt at its
// terminal does not reach them, so the bench passes it on as it ends.
std::atomic<pid_t> g_sessions[kMaxClients + 1];

void endSessions(int signal)
{
    for (auto& group : g_sessions)
        if (const pid_t g = group.load(); g > 0) ::kill(-g, SIGTERM);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

struct SessionsKept {
    ~SessionsKept()
    {
        for (auto& group : g_sessions) group.store(0);
    }
};

// A thread's time on a processor and its time runnable but waiting for one, in ms so far.
struct SchedTimes {
    double runMs = -1, waitMs = -1;
};
SchedTimes schedTimes(qint64 pid)
{
    QFile in(QString("/proc/%1/task/%1/schedstat").arg(pid));
    if (!in.open(QIODevice::ReadOnly)) return {};
    const QList<QByteArray> f = in.readAll().split(' ');
    if (f.size() < 2) return {};
    return {f[0].toDouble() / 1e6, f[1].toDouble() / 1e6};
}

QString autogroupOf(qint64 pid)
{
    QFile in(pid > 0 ? QString("/proc/%1/autogroup").arg(pid) : QString("/proc/self/autogroup"));
    return in.open(QIODevice::ReadOnly) ? QString::fromUtf8(in.readAll()).section(' ', 0, 0) : QString();
}

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

struct Figures {
    std::map<std::string, std::vector<double>> rows;  // name -> one value per run (< 0: not seen)
    std::map<std::string, std::vector<double>> marks;  // mark -> ms after the Join click, per run
};

long long epochMs(Clock::time_point t)
{
    const auto sinceThen = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
               .count() -
           sinceThen;
}

// The first time of each mark in the file after `fromMs`. Requests and answers are told apart by
// their event name, state changes by the state, offers by their kind.
std::map<std::string, double> readMarks(const QString& file, long long fromMs)
{
    std::map<std::string, double> first;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) return first;
    for (const QByteArray& line : in.readAll().split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        if (f.size() < 2) continue;
        const long long at = f[0].toLongLong();
        if (at < fromMs) continue;
        std::string key = f[1].toStdString();
        if ((key == "sio-emit" || key == "sio-ack" || key == "pc-media-pad") && f.size() > 2)
            key.append(1, ' ').append(f[2].constData(), size_t(f[2].size()));
        else if ((key.rfind("pc-", 0) == 0 && key != "pc-candidate" && key != "pc-key-frame-asked") ||
                 key == "ice-state" || key == "offer-sent")
            key.append(1, ' ').append(f.back().constData(), size_t(f.back().size()));
        if (!first.count(key)) first[key] = double(at - fromMs);
    }
    return first;
}

double loadAverage()
{
    QFile in("/proc/loadavg");
    return in.open(QIODevice::ReadOnly) ? in.readAll().split(' ').value(0).toDouble() : -1;
}

// One meeting of n clients; false when a step did not work (said on stderr).
bool meetOnce(int n, int settleSeconds, Figures& out)
{
    const SessionsKept kept;
    zuv::test::PrivateService service(g_ownSessions ? zuv::test::PrivateService::Session::Own
                                                    : zuv::test::PrivateService::Session::Shared);
    if (g_ownSessions) g_sessions[kMaxClients].store(service.pid());
    const auto& info = service.info();
    Desk desk;
    if (!desk.ok()) {
        std::fprintf(stderr, "no X server: run inside scripts/test-env\n");
        return false;
    }
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < n; ++i) {
        const std::string account = "bench" + std::to_string(i);
        service.controlPost("/usercenter/users", R"({"login_name":")" + account + R"(","org_code":"zuv","password":")" +
                                                     account + R"(-pass","nick_name":"Bench )" + std::to_string(i) + "\"}");
        clients.push_back(std::make_unique<Client>(QString("bench%1").arg(i), info, 300 + 40 * i));
        clients.back()->setOwnSession(g_ownSessions);
        const bool started = clients.back()->start();
        g_sessions[i].store(pid_t(clients.back()->sessionGroup()));
        if (!started) {
            std::fprintf(stderr, "client %d did not start\n", i);
            return false;
        }
    }
    for (int i = 0; i < n; ++i) {
        Client& c = *clients[i];
        if (!waitUntil([&] { return c.homeWindow(desk) != 0; }, kStepMs)) return false;
        desk.moveTo(c.homeWindow(desk), (i % 2) * 960, 0);
        const QString who = QString("bench%1").arg(i);
        const QString why = c.signIn(desk, who, who + "-pass", QString("Bench %1").arg(i), kStepMs);
        if (!why.isEmpty()) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(who), qPrintable(why));
            return false;
        }
    }
    const QJsonObject conf = QJsonDocument::fromJson(QByteArray::fromStdString(
        service.controlPost("/meeting/conferences", R"({"host_uid":"ualice"})"))).object();
    const QString number = conf.value("conference_id").toString();
    if (number.isEmpty()) return false;

    double joinSeconds = -1, firstPictureSeconds = -1;
    std::vector<double> load;  // the machine's, as the last joiner clicks and as it sees its picture
    SchedTimes mainAtClick, mainAtPicture;  // the last joiner's main thread
    for (int i = 0; i < n; ++i) {
        Client& c = *clients[i];
        // The last joiner comes without camera: its window then changes only when a remote
        // picture arrives.
        const QString why = c.joinByNumber(desk, number, kStepMs, i != n - 1);
        const auto clicked = c.lastClick();  // on Join: typing the number is not the join's time
        if (i == n - 1 && why.isEmpty()) {
            load.push_back(loadAverage());
            mainAtClick = schedTimes(c.pid());
            // The home page's word and the first remote picture are watched together: the
            // picture may come before the word (read from the hidden home page, slow under load).
            // The first look at the middle of its video area that shows another client's test
            // camera is the first remote picture (it has no camera of its own). A picture that
            // never comes within 15 s of the word gives n/a.
            QString outcome;
            Clock::time_point said{};
            waitUntil(
                [&] {
                    if (firstPictureSeconds < 0) {
                        const unsigned long w = c.meetingWindow(desk);
                        const QRect f = w ? desk.geometry(w) : QRect();
                        if (w &&
                            showsTestCamera(desk.grab(QRect(f.x() + f.width() / 8, f.y() + f.height() / 5,
                                                            f.width() * 3 / 4, f.height() / 2)))) {
                            firstPictureSeconds = secondsSince(clicked);
                            mainAtPicture = schedTimes(c.pid());
                        }
                    }
                    if (outcome.isEmpty()) {
                        const QString text = c.banner();
                        if (text.startsWith("You are in the meeting") || text.startsWith("Could not join")) {
                            outcome = text;
                            said = Clock::now();
                            joinSeconds = secondsSince(clicked);
                        }
                    }
                    if (outcome.startsWith("Could not join")) return true;
                    return !outcome.isEmpty() &&
                           (firstPictureSeconds >= 0 || Clock::now() - said > std::chrono::seconds(15));
                },
                kStepMs, 20);
            if (!outcome.startsWith("You are in the meeting")) {
                std::fprintf(stderr, "client %d: %s\n", i,
                             outcome.isEmpty() ? "no word of the join" : qPrintable(outcome));
                return false;
            }
            load.push_back(loadAverage());
            for (const auto& [mark, ms] : readMarks(c.marksFile(), epochMs(clicked)))
                out.marks[mark].push_back(ms);
        } else {
            const QString outcome = why.isEmpty() ? c.joinOutcome(kStepMs) : why;
            if (!outcome.startsWith("You are in the meeting")) {
                std::fprintf(stderr, "client %d: %s\n", i, qPrintable(outcome));
                return false;
            }
        }
        waitUntil([&] { return c.meetingWindow(desk) != 0; }, kStepMs);
        if (c.meetingWindow(desk)) desk.moveTo(c.meetingWindow(desk), 0, 660);  // off the next home window
    }

    waitUntil([] { return false; }, settleSeconds * 1000, 200);  // the meeting settles
    std::vector<Client::Usage> before;
    for (auto& c : clients) before.push_back(c->usage());
    const auto t0 = Clock::now();
    waitUntil([] { return false; }, settleSeconds * 1000, 200);
    const double span = secondsSince(t0);
    double cpu = 0;
    for (int i = 0; i < n; ++i) cpu += (clients[i]->usage().cpuSeconds - before[i].cpuSeconds) / span;
    out.rows["join to in-meeting (s)"].push_back(joinSeconds);
    out.rows["join to first remote picture (s)"].push_back(firstPictureSeconds);
    out.rows["CPU per participant (cores)"].push_back(cpu / n);
    out.rows["machine load (1 min) at the join"].push_back(load.empty() ? -1 : load.front());
    out.rows["machine load (1 min) at the picture"].push_back(load.size() < 2 ? -1 : load.back());
    // From the click to the picture: how long the last joiner's main thread ran, and how long it
    // was runnable but waited for a processor (the scheduler's share, not the client's work).
    const bool timed = mainAtClick.runMs >= 0 && mainAtPicture.runMs >= 0;
    out.rows["main thread running, to picture (ms)"].push_back(timed ? mainAtPicture.runMs - mainAtClick.runMs : -1);
    out.rows["main thread waiting, to picture (ms)"].push_back(timed ? mainAtPicture.waitMs - mainAtClick.waitMs : -1);
    // The scheduler's groups of the bench, the service and the clients' programs.
    std::set<QString> groups{autogroupOf(0), autogroupOf(service.pid())};
    for (auto& c : clients) groups.insert(autogroupOf(c->pid()));
    out.rows["scheduling groups (bench, service, clients)"].push_back(double(groups.size()));
    const Client::Usage one = clients[0]->usage();
    out.rows["memory of one client (MB)"].push_back(one.rssMb);
    out.rows["  program resident (MB)"].push_back(one.programMb);
    out.rows["  web engine processes private (MB)"].push_back(one.helpersMb);
    out.rows["  web engine processes (count)"].push_back(one.helpers);
    return true;
}

void print(int n, const Figures& f)
{
    std::vector<std::pair<double, std::string>> order;  // the marks by their median
    for (const auto& [name, values] : f.marks) {
        std::vector<double> v = values;
        std::sort(v.begin(), v.end());
        order.emplace_back(v[v.size() / 2], name);
    }
    std::sort(order.begin(), order.end());
    std::printf("\n%d clients: the last joiner's marks, ms after its Join click\n%-36s %10s %10s %10s %5s\n", n, "mark",
                "min", "median", "max", "runs");
    for (const auto& [median, name] : order) {
        std::vector<double> v = f.marks.at(name);
        std::sort(v.begin(), v.end());
        std::printf("%-36s %10.0f %10.0f %10.0f %5zu\n", name.c_str(), v.front(), median, v.back(), v.size());
    }
    std::printf("\n%d clients\n%-36s %10s %10s %10s %5s\n", n, "figure", "min", "median", "max", "runs");
    for (const auto& [name, values] : f.rows) {
        std::vector<double> seen;
        for (double v : values)
            if (v >= 0) seen.push_back(v);
        std::sort(seen.begin(), seen.end());
        if (seen.empty()) {
            std::printf("%-36s %10s %10s %10s %5zu\n", name.c_str(), "n/a", "n/a", "n/a", values.size());
            continue;
        }
        std::printf("%-36s %10.3f %10.3f %10.3f %5zu\n", name.c_str(), seen.front(), seen[seen.size() / 2], seen.back(),
                    seen.size());
    }
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    // The clients' folders live under the build tree: a shared temporary folder would be wiped
    // by the bench of another tree on this machine.
    if (qEnvironmentVariableIsEmpty("ZUV_TEST_TMP")) qputenv("ZUV_TEST_TMP", ZUV_BINARY_DIR "/bench-tmp/road");
    QCoreApplication app(argc, argv);
    QList<int> sizes{2, 4, 9};
    int runs = 3, settle = 10;
    QStringList args = app.arguments();
    if (args.removeAll("--one-session") > 0) g_ownSessions = false;
    for (qsizetype i = 1; i < args.size(); i += 2) {
        const QString value = i + 1 < args.size() ? args[i + 1] : QString();
        if (args[i] == "--clients" && !value.isEmpty()) {
            sizes.clear();
            for (const QString& s : value.split(',')) sizes << std::clamp(s.toInt(), 1, kMaxClients);
        } else if (args[i] == "--runs" && !value.isEmpty()) {
            runs = std::clamp(value.toInt(), 1, 20);
        } else if (args[i] == "--settle" && !value.isEmpty()) {
            settle = std::clamp(value.toInt(), 1, 120);
        } else {
            std::fprintf(stderr, "usage: zuv_road_bench [--clients 2,4,9] [--runs 3] [--settle 10] [--one-session]\n");
            return 2;
        }
    }
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal, endSessions);
    int failed = 0;
    for (int n : sizes) {
        Figures f;
        for (int r = 0; r < runs; ++r)
            if (!meetOnce(n, settle, f)) ++failed;
        print(n, f);
    }
    return failed ? 1 : 0;
}
