#include "Info.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkAccessManager>
#include <QNetworkInterface>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QSysInfo>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace {

// Native settings paths of the processor and display adapters; nothing answers them here, the
// servers expect the empty items.
QString readNativeValue(const QString& path, const QString& key)
{
    QSettings store(path, QSettings::NativeFormat);
    return store.value(key).toString();
}

bool upAndRunning(const QNetworkInterface& iface)
{
    const auto flags = iface.flags();
    return flags.testFlag(QNetworkInterface::IsUp) && flags.testFlag(QNetworkInterface::IsRunning);
}

// Addresses of the connectivity probe and the public-address page: environment overrides keep
// tests and closed networks off the public internet.
QString probeAddress()
{
    const QByteArray v = qgetenv("ZUV_IPLIVE_ADDRESS");
    return v.isEmpty() ? QStringLiteral("114.114.114.114") : QString::fromUtf8(v);
}

QString publicIpPage()
{
    const QByteArray v = qgetenv("ZUV_PUBLIC_IP_PAGE");
    return v.isEmpty() ? QStringLiteral("http://www.net.cn/static/customercare/yourip.asp") : QString::fromUtf8(v);
}

}  // namespace

Info::Info(QObject* parent) : QObject(parent) {}

QString Info::machineInfo()
{
    return QStringLiteral(
               "\n\tcomputer name:%1 \n\tmachine host name:%2 \n\tcpu:%3 \n\tdisplay card:%4 \n\tmemory:%5 "
               "\n\tos ver:%6 \n\tscreen:%7 \n\thard disk:%8 \n\tip live:%9")
        .arg(localmachineName(), QSysInfo::machineHostName(), cpuType(), dCard(), memory(), osVersion(), screen(),
             disk(), ipLive() ? QStringLiteral("1") : QStringLiteral("0"));
}

QString Info::localmachineName() { return QHostInfo::localHostName(); }

QString Info::cpuType()
{
    return readNativeValue(QStringLiteral("HKEY_LOCAL_MACHINE\\HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0"),
                           QStringLiteral("ProcessorNameString"));
}

QString Info::dCard()
{
    static const char* const paths[] = {
        "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\services\\nvlddmkm\\Device0",
        "HKEY_LOCAL_MACHINE\\SYSTEM\\ControlSet001\\Services\\igfx\\Device0",
        "HKEY_LOCAL_MACHINE\\SYSTEM\\ControlSet001\\Services\\amdkmdap\\Device0",
    };
    QString result;
    for (const char* path : paths) {
        const QString v = readNativeValue(QString::fromLatin1(path), QStringLiteral("Device Description")).trimmed();
        if (v.isEmpty()) {
            continue;
        }
        result = result.isEmpty() ? v : result + QLatin1Char('\n') + v;
    }
    return result;
}

QString Info::memory() { return {}; }

QString Info::screen() { return {}; }

QString Info::disk() { return {}; }

QString Info::osVersion() { return QStringLiteral("mac"); }

QString Info::systemFamily() { return QStringLiteral("Mac OS"); }

bool Info::ipLive()
{
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(probeAddress(), 80, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
    const bool connected = socket->waitForConnected(100);
    socket->abort();
    return connected;
}

QString Info::mac() { return macOf(QNetworkInterface::allInterfaces()); }

QString Info::macOf(const QList<QNetworkInterface>& interfaces)
{
    QString result;
    for (const QNetworkInterface& iface : interfaces) {
        if (!upAndRunning(iface)) {
            continue;
        }
        const QString address = iface.hardwareAddress();
        if (result.isEmpty() || result < address) {
            result = address;
        }
    }
    return result;
}

QString Info::allMac() { return allMacOf(QNetworkInterface::allInterfaces()); }

QString Info::allMacOf(const QList<QNetworkInterface>& interfaces)
{
    QString result;
    int number = 0;
    for (const QNetworkInterface& iface : interfaces) {
        if (!upAndRunning(iface)) {
            continue;
        }
        ++number;
        result += QStringLiteral("\r\tmac%1.name:%2, mac:%3")
                      .arg(number)
                      .arg(iface.humanReadableName(), iface.hardwareAddress());
    }
    return result;
}

QString Info::ip() { return ipOf(QNetworkInterface::allInterfaces()); }

QString Info::ipOf(const QList<QNetworkInterface>& interfaces)
{
    QString result;
    for (const QNetworkInterface& iface : interfaces) {
        if (!iface.flags().testFlag(QNetworkInterface::IsRunning)) {
            continue;
        }
        for (const QNetworkAddressEntry& entry : iface.addressEntries()) {
            const QHostAddress address = entry.ip();
            const QString text = address.toString();
            if (address.protocol() == QAbstractSocket::IPv4Protocol && address != QHostAddress::LocalHost &&
                text.startsWith(QStringLiteral("192.168."))) {
                result = text;
                break;
            }
        }
    }
    return result;
}

QString Info::publicIp() { return parsePublicIpPage(getHtml(publicIpPage())); }

QString Info::parsePublicIpPage(const QString& page)
{
    if (page.isEmpty()) {
        return QStringLiteral("can not get public ip");
    }
    QString text = page;
    text.remove(QLatin1Char(' ')).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    const QStringList sections = text.split(QStringLiteral("<br/>"));
    if (sections.size() < 4) {
        return QStringLiteral("can not get public ip");
    }
    const QStringList parts = sections.at(3).split(QLatin1Char('='));
    if (parts.size() < 2) {
        return QStringLiteral("can not get public ip");
    }
    return parts.at(1);
}

QString Info::getHtml(QString url)
{
    QNetworkAccessManager manager;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&manager, &QNetworkAccessManager::finished, &loop, &QEventLoop::quit);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    std::unique_ptr<QNetworkReply> reply(manager.get(QNetworkRequest(QUrl(url))));
    timer.start(300);
    loop.exec();
    const QByteArray body = reply->readAll();
    reply->abort();
    return QString::fromUtf8(body);
}
