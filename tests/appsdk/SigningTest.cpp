/*
 * Checks how requests are signed: the MAC, the nonce it covers, and the headers built from both.
 * Clock and random source can be replaced, so a nonce, and with it a whole Authorization line, can
 * be compared character by character. UCAuth takes its token, key and time pair from public fields
 * and asks the nonce store in ZUVApp whether a nonce was used before. Both objects are shared by
 * the whole process, so what one test leaves in them is still there for the next.
 */
#include "UCAuth.h"
#include "ZUVApp.h"
#include "ZuvUtil.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QNetworkRequest>

#include <cstring>
#include <regex>
#include <set>
#include <thread>

namespace {

// A byte source that replays a fixed sequence, wrapping around.
struct Replay {
    std::vector<unsigned char> bytes;
    size_t pos = 0;
    bool operator()(unsigned char* out, size_t n)
    {
        // The position runs on between calls and wraps by the remainder, so bytes must not be
        // empty.
        for (size_t i = 0; i < n; ++i) out[i] = bytes[pos++ % bytes.size()];
        return true;
    }
};

// The replaced sources are process-wide. TearDown also runs after a failed assertion, so no test
// inherits another's clock or bytes.
class Signing : public ::testing::Test {
protected:
    void TearDown() override
    {
        util::setRandomBytesSource(nullptr);
        util::setWallClockSource(nullptr);
    }
};

}  // namespace

TEST_F(Signing, GoldenMacVectors)
{
    // Reference values computed with an independent HMAC-SHA256 implementation.
    struct Case {
        const char* key;
        const char* host;
        const char* uri;
        const char* method;
        const char* nonce;
        const char* mac;
    } cases[] = {
        {"mackey-123", "a.b:8080", "/p/q?x=1", "GET", "1700000000000:0123abcd",
         "4EkBNbLZ8y6nDxWX7pW+h06PnQL69iiGGbvbp5VbH04="},
        {"", "a.b", "/c", "GET", "1:x", "tfEl6N/gXD6TM3vZlBWZpj9g8c4zSE+WAJ+l3gcbaTE="},
        {"k", "uc.example:443", "/v1.1/tokens", "POST", "1700000000123:jJjJ0aZ9",
         "InDENARY4+jJIMC8sYfU6v3cgV+LhkfsnsFDMrPnA8s="},
    };
    for (const Case& c : cases) {
        const std::string mac = util::gen_mac(c.key, c.host, c.uri, c.method, c.nonce);
        EXPECT_EQ(mac, c.mac) << c.key;
        // The digest of 32 bytes takes 44 characters in base64, padding included.
        EXPECT_EQ(mac.size(), 44u);
    }
    // A NUL ends the key.
    EXPECT_EQ(util::gen_mac(std::string("mackey-123\0tail", 15), "a.b:8080", "/p/q?x=1", "GET", "1700000000000:0123abcd"),
              "4EkBNbLZ8y6nDxWX7pW+h06PnQL69iiGGbvbp5VbH04=");
}

TEST_F(Signing, NonceFromInjectedClockAndRandomSource)
{
    util::setWallClockSource([] { return int64_t(1700000000500); });
    // Each byte picks one character of a 64-character alphabet: 9 gives '9', 10 'a', 35 'z', 36
    // 'A', 61 'Z', 62 'j' and 63 'J'. 64 is past the end and wraps to '0', so the eight bytes read
    // JjZAza90.
    util::setRandomBytesSource(Replay{{63, 62, 61, 36, 35, 10, 9, 64}});
    // server 1700000000000 at local 1700000000500: the offset is zero.
    EXPECT_EQ(util::gen_nonce(1700000000000ull, 1700000000500ull), "1700000000000:JjZAza90");
    EXPECT_EQ(util::generate_random_str(0), "");
}

TEST_F(Signing, DefaultNonceShapeAndSpread)
{
    // Thirteen digits of milliseconds, a colon and eight characters make 22; the random part
    // therefore starts at index 14.
    const std::regex shape("^[0-9]{13}:[0-9a-zA-Z]{8}$");
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        const std::string n = util::gen_nonce(0, 0);
        ASSERT_TRUE(std::regex_match(n, shape)) << n;
        EXPECT_EQ(n.size(), 22u);
        seen.insert(n.substr(14));
    }
    // Repeats among 200 draws of eight characters are very unlikely, so a handful of them already
    // points to a poor source.
    EXPECT_GT(seen.size(), 195u);
    for (char c : util::generate_random_str(64)) {
        EXPECT_NE(std::strchr(util::kRandomAlphabet, c), nullptr);
    }
}

