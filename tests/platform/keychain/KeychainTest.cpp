/*
 * Stores, reads and removes secrets through Keychain, once in the desktop's Secret Service and
 * once in a JSON file whose path the test chooses. The first test needs a Secret Service on the
 * session bus and asserts that it was used. The second forces the file backend, and the third runs
 * this program again as a child without a bus to see Auto turn to the file.
 */
#include "Keychain.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

#include <sys/stat.h>

using zuv::platform::Keychain;

namespace {

// The random part keeps a run from meeting entries that another run left in the same Secret
// Service.
QString unique(const char* prefix)
{
    return QString::fromLatin1(prefix) + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

} // namespace

TEST(Keychain, SecretServiceStoresReadsAndRemovesWithoutTouchingTheFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("secrets.json");
    Keychain keychain(unique("zuv-test-"), Keychain::Backend::Auto, file);
    const QString account = QStringLiteral("UC_TOKEN");
    const QString secret = QStringLiteral(R"({"access_token":"a+b/c=","mac_key":"k"})");

    ASSERT_TRUE(keychain.setSecret(account, secret));
    ASSERT_EQ(keychain.lastBackend(), Keychain::Backend::SecretService) << "the test session runs a Secret Service";
    EXPECT_EQ(keychain.secret(account).value_or(QString()), secret);
    EXPECT_FALSE(QFile::exists(file));

    // A second store under the same account replaces the first: one removal then leaves nothing to
    // find.
    ASSERT_TRUE(keychain.setSecret(account, QStringLiteral("second")));
    EXPECT_EQ(keychain.secret(account).value_or(QString()), "second");
    EXPECT_TRUE(keychain.removeSecret(account));
    EXPECT_FALSE(keychain.secret(account).has_value());
}

TEST(Keychain, FileStoreIsPrivateAndKeepsServicesApart)
{
    QTemporaryDir dir;
    // The folder sub does not exist yet, so the store has to create it on the first write.
    const QString file = dir.filePath("sub/secrets.json");
    Keychain a(QStringLiteral("A"), Keychain::Backend::File, file);
    Keychain b(QStringLiteral("B"), Keychain::Backend::File, file);

    EXPECT_FALSE(a.secret("k").has_value());
    ASSERT_TRUE(a.setSecret("k", "alpha"));
    // Both objects write the same key to the same file, so this write must keep the entry of
    // service A.
    ASSERT_TRUE(b.setSecret("k", "beta"));
    EXPECT_EQ(a.secret("k").value_or(QString()), "alpha");
    EXPECT_EQ(b.secret("k").value_or(QString()), "beta");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    ASSERT_TRUE(a.removeSecret("k"));
    EXPECT_FALSE(a.secret("k").has_value());
    EXPECT_EQ(b.secret("k").value_or(QString()), "beta");
    // Removing an account that was never stored counts as success.
    EXPECT_TRUE(a.removeSecret("never-stored"));
}

TEST(Keychain, FallsBackToTheFileWhenNoServiceRuns)
{
    // libsecret keeps its bus connection per process, so the service-less case runs in a child.
    if (qEnvironmentVariableIsSet("ZUV_KEYCHAIN_CHILD")) {
        // The variable both marks the child and carries the path of the file it must write.
        Keychain k(QStringLiteral("child"), Keychain::Backend::Auto, qEnvironmentVariable("ZUV_KEYCHAIN_CHILD"));
        const bool ok = k.setSecret("k", "v") && k.lastBackend() == Keychain::Backend::File
                        && k.secret("k").value_or(QString()) == "v";
        // Exiting here keeps the child from going on to start a child of its own. The parent sees
        // the result as the exit code.
        std::exit(ok ? 0 : 3);
    }
    QTemporaryDir dir;
    const QString file = dir.filePath("secrets.json");
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ZUV_KEYCHAIN_CHILD", file);
    // Nothing listens at this path, so the child cannot reach a session bus.
    env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + dir.filePath("no-bus"));
    child.setProcessEnvironment(env);
    // The link leads to the running test binary, and the filter limits the child to this one test.
    child.start(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget(),
                {"--gtest_filter=Keychain.FallsBackToTheFileWhenNoServiceRuns"});
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
    EXPECT_TRUE(QFile::exists(file));
}
