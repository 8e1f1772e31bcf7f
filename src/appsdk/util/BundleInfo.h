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
// The avatar thumbnails' folder, ending with "/": "thumb" in the folder named after the product
// (`productName`, else the executable's name) in the parent of the application's data location,
// both made when missing. The first call fixes it for the process: the avatar downloads and every
// reader of them meet there.
QString thumbFolder(const QString& productName = QString());
// A user's avatar thumbnail in `folder`: one file per account, named by the account id (the user id
// up to its first "-", the whole id without one). Empty when that is no plain file name, since the
// id comes from the network.
QString thumbFile(const QString& folder, const QString& userId);
// The tool configuration shipped with the program: <program folder>/../Resources/Plugins/Config.json.
QString toolConfigFile();

}  // namespace BundleInfo
