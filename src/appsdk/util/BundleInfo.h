#pragma once

// Identity of the running application and its per-user folders. The values that a bundle would
// carry in its information dictionary are fixed when the program is built.

#include <QString>

namespace BundleInfo {

QString version();         // the build's version text
QString name();            // display name of the application
QString executableName();  // "ZUVMeeting" (or the build's own executable name)

// The user's application support folder (XDG data home), e.g. ~/.local/share.
QString applicationSupportFolder();
// applicationSupportFolder()/<executable name>
QString appdataFolder();
// appdataFolder()/log, computed once.
QString logFolder();
// The folder of crash reports: <data home>/<executable name>/DiagnosticReports.
QString crashFolder();
// The tool configuration shipped with the program: <program folder>/../Resources/Plugins/Config.json.
QString toolConfigFile();

}  // namespace BundleInfo
