// A process that dies of a fatal signal leaves its report in the crash folder and still dies of it.

#include <glib.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>
#include <csignal>
#include <functional>

#include "CrashReporter.h"

namespace {

__attribute__((noinline)) void crashHere(int sig)
{
    ::raise(sig);
}

// Every descriptor the process may open is taken, as in a process that leaked them.
void useUpDescriptors()
{
    const rlimit small{64, 64};
    ::setrlimit(RLIMIT_NOFILE, &small);
    while (::open("/dev/null", O_RDONLY) >= 0) {
    }
}

// Runs `die` in a child with the reporter installed; checks that it died of `sig` and returns its
// report's text (empty when there is none).
QByteArray reportOfDeath(const std::function<void()>& die, int sig)
{
    QTemporaryDir base;
    const QString folder = base.path() + "/DiagnosticReports";
    const pid_t child = ::fork();
    if (child < 0) return {};
    if (child == 0) {
        if (!CrashReporter::install(folder, QStringLiteral("ZUVMeeting"))) ::_exit(3);
        die();
        ::_exit(0);
    }
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), sig);

    const QStringList reports =
        QDir(folder).entryList({"ZUVMeeting-*-" + QString::number(child) + ".crash"}, QDir::Files);
    EXPECT_EQ(reports.size(), 1) << QDir(folder).entryList().join(',').toStdString();
    if (reports.size() != 1) return {};
    QFile report(folder + '/' + reports[0]);
    EXPECT_EQ(report.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions());
    if (!report.open(QIODevice::ReadOnly)) return {};
    return report.readAll();
}

void expectReport(const QByteArray& text, int sig)
{
    EXPECT_TRUE(text.contains("Process: ZUVMeeting")) << text.toStdString();
    EXPECT_TRUE(text.contains("Signal: " + QByteArray::number(sig))) << text.toStdString();
    EXPECT_TRUE(text.contains("Backtrace:\n")) << text.toStdString();
    EXPECT_GT(text.count('\n'), 6) << "frames follow the header";
}

TEST(CrashReporter, FatalSignalWritesAReportAndEndsTheProcess)
{
    for (int sig : {SIGSEGV, SIGABRT}) {
        SCOPED_TRACE(sig);
        expectReport(reportOfDeath([sig] { crashHere(sig); }, sig), sig);
    }
}

// GLib's and Qt's fatal errors, also when the process dies because it has no descriptor left.
TEST(CrashReporter, AFatalErrorOfGLibOrQtWritesAReportEvenWithNoDescriptorLeft)
{
    struct Case {
        const char* what;
        std::function<void()> die;
        int sig;
    };
    const Case cases[] = {
        {"g_error", [] { g_error("Creating pipes for GWakeup: Too many open files"); }, SIGTRAP},
        {"qFatal", [] { qFatal("fatal error of the test"); }, SIGABRT},
        {"g_error with no descriptor left",
         [] {
             useUpDescriptors();
             g_error("Creating pipes for GWakeup: Too many open files");
         },
         SIGTRAP},
        {"qFatal with no descriptor left",
         [] {
             useUpDescriptors();
             qFatal("fatal error of the test");
         },
         SIGABRT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectReport(reportOfDeath(c.die, c.sig), c.sig);
    }
}

}  // namespace
