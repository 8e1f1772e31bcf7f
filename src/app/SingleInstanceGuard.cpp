#include "SingleInstanceGuard.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <unistd.h>

namespace {
constexpr int kConnectTimeoutMs = 1000;
constexpr qsizetype kMaxMessage = 8192;
}  // namespace

SingleInstanceGuard::SingleInstanceGuard(const QString& name, QObject* parent) : QObject(parent), name(name) {}

SingleInstanceGuard::~SingleInstanceGuard() = default;

QString SingleInstanceGuard::defaultName()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) {
        dir = QDir::tempPath();
    }
    return dir + QStringLiteral("/zuvmeeting-%1.sock").arg(::getuid());
}

bool SingleInstanceGuard::claim(const QStringList& messages)
{
    QLocalSocket probe;
    probe.connectToServer(name);
    if (probe.waitForConnected(kConnectTimeoutMs)) {
        for (const QString& m : messages) {
            probe.write(m.toUtf8().left(kMaxMessage) + '\n');
        }
        probe.flush();
        probe.waitForBytesWritten(kConnectTimeoutMs);
        probe.disconnectFromServer();
        return false;
    }
    // Nobody answers: a socket file left by a crashed run is stale.
    QLocalServer::removeServer(name);
    server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server, &QLocalServer::newConnection, this, &SingleInstanceGuard::onNewConnection);
    if (!server->listen(name)) {
        qWarning("single instance: cannot listen on %s: %s", qPrintable(name), qPrintable(server->errorString()));
    }
    return true;
}

void SingleInstanceGuard::onNewConnection()
{
    while (QLocalSocket* socket = server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            while (socket->canReadLine()) {
                const QString line = QString::fromUtf8(socket->readLine(kMaxMessage)).trimmed();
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
