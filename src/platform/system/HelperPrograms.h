#pragma once

#include <QString>

namespace zuv::platform {

// Where helper programs (the log uploader "trailpost", the transcoder "zuvtranscode") live in the
// install layout: the application in <prefix>/bin, its helpers in <prefix>/MeetingPlugIns/.
// Every launcher resolves its helper here.
class HelperPrograms {
public:
    // The helper's path: <prefix>/MeetingPlugIns/<name>, else <prefix>/bin/<name>, whichever is an
    // executable file; empty when neither is. applicationDir defaults to the running program's
    // folder (<prefix>/bin). The name is a bare file name: anything with a "/" resolves to nothing.
    static QString find(const QString& name, const QString& applicationDir = {});
    // Where the install puts the helper: <prefix>/MeetingPlugIns/<name>.
    static QString installedPath(const QString& name, const QString& applicationDir = {});

    // Tests: the folder taken as the application's own (empty: the running program's again).
    static void setApplicationDirForTests(const QString& dir);
};

}  // namespace zuv::platform
