/*
 * Carries out one web request for a page and answers with at most one replyFinished signal.
 * request checks the address, headers and options and starts the clock; send builds and issues one
 * hop; onRequestFinished hands redirects to followRedirect, which calls send again, and passes
 * other results to report. Verb, body, hop count and clock live in the object across hops, while
 * credentials and remaining time are worked out anew for each. Nothing here resets that state, so
 * an object serves a single request.
 */
#include "ZUVHttpRequest.h"

#include "ApplicationBound.h"
#include "ReplyTimeout.h"
#include "TrustedNetwork.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <QJsonDocument>
#include <QMetaEnum>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>

// Query, fragment and user info can carry secrets, so log lines get only the rest of the address.
QString loggableAddress(const QUrl& url)
{
    return url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo).toString();
}

namespace {

// These headers are withheld when a redirect leaves the first origin. Case is ignored because
// header names are case-insensitive.
bool isCredentialHeaderName(const QString& name)
{
    for (const char* credential : {"authorization", "proxy-authorization", "cookie", "zuv-meeting-token"}) {
        if (name.compare(QLatin1String(credential), Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

// RFC 7230 token characters.
bool isTokenChar(char16_t c)
{
    if ((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) {
        return true;
    }
    // strchr also finds the terminating NUL.
    return c != 0 && c < 0x80 && std::strchr("!#$%&'*+-.^_`|~", static_cast<char>(c)) != nullptr;
}

// Qt writes a header's name and value as given: a line break in either would add header lines
// of the page's own, or a second request, past every check made here.
bool isSafeHeader(const QString& name, const QJsonValue& value)
{
    if (name.isEmpty()) {
        return false;
    }
    for (const QChar c : name) {
        if (!isTokenChar(c.unicode())) {
            return false;
        }
    }
    // A value that is not a string counts as empty here, and send writes it as empty too, so the
    // check matches what goes out.
    const QString text = value.isString() ? value.toString() : QString();
    return !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')) && !text.contains(QChar(0));
}

// A function-local static exists from its first use, so the source can be set at any point of
// start-up.
std::function<ZUVHttpRequest::Servers()>& serverSource()
{
    static std::function<ZUVHttpRequest::Servers()> source;
    return source;
}

ZUVHttpRequest::Servers currentServers()
{
    // Asked afresh on each use, so a changed server list holds from the next hop on. Without a
    // source the result is a default Servers.
    return serverSource() ? serverSource()() : ZUVHttpRequest::Servers{};
}

}  // namespace

void ZUVHttpRequest::setServerSource(std::function<Servers()> source) { serverSource() = std::move(source); }

ZUVHttpRequest::ZUVHttpRequest(QObject* parent, QString requestId, QString meetingToken)
    : QObject(parent),
      requestId(std::move(requestId)),
      manager(new QNetworkAccessManager(this)),
      meetingToken(std::move(meetingToken))
{
    // An owner may outlive the application; the manager is then deleted with the application and
    // its open replies end unanswered.
    ApplicationBound::endWithApplication(manager);
}

ZUVHttpRequest::~ZUVHttpRequest() = default;

// Takes the hosts of both server addresses and the comma-separated extras: "one, two,," adds "one"
// and "two". A server address without a scheme yields no host and is skipped.
QStringList ZUVHttpRequest::meetingTokenHosts()
{
    QStringList hosts;
    const Servers servers = currentServers();
    for (const QString& base : {servers.meetingServer, servers.meetingLoginServer}) {
        const QString host = QUrl(base).host();
        if (!host.isEmpty()) {
            hosts << host;
        }
    }
    for (const QString& item : servers.extraTokenHosts.split(QLatin1Char(','))) {
        if (!item.trimmed().isEmpty()) {
            hosts << item.trimmed();
        }
    }
    return hosts;
}

// The host must match in full, so a subdomain of an allowed host does not pass, and an empty list
// allows nothing.
bool ZUVHttpRequest::mayCarryMeetingToken(const QUrl& url, const QStringList& allowedHosts)
{
    if (!url.isValid() || url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0) {
        return false;
    }
    const QString host = url.host();
    for (const QString& allowed : allowedHosts) {
        if (!allowed.isEmpty() && host.compare(allowed, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

void ZUVHttpRequest::request(QString& url, QString& method, QString& postField, QJsonObject& header,
                             QJsonObject& config)
{
    const QUrl target = QUrl(url, QUrl::TolerantMode);
    bool headersSafe = true;
    for (auto it = header.constBegin(); it != header.constEnd() && headersSafe; ++it) {
        headersSafe = isSafeHeader(it.key(), it.value());
    }
    // A refused name is not logged: its line break would split the log line.
    qInfo("request ,url:%s ,method:%s ,postField length:%lld ,header:%s ,config:%s",
          qPrintable(loggableAddress(target)), qPrintable(method), static_cast<long long>(postField.size()),
          headersSafe ? qPrintable(header.keys().join(QLatin1Char(','))) : "(refused)",
          QJsonDocument(config).toJson(QJsonDocument::Compact).constData());
    // This return gives no replyFinished signal, unlike the refusals below.
    if (url.isEmpty() || !manager) {
        return;
    }
    // Kept in the page's spelling for the log; verb is the upper-cased form that send compares.
    this->method = method;
    // The network manager also reads local files, the program's resources and data addresses: a page's
    // request goes to a web server only, and anything else is answered as a request that reached none.
    const QString scheme = target.scheme().toLower();
    if ((scheme != QLatin1String("https") && scheme != QLatin1String("http")) || target.host().isEmpty()) {
        qWarning("request ,refused: not a web address");
        // Queued, so request returns before the answer comes. With this as context, the call is
        // dropped if the object is destroyed first.
        QTimer::singleShot(0, this, [this] { report(0, QString()); });
        return;
    }
    if (!headersSafe) {
        qWarning("request ,refused: a header name that is not a token or a value with CR, LF or NUL");
        // From the event loop, as a network failure is answered.
        QTimer::singleShot(0, this, [this] { report(0, QString()); });
        return;
    }
    pageHeaders = header;

    if (config.contains(QLatin1String("timeout"))) {
        const QJsonValue v = config.value(QLatin1String("timeout"));
        const double d = v.toDouble(0);
        // Whole numbers in the int range only: converting anything else to int is undefined.
        const bool whole = v.isDouble() && d == std::floor(d) && d >= std::numeric_limits<int>::min()
                           && d <= std::numeric_limits<int>::max();
        // A timeout of 30000 is taken as it is; 1500.5, the string "3000" or 1e10 become 0, and
        // send treats 0 or less as no limit.
        timeout = whole ? static_cast<int>(d) : 0;
    }
    if (config.contains(QLatin1String("carryMeetingAuthorization"))) {
        const QJsonValue v = config.value(QLatin1String("carryMeetingAuthorization"));
        // Only a JSON true counts; 1 or "true" leaves the token out.
        carryToken = v.isBool() && v.toBool();
    }
    body = postField.toUtf8();
    verb = method.toUpper();
    firstAddress = target;
    // One connection serves every hop, since redirects go through the same manager. It is made
    // after the checks, so a refused request never has it.
    connect(manager, &QNetworkAccessManager::finished, this, &ZUVHttpRequest::onRequestFinished);
    // Must run before send, which reads the elapsed time.
    sinceRequest.start();
    send(target);
}

void ZUVHttpRequest::send(const QUrl& target)
{
    // The page's time-out holds for the whole request, its redirects included.
    const qint64 left = timeout > 0 ? timeout - sinceRequest.elapsed() : 0;
    // With a timeout of 5000, a redirect arriving after 4200 ms leaves 800 ms for the next hop;
    // from 5000 ms on, 400 is reported and nothing is sent.
    if (timeout > 0 && left <= 0) {
        report(400, QString());
        return;
    }
    QNetworkRequest req(target);
    TrustedNetwork::applyTo(req);
    // Qt would otherwise follow redirects by itself and skip the checks on address, credentials
    // and token made for each hop.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // The page's own credentials belong to the origin it addressed.
    const bool sameOrigin = target.scheme().compare(firstAddress.scheme(), Qt::CaseInsensitive) == 0
                            && target.host().compare(firstAddress.host(), Qt::CaseInsensitive) == 0
                            && target.port(-1) == firstAddress.port(-1);
    // A port that is not given compares as -1, so an address that spells out the default port
    // counts as another origin than one that omits it.
    for (auto it = pageHeaders.constBegin(); it != pageHeaders.constEnd(); ++it) {
        if (!sameOrigin && isCredentialHeaderName(it.key())) {
            qWarning("request ,header %s withheld from %s", qPrintable(it.key()), qPrintable(loggableAddress(target)));
            continue;
        }
        req.setRawHeader(it.key().toUtf8(), it.value().isString() ? it.value().toString().toUtf8() : QByteArray());
    }
    // Set after the page's headers, because setRawHeader replaces an earlier value of the same
    // name.
    req.setRawHeader("Accept", "application/json");
    req.setRawHeader("Content-Type", "application/json");
    req.setRawHeader("mox-app-id", currentServers().appId.toUtf8());
    if (carryToken) {
        // The token is a credential: only the meeting servers, only over TLS, checked at every hop.
        if (mayCarryMeetingToken(target, meetingTokenHosts())) {
            qInfo("request ,need set token");
            QByteArray token = meetingToken.toUtf8();
            const int nul = token.indexOf('\0');
            if (nul >= 0) {
                // Cuts at the first NUL, so a token "abc", NUL, "def" goes out as "abc".
                token.truncate(nul);
            }
            req.setRawHeader("zuv-meeting-token", token);
        } else {
            qWarning("request ,token withheld for %s", qPrintable(loggableAddress(target)));
        }
    }

    QNetworkReply* reply = nullptr;
    if (verb == QLatin1String("POST")) {
        reply = manager->post(req, body);
    } else if (verb == QLatin1String("PATCH") || verb == QLatin1String("DELETE")) {
        reply = manager->sendCustomRequest(req, verb.toUtf8(), body);
    } else if (verb == QLatin1String("PUT")) {
        reply = manager->put(req, body);
    } else {
        // Any other verb, an empty one included, goes out as a GET without the body.
        reply = manager->get(req);
    }
    if (timeout > 0) {
        // A child of the reply, so each hop has its own watchdog with just the time left. On
        // expiry it reports 400 first; the abort then reaches onRequestFinished, which finds the
        // request already answered.
        auto* watchdog = new ReplyTimeout(reply, static_cast<int>(left));
        connect(watchdog, &ReplyTimeout::requestFailed, this, [this] { report(400, QString()); });
    }
}

// True means the reply is dealt with, either by sending the next hop or by reporting a refusal.
// False, also for a redirect status without a target, leaves the reporting to the caller.
bool ZUVHttpRequest::followRedirect(QNetworkReply* reply, int code)
{
    if (code != 301 && code != 302 && code != 303 && code != 307 && code != 308) {
        return false;
    }
    const QUrl location = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    if (location.isEmpty()) {
        return false;
    }
    // Location may be relative: "c" in a reply from "/a/x" leads to "/a/c" on the same host.
    const QUrl next = reply->url().resolved(location);
    const QString scheme = next.scheme().toLower();
    const bool fromTls = reply->url().scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    // The counter rises before the test, so exactly kMaxRedirects hops are followed and the next
    // is refused. A step from https to http is refused as well, as it would put the request on the
    // wire in plain text.
    if (++hops > kMaxRedirects || (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
        || (fromTls && scheme != QLatin1String("https"))) {
        qWarning("onRequestFinished ,redirect to %s refused after %d hops", qPrintable(loggableAddress(next)), hops);
        report(code, QString());
        return true;
    }
    // As browsers do: 303 asks for a GET, and so do 301/302 after a POST.
    if ((code == 303 && verb != QLatin1String("HEAD")) || ((code == 301 || code == 302) && verb == QLatin1String("POST"))) {
        // Changed in the members, so later hops stay GET without a body. A POST answered with 307
        // or 308 is repeated with its body.
        verb = QStringLiteral("GET");
        body.clear();
    }
    qInfo("onRequestFinished ,redirected to %s", qPrintable(loggableAddress(next)));
    send(next);
    return true;
}

void ZUVHttpRequest::report(int code, const QString& body)
{
    if (reported) {
        return;
    }
    // Set before the signal, so a slot that leads back here cannot cause a second answer.
    reported = true;
    emit replyFinished(requestId, code, body);
}

void ZUVHttpRequest::onRequestFinished(QNetworkReply* reply)
{
    const QMetaEnum errors = QMetaEnum::fromType<QNetworkReply::NetworkError>();
    qInfo("onRequestFinished ,error:%s", errors.valueToKey(reply->error()));
    // Without an HTTP response the attribute is missing and toInt gives 0, the code the refusals
    // in request also use.
    const int code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    qInfo("onRequestFinished ,method:%s ,url:%s ,code:%d ,length:%lld", qPrintable(method),
          qPrintable(loggableAddress(reply->url())), code, static_cast<long long>(body.size()));
    // Deferred, since the reply is still in use below and its own signal is being handled.
    reply->deleteLater();
    // The reported test comes first so that a request already answered by the time-out follows no
    // further redirect.
    if (reported || followRedirect(reply, code)) {
        return;
    }
    disconnect(manager, &QNetworkAccessManager::finished, this, &ZUVHttpRequest::onRequestFinished);
    if (code == 200) {
        report(200, QString::fromUtf8(body));
        return;
    }
    // Every status other than 200 comes here, 201 included. A JSON object is cut down to code and
    // message: {"code":5,"message":"no","data":[]} becomes {"code":5,"message":"no"}, and an
    // object with neither becomes {}. Other bodies are passed on as text.
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error == QJsonParseError::NoError && doc.isObject()) {
        const QJsonObject in = doc.object();
        QJsonObject out;
        for (const char* key : {"code", "message"}) {
            if (in.contains(QLatin1String(key))) {
                out.insert(QLatin1String(key), in.value(QLatin1String(key)));
            }
        }
        report(code, QString::fromUtf8(QJsonDocument(out).toJson(QJsonDocument::Compact)));
        return;
    }
    report(code, QString::fromUtf8(body));
}
