// The quit soak: a real ZUVMeeting signs in, joins a meeting of its own and is ended, over and
// over, each ending (SIGTERM in a meeting, its windows closed, its X server gone, its meeting ended
// under an open box) a number of rounds, several rounds at once on a private local meeting
// service, each round on an X server of its own. After every round its data folder is looked at:
// crash reports, aborts printed, whether it had to be killed, and whether the files it writes at
// exit (settings, lists, analytics events, its SQLite database, its logs) read back whole. Prints per ending the
// rounds, crashes and incomplete files, and the time taken; the folders of rounds that went wrong
// are kept and named.
// usage (inside scripts/test-env): zuv_quit_soak [--rounds 100] [--parallel 4]
//                                                [--endings Terminated,WindowsClosed,XServerGone,EndedWithABoxOpen]
//                                  zuv_quit_soak --inspect <a kept client folder>

#include "QuitRound.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <vector>

using namespace zuv::road;

namespace {

constexpr int kRoundLimitMs = 6 * 60 * 1000;

std::optional<Ending> endingNamed(const QString& key)
{
    for (Ending e : kEndings)
        if (key == QLatin1String(keyOf(e))) return e;
    return std::nullopt;
}

QJsonArray array(const QStringList& list)
{
    QJsonArray a;
    for (const QString& s : list) a.append(s);
    return a;
}

// One round in this process; its outcome as one JSON line on stdout.
int worker(Ending ending, int round, int slot)
{
    const QByteArray infoFile = qgetenv("ZUV_TEST_SERVICE_INFO");
    const zuv::test::ServiceInfo service = zuv::test::ServiceInfo::fromFile(infoFile.toStdString());
    const QuitOutcome o = runQuitRound(service, ending, QStringLiteral("soak-%1-%2").arg(keyOf(ending)).arg(round),
                                       QStringLiteral("soak%1").arg(slot), false);
    const QJsonObject line{{"failure", o.failure},
                           {"crashReports", array(o.crashReports)},
                           {"aborts", array(o.aborts)},
                           {"incompleteFiles", array(o.incompleteFiles)},
                           {"hung", o.hung},
                           {"filesChecked", o.filesChecked},
                           {"log", o.clean() ? QString() : o.log}};
    std::printf("%s\n", QJsonDocument(line).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
    return 0;
}

struct Tally {
    int rounds = 0, clean = 0, notRunThrough = 0, crashes = 0, crashedRounds = 0, aborts = 0, incomplete = 0, hung = 0,
        stuck = 0, filesChecked = 0;
    double seconds = 0;  // summed over its rounds
};

struct Job {
    Ending ending;
    int round;
};

struct Running {
    Job job;
    int slot;
    std::unique_ptr<QProcess> process;
    QElapsedTimer clock;
};

}  // namespace

int main(int argc, char** argv)
{
    // The clients' folders live under the build tree: a shared temporary folder would be wiped
    // by the bench of another tree on this machine.
    if (qEnvironmentVariableIsEmpty("ZUV_TEST_TMP")) qputenv("ZUV_TEST_TMP", ZUV_BINARY_DIR "/bench-tmp/quit");
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == "--inspect") {  // a kept client folder, looked at again
        QuitOutcome o;
        inspectDataFolder(args[2], o);
        for (const QString& s : o.crashReports + o.aborts + o.incompleteFiles) std::printf("%s\n", qPrintable(s));
        std::printf("%d files looked at, %s\n", o.filesChecked, o.clean() ? "all whole, no crash" : "not clean");
        return o.clean() ? 0 : 1;
    }
    if (args.size() == 5 && args[1] == "--worker") {
        const std::optional<Ending> e = endingNamed(args[2]);
        return e ? worker(*e, args[3].toInt(), args[4].toInt()) : 2;
    }

