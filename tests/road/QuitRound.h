#pragma once

// One client signed in, in a meeting of its own, and then ended one way or another; what its data
// folder holds afterwards. Used by the quit road test and by the quit soak (bench/road).

#include "RoadDriver.h"

#include <QString>
#include <QStringList>

namespace zuv::road {

enum class Ending { Terminated, WindowsClosed, XServerGone, EndedWithABoxOpen };

constexpr Ending kEndings[] = {Ending::Terminated, Ending::WindowsClosed, Ending::XServerGone,
                               Ending::EndedWithABoxOpen};

// "SIGTERM in a meeting", ...
const char* nameOf(Ending e);
// "Terminated", ... (test and command-line names)
const char* keyOf(Ending e);

struct QuitOutcome {
    QString failure;             // a step of the round that did not happen ("" when it ran through)
    QStringList crashReports;    // each report of the data folder, path and text
    QStringList aborts;          // what the program printed of an abort or a fault
    QStringList incompleteFiles; // files written at exit that do not read back whole, with why
    bool hung = false;           // it had to be killed after SIGTERM
    int filesChecked = 0;        // settings, lists, events, databases and logs looked at
    QString log;                 // the end of the client's log, for a round that went wrong
    bool clean() const
    {
        return failure.isEmpty() && crashReports.isEmpty() && aborts.isEmpty() && incompleteFiles.isEmpty() && !hung;
    }
};

// The conference server ends the sessions of the meeting's room with a "drop" of this reason.
void dropLinks(const zuv::test::ServiceInfo& service, const QString& number, const char* reason, int code);

// Signs `account` (made on the service with its password) in on a started client; "" when done.
QString signInAs(const zuv::test::ServiceInfo& service, Client& c, Desk& desk, const QString& account);

// Makes a new meeting and joins it (no camera); its number, or "" when that failed.
QString newMeetingJoined(Client& c, Desk& desk);

// A round on an X server of its own: `name` names the client's folder, `account` its user.
// The client's folder is left for a look; `keepFolder` false removes it after a clean round.
QuitOutcome runQuitRound(const zuv::test::ServiceInfo& service, Ending ending, const QString& name,
                         const QString& account, bool keepFolder = true);

// The crash reports, aborts and incomplete files of a client's folder after its program ended.
void inspectDataFolder(const QString& root, QuitOutcome& out);

}  // namespace zuv::road
