#include "PremeetingTestEnv.h"

#include "BundleStrings.h"
#include "PreMeetingVC.h"
#include "TestService.h"
#include "Trailpost.h"
#include "system/HelperPrograms.h"
#include "UpdateFeed.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace premeeting_test;

TEST(Trailpost, ArgumentsInOrderWithClampedStartAndEncodedToken)
{
    const QStringList args = Trailpost::uploadArguments(1700000123456, "", "a+b/c= d", "L", "F", "ZUVMeeting");
    EXPECT_EQ(args, (QStringList{"--startTime", "1699395323", "--endTime", "1700000123", "--serialNumber", "",
                                 "--token", "a%2Bb%2Fc%3D%20d", "--logUrl", "L", "--fileUrl", "F", "--productName",
                                 "ZUVMeeting"}));
    // A creation time within the first seven days must not wrap around.
    EXPECT_EQ(Trailpost::uploadArguments(0, "s", "t", "L", "F", "P").at(1), "0");
    EXPECT_EQ(Trailpost::uploadArguments(1000, "s", "t", "L", "F", "P").at(1), "0");
}

TEST(Trailpost, StartsTheUploaderForEachCommandWithItsOwnCallsValues)
{
    // Its own service: the scripted command and faults must not meet other tests' requests.
    zuv::test::PrivateService service;
    configure("https://127.0.0.1/portal/");
    QTemporaryDir dir;
    StubProgram stub(dir.filePath("runs.txt"), "MeetingPlugIns");
    const QString base = QString::fromStdString(service.restBase(0));
    stub.fileUrlPrefix = base + "/";
    service.controlPost("/logcmd/command", R"({"create_time": "1700000123456", "serial_number": "sn-7"})");

    // Two sign-ins in quick succession: each launch carries its own token and addresses.
    Trailpost::getInstance()->startUploadLog(base + "/logcmd", "first+token", base + "/files-1");
    Trailpost::getInstance()->startUploadLog(base + "/logcmd", "second token", base + "/files-2");
    ASSERT_TRUE(waitFor([&] { return stub.runs().size() == 2; })) << "uploader not started twice";
    QStringList tokens, files;
    for (const QStringList& run : stub.runs()) {
        ASSERT_EQ(run.size(), 14);
        EXPECT_EQ(run.at(3), "1700000123");
        EXPECT_EQ(run.at(5), "sn-7");
        tokens.append(run.at(7));
        files.append(run.at(11));
    }
    tokens.sort();
    files.sort();
    EXPECT_EQ(tokens, (QStringList{"first%2Btoken", "second%20token"}));
    EXPECT_EQ(files, (QStringList{base + "/files-1", base + "/files-2"}));
    EXPECT_NE(service.controlGet("/logcmd/requests").find("\"os_name\":\"mac\""), std::string::npos);

    // A server error or a body that is no JSON object starts nothing.
    for (const char* kind : {R"("kind": "status", "status": 500)", R"("kind": "garbage")"}) {
        service.controlPost("/faults", std::string(R"({"path": "^/logcmd/", "count": 1, )") + kind + "}");
        Trailpost::getInstance()->startUploadLog(base + "/logcmd", "t", base + "/f");
        waitFor([] { return false; }, 1500);
        EXPECT_EQ(stub.runs().size(), 2) << kind;
    }
    service.controlPost("/logcmd/command", "{}");
}

TEST(Trailpost, UploaderInstalledBesideTheProgramIsStartedToo)
{
    zuv::test::PrivateService service;
    configure("https://127.0.0.1/portal/");
    QTemporaryDir dir;
    StubProgram stub(dir.filePath("runs.txt"), "bin");
    const QString base = QString::fromStdString(service.restBase(0));
    stub.fileUrlPrefix = base + "/";
    service.controlPost("/logcmd/command", R"({"create_time": "1700000123456", "serial_number": "sn-8"})");
    Trailpost::getInstance()->startUploadLog(base + "/logcmd", "t", base + "/files");
    ASSERT_TRUE(waitFor([&] { return stub.runs().size() == 1; })) << "uploader in bin/ not started";
    EXPECT_EQ(stub.runs().at(0).at(5), "sn-8");
    service.controlPost("/logcmd/command", "{}");
}

TEST(UpdateFeed, NewestItemAndVersionOrder)
{
    const QByteArray feed = R"(<?xml version="1.0"?><rss xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle"><channel>
        <item><enclosure url="u1" sparkle:version="1.9.0"/></item>
        <item><sparkle:version>1.10.2</sparkle:version><sparkle:shortVersionString>1.10</sparkle:shortVersionString></item>
        <item><enclosure url="u3" sparkle:version="1.2"/></item></channel></rss>)";
    UpdateFeed::Item item;
    ASSERT_TRUE(UpdateFeed::parseNewest(feed, &item));
    EXPECT_EQ(item.version, "1.10.2");
    EXPECT_EQ(item.shortVersion, "1.10");
    EXPECT_FALSE(UpdateFeed::parseNewest("<rss><channel></channel></rss>", &item));
    EXPECT_FALSE(UpdateFeed::parseNewest("not xml <", &item));
    EXPECT_LT(UpdateFeed::compareVersions("1.9", "1.10"), 0);
    EXPECT_EQ(UpdateFeed::compareVersions("2.0", "2.0.0"), 0);
    EXPECT_GT(UpdateFeed::compareVersions("3", "2.99.99"), 0);
}

TEST(UpdateFeed, TellsOfANewerVersionFromTheServiceFeed)
{
    const auto& service = zuv::test::ServiceInfo::shared();
    const QString base = QString::fromStdString(service.restBase(0));
    configure("https://127.0.0.1/portal/", {"[UPDATE]", "INTEL_FEED=" + base + "/update/appcast.xml",
                                            "M_FEED=" + base + "/update/appcast-arm64.xml"});
    UpdateFeed feed;
    QSignalSpy spy(&feed, &UpdateFeed::updateAvailable);
    feed.checkInBackground();
    waitFor([] { return false; }, 1500);
    EXPECT_EQ(spy.count(), 0);  // nothing newer is published

    service.controlPost("/update/version", R"({"version": "999.1"})");
    feed.checkInBackground();
    ASSERT_TRUE(waitFor([&] { return spy.count() == 1; }));
    EXPECT_EQ(spy.at(0).at(0).toString(), "999.1");
    service.controlPost("/update/version", "{}");
}

TEST(StartupChecks, FreeSpaceIsReadWhereTheUsersDataLives)
{
    QTemporaryDir dir;
    EXPECT_GT(PreMeetingVC::freeSpaceOf(dir.path()), 0u);
    // A folder that does not exist yet is measured on its nearest existing parent.
    EXPECT_EQ(PreMeetingVC::freeSpaceOf(dir.path() + "/not/yet") / (1 << 20),
              PreMeetingVC::freeSpaceOf(dir.path()) / (1 << 20));
}

TEST(StartupChecks, TheirTextsReadInBothLanguages)
{
    // The free-space alert and the update cover: a Chinese user must not read English.
    for (const char* key : {"Space Hint", "Space Hint Detail", "Update Hint", "Ok"}) {
        const QString english = BundleStrings::localized("Meeting", key, false);
        const QString chinese = BundleStrings::localized("Meeting", key, true);
        EXPECT_NE(english, key) << key;
        EXPECT_TRUE(chinese.contains(QRegularExpression("[\\x{4e00}-\\x{9fff}]"))) << key << ": " << chinese.toStdString();
    }
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
