#include "ServerSettings.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace ZUVSDK::ServerSettings {

namespace {

QString settingsFile()
{
    const QByteArray env = qgetenv("ZUV_APP_SETTINGS");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    const QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    return QDir::cleanPath(dir + "/../Resources/AppSettings.ini");
}

std::string read(const char* key, const char* fallback)
{
    const QString file = settingsFile();
    if (QFileInfo::exists(file)) {
        QSettings s(file, QSettings::IniFormat);
        const QString v = s.value(QLatin1String(key)).toString();
        if (!v.isEmpty())
            return v.toStdString();
    }
    return fallback;
}

}  // namespace

std::string meetingServer() { return read("Server/MeetingServer", "https://127.0.0.1:18441"); }
std::string userServer() { return read("Server/UserServer", "https://127.0.0.1:18441"); }
std::string loginServer() { return read("Server/LoginServer", "https://127.0.0.1:18441"); }
std::string ucProductGateway() { return read("UserCenter/ProductGateway", "https://127.0.0.1:18441"); }
std::string ucTestGateway() { return read("UserCenter/TestGateway", "https://127.0.0.1:18441"); }
std::string homePage() { return read("Server/HomePage", "http://127.0.0.1:18441/"); }

std::string ucSalt()
{
    // Held by the deployment's settings only: the user centre's salt is never built in.
    const std::string b64 = read("UserCenter/SaltBase64", "");
    if (b64.empty()) qWarning() << "UserCenter/SaltBase64 is not set in" << settingsFile() << ": the user centre will refuse the login";
    return QByteArray::fromBase64(QByteArray::fromStdString(b64)).toStdString();
}

std::string ucSignHosts()
{
    const auto hostOf = [](const std::string& url) {
        const size_t start = url.find("//");
        if (start == std::string::npos)
            return std::string();
        const size_t end = url.find('/', start + 2);
        return url.substr(start + 2, end == std::string::npos ? std::string::npos : end - start - 2);
    };
    return read("UserCenter/SignHosts", (hostOf(ucProductGateway()) + "," + hostOf(ucTestGateway())).c_str());
}

}  // namespace ZUVSDK::ServerSettings
