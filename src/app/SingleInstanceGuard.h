#pragma once

// One ZUVMeeting per data folder: the first launch holds a lock file in the data folder it
// protects and listens on a local socket whose path it writes beside the lock; a later launch on
// the same data folder (whatever its runtime folder) hands its URL arguments over and ends.
// Main thread.

#include <QObject>
#include <QStringList>

#include <memory>

class QLocalServer;
class QLockFile;

class SingleInstanceGuard : public QObject
{
    Q_OBJECT

public:
    explicit SingleInstanceGuard(const QString& dataFolder, QObject* parent = nullptr);
    ~SingleInstanceGuard() override;

    // True when this process is the first on the data folder (and now listens); false when
    // another one runs there, in which case the messages were handed to it (or it did not
    // answer in time, and this launch ends all the same).
    bool claim(const QStringList& messages);

    // The program's data folder.
    static QString defaultDataFolder();

signals:
    void messageReceived(QString message);

private:
    void onNewConnection();
    bool handOver(const QStringList& messages);
    QString socketPath() const;

    QString folder;
    std::unique_ptr<QLockFile> lock;
    QLocalServer* server = nullptr;
};
