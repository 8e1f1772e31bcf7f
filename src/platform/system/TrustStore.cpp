#include "TrustStore.h"

#include "UserDefaults.h"

#include <QFileInfo>

#include <cstdlib>

namespace zuv::platform {

std::string trustedCaFile()
{
    QString path = QString::fromLocal8Bit(std::getenv("ZUV_CA_FILE"));
    if (path.isEmpty()) path = UserDefaults::standard().value("Network/CAFile").toString();
    if (path.isEmpty() || !QFileInfo(path).isFile()) return {};
    return path.toStdString();
}

}  // namespace zuv::platform
