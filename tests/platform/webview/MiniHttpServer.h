#pragma once

#include <QByteArray>
#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>

// Serves fixed pages on 127.0.0.1 and ::1 (one port) for web-view tests and keeps the requests it saw ("localhost" on the same port is another origin).
class MiniHttpServer : public QTcpServer
{
public:
    MiniHttpServer()
    {
        connect(this, &QTcpServer::newConnection, this, [this] { serve(*this); });
        connect(&m_v6, &QTcpServer::newConnection, this, [this] { serve(m_v6); });
        // "localhost" may go to ::1 first: the port is held there too, or the page's request for
        // it reaches whatever else on this machine listens at that number there.
        for (int tries = 0; tries < 50; ++tries) {
            listen(QHostAddress::LocalHost, 0);
            if (m_v6.listen(QHostAddress::LocalHostIPv6, serverPort()) ||
                m_v6.serverError() != QAbstractSocket::AddressInUseError)
                break;  // held on both, or no IPv6 here at all
            close();
        }
    }
    QString base(const QString& host = QStringLiteral("127.0.0.1")) const
    {
        return QStringLiteral("http://%1:%2").arg(host).arg(serverPort());
    }
    QHash<QByteArray, QByteArray> pages;
    QHash<QByteArray, QByteArray> statuses;  // a page's status line other than "200 OK"
    QList<QByteArray> requests;  // raw request heads, in arrival order

private:
    void serve(QTcpServer& server)
    {
        while (QTcpSocket* s = server.nextPendingConnection()) {
            connect(s, &QTcpSocket::readyRead, s, [this, s] {
                buffer[s] += s->readAll();
                const QByteArray& req = buffer[s];
                if (!req.contains("\r\n\r\n"))
                    return;
                const QByteArray path = req.split(' ').value(1).split('?').value(0);
                requests.append(req);
                const QByteArray body = pages.value(path);
                const QByteArray status =
                    pages.contains(path) ? statuses.value(path, "200 OK") : QByteArray("404 Not Found");
                s->write("HTTP/1.1 " + status + "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: "
                         + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                s->disconnectFromHost();
                buffer.remove(s);
            });
            connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        }
    }

    QTcpServer m_v6;
    QHash<QTcpSocket*, QByteArray> buffer;
};
