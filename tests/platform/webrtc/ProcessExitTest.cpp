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
// The touch of the crypto test: kept past the exit, as only the crypto library is under test there.
std::atomic<zuv::test::Touch*> g_inUse{nullptr};

// What a DTLS streaming thread still ending at exit does: contexts made and freed, random bytes.
void useCrypto()
{
    SSL_CTX_free(SSL_CTX_new(TLS_method()));
    unsigned char bytes[32];
    RAND_bytes(bytes, sizeof bytes);
    (*g_inUse)(sizeof bytes);
}
}  // namespace

// Connections' threads may still use the crypto library when the process exits: the exit must
// not free the library's state under them (a crash at every few exits of a busy client).
TEST(ProcessExit, ThreadsStillUsingTheCryptoLibraryDoNotCrashTheExit)
{
    if (!PeerConnectionFactory::Create()) GTEST_SKIP() << "no GStreamer WebRTC here";
    zuv::test::expectCleanExitWhileCalling(
        [](zuv::test::Touch touch) {
            if (!PeerConnectionFactory::Create()) std::_Exit(3);
            g_inUse = new zuv::test::Touch(std::move(touch));
        },
        useCrypto);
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
