// N real ZUVMeeting processes meet on a private local meeting service, driven like the road
// test. Per meeting size and run: the last joiner's time from its click on Join to "You are in
// the meeting." and to the first remote camera picture in its meeting window, then, after the
// meeting settled, CPU per participant and the resident memory of one client (program and web
// engine processes). Prints min/median/max over the runs.
// usage (inside scripts/test-env): zuv_road_bench [--clients 2,4,9] [--runs 3] [--settle 10]

#include "RoadDriver.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>

using namespace zuv::road;

namespace {

constexpr int kStepMs = 90000;

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

struct Figures {
    std::map<std::string, std::vector<double>> rows;  // name -> one value per run (< 0: not seen)
};

// One meeting of n clients; false when a step did not work (said on stderr).
bool meetOnce(int n, int settleSeconds, Figures& out)
{
    zuv::test::PrivateService service;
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
        if (!clients.back()->start()) {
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
        service.controlPost("/meeting/conferences", R"({"host_uid":"u-alice"})"))).object();
    const QString number = conf.value("conference_id").toString();
    if (number.isEmpty()) return false;

    double joinSeconds = -1, firstPictureSeconds = -1;
    for (int i = 0; i < n; ++i) {
        Client& c = *clients[i];
        const auto clicked = Clock::now();
        // The last joiner comes without camera: its window then changes only when a remote
        // picture arrives.
        const QString why = c.joinByNumber(desk, number, kStepMs, i != n - 1);
        const QString outcome = why.isEmpty() ? c.joinOutcome(kStepMs) : why;
        if (!outcome.startsWith("You are in the meeting")) {
            std::fprintf(stderr, "client %d: %s\n", i, qPrintable(outcome));
            return false;
        }
        if (i == n - 1) {
            joinSeconds = secondsSince(clicked);
            // The other clients' test cameras draw a white bar on a dark ground: the first look
            // at the middle of its video area that shows one (more than 1 % bright pixels) is the
            // first remote picture. Its own window has no such light there (no camera of its own;
            // the waiting spinner is grey; the loading cover is white all over). A picture that
            // never comes gives n/a.
            waitUntil([&] {
                const unsigned long w = c.meetingWindow(desk);
                if (!w) return false;
                const QRect f = desk.geometry(w);
                const QImage look =
                    desk.grab(QRect(f.x() + f.width() / 8, f.y() + f.height() / 5, f.width() * 3 / 4, f.height() / 2));
                int bright = 0, dark = 0, all = 0;
                for (int y = 0; y < look.height(); y += 4)
                    for (int x = 0; x < look.width(); x += 4, ++all) {
                        const int g = qGray(look.pixel(x, y));
                        bright += g > 200;
                        dark += g < 60;
                    }
                // a bar, not the white loading cover: mostly dark with a little bright
                if (all == 0 || bright * 100 <= all || bright * 100 >= all * 30 || dark * 100 <= all * 30) return false;
                firstPictureSeconds = secondsSince(clicked);
                return true;
            }, 15000, 50);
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
    const Client::Usage one = clients[0]->usage();
    out.rows["memory of one client (MB)"].push_back(one.rssMb);
    out.rows["  program resident (MB)"].push_back(one.programMb);
    out.rows["  web engine processes private (MB)"].push_back(one.helpersMb);
    out.rows["  web engine processes (count)"].push_back(one.helpers);
    return true;
}

void print(int n, const Figures& f)
{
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
    QCoreApplication app(argc, argv);
    QList<int> sizes{2, 4, 9};
    int runs = 3, settle = 10;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == "--clients") {
            sizes.clear();
            for (const QString& s : args[i + 1].split(',')) sizes << std::clamp(s.toInt(), 1, 16);
        } else if (args[i] == "--runs") {
            runs = std::clamp(args[i + 1].toInt(), 1, 20);
        } else if (args[i] == "--settle") {
            settle = std::clamp(args[i + 1].toInt(), 1, 120);
        } else {
            std::fprintf(stderr, "usage: zuv_road_bench [--clients 2,4,9] [--runs 3] [--settle 10]\n");
            return 2;
        }
    }
    int failed = 0;
    for (int n : sizes) {
        Figures f;
        for (int r = 0; r < runs; ++r)
            if (!meetOnce(n, settle, f)) ++failed;
        print(n, f);
    }
    return failed ? 1 : 0;
}
