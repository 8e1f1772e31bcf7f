#pragma once

#include <QObject>
#include <QString>

class QNetworkAccessManager;

// The software-update feed: reads the configured appcast and reports the newest item when it is
// newer than the running version, with what the feed states of its package (UpdatePackage fetches
// and checks it). Main thread.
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
        // The package: the enclosure's address, its "length" (-1 when absent or not a number) and
        // its "sha256" attribute (lower-case hex as the feed gives it; empty when absent).
        QString packageUrl;
        qint64 length = -1;
        QString sha256;
        QString displayVersion() const { return shortVersion.isEmpty() ? version : shortVersion; }
    };
    // The newest item of an appcast (RSS with sparkle:version attributes or elements).
    static bool parseNewest(const QByteArray& xml, Item* out);
    // Numeric comparison of dotted versions: <0, 0, >0.
    static int compareVersions(const QString& a, const QString& b);

signals:
    void updateAvailable(const UpdateFeed::Item& item);

private:
    QNetworkAccessManager* network;
    bool checking = false;
};

Q_DECLARE_METATYPE(UpdateFeed::Item)
