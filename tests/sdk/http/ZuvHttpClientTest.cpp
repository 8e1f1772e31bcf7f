#include "ZuvHttpClient.h"

#include "TestService.h"

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFile>
#include <QUrl>

#include <cstdlib>
#include <vector>

namespace {

std::string base()
{
    return zuv::test::ServiceInfo::shared().restBase(0);
}

QJsonObject json(const std::string& body)
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(body)).object();
}

// The request headers as the server saw them, in arrival order.
std::vector<std::pair<std::string, std::string>> seenHeaders(const QJsonObject& echo)
{
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& h : echo.value("headers").toArray())
        out.emplace_back(h.toArray().at(0).toString().toStdString(), h.toArray().at(1).toString().toStdString());
    return out;
}

std::string gzip(const std::string& plain)
{
    z_stream zs{};
    deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&zs, plain.size()) + 32, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
    zs.avail_in = static_cast<uInt>(plain.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

std::string sha256(const std::string& data)
{
    return QCryptographicHash::hash(QByteArray::fromStdString(data), QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

class ZuvHttpClientTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(ZuvHttpClient::GlobalInit(), 0); }
};

TEST_F(ZuvHttpClientTest, KeyedHeadersGoOutInNameOrderWithTheLastValue)
{
    ZuvHttpClient client;
    client.SetRequestUrl(base() + "/httptest/echo");
    client.AddRequestHeader("Content-Type", "application/json");
    client.AddRequestHeader("Accept", "text/plain");
    client.AddRequestHeader("X-Twice", "first");
    client.AddRequestHeader("X-Twice", "second");
    ASSERT_EQ(client.ExecRequest(), 0);
    ASSERT_EQ(client.GetResponseCode(), 200);

    std::vector<std::string> ours;
    for (const auto& [name, value] : seenHeaders(json(client.GetResponseContent()))) {
        if (name == "Accept" || name == "Content-Type" || name == "X-Twice")
            ours.push_back(name + "=" + value);
    }
    EXPECT_EQ(ours, (std::vector<std::string>{"Accept=text/plain", "Content-Type=application/json", "X-Twice=second"}));

    EXPECT_NE(client.GetResponseHeaders().find("HTTP/1.1 200"), std::string::npos);
}

TEST_F(ZuvHttpClientTest, RawHeaderReplacesKeyedHeaders)
{
    ZuvHttpClient client;
    client.SetRequestUrl(base() + "/httptest/echo");
    client.AddRequestHeader("X-Keyed", "1");
    client.AddRequestHeader("X-Raw: 7");
    ASSERT_EQ(client.ExecRequest(), 0);
    bool sawRaw = false;
    for (const auto& [name, value] : seenHeaders(json(client.GetResponseContent()))) {
        EXPECT_NE(name, "X-Keyed");
        if (name == "header") {
            EXPECT_EQ(value, "X-Raw: 7");
            sawRaw = true;
        }
    }
    EXPECT_TRUE(sawRaw);
}

TEST_F(ZuvHttpClientTest, RepeatedResponseHeaderValuesAreJoinedUntrimmed)
{
    ZuvHttpClient client;
    client.SetRequestUrl(base() + "/httptest/dup");
    ASSERT_EQ(client.ExecRequest(), 0);
    EXPECT_EQ(client.GetResponseHeaderByKey("X-Dup"), " one; two");
    EXPECT_EQ(client.GetResponseHeaderByKey("x-dup"), ""); // names compare with their case
    EXPECT_EQ(client.GetResponseContent(), "dup");
}

TEST_F(ZuvHttpClientTest, BodiesOfEveryMethodArriveWhole)
{
    const std::string big(300 * 1024, 'b'); // several read-callback rounds for PUT
    struct Case {
        eRequestMethod method;
        const char* wire;
        std::string body;
    };
    const std::vector<Case> cases = {
        {HTTP_GET, "GET", ""},
        {HTTP_POST, "POST", ""},
        {HTTP_POST, "POST", "{\"a\":1}"},
        {HTTP_PUT, "PUT", big},
        {HTTP_PATCH, "PATCH", "patch body"},
        {HTTP_DELETE, "DELETE", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wire + std::string(" ") + std::to_string(c.body.size()));
        ZuvHttpClient client;
        client.SetRequestUrl(base() + "/httptest/echo");
        client.SetRequestMethod(c.method);
        client.AddRequestHeader("Content-Type", "application/octet-stream");
        client.SetPostFileds(c.body);
        ASSERT_EQ(client.ExecRequest(), 0);
        const QJsonObject echo = json(client.GetResponseContent());
        EXPECT_EQ(echo.value("method").toString().toStdString(), c.wire);
        EXPECT_EQ(echo.value("bodyLength").toInt(), static_cast<int>(c.body.size()));
        EXPECT_EQ(echo.value("bodySha256").toString().toStdString(), sha256(c.body));
    }
}

TEST_F(ZuvHttpClientTest, HeadGetsHeadersAndNoBody)
{
    ZuvHttpClient client;
    client.SetRequestUrl(base() + "/httptest/dup");
    client.SetRequestMethod(HTTP_HEAD);
    ASSERT_EQ(client.ExecRequest(), 0);
    EXPECT_EQ(client.GetResponseCode(), 200);
    EXPECT_EQ(client.GetResponseContent(), "");
    EXPECT_EQ(client.GetResponseHeaderByKey("X-Dup"), " one; two");
}

TEST_F(ZuvHttpClientTest, GzipBodyIsDeclaredAndDecodedByTheServer)
{
    const std::string plain = std::string(5000, 'z') + "end";
    ZuvHttpClient client;
    client.SetRequestUrl(base() + "/httptest/echo");
    client.SetRequestMethod(HTTP_POST);
    client.AddRequestHeader("Content-Type", "application/octet-stream");
    client.EnabelGZip();
    client.SetPostFileds(gzip(plain));
    ASSERT_EQ(client.ExecRequest(), 0);
    ASSERT_EQ(client.GetResponseCode(), 200) << client.GetResponseContent();
    const QJsonObject echo = json(client.GetResponseContent());
    EXPECT_EQ(echo.value("decodedLength").toInt(), static_cast<int>(plain.size()));
    EXPECT_EQ(echo.value("decoded").toString().toStdString(), plain);
}

TEST_F(ZuvHttpClientTest, HttpErrorStatusIsACompletedExchange)
{
    ZuvHttpClient client;
    EXPECT_EQ(client.GetResponseCode(), 0); // never performed
    client.SetRequestUrl(base() + "/httptest/status/404");
    EXPECT_EQ(client.ExecRequest(), 0);
    EXPECT_EQ(client.GetResponseCode(), 404);
    EXPECT_EQ(client.GetResponseContent(), "status 404");
}

TEST_F(ZuvHttpClientTest, TransportFailuresReturnCurlCodes)
{
    {
        ZuvHttpClient client; // no URL: nothing sent
        EXPECT_EQ(client.ExecRequest(), CURLE_FAILED_INIT);
    }
    {
        ZuvHttpClient client;
        client.SetRequestUrl("https://127.0.0.1:1/unreachable");
        EXPECT_NE(client.ExecRequest(), 0);
        EXPECT_EQ(client.GetResponseCode(), 0);
    }
    {
        ZuvHttpClient client; // broken off half way: what arrived is kept
        client.SetRequestUrl(base() + "/httptest/cut?size=100000&at=40000");
        EXPECT_EQ(client.ExecRequest(), CURLE_PARTIAL_FILE);
        EXPECT_EQ(client.GetResponseContent().size(), 40000u);
    }
}

// How many requests whose address holds marker the service has seen.
int requestsSeen(const std::string& marker)
{
    const QJsonArray log = QJsonDocument::fromJson(
        QByteArray::fromStdString(zuv::test::ServiceInfo::shared().controlGet("/log"))).array();
    int n = 0;
    for (const auto& entry : log)
        n += entry.toObject().value("url").toString().contains(QString::fromStdString(marker));
    return n;
}

TEST_F(ZuvHttpClientTest, RefusedOptionSendsNothing)
{
    const std::string marker = "refused-" + std::to_string(::getpid());
    ZuvHttpClient client; // a handle that already served a request, so a send would have somewhere to go
    client.SetRequestUrl(base() + "/httptest/echo?m=" + marker);
    ASSERT_EQ(client.ExecRequest(), 0);
    ASSERT_EQ(requestsSeen(marker), 1);

    client.SetRequestMethod(static_cast<eRequestMethod>(3)); // not a method this client speaks
    EXPECT_EQ(client.ExecRequest(), CURLE_UNSUPPORTED_PROTOCOL);
    client.ClearRequestState();
    // libcurl itself refuses an address longer than its 8 MB input limit.
    client.SetRequestUrl(base() + "/httptest/echo?m=" + marker + "&pad=" + std::string(8 * 1024 * 1024, 'a'));
    EXPECT_EQ(client.ExecRequest(), CURLE_BAD_FUNCTION_ARGUMENT);
    EXPECT_EQ(client.GetResponseContent(), "");
    EXPECT_EQ(requestsSeen(marker), 1) << "a refused request went out";
}

TEST_F(ZuvHttpClientTest, RunReportsTimeOutAsStatus100WithTheCurlCode)
{
    ZuvHttpClient client;
    client.SetRequestUrl(base() + "/httptest/stall?ms=4000");
    client.SetTimeout(1);
    int32_t status = -1;
    std::string text;
    int marker = 0;
    void* seenData = nullptr;
    uint32_t seenId = 0;
    client.SetCompletionCallback(
        [&](uint32_t id, int32_t s, const std::string& t, void* data) {
            seenId = id;
            status = s;
            text = t;
            seenData = data;
        },
        &marker, 42);
    client.Run();
    EXPECT_EQ(status, 100);
    EXPECT_EQ(text, std::to_string(CURLE_OPERATION_TIMEDOUT));
    EXPECT_EQ(seenId, 42u);
    EXPECT_EQ(seenData, &marker);

    client.SetRequestUrl(base() + "/httptest/status/201");
    client.Run();
    EXPECT_EQ(status, 201);
    EXPECT_EQ(text, "status 201");
}

TEST_F(ZuvHttpClientTest, RedirectsFollowedOrReported)
{
    ZuvHttpClient follow;
    follow.SetRequestUrl(base() + "/httptest/redirect/3");
    ASSERT_EQ(follow.ExecRequest(), 0);
    EXPECT_EQ(follow.GetResponseCode(), 200);
    EXPECT_EQ(follow.GetResponseContent(), "arrived");

    ZuvHttpClient stay;
    stay.SetRequestUrl(base() + "/httptest/redirect/1");
    stay.AllowAutoRedirect(false);
    ASSERT_EQ(stay.ExecRequest(), 0);
    EXPECT_EQ(stay.GetResponseCode(), 302);

    ZuvHttpClient loop; // a server that redirects to itself ends the request instead of holding it to the time-out
    loop.SetRequestUrl(base() + "/httptest/loop");
    EXPECT_EQ(loop.ExecRequest(), CURLE_TOO_MANY_REDIRECTS);

    ZuvHttpClient ask;
    EXPECT_EQ(ask.GetRedirectUrl(base() + "/httptest/redirect/2"), base() + "/httptest/redirect/1");
    EXPECT_EQ(ask.GetRedirectUrl(base() + "/httptest/redirect/0"), "");
}

std::string hop(const std::string& from, int code, const std::string& to)
{
    return from + "/hop?code=" + std::to_string(code) + "&to=" + QUrl::toPercentEncoding(QString::fromStdString(to)).toStdString();
}

std::string headerSeen(const QJsonObject& echo, const std::string& name)
{
    for (const auto& [key, value] : seenHeaders(echo))
        if (QString::fromStdString(key).compare(QString::fromStdString(name), Qt::CaseInsensitive) == 0)
            return value;
    return "<absent>";
}

// A configured host that redirects elsewhere must not hand the other host the caller's credentials.
TEST_F(ZuvHttpClientTest, CredentialsStayWithTheirOriginAcrossRedirects)
{
    const auto& service = zuv::test::ServiceInfo::shared();
    std::string otherName = base();
    otherName.replace(otherName.find("127.0.0.1"), 9, "localhost");
    struct Case {
        const char* what;
        std::string target;
        int code;
        bool credentials;
        const char* method; // what arrives after the hop
    } cases[] = {
        {"same origin", base() + "/httptest/echo", 307, true, "POST"},
        {"another port", service.restBase(1) + "/httptest/echo", 307, false, "POST"},
        {"another host name", otherName + "/httptest/echo", 302, false, "GET"},
        {"two hops, back home", hop(service.restBase(1), 307, base() + "/httptest/echo"), 307, true, "POST"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ZuvHttpClient client;
        client.SetRequestUrl(hop(base(), c.code, c.target));
        client.SetRequestMethod(HTTP_POST);
        client.SetPostFileds("{\"a\":1}");
        client.AddRequestHeader("zuv-meeting-token", "meeting-secret");
        client.AddRequestHeader("Authorization", "MAC id=\"x\"");
        client.AddRequestHeader("X-Signed", "caller-secret");
        client.MarkHeaderSecret("x-signed");
        client.AddRequestHeader("X-Plain", "plain");
        ASSERT_EQ(client.ExecRequest(), 0);
        ASSERT_EQ(client.GetResponseCode(), 200);
        const QJsonObject echo = json(client.GetResponseContent());
        EXPECT_EQ(echo.value("method").toString().toStdString(), c.method);
        EXPECT_EQ(headerSeen(echo, "X-Plain"), "plain");
        for (const char* secret : {"zuv-meeting-token", "Authorization", "X-Signed"})
            EXPECT_EQ(headerSeen(echo, secret) != "<absent>", c.credentials) << secret;
        if (std::string(c.method) == "POST") {
            EXPECT_EQ(echo.value("body").toString(), "{\"a\":1}");
        }
    }

    ZuvHttpClient downgrade; // https never continues in the clear
    downgrade.SetRequestUrl(hop(base(), 302, service.controlBase() + "/control/health"));
    downgrade.AddRequestHeader("zuv-meeting-token", "meeting-secret");
    EXPECT_EQ(downgrade.ExecRequest(), CURLE_UNSUPPORTED_PROTOCOL);
    EXPECT_EQ(downgrade.GetResponseContent().find("ok"), std::string::npos);
}

TEST_F(ZuvHttpClientTest, RetryStartsEachAttemptWithAnEmptyAnswer)
{
    const std::string key = "retry-" + std::to_string(::getpid());
    ZuvHttpClient client;
    client.SetRequestUrl(base() + "/httptest/flaky/" + key + "?fail=2&size=20000");
    client.SetRetry(true, 3);
    ASSERT_EQ(client.ExecRequest(), 0);
    EXPECT_EQ(client.GetResponseContent().size(), 20000u);
    EXPECT_EQ(client.GetResponseHeaders().find("HTTP/1.1 200"), client.GetResponseHeaders().rfind("HTTP/1.1 200"));

    ZuvHttpClient once; // without retry the first broken transfer is the answer
    once.SetRequestUrl(base() + "/httptest/flaky/" + key + "-b?fail=1&size=20000");
    EXPECT_EQ(once.ExecRequest(), CURLE_PARTIAL_FILE);
}

TEST_F(ZuvHttpClientTest, ClearedClientServesAnotherMethod)
{
    ZuvHttpClient client;
    client.SetRequestUrl(base() + "/httptest/echo");
    client.SetRequestMethod(HTTP_DELETE);
    client.AddRequestHeader("X-Old", "1");
    ASSERT_EQ(client.ExecRequest(), 0);
    client.ClearRequestState();
    EXPECT_EQ(client.GetResponseContent(), "");
    EXPECT_EQ(client.GetResponseHeaders(), "");
    ASSERT_EQ(client.ExecRequest(), 0);
    const QJsonObject echo = json(client.GetResponseContent());
    EXPECT_EQ(echo.value("method").toString(), "GET");
    for (const auto& h : seenHeaders(echo))
        EXPECT_NE(h.first, "X-Old");
}

TEST_F(ZuvHttpClientTest, ServerCertificateMustChainToATrustedCa)
{
    const char* ca = std::getenv("ZUV_CA_FILE");
    ASSERT_TRUE(ca && *ca) << "the service fixture names its CA";
    const std::string saved = ca;
    ::setenv("ZUV_CA_FILE", "", 1);
    ZuvHttpClient untrusted;
    untrusted.SetRequestUrl(base() + "/httptest/echo");
    EXPECT_EQ(untrusted.ExecRequest(), CURLE_PEER_FAILED_VERIFICATION);
    ::setenv("ZUV_CA_FILE", saved.c_str(), 1);

    ZuvHttpClient trusted; // host name "localhost" is in the certificate too
    std::string viaName = base();
    viaName.replace(viaName.find("127.0.0.1"), 9, "localhost");
    trusted.SetRequestUrl(viaName + "/httptest/echo");
    EXPECT_EQ(trusted.ExecRequest(), 0);
}

// Three services signed by three private authorities: one trusted through a folder named by
// SSL_CERT_DIR, one as the extra CA, one by nobody.
class TrustConventions : public ZuvHttpClientTest {
protected:
    static std::string folder(const char* name)
    {
        return zuv::test::scratchDir(std::string("trust-") + name);
    }
    static int status(const std::string& url)
    {
        ZuvHttpClient client;
        client.SetRequestUrl(url + "/httptest/status/204");
        return client.ExecRequest();
    }
};

TEST_F(TrustConventions, SystemFolderAndExtraAuthorityBothVerifyAndNoOtherDoes)
{
    zuv::test::PrivateService inFolder(folder("ca-a"));
    zuv::test::PrivateService extra(folder("ca-b"));
    zuv::test::PrivateService nobody(folder("ca-c"));
    const std::string certDir = folder("cert-dir");
    ASSERT_TRUE(QFile::copy(QString::fromStdString(inFolder.caFile()), QString::fromStdString(certDir + "/a.pem")));
    ASSERT_EQ(std::system(("openssl rehash " + certDir + " >/dev/null 2>&1").c_str()), 0);

    const char* savedCa = std::getenv("ZUV_CA_FILE");
    const std::string saved = savedCa ? savedCa : "";
    ::setenv("SSL_CERT_DIR", certDir.c_str(), 1);
    ::setenv("ZUV_CA_FILE", extra.caFile().c_str(), 1);
    EXPECT_EQ(status(inFolder.restBase(0)), CURLE_OK) << "authority in SSL_CERT_DIR";
    EXPECT_EQ(status(extra.restBase(0)), CURLE_OK) << "extra authority";
    EXPECT_EQ(status(nobody.restBase(0)), CURLE_PEER_FAILED_VERIFICATION);

    // SSL_CERT_FILE names the bundle instead of the distribution's.
    ::setenv("SSL_CERT_FILE", nobody.caFile().c_str(), 1);
    EXPECT_EQ(status(nobody.restBase(0)), CURLE_OK) << "authority in SSL_CERT_FILE";
    EXPECT_EQ(status(extra.restBase(0)), CURLE_OK) << "the extra authority is added to the bundle";
    ::unsetenv("SSL_CERT_FILE");
    ::unsetenv("SSL_CERT_DIR");
    ::setenv("ZUV_CA_FILE", saved.c_str(), 1);
    EXPECT_EQ(status(inFolder.restBase(0)), CURLE_PEER_FAILED_VERIFICATION);
}

} // namespace
