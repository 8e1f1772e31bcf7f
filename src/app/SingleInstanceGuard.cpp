#include "SingleInstanceGuard.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThread>

#include <unistd.h>

namespace {
constexpr int kConnectTimeoutMs = 1000;
// A first launch that holds the lock but does not listen yet gets this long to begin.
constexpr int kHandOverMs = 10000;
constexpr qsizetype kMaxMessage = 8192;
// Room a local socket's path has (sun_path, with its end).
constexpr qsizetype kMaxSocketPath = 100;

const char kLockName[] = "instance.lock";
const char kSocketNote[] = "instance.socket";
}  // namespace

SingleInstanceGuard::SingleInstanceGuard(const QString& dataFolder, QObject* parent)
    : QObject(parent), folder(dataFolder)
{
}

SingleInstanceGuard::~SingleInstanceGuard() = default;

QString SingleInstanceGuard::defaultDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString SingleInstanceGuard::socketPath() const
{
    const QString inFolder = QDir(folder).filePath(QStringLiteral("instance.sock"));
    if (inFolder.toLocal8Bit().size() < kMaxSocketPath) return inFolder;
    // A deep data folder: a socket of its own name in the temporary folder, found through the note.
    const QByteArray key =
        QCryptographicHash::hash(QDir(folder).absolutePath().toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return QDir::tempPath() + QStringLiteral("/zuvmeeting-%1-%2.sock").arg(::getuid()).arg(QString::fromLatin1(key));
}

bool SingleInstanceGuard::claim(const QStringList& messages)
{
    QDir().mkpath(folder);
    lock = std::make_unique<QLockFile>(QDir(folder).filePath(kLockName));
    // Stale only when its process is gone (a crash, a kill), never by age.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        if (lock->error() == QLockFile::LockFailedError) {
            handOver(messages);
            return false;
        }
        qWarning("single instance: cannot lock %s: the data folder is not guarded", qPrintable(folder));
    }
    const QString path = socketPath();
    // Nobody holds the lock: a socket file left by a crashed run is stale.
    QLocalServer::removeServer(path);
    server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server, &QLocalServer::newConnection, this, &SingleInstanceGuard::onNewConnection);
    if (!server->listen(path)) {
        qWarning("single instance: cannot listen on %s: %s", qPrintable(path), qPrintable(server->errorString()));
        return true;
    }
    QSaveFile note(QDir(folder).filePath(kSocketNote));
    if (note.open(QIODevice::WriteOnly)) {
        note.write(path.toUtf8());
        note.commit();
    }
    return true;
}

bool SingleInstanceGuard::handOver(const QStringList& messages)
{
    qint64 pid = 0;
    QString host, app;
    lock->getLockInfo(&pid, &host, &app);
    const QDeadlineTimer deadline(kHandOverMs);
    for (;;) {
        QFile note(QDir(folder).filePath(kSocketNote));
        const QString path = note.open(QIODevice::ReadOnly) ? QString::fromUtf8(note.readAll()) : QString();
        QLocalSocket probe;
        if (!path.isEmpty()) probe.connectToServer(path);
        if (!path.isEmpty() && probe.waitForConnected(kConnectTimeoutMs)) {
            for (const QString& m : messages) {
                // A cut link could still read as a link, to another meeting: one too long goes unsent.
                const QByteArray bytes = m.toUtf8();
                if (bytes.size() > kMaxMessage) {
                    qWarning("single instance: a link of %lld bytes is too long to hand over", qlonglong(bytes.size()));
                    continue;
                }
                probe.write(bytes + '\n');
            }
            probe.flush();
            probe.waitForBytesWritten(kConnectTimeoutMs);
            probe.disconnectFromServer();
            return true;
        }
        if (deadline.hasExpired()) break;
        QThread::msleep(100);
    }
    qWarning("single instance: ZUVMeeting %lld uses the data folder %s and does not answer", pid, qPrintable(folder));
    return false;
}

void SingleInstanceGuard::onNewConnection()
{
    while (QLocalSocket* socket = server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            while (socket->canReadLine()) {
                // A message and its newline; a longer line is none that a launch sends, and its
                // piece must not be taken for a whole one.
                const QByteArray raw = socket->readLine(kMaxMessage + 2);
                if (!raw.endsWith('\n')) {
                    socket->abort();
                    return;
                }
                const QString line = QString::fromUtf8(raw).trimmed();
                if (!line.isEmpty()) {
                    emit messageReceived(line);
                }
            }
            if (socket->bytesAvailable() > kMaxMessage) {
                socket->abort();
            }
        });
    }
}
