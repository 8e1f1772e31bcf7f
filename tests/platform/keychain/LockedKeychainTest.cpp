// The credential store on a desktop whose keyring is locked or was never made: the store must
// not wait for a prompt and must not lose the secret. Runs in a D-Bus session of its own.
#include "Keychain.h"
#include "HeldProcess.h"
#include "LockedKeyring.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QtGlobal>
#include <QTemporaryDir>

#include <csignal>
#include <cstring>
#include <sys/stat.h>
#include <algorithm>
#include <mutex>
#include <vector>
#include <thread>

using zuv::platform::Keychain;

namespace {

const char* keyringMode = "locked";

// Far below the minute a keyring prompt waits for an answer nobody gives.
constexpr qint64 kNoPromptMs = 20000;

} // namespace

TEST(LockedKeychain, SecretGoesToThePrivateFileWithoutAPrompt)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("secrets.json");
    Keychain keychain(QStringLiteral("ZUVMeeting"), Keychain::Backend::Auto, file);

    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(keychain.setSecret("UC_TOKEN", "token-1"));
    EXPECT_LT(clock.elapsed(), kNoPromptMs) << "the store waited for a keyring prompt";
    EXPECT_EQ(keychain.lastBackend(), Keychain::Backend::File);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    clock.restart();
    EXPECT_EQ(keychain.secret("UC_TOKEN").value_or(QString()), "token-1");
    EXPECT_EQ(keychain.lastBackend(), Keychain::Backend::File);
    EXPECT_TRUE(keychain.removeSecret("UC_TOKEN"));
    EXPECT_FALSE(keychain.secret("UC_TOKEN").has_value());
    EXPECT_LT(clock.elapsed(), kNoPromptMs) << "reading or removing waited for a keyring prompt";

    // Asked for the service alone, the store says it could not keep the secret.
    Keychain serviceOnly(QStringLiteral("ZUVMeeting"), Keychain::Backend::SecretService, file);
    EXPECT_FALSE(serviceOnly.setSecret("UC_TOKEN", "token-2"));
    EXPECT_FALSE(keychain.secret("UC_TOKEN").has_value());
}

// A store whose service answers in 300 ms or is given up, and the keyring daemon to stop.
class StoppingService : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_GT(daemon, 0); keychain.setServiceTimeLimit(300); }

    const int daemon = zuv::test::keyringDaemonPid();
    QTemporaryDir dir;
    Keychain keychain{QStringLiteral("ZUVMeeting"), Keychain::Backend::Auto, dir.filePath("secrets.json")};
};

TEST_F(StoppingService, AServiceThatStopsAnsweringCostsOnlyTheTimeLimit)
{

    static constexpr int kResumeAfterMs = 15000;
    zuv::test::HeldProcess held(daemon, std::chrono::milliseconds(kResumeAfterMs));
    ASSERT_TRUE(held.held());
    QElapsedTimer clock;
    clock.start();
    const bool stored = keychain.setSecret("UC_TOKEN", "token-3");
    const qint64 took = clock.elapsed();
    const auto backend = keychain.lastBackend();
    const auto readBack = keychain.secret("UC_TOKEN");
    const qint64 tookBoth = clock.elapsed();
    held.release();

    EXPECT_TRUE(stored);
    EXPECT_EQ(backend, Keychain::Backend::File);
    EXPECT_EQ(readBack.value_or(QString()), "token-3");
    EXPECT_LT(took, kResumeAfterMs) << "the store waited for the stopped service";
    EXPECT_LT(tookBoth, kResumeAfterMs) << "the lookup waited for the stopped service";
}

namespace {

struct KeychainLine {
    std::thread::id thread;
    QString text;
};
std::mutex keychainLinesMutex;
std::vector<KeychainLine> keychainLines;

void recordKeychainLine(QtMsgType, const QMessageLogContext& context, const QString& text)
{
    if (context.category && std::strcmp(context.category, "zuv.keychain") == 0) {
        std::lock_guard lock(keychainLinesMutex);
        keychainLines.push_back({std::this_thread::get_id(), text});
    }
}

} // namespace

// A call given up on may end at any later time, after main() has returned too, when logging is
// gone: what it has to say is said by its caller or not at all.
TEST_F(StoppingService, ACallGivenUpOnSaysNothingWhenItEndsLater)
{
    const QtMessageHandler previous = qInstallMessageHandler(recordKeychainLine);

    {
        zuv::test::HeldProcess held(daemon, std::chrono::milliseconds(15000));
        ASSERT_TRUE(held.held());
        EXPECT_TRUE(keychain.setSecret("UC_TOKEN", "token-4"));
    }
    // The given-up call ends once the service answers again; until then a call skips the service.
    bool stillBusy = true;
    QElapsedTimer clock;
    clock.start();
    while (stillBusy && clock.elapsed() < kNoPromptMs) {
        std::size_t before = 0;
        {
            std::lock_guard lock(keychainLinesMutex);
            before = keychainLines.size();
        }
        keychain.secret("UC_TOKEN");
        std::lock_guard lock(keychainLinesMutex);
        stillBusy = std::any_of(keychainLines.begin() + before, keychainLines.end(),
                                [](const KeychainLine& l) { return l.text.contains("still busy"); });
        if (stillBusy)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_FALSE(stillBusy) << "the given-up call did not end once the service answered";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    qInstallMessageHandler(previous);

    std::lock_guard lock(keychainLinesMutex);
    for (const KeychainLine& line : keychainLines)
        EXPECT_EQ(line.thread, std::this_thread::get_id()) << "logged by a worker: " << line.text.toStdString();
}

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--keyring=none") == 0)
            keyringMode = "none";
    }
    zuv::test::runInsideLockedKeyring(argc, argv, keyringMode);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
