/*
 * Starts programs through QProcess, either detached or waited for with their output collected.
 * Both refuse an empty program name.
 */
#include "Process.h"

#include <QProcess>

namespace zuv::platform {

bool Process::launch(const QString& program, const QStringList& arguments, const QString& workingDirectory,
                     qint64* pid)
{
    if (program.isEmpty()) return false;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    if (!workingDirectory.isEmpty()) process.setWorkingDirectory(workingDirectory);
    // Gives the detached program an empty standard input instead of the caller's.
    process.setStandardInputFile(QProcess::nullDevice());
    return process.startDetached(pid);
}

Process::Result Process::run(const QString& program, const QStringList& arguments, int timeoutMs)
{
    Result result;
    if (program.isEmpty()) return result;
    QProcess process;
    process.start(program, arguments);
    // This wait is separate from timeoutMs. With the default 30000, the waits can add up to 5 + 30
    // + 2 = 37 seconds.
    if (!process.waitForStarted(5000)) return result;
    result.started = true;
    // Lets a program that reads standard input see its end rather than wait until the timeout.
    process.closeWriteChannel();
    result.finished = process.waitForFinished(timeoutMs);
    if (!result.finished) {
        process.kill();
        process.waitForFinished(2000);
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.standardOutput = process.readAllStandardOutput();
    result.standardError = process.readAllStandardError();
    return result;
}

}  // namespace zuv::platform
