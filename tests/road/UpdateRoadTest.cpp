// A software update from the home page to its installer: the local meeting service publishes a
// newer version on a feed of this test's own (a Debian package it made, with its size and SHA-256);
// one ZUVMeeting process shows the update cover once the package is fetched and checked, and its
// "OK" quits and hands the package to the installer. The installer is a command the test sets
// through the environment (ZUV_UPDATE_INSTALLER) that records what it is given. A package that is
// not what its feed states is refused, and the user is told.
// Screenshots go to <build>/test-artifacts/road_update/.

#include "RoadDriver.h"
#include "RoadMain.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

using namespace zuv::road;

namespace {

constexpr int kStepMs = 60000;

QString sha256Of(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(&f);
    return QString::fromLatin1(h.result().toHex());
}

class UpdateRoad : public ::testing::Test {
protected:
    const zuv::test::ServiceInfo& service = zuv::test::ServiceInfo::shared();
    Artifacts artifacts{"road_update"};
    Desk desk;
    Client client{"update", service};

    void TearDown() override
    {
        service.controlPost("/update/version", R"({"channel": "road-update"})");
        client.stop();
    }
};

TEST_F(UpdateRoad, TheHomePageShowsTheUpdateAndItsOkHandsTheCheckedPackageToTheInstaller)
{
    ASSERT_TRUE(desk.ok());
    const QJsonObject published = QJsonDocument::fromJson(QByteArray::fromStdString(
        service.controlPost("/update/version", R"({"version": "999.7", "channel": "road-update"})"))).object();
    const QString sha256 = published.value("sha256").toString();
    ASSERT_EQ(sha256.size(), 64) << "the service published no package";

    const QString base = QString::fromStdString(service.restBase(0));
    client.setAppSetting("INTEL_FEED", base + "/update/c/road-update/appcast.xml");
    client.setAppSetting("M_FEED", base + "/update/c/road-update/appcast-arm64.xml");
    QDir().mkpath(client.root());
    const QString runs = client.root() + "/installer-runs.txt";
    const QString installer = client.root() + "/installer";
    {
        QFile script(installer);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        script.write(("#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + runs + "'\n").toUtf8());
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    QFile::remove(runs);
    qputenv("ZUV_UPDATE_INSTALLER", installer.toUtf8());
    const bool started = client.start();
    qunsetenv("ZUV_UPDATE_INSTALLER");
    ASSERT_TRUE(started) << "the client did not start";

    // The cover comes once the package is kept and checked, never before.
    ASSERT_TRUE(client.widgetRect("upgradeCover/upgradeOk", kStepMs)) << "no update cover:\n" << client.log().toStdString();
    artifacts.save(client.screenshot(desk), "cover", client.name());
    const QString text = client.widgetState("upgradeCover/upgradeText").value("text").toString();
    EXPECT_TRUE(text.contains("999.7")) << text.toStdString();
    const QStringList kept = client.filesEndingIn("zuvmeeting_999.7_all.deb");
    ASSERT_EQ(kept.size(), 1) << kept.join(' ').toStdString();
    EXPECT_EQ(sha256Of(kept.first()), sha256);
    EXPECT_EQ(QFileInfo(kept.first()).size(), published.value("length").toInteger());
    EXPECT_TRUE(client.filesEndingIn(".part").isEmpty());
    EXPECT_FALSE(QFile::exists(runs)) << "handed over before the user asked";

    // OK quits and hands the package over, once.
    ASSERT_TRUE(client.clickWidget(desk, "upgradeCover/upgradeOk"));
    EXPECT_TRUE(waitUntil([&] { return QFileInfo(runs).size() > 0; }, kStepMs)) << "the installer was not started";
    EXPECT_TRUE(waitUntil([&] { return !client.running(); }, kStepMs)) << "the client did not quit";
    QFile record(runs);
    ASSERT_TRUE(record.open(QIODevice::ReadOnly));
    // One file, named through the home's link or its resolved folder alike.
    const QString handed = QString::fromUtf8(record.readAll()).trimmed();
    EXPECT_EQ(QFileInfo(handed).canonicalFilePath(), QFileInfo(kept.first()).canonicalFilePath())
        << handed.toStdString() << " against " << kept.first().toStdString();
}

// A package that is not what the feed states (its SHA-256 differs) is refused: the user is told, no
// cover comes, nothing is kept and nothing is handed over.
TEST_F(UpdateRoad, APackageThatIsNotWhatTheFeedStatesIsRefusedAndTheUserIsTold)
{
    ASSERT_TRUE(desk.ok());
    const QJsonObject published = QJsonDocument::fromJson(QByteArray::fromStdString(service.controlPost(
        "/update/version", R"({"version": "999.8", "channel": "road-update-bad", "sha256": ")" +
                               std::string(64, '0') + R"("})"))).object();
    ASSERT_EQ(published.value("feedSha256").toString(), QString(64, '0'));
    Client refused{"update-refused", service};
    const QString base = QString::fromStdString(service.restBase(0));
    refused.setAppSetting("INTEL_FEED", base + "/update/c/road-update-bad/appcast.xml");
    refused.setAppSetting("M_FEED", base + "/update/c/road-update-bad/appcast-arm64.xml");
    ASSERT_TRUE(refused.start()) << "the client did not start";

    const bool told = refused.widgetRect("@The update was not installed", kStepMs).has_value();
    artifacts.save(refused.screenshot(desk), "refused", refused.name());
    EXPECT_TRUE(told) << "the user was not told:\n" << refused.log().toStdString();
    if (told) {
        EXPECT_TRUE(refused.clickWidget(desk, "@OK"));
    }
    EXPECT_FALSE(refused.widgetRect("upgradeCover/upgradeOk", 0)) << "a cover for a refused package";
    EXPECT_TRUE(refused.filesEndingIn("zuvmeeting_999.8_all.deb").isEmpty());
    EXPECT_TRUE(refused.filesEndingIn(".part").isEmpty());
    EXPECT_TRUE(refused.running());
    service.controlPost("/update/version", R"({"channel": "road-update-bad"})");
    refused.stop();
}

}  // namespace

int main(int argc, char** argv)
{
    return zuv::road::runRoadTests(argc, argv);
}
