#pragma once

#include <QByteArray>
#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>

// Serves fixed pages on 127.0.0.1 for web-view tests and keeps the requests it saw ("localhost" on the same port is another origin).
class MiniHttpServer : public QTcpServer
{
public:
    MiniHttpServer()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    buffer[s] += s->readAll();
                    const QByteArray& req = buffer[s];
                    if (!req.contains("\r\n\r\n"))
                        return;
                    const QByteArray path = req.split(' ').value(1).split('?').value(0);
                    requests.append(req);
                    const QByteArray body = pages.value(path);
                    const QByteArray status = pages.contains(path) ? "200 OK" : "404 Not Found";
                    s->write("HTTP/1.1 " + status + "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: "
                             + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                    s->disconnectFromHost();
                    buffer.remove(s);
                });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
        listen(QHostAddress::LocalHost, 0);
    }
    QString base(const QString& host = QStringLiteral("127.0.0.1")) const
    {
        return QStringLiteral("http://%1:%2").arg(host).arg(serverPort());
    }
    QHash<QByteArray, QByteArray> pages;
    QList<QByteArray> requests;  // raw request heads, in arrival order

private:
    QHash<QTcpSocket*, QByteArray> buffer;
};
