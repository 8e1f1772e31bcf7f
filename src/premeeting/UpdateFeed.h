#pragma once

#include <QObject>
#include <QString>

class QNetworkAccessManager;

// The software-update feed, notify only: reads the configured appcast and reports a version newer
// than the running one. Nothing is downloaded or run. Main thread.
class UpdateFeed : public QObject
{
    Q_OBJECT

public:
    explicit UpdateFeed(QObject* parent = nullptr);

    // "UPDATE/M_FEED" on ARM64 machines, else "UPDATE/INTEL_FEED"; read on every call.
    static QString feedUrl();
    void checkInBackground();

    struct Item
    {
        QString version;
        QString shortVersion;
        QString link;
    };
    // The newest item of an appcast (RSS with sparkle:version attributes or elements).
    static bool parseNewest(const QByteArray& xml, Item* out);
    // Numeric comparison of dotted versions: <0, 0, >0.
    static int compareVersions(const QString& a, const QString& b);

signals:
    void updateAvailable(QString version, QString link);

private:
    QNetworkAccessManager* network;
    bool checking = false;
};
