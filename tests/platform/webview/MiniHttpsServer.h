#pragma once

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpSocket>

// A CA of the test's own (ca.pem) and a server certificate it signed for 127.0.0.1 and localhost
// (server.pem, server.key), made in `dir` with the openssl tool; false when that failed.
inline bool makeTestCa(const QString& dir)
{
    const auto run = [&](const QStringList& args) {
        QProcess p;
        p.setWorkingDirectory(dir);
        p.start("openssl", args);
        return p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    };
    QFile ext(dir + "/server.ext");
    if (!ext.open(QIODevice::WriteOnly) || ext.write("subjectAltName=IP:127.0.0.1,DNS:localhost\n") < 0) return false;
    ext.close();
    return run({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem", "-days", "2", "-subj",
                "/CN=test ca", "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign"}) &&
           run({"req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=server"}) &&
           run({"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial", "-out", "server.pem",
                "-days", "2", "-extfile", "server.ext"});
}

// Serves fixed answers over TLS on 127.0.0.1 with the certificate makeTestCa made in `dir`, to
// pages of any origin, each on a connection of its own (closed after the answer): every request
// comes on a fresh TLS connection. Keeps the paths asked and counts the handshakes broken off.
class MiniHttpsServer : public QSslServer
{
public:
    explicit MiniHttpsServer(const QString& dir)
    {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        QFile cert(dir + "/server.pem"), key(dir + "/server.key");
        if (cert.open(QIODevice::ReadOnly)) tls.setLocalCertificate(QSslCertificate(&cert));
        if (key.open(QIODevice::ReadOnly)) tls.setPrivateKey(QSslKey(&key, QSsl::Rsa));
        setSslConfiguration(tls);
        // A handshake the client broke off with an alert: it did not trust the certificate (yet).
        // (A connection it opened ahead and closed unused is no such alert.)
        connect(this, &QSslServer::errorOccurred, this, [this](QSslSocket*, QAbstractSocket::SocketError e) {
            if (e == QAbstractSocket::SslHandshakeFailedError) ++brokenHandshakes;
        });
        connect(this, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket* s = nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] { serve(s); });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
        listen(QHostAddress::LocalHost, 0);
    }
    QString base(const QString& host = QStringLiteral("127.0.0.1")) const
    {
        return QStringLiteral("https://%1:%2").arg(host).arg(serverPort());
    }
    QHash<QByteArray, QByteArray> pages;
    QList<QByteArray> asked;  // "METHOD /path", in arrival order
    int brokenHandshakes = 0;

private:
    void serve(QTcpSocket* s)
    {
        QByteArray& req = buffer[s];
        req += s->readAll();
        const qsizetype head = req.indexOf("\r\n\r\n");
        if (head < 0) return;
        // The whole body first: a socket closed with unread bytes is reset, not closed.
        const QByteArray lower = req.left(head).toLower();
        const qsizetype at = lower.indexOf("\r\ncontent-length:");
        const int length = at < 0 ? 0 : lower.mid(at + 17, lower.indexOf("\r\n", at + 2) - at - 17).trimmed().toInt();
        if (req.size() - head - 4 < length) return;
        const QList<QByteArray> words = req.left(req.indexOf("\r\n")).split(' ');
        const QByteArray path = words.value(1).split('?').value(0);
        asked.append(words.value(0) + ' ' + path);
        const QByteArray body = pages.value(path);
        s->write("HTTP/1.1 " + QByteArray(pages.contains(path) ? "200 OK" : "404 Not Found") +
                 "\r\nContent-Type: text/html; charset=utf-8\r\nAccess-Control-Allow-Origin: *\r\n"
                 "Access-Control-Allow-Headers: content-type\r\nAccess-Control-Allow-Methods: GET, POST\r\n"
                 "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        s->disconnectFromHost();
        buffer.remove(s);
    }

    QHash<QTcpSocket*, QByteArray> buffer;
};
