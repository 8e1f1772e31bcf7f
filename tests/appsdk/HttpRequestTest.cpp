/*
 * Sends web page requests through ZUVHttpRequest to a local HTTPS test service and checks what
 * arrives there and what is reported back. The helper run() makes one request, waits for
 * replyFinished and returns code, body and number of reports; the service's echo page answers with
 * the method, body and headers it received, which echoHeader() searches. The fixture first writes
 * a settings file naming the service as the meeting server, since that host decides whether the
 * meeting token goes along. The tests cover the token rule, redirects, certificate authorities,
 * result codes and time-outs.
 */
#include "TestService.h"
#include "ZUVApp.h"
#include "ZUVHttpRequest.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QSignalSpy>
#include <QUrl>

namespace {

const zuv::test::ServiceInfo& service() { return zuv::test::ServiceInfo::shared(); }

struct Report {
    // Stays -1 when no report came at all, which keeps that apart from 0, the code reported when
    // no HTTP answer was received.
    int code = -1;
    QString body;
    int count = 0;
};

// With settleMs set, the call goes on waiting after the first report, so that a wrong second one
// shows up in the count.
Report run(QString url, QString method, QString body = {}, QJsonObject header = {}, QJsonObject config = {},
           int settleMs = 0)
{
    ZUVHttpRequest request(nullptr, "cb-1", "meeting-token-abc");
    QSignalSpy spy(&request, &ZUVHttpRequest::replyFinished);
    request.request(url, method, body, header, config);
    Report r;
    if (!spy.wait(60000)) return r;
    // Returns early if another report arrives and otherwise after settleMs; the result is not
    // needed, as the count is read next.
    if (settleMs) spy.wait(settleMs);
    r.count = static_cast<int>(spy.count());
    EXPECT_EQ(spy.at(0).at(0).toString(), "cb-1");
    r.code = spy.at(0).at(1).toInt();
    r.body = spy.at(0).at(2).toString();
    return r;
}

// The echo page lists headers as an array of [name, value] pairs. Names are compared without
// regard to case, as HTTP requires, and the "<absent>" text keeps a missing header apart from one
// sent empty.
QString echoHeader(const QString& body, const QString& name)
{
    for (const QJsonValue& pair : QJsonDocument::fromJson(body.toUtf8()).object().value("headers").toArray()) {
        if (pair.toArray().at(0).toString().compare(name, Qt::CaseInsensitive) == 0) return pair.toArray().at(1).toString();
    }
    return QStringLiteral("<absent>");
}

class WebPageRequest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString path = QString::fromStdString(zuv::test::scratchDir("http_settings")) + "/AppSettings.ini";
        QSettings s(path, QSettings::IniFormat);
        s.setValue("APP/APPID", "app-77");
        s.setValue("APP/MEETING_SERVER", QString::fromStdString(service().restBase(0)));
        // QSettings writes lazily, so the file is forced to disk before the application opens it
        // by path.
        s.sync();
        ZUVApp::getInstance()->openSettings(path);
        base = QString::fromStdString(service().restBase(0));
    }
    QString base;
};

}  // namespace

// The host must equal a configured one in full, whatever its case or port, and the scheme must be
// https. So meet.example.evil fails although it begins with a configured name, and a text that is
// no URL fails too.
TEST(MeetingTokenRule, OnlyConfiguredHostsOverTls)
{
    const QStringList hosts{"meet.example", "127.0.0.1"};
    struct Case {
        const char* url;
        bool carry;
    } cases[] = {
        {"https://meet.example/api", true},  {"https://MEET.example:8443/x", true}, {"http://meet.example/api", false},
        {"https://evil.example/api", false}, {"https://meet.example.evil/x", false}, {"ftp://meet.example/", false},
        {"https://127.0.0.1:1/x", true},     {"not a url", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZUVHttpRequest::mayCarryMeetingToken(QUrl(c.url), hosts), c.carry) << c.url;
    }
}