TEST_F(Signing, NonceIsSafeAcrossThreads)
{
    std::vector<std::thread> threads;
    // Sized before the threads start: each one fills only its own set, so no lock is needed, and
    // the vector never moves under them.
    std::vector<std::set<std::string>> results(4);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &results] {
            for (int i = 0; i < 500; ++i) results[t].insert(util::generate_random_str(8));
        });
    }
    for (auto& th : threads) th.join();
    // The merged set drops strings that two threads share; without repeats it would hold 4 x 500 =
    // 2000.
    std::set<std::string> all;
    for (auto& r : results) all.insert(r.begin(), r.end());
    // A shared, time-seeded generator would hand the threads the same strings.
    EXPECT_GT(all.size(), 1990u);
}

TEST_F(Signing, UCAuthHeaderText)
{
    UCAuth* auth = UCAuth::instance();
    // TearDown resets only the sources, so these values stay in the shared object after this test.
    auth->accessToken = "tok-1";
    auth->macKey = "mackey-123";
    auth->serverTime = 1700000000000ull;
    auth->localTime = 1700000000500ull;
    // The clock stands at localTime, so no time has passed since the server's time was taken, and
    // the current server time is serverTime itself.
    util::setWallClockSource([] { return int64_t(1700000000500); });
    util::setRandomBytesSource(Replay{{63, 62, 61, 36, 35, 10, 9, 64}});

    EXPECT_EQ(auth->getCurrentServerTime(), 1700000000000ull);
    // The quick-login line signs the site's root and not the given path: /x/y is dropped and
    // request_uri is "/". The host keeps its port, since 18441 is not the default for https.
    const std::string line = auth->getUCQuickLoginStr("GET", "https://127.0.0.1:18441/x/y");
    EXPECT_EQ(line,
              "Authorization: MAC id=\"tok-1\",nonce=\"1700000000000:JjZAza90\","
              "mac=\"XekjWdoG0BOtIAZpnIcf1v1PuznSyJ+Srlagg66tjWI=\",request_uri=\"/\",host=\"127.0.0.1:18441\"");

    // The store has seen that nonce now: the next one must differ although the sources repeat.
    util::setRandomBytesSource(Replay{{63, 62, 61, 36, 35, 10, 9, 64, 1, 2, 3, 4, 5, 6, 7, 8}});
    // The first eight bytes give JjZAza90 again, which the store refuses; the next eight, 1 to 8,
    // give 12345678.
    const std::string header = auth->getUCAuthStr("GET", "https://a.b:8080/p/q?x=1");
    EXPECT_EQ(header.rfind("MAC id=\"tok-1\",nonce=\"1700000000000:12345678\",mac=\"", 0), 0u) << header;
    EXPECT_EQ(auth->getUCAuthAnserSheetStr("GET", "https://a.b/x").rfind("MAC id=", 0), 0u);

    // A web window's key: the quick-login line for the user-centre site's home page.
    util::setRandomBytesSource(Replay{{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}});
    // Bytes 1 to 8 would repeat the nonce used above, so eight more follow from which a fresh one
    // can be made.
    const QString key = auth->getSingleLoginUCKey();
    EXPECT_TRUE(key.startsWith("Authorization: MAC id=\"tok-1\",nonce=\"1700000000000:")) << key.toStdString();
    EXPECT_TRUE(key.endsWith(",request_uri=\"/\",host=\"uc.zuv.net\"")) << key.toStdString();
}

TEST_F(Signing, RequestHeaders)
{
    UCAuth* auth = UCAuth::instance();
    QNetworkRequest plain;
    // Without authorization the request still gets its URL and content type, but no
    // Accept-Language; that one comes with the signed variant below.
    auth->MakeHttpHeaderWithOutAuth(&plain, "https://a.b/c", "");
    EXPECT_FALSE(plain.hasRawHeader("Accept-Language"));
    EXPECT_EQ(plain.rawHeader("Content-Type"), "application/json");
    EXPECT_EQ(plain.url().toString(), "https://a.b/c");

    QNetworkRequest signedReq;
    auth->MakeHttpHeaderWithAuth(&signedReq, "GET", "https://a.b/c", "");
    EXPECT_EQ(signedReq.rawHeader("Accept-Language"), "en-us");
    EXPECT_TRUE(signedReq.rawHeader("Authorization").startsWith("MAC id="));
    // With an empty last argument the vorg header is left out altogether.
    EXPECT_FALSE(signedReq.hasRawHeader("vorg"));
}

TEST(NonceStore, RemembersTheLastTwenty)
{
    ZUVApp* app = ZUVApp::getInstance();
    // Asking also records: the first question answers false and stores the nonce, so the same
    // question answers true right after.
    EXPECT_FALSE(app->isNonceExist("n-first"));
    EXPECT_TRUE(app->isNonceExist("n-first"));
    // Twenty other nonces push "n-first" out, so after the loop it counts as new again.
    for (int i = 0; i < 20; ++i) {
        EXPECT_FALSE(app->isNonceExist(QString("n-%1").arg(i)));
    }
    EXPECT_FALSE(app->isNonceExist("n-first"));
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
