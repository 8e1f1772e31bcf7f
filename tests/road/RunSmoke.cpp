// The README's run path in a minute or two, as a new user takes it: scripts/run starts the local
// meeting service and the application of the build; the service says it is ready, the home window
// shows, alice signs in, and closing the home window quits the program, which ends the service.
// Each step has its time; the first that does not come is named and the smoke fails. It runs
// inside scripts/test-env (scripts/run-smoke takes it there), in a home of its own.
// usage: zuv_run_smoke [BUILD_DIR]

#include "QuitRound.h"
#include "RoadDriver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <csignal>
#include <cstdio>

using namespace zuv::road;

namespace {

constexpr int kServiceMs = 60000;  // scripts/run's own limit
constexpr int kHomeMs = 90000;     // a first start of the web engine on a loaded machine
constexpr int kSignInMs = 60000;
constexpr int kQuitMs = 30000;

QString tail(const QString& text, int lines = 30)
{
    const QStringList all = text.trimmed().split('\n');
    return all.mid(std::max<qsizetype>(0, all.size() - lines)).join('\n');
}

qint64 servicePid(const QString& infoFile)
{
    QFile f(infoFile);
    if (!f.open(QIODevice::ReadOnly)) return 0;
    return QJsonDocument::fromJson(f.readAll()).object().value("pid").toInteger();
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString build = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(ZUV_BINARY_DIR);
    Desk desk;
    if (!desk.ok()) {
        std::fprintf(stderr, "run-smoke: no X display: run it inside the test environment (scripts/run-smoke)\n");
        return 2;
    }
    zuv::test::ServiceInfo noService;  // scripts/run starts the service the client talks to
    Client client("run-smoke", noService);
    const QString info = client.root() + "/home/.local/share/zuvmeeting-service/info.json";
    QElapsedTimer clock;
    clock.start();
    qint64 service = 0;
    const auto fail = [&](const QString& what) {
        std::fprintf(stderr, "run-smoke: FAILED after %.0f s: %s\n--- what scripts/run printed (last lines):\n%s\n---\n",
                     clock.elapsed() / 1000.0, qPrintable(what), qPrintable(tail(client.output())));
        client.stop();
        if (service > 0 && ::kill(static_cast<pid_t>(service), 0) == 0) ::kill(static_cast<pid_t>(service), SIGTERM);
        return 1;
    };
    const auto step = [&](const char* what) {
        std::printf("run-smoke: %s (%.0f s)\n", what, clock.elapsed() / 1000.0);
        std::fflush(stdout);
    };

    if (!client.startThrough({QStringLiteral(ZUV_SOURCE_DIR "/scripts/run"), build}))
        return fail("scripts/run could not be started");
    if (!waitUntil([&] { return client.output().contains("local meeting service ready") || !client.running(); },
                   kServiceMs) ||
        !client.output().contains("local meeting service ready"))
        return fail(client.running() ? QString("the local meeting service did not say it is ready within %1 s").arg(kServiceMs / 1000)
                                     : QString("scripts/run ended (exit code %1) before the local meeting service was ready")
                                           .arg(client.exitCode()));
    waitUntil([&] { return (service = servicePid(info)) > 0; }, 5000);
    step("the local meeting service is ready");

    if (!waitUntil([&] { return client.homeWindow(desk) != 0 || !client.running(); }, kHomeMs) || !client.homeWindow(desk))
        return fail(client.running() ? QString("the home window did not show within %1 s").arg(kHomeMs / 1000)
                                     : QString("the run ended (exit code %1) before the home window showed").arg(client.exitCode()));
    step("the home window shows");

    if (const QString why = client.signIn(desk, "alice", "alice-pass", "Alice", kSignInMs); !why.isEmpty())
        return fail("alice did not sign in within " + QString::number(kSignInMs / 1000) + " s: " + why);
    step("alice is signed in");

    desk.close(client.homeWindow(desk));
    if (!waitUntil([&] { return !client.running(); }, kQuitMs))
        return fail(QString("the run did not end within %1 s of its home window's close").arg(kQuitMs / 1000));
    if (client.exitCode() != 0) return fail(QString("the run ended with exit code %1").arg(client.exitCode()));
    if (service > 0 && !waitUntil([&] { return ::kill(static_cast<pid_t>(service), 0) != 0; }, 10000))
        return fail("the local meeting service outlived the run");
    QuitOutcome quit;
    inspectDataFolder(client.root(), quit);
    if (!quit.crashReports.isEmpty() || !quit.aborts.isEmpty() || !quit.incompleteFiles.isEmpty())
        return fail("the quit was not clean:\n" + (quit.crashReports + quit.aborts + quit.incompleteFiles).join('\n'));
    step("the run quit cleanly");
    return 0;
}