TEST_F(WebPageRequest, HeadersMethodsAndTheToken)
{
    // The lower-case method reaches the server as POST, and the page's own Accept gives way to
    // application/json, while X-Page passes through unchanged.
    Report r = run(base + "/httptest/echo", "post", "{\"a\":1}", {{"Accept", "text/plain"}, {"X-Page", "p1"}, {"X-Num", 5}});
    ASSERT_EQ(r.code, 200);
    const QJsonObject echo = QJsonDocument::fromJson(r.body.toUtf8()).object();
    EXPECT_EQ(echo.value("method").toString(), "POST");
    EXPECT_EQ(echo.value("body").toString(), "{\"a\":1}");
    EXPECT_EQ(echoHeader(r.body, "accept"), "application/json");
    EXPECT_EQ(echoHeader(r.body, "x-page"), "p1");
    // Not a text: sent empty (Qt leaves an empty header off the wire).
    const QString num = echoHeader(r.body, "x-num");
    EXPECT_TRUE(num.isEmpty() || num == "<absent>") << num.toStdString();
    EXPECT_EQ(echoHeader(r.body, "mox-app-id"), "app-77");
    EXPECT_EQ(echoHeader(r.body, "zuv-meeting-token"), "meeting-token-abc");

    // OPTIONS goes out as GET. The token is left off when the option is false, and in the next
    // request also when it is the text "yes" instead of a boolean.
    r = run(base + "/httptest/echo", "OPTIONS", {}, {}, {{"carryMeetingAuthorization", false}});
    EXPECT_EQ(QJsonDocument::fromJson(r.body.toUtf8()).object().value("method").toString(), "GET");
    EXPECT_EQ(echoHeader(r.body, "zuv-meeting-token"), "<absent>");
    r = run(base + "/httptest/echo", "GET", {}, {}, {{"carryMeetingAuthorization", "yes"}});
    EXPECT_EQ(echoHeader(r.body, "zuv-meeting-token"), "<absent>");

    // Another host name than the meeting server's: no token.
    QString other = base;
    // Both names reach the same machine, so what is tested is the comparison of host names and not
    // of addresses.
    other.replace("127.0.0.1", "localhost");
    r = run(other + "/httptest/echo", "DELETE");
    ASSERT_EQ(r.code, 200);
    EXPECT_EQ(QJsonDocument::fromJson(r.body.toUtf8()).object().value("method").toString(), "DELETE");
    EXPECT_EQ(echoHeader(r.body, "zuv-meeting-token"), "<absent>");
}

// The target is percent-encoded so that its own "?" and "&" stay inside the "to" parameter instead
// of splitting the hop's query.
QString hop(const QString& from, int code, const QString& to)
{
    return from + "/hop?code=" + QString::number(code) + "&to=" + QString::fromLatin1(QUrl::toPercentEncoding(to));
}

