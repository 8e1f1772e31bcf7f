/*
 * Looks up certificate locations from the environment first, then from the user defaults or
 * OpenSSL's built-in paths, and keeps those that exist.
 */
#include "TrustStore.h"

#include "UserDefaults.h"

#include <QDir>
#include <QFileInfo>

#include <openssl/x509.h>

#include <cstdlib>

namespace zuv::platform {

namespace {

// A variable set to an empty string counts as unset and yields the fallback.
QString fromEnvironment(const char* name, const char* fallback)
{
    const char* value = std::getenv(name);
    return QString::fromLocal8Bit(value && *value ? value : fallback);
}

}  // namespace

std::string trustedCaFile()
{
    QString path = QString::fromLocal8Bit(std::getenv("ZUV_CA_FILE"));
    if (path.isEmpty()) path = UserDefaults::standard().value("Network/CAFile").toString();
    // The check follows the choice, so a ZUV_CA_FILE naming a missing file gives an empty result
    // and does not fall back to the user default.
    if (path.isEmpty() || !QFileInfo(path).isFile()) return {};
    return path.toStdString();
}

SystemCaLocations systemCaLocations()
{
    SystemCaLocations where;
    const QString file = fromEnvironment(X509_get_default_cert_file_env(), X509_get_default_cert_file());
    if (QFileInfo(file).isFile()) where.file = QFile::encodeName(file).toStdString();
    // Folders are tested one by one, so a missing entry drops out and the rest keep their order.
    for (const QString& dir : fromEnvironment(X509_get_default_cert_dir_env(), X509_get_default_cert_dir())
                                  .split(QDir::listSeparator(), Qt::SkipEmptyParts)) {
        if (QFileInfo(dir).isDir()) where.dirs.push_back(QFile::encodeName(dir).toStdString());
    }
    return where;
}

}  // namespace zuv::platform
