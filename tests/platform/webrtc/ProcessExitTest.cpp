#include "ExitWhileCalling.h"
#include "platform/webrtc/PeerConnectionFactory.h"
#include "platform/webrtc/WebRtcLog.h"

#include <gtest/gtest.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>

#include <atomic>
#include <cstdlib>
#include <thread>

using namespace zuv::webrtc;

namespace {
std::atomic<bool> g_cryptoInUse{false};

// What a DTLS streaming thread still ending at exit does: contexts made and freed, random bytes.
void useCryptoUntilKilled()
{
    for (;;) {
        SSL_CTX_free(SSL_CTX_new(TLS_method()));
        unsigned char bytes[32];
        RAND_bytes(bytes, sizeof bytes);
        g_cryptoInUse = true;
    }
}
}  // namespace

// Connections' threads may still use the crypto library when the process exits: the exit must
// not free the library's state under them (a crash at every few exits of a busy client).
TEST(ProcessExit, ThreadsStillUsingTheCryptoLibraryDoNotCrashTheExit)
{
    if (!PeerConnectionFactory::Create()) GTEST_SKIP() << "no GStreamer WebRTC here";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (int round = 0; round < 24; ++round) {
        EXPECT_EXIT(
            {
                if (!PeerConnectionFactory::Create()) std::_Exit(3);
                std::thread(useCryptoUntilKilled).detach();
                while (!g_cryptoInUse) std::this_thread::yield();
                std::exit(0);
            },
            testing::ExitedWithCode(0), "")
            << "round " << round;
    }
}

// A thread still logging at exit (a conversion's last lines, a connection ending) must not call a
// log sink the exit has already freed.
TEST(ProcessExit, ThreadsStillLoggingDoNotCrashTheExit)
{
    zuv::test::expectCleanExitWhileCalling(
        [](zuv::test::Touch touch) {
            setLogSink([touch](LogSeverity, const std::string& line) { touch(line.size()); });
        },
        [] { ZUV_RTC_LOG(Error, "still ending"); });
}