// Every hop is checked: a meeting server that redirects elsewhere does not hand over the token
// or the page's credentials.
TEST_F(WebPageRequest, CredentialsAreCheckedAtEveryRedirectHop)
{
    QString otherName = base;
    otherName.replace("127.0.0.1", "localhost");
    // The same service on its second port: the host still matches the token rule, but the origin
    // is a different one.
    const QString otherPort = QString::fromStdString(service().restBase(1));
    struct Case {
        // Two rules are told apart here. The token goes by the host of each hop, while the page's
        // Authorization goes only to the origin the page addressed. The method follows the status:
        // 307 repeats the POST, 302 and 303 turn it into a GET.
        const char* what;
        QString url;
        bool token, pageCredential;
        const char* method;
    } cases[] = {
        {"same origin", hop(base, 307, base + "/httptest/echo"), true, true, "POST"},
        {"a host without the token", hop(base, 307, otherName + "/httptest/echo"), false, false, "POST"},
        {"the token host on another port", hop(base, 302, otherPort + "/httptest/echo"), true, false, "GET"},
        {"from a foreign host back to the token host", hop(otherName, 303, base + "/httptest/echo"), true, false, "GET"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Report r = run(c.url, "POST", "{\"a\":1}", {{"Authorization", "page-secret"}, {"X-Page", "p1"}});
        ASSERT_EQ(r.code, 200);
        EXPECT_EQ(QJsonDocument::fromJson(r.body.toUtf8()).object().value("method").toString(), c.method);
        EXPECT_EQ(echoHeader(r.body, "x-page"), "p1");
        EXPECT_EQ(echoHeader(r.body, "zuv-meeting-token") == "meeting-token-abc", c.token);
        EXPECT_EQ(echoHeader(r.body, "authorization") == "page-secret", c.pageCredential);
    }

    // Never from https to http, and a loop ends at the hop limit with the redirect's status.
    Report r = run(hop(base, 302, QString::fromStdString(service().controlBase()) + "/control/health"), "GET");
    EXPECT_EQ(r.code, 302);
    EXPECT_EQ(r.body, "");
    r = run(base + "/httptest/loop", "GET");
    EXPECT_EQ(r.code, 302);
    // Exactly kMaxRedirects hops still arrive, so the limit itself is allowed and only one more
    // would stop the request.
    r = run(base + "/httptest/redirect/" + QString::number(ZUVHttpRequest::kMaxRedirects), "GET");
    EXPECT_EQ(r.code, 200);
    EXPECT_EQ(r.body, "arrived");
}

// OpenSSL's conventions for the system store are honoured beside the extra CA.
TEST_F(WebPageRequest, AuthorityInSslCertDirOrFileIsTrusted)
{
    zuv::test::PrivateService inFolder(zuv::test::scratchDir("trust-ca-a"));
    zuv::test::PrivateService nobody(zuv::test::scratchDir("trust-ca-c"));
    const std::string certDir = zuv::test::scratchDir("trust-cert-dir");
    ASSERT_TRUE(QFile::copy(QString::fromStdString(inFolder.caFile()), QString::fromStdString(certDir + "/a.pem")));
    // OpenSSL finds an authority in a folder by a file name made from the subject's hash, so a.pem
    // is not found until rehash has added that link.
    ASSERT_EQ(std::system(("openssl rehash " + certDir + " >/dev/null 2>&1").c_str()), 0);
    // Each call makes a new request in the same process while the environment changes in between,
    // so the result shows whether the current variables are used.
    const auto status = [](const zuv::test::PrivateService& s) {
        return run(QString::fromStdString(s.restBase(0)) + "/httptest/status/204", "GET").code;
    };
    qputenv("SSL_CERT_DIR", QByteArray::fromStdString(certDir));
    EXPECT_EQ(status(inFolder), 204) << "authority in SSL_CERT_DIR";
    // This service's authority is in neither place yet; the TLS handshake fails, no HTTP status
    // exists, and the code is 0.
    EXPECT_EQ(status(nobody), 0);
    qputenv("SSL_CERT_FILE", QByteArray::fromStdString(nobody.caFile()));
    EXPECT_EQ(status(nobody), 204) << "authority in SSL_CERT_FILE";
    // The variables belong to the whole process and would otherwise change which authorities later
    // tests trust.
    qunsetenv("SSL_CERT_FILE");
    qunsetenv("SSL_CERT_DIR");
}

TEST_F(WebPageRequest, ResultCodes)
{
    // An error body that is JSON is cut down to code and message, so "detail" is gone from the
    // report; the HTML body of the 500 comes through unchanged.
    const QString json = QUrl::toPercentEncoding("{\"code\":\"NOT_FOUND\",\"message\":\"x\",\"detail\":1}");
    Report r = run(base + "/itemconfig/status/404?body=" + json, "GET");
    EXPECT_EQ(r.code, 404);
    EXPECT_EQ(r.body, "{\"code\":\"NOT_FOUND\",\"message\":\"x\"}");
    r = run(base + "/itemconfig/status/500?type=text/html&body=%3Cb%3Eoops%3C/b%3E", "GET");
    EXPECT_EQ(r.code, 500);
    EXPECT_EQ(r.body, "<b>oops</b>");
    r = run(base + "/itemconfig/status/200?body=", "GET");
    EXPECT_EQ(r.code, 200);
    EXPECT_EQ(r.body, "");
    r = run("https://127.0.0.1:1/nothing", "GET");
    EXPECT_EQ(r.code, 0);
}

TEST_F(WebPageRequest, TimeOutReportsOnce)
{
    // A time-out is reported as code 400 with an empty body. The extra 1500 ms would show a second
    // report for the aborted request.
    Report r = run(base + "/httptest/stall?ms=4000", "GET", {}, {}, {{"timeout", 600}}, 1500);
    EXPECT_EQ(r.code, 400);
    EXPECT_EQ(r.body, "");
    EXPECT_EQ(r.count, 1);
    // Neither 0 nor the fraction 2.5 acts as a limit of that many milliseconds: a stall of 1200 ms
    // still ends in 200 both times.
    r = run(base + "/httptest/stall?ms=1200", "GET", {}, {}, {{"timeout", 0}});
    EXPECT_EQ(r.code, 200);
    EXPECT_EQ(r.body, "late");
    r = run(base + "/httptest/stall?ms=1200", "GET", {}, {}, {{"timeout", 2.5}});
    EXPECT_EQ(r.code, 200);
    // For the whole request: four hops, each well within it, are all together beyond it.
    r = run(base + "/httptest/redirect/4?ms=400", "GET", {}, {}, {{"timeout", 1000}}, 1500);
    EXPECT_EQ(r.code, 400);
    EXPECT_EQ(r.count, 1);
    r = run(base + "/httptest/redirect/2?ms=100", "GET", {}, {}, {{"timeout", 10000}});
    EXPECT_EQ(r.code, 200);
    EXPECT_EQ(r.body, "arrived");
}

// With an empty URL no replyFinished follows, so a caller must not wait for one.
TEST_F(WebPageRequest, EmptyUrlReportsNothing)
{
    ZUVHttpRequest request(nullptr, "cb-2", "t");
    QSignalSpy spy(&request, &ZUVHttpRequest::replyFinished);
    QString url, method = "GET", body;
    QJsonObject header, config;
    request.request(url, method, body, header, config);
    EXPECT_FALSE(spy.wait(300));
}

int main(int argc, char** argv)
{
    // The network replies and the spy's waiting both need an event loop, which needs the
    // application object.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
