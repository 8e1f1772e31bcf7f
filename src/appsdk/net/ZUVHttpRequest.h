#pragma once

// One asynchronous HTTP request made for a web page; reports exactly once through
// replyFinished(id, code, body). Lives on the thread that created it (the main thread).
// Redirects are followed here, hop by hop, so that every hop is checked: the meeting token only
// to a meeting server, the page's credential headers only to the first origin, never from
// https to http, at most kMaxRedirects hops; the page's time-out is for all hops together.
// A header name that is not a token or a value with CR, LF or NUL: not sent, answered status 0.

#include <QElapsedTimer>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class QNetworkReply;
class QUrl;

// An address as the log may show it: no query, fragment or user part (tickets and tokens travel there).
QString loggableAddress(const QUrl& url);

class ZUVHttpRequest : public QObject
{
    Q_OBJECT

public:
    ZUVHttpRequest(QObject* parent, QString requestId, QString meetingToken);
    ~ZUVHttpRequest() override;

    void request(QString& url, QString& method, QString& postField, QJsonObject& header, QJsonObject& config);

    // What the application tells the HTTP layer; read at every request, so a changed setting holds
    // at once. Without a source the requests carry no app id and no host may have the token.
    struct Servers {
        QString appId;
        QString meetingServer;
        QString meetingLoginServer;
        QString extraTokenHosts;  // comma-separated host names
    };
    static void setServerSource(std::function<Servers()> source);

    // Whether the meeting token may go to this URL: https and a host of the meeting servers the
    // application named.
    static bool mayCarryMeetingToken(const QUrl& url, const QStringList& allowedHosts);
    static QStringList meetingTokenHosts();

    static constexpr int kMaxRedirects = 10;

signals:
    void replyFinished(QString requestId, int code, QString body);

private slots:
    void onRequestFinished(QNetworkReply* reply);

private:
    void report(int code, const QString& body);
    void send(const QUrl& target);
    bool followRedirect(QNetworkReply* reply, int code);

    QString requestId;
    // Ours, and gone with the application if we outlive it: a request still out at the end
    // must not go on on the manager's thread after the application has gone.
    QPointer<QNetworkAccessManager> manager;
    QString meetingToken;
    QString method;
    QString verb;
    QByteArray body;
    QJsonObject pageHeaders;
    QUrl firstAddress;
    bool carryToken = true;
    int timeout = 10000;  // ms for the whole request, every hop included
    QElapsedTimer sinceRequest;
    int hops = 0;
    bool reported = false;
};