    int rounds = 100, parallel = 4;
    std::vector<Ending> endings(std::begin(kEndings), std::end(kEndings));
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == "--rounds") {
            rounds = std::clamp(args[i + 1].toInt(), 1, 10000);
        } else if (args[i] == "--parallel") {
            parallel = std::clamp(args[i + 1].toInt(), 1, 16);
        } else if (args[i] == "--endings") {
            endings.clear();
            for (const QString& key : args[i + 1].split(','))
                if (const std::optional<Ending> e = endingNamed(key)) endings.push_back(*e);
        } else {
            endings.clear();
        }
    }
    if (endings.empty()) {
        std::fprintf(stderr, "usage: zuv_quit_soak [--rounds 100] [--parallel 4] "
                             "[--endings Terminated,WindowsClosed,XServerGone,EndedWithABoxOpen]\n");
        return 2;
    }

    zuv::test::PrivateService service;
    const std::string infoFile = service.info().stateDir() + "/info.json";
    qputenv("ZUV_TEST_SERVICE_INFO", QByteArray::fromStdString(infoFile));
    std::printf("quit soak: %d rounds of %zu endings, %d at once; folders under %s\n", rounds, endings.size(), parallel,
                qgetenv("ZUV_TEST_TMP").constData());

    std::deque<Job> jobs;
    for (int r = 1; r <= rounds; ++r)
        for (Ending e : endings) jobs.push_back({e, r});
    std::map<Ending, Tally> tally;
    std::vector<std::unique_ptr<Running>> running;
    std::vector<bool> slotBusy(size_t(parallel), false);
    QElapsedTimer wall;
    wall.start();
    int done = 0;
    const int total = int(jobs.size());

    const auto finish = [&](Running& r, bool stuck) {
        Tally& t = tally[r.job.ending];
        ++t.rounds;
        t.seconds += r.clock.elapsed() / 1000.0;
        const QString where = QStringLiteral("%1 round %2").arg(nameOf(r.job.ending)).arg(r.job.round);
        QJsonObject o;
        const QList<QByteArray> lines = r.process->readAllStandardOutput().trimmed().split('\n');
        if (!lines.isEmpty()) o = QJsonDocument::fromJson(lines.back()).object();
        if (stuck || o.isEmpty()) {
            ++t.stuck;
            std::printf("%s: the round did not report (%s)\n", qPrintable(where),
                        stuck ? "over its time limit" : qPrintable(r.process->readAllStandardError().right(2000)));
        } else {
            const int crashes = int(o.value("crashReports").toArray().size());
            const int aborts = int(o.value("aborts").toArray().size());
            const int incomplete = int(o.value("incompleteFiles").toArray().size());
            const bool hung = o.value("hung").toBool();
            const QString failure = o.value("failure").toString();
            t.crashes += crashes;
            t.crashedRounds += crashes + aborts > 0;
            t.aborts += aborts;
            t.incomplete += incomplete;
            t.hung += hung;
            t.filesChecked += o.value("filesChecked").toInt();
            t.notRunThrough += !failure.isEmpty();
            if (crashes + aborts + incomplete == 0 && !hung && failure.isEmpty()) {
                ++t.clean;
            } else {
                std::printf("%s:%s%s\n", qPrintable(where), failure.isEmpty() ? "" : " not run through: ",
                            qPrintable(failure));
                for (const char* key : {"crashReports", "aborts", "incompleteFiles"})
                    for (const QJsonValue& v : o.value(key).toArray())
                        std::printf("  %s: %s\n", key, qPrintable(v.toString().left(3000)));
                if (hung) std::printf("  it did not end on SIGTERM\n");
                std::printf("  folder: %s/road-soak-%s-%d\n", qgetenv("ZUV_TEST_TMP").constData(), keyOf(r.job.ending),
                            r.job.round);
            }
        }
        slotBusy[size_t(r.slot)] = false;
        ++done;
        if (done % 20 == 0 || done == total)
            std::printf("%d of %d rounds, %.0f s\n", done, total, wall.elapsed() / 1000.0);
        std::fflush(stdout);
    };

    while (!jobs.empty() || !running.empty()) {
        while (!jobs.empty() && int(running.size()) < parallel) {
            auto r = std::make_unique<Running>();
            r->job = jobs.front();
            jobs.pop_front();
            r->slot = int(std::find(slotBusy.begin(), slotBusy.end(), false) - slotBusy.begin());
            slotBusy[size_t(r->slot)] = true;
            r->process = std::make_unique<QProcess>();
            r->process->start(QCoreApplication::applicationFilePath(),
                              {"--worker", keyOf(r->job.ending), QString::number(r->job.round), QString::number(r->slot)});
            r->clock.start();
            running.push_back(std::move(r));
        }
        for (auto it = running.begin(); it != running.end();) {
            Running& r = **it;
            r.process->waitForFinished(50);
            const bool over = r.clock.elapsed() > kRoundLimitMs;
            if (r.process->state() == QProcess::NotRunning || over) {
                if (over) {
                    r.process->kill();
                    r.process->waitForFinished(5000);
                }
                finish(r, over);
                it = running.erase(it);
            } else {
                ++it;
            }
        }
    }

    const double seconds = wall.elapsed() / 1000.0;
    std::printf("\n%-46s %6s %6s %8s %8s %7s %10s %5s %6s %9s %6s\n", "ending", "rounds", "clean", "crashes", "crashed",
                "aborts", "incomplete", "hung", "failed", "s/round", "files");
    int bad = 0;
    for (Ending e : endings) {
        const Tally& t = tally[e];
        std::printf("%-46s %6d %6d %8d %8d %7d %10d %5d %6d %9.1f %6d\n", nameOf(e), t.rounds, t.clean, t.crashes,
                    t.crashedRounds, t.aborts, t.incomplete, t.hung, t.notRunThrough + t.stuck,
                    t.rounds ? t.seconds / t.rounds : 0.0, t.filesChecked);
        bad += t.rounds - t.clean;
    }
    std::printf("%d rounds in %.0f s (%.1f min), %d at once; crashed: rounds with a crash report or an abort; "
                "failed: a step of the round did not happen; files: files written at exit looked at\n",
                total, seconds, seconds / 60, parallel);
    return bad ? 1 : 0;
}
