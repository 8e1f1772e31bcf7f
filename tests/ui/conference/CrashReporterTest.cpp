// A process that dies of a fatal signal leaves its report in the crash folder and still dies of it.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>

#include "CrashReporter.h"

namespace {

__attribute__((noinline)) void crashHere(int sig)
{
    ::raise(sig);
}

TEST(CrashReporter, FatalSignalWritesAReportAndEndsTheProcess)
{
    for (int sig : {SIGSEGV, SIGABRT}) {
        QTemporaryDir base;
        const QString folder = base.path() + "/DiagnosticReports";
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (!CrashReporter::install(folder, QStringLiteral("ZUVMeeting"))) ::_exit(3);
            crashHere(sig);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), sig);

        const QStringList reports =
            QDir(folder).entryList({"ZUVMeeting-*-" + QString::number(child) + ".crash"}, QDir::Files);
        ASSERT_EQ(reports.size(), 1) << QDir(folder).entryList().join(',').toStdString();
        QFile report(folder + '/' + reports[0]);
        EXPECT_EQ(report.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
                  QFileDevice::Permissions());
        ASSERT_TRUE(report.open(QIODevice::ReadOnly));
        const QByteArray text = report.readAll();
        EXPECT_TRUE(text.contains("Process: ZUVMeeting")) << text.toStdString();
        EXPECT_TRUE(text.contains("Signal: " + QByteArray::number(sig))) << text.toStdString();
        EXPECT_TRUE(text.contains("Backtrace:\n")) << text.toStdString();
        EXPECT_GT(text.count('\n'), 6) << "frames follow the header";
    }
}

}  // namespace
