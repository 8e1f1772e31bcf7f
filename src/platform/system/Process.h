#pragma once

#include <QString>
#include <QStringList>

namespace zuv::platform {

// Helper processes are started from an argument list, never through a shell, so no
// argument can become a command.
class Process {
public:
    struct Result {
        bool started = false;
        bool finished = false;  // false: timed out and killed
        int exitCode = -1;
        QByteArray standardOutput;
        QByteArray standardError;
    };

    // Starts the program detached; false when it cannot start. pid receives its id.
    static bool launch(const QString& program, const QStringList& arguments,
                       const QString& workingDirectory = {}, qint64* pid = nullptr);
    // Runs the program to its end (or kills it after timeoutMs) and collects its output.
    static Result run(const QString& program, const QStringList& arguments, int timeoutMs = 30000);
};

}  // namespace zuv::platform
