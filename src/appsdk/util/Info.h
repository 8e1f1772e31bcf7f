#pragma once

// Machine facts for device descriptions and the log. Create on the stack and call; the page fetch
// and the connectivity probe block the calling thread briefly (at most 300 ms and 100 ms).

#include <QList>
#include <QObject>
#include <QString>

#include <QNetworkInterface>

class Info : public QObject
{
    Q_OBJECT

public:
    explicit Info(QObject* parent = nullptr);

    QString machineInfo();
    QString localmachineName();
    QString cpuType();
    QString dCard();
    QString memory();
    QString screen();
    QString disk();
    QString osVersion();
    QString systemFamily();
    bool ipLive();
    QString mac();
    QString allMac();
    QString ip();
    QString publicIp();
    QString getHtml(QString url);

    // The same rules over a given interface list (the machine's list in the calls above).
    static QString macOf(const QList<QNetworkInterface>& interfaces);
    static QString allMacOf(const QList<QNetworkInterface>& interfaces);
    static QString ipOf(const QList<QNetworkInterface>& interfaces);
    // The value after "=" in the fourth "<br/>" section of the page, or the fixed failure text.
    static QString parsePublicIpPage(const QString& page);
};
