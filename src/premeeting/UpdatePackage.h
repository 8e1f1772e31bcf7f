#pragma once

#include "UpdateFeed.h"

#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QCryptographicHash;
class QFile;
class QNetworkAccessManager;

// Fetches the package an update feed announces and keeps it only when it is what the feed states:
// its size and SHA-256. At quit the kept package is checked again and handed to the desktop's
// package installer. Nothing downloaded is ever run by us. Main thread.
class UpdatePackage : public QObject
{
    Q_OBJECT

public:
    // Larger than any package of ours; a feed stating more is refused before anything is fetched.
    static constexpr qint64 kMaxLength = qint64(2) << 30;

    explicit UpdatePackage(QObject* parent = nullptr);
    ~UpdatePackage() override;

    // The user's cache folder for updates.
    static QString defaultFolder();
    // The name the package is kept under: the address's file name when it is a plain one.
    static QString fileNameFor(const UpdateFeed::Item& item);

    // Fetches the item's package into `folder`, unless a package already kept there matches it
    // (then ready comes at once) or this very package is being fetched.
    void fetch(const UpdateFeed::Item& item, const QString& folder = defaultFolder());

    // Whether the file has exactly `length` bytes whose SHA-256 is `sha256` (hex), read from disk.
    static bool matches(const QString& path, qint64 length, const QString& sha256);

    // Checks the kept package once more and hands it to the installer: the program named by
    // ZUV_UPDATE_INSTALLER (test environments), else the desktop's handler for the package,
    // else its folder in the file manager. Whether it was handed over.
    static bool handOver(const QString& path, const UpdateFeed::Item& item);

signals:
    // total: the size the feed states.
    void progress(qint64 received, qint64 total);
    void ready(const UpdateFeed::Item& item, const QString& path);
    // refused: a package came but is not what the feed states (deleted); otherwise the fetch
    // failed (unreachable, an error status, a feed that states no size or digest).
    void failed(const UpdateFeed::Item& item, const QString& reason, bool refused);

private:
    void onData();
    void onFinished();
    void finish(const QString& reason, bool refused);

    QNetworkAccessManager* network;
    QPointer<QNetworkReply> reply;
    UpdateFeed::Item current;
    QString target;
    std::unique_ptr<QFile> part;
    std::unique_ptr<QCryptographicHash> hash;
    qint64 received = 0;
    bool tooLong = false;
};
