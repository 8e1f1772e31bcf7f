#include "PremeetingTestEnv.h"

#include "BundleStrings.h"
#include "PreMeetingVC.h"
#include "TestService.h"
#include "Trailpost.h"
#include "system/HelperPrograms.h"
#include "UpdateFeed.h"
#include "UpdatePackage.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QPointer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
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

// The serial number is the server's, and the helper reads its arguments by name: a value that reads
// as an option would shift them. The meeting's own launch of the helper holds the same rule.
TEST(Trailpost, ASerialNumberThatCouldBeReadAsAnOptionStartsNothing)
{
    const std::pair<QString, bool> serials[] = {
        {"", true}, {"sn-7", true}, {"SN_2024.01-a", true},
        {"--token", false}, {"-x", false}, {"--logUrl=http://elsewhere", false}, {"a b", false},
        {"a\nb", false}, {"sn/7", false}, {"序列", false},
    };
    for (const auto& [serial, plain] : serials)
        EXPECT_EQ(Trailpost::isPlainSerialNumber(serial), plain) << serial.toStdString();

    zuv::test::PrivateService service;
    configure("https://127.0.0.1/portal/");
    QTemporaryDir dir;
    StubProgram stub(dir.filePath("runs.txt"), "MeetingPlugIns");
    const QString base = QString::fromStdString(service.restBase(0));
    stub.fileUrlPrefix = base + "/";
    const auto managers = [] { return qApp->findChildren<QNetworkAccessManager*>(Qt::FindDirectChildrenOnly); };

    // The refused command's answer is handled (its manager goes) before the plain one is asked for.
    service.controlPost("/logcmd/command", R"({"create_time": 1700000123456, "serial_number": "--token"})");
    const auto before = managers();
    Trailpost::getInstance()->startUploadLog(base + "/logcmd", "t", base + "/files");
    QList<QPointer<QNetworkAccessManager>> made;
    for (QNetworkAccessManager* m : managers())
        if (!before.contains(m)) made << m;
    ASSERT_EQ(made.size(), 1);
    ASSERT_TRUE(waitFor([&] { return made.at(0).isNull(); })) << "the command's answer never came";

    service.controlPost("/logcmd/command", R"({"create_time": 1700000123456, "serial_number": "sn-ok"})");
    Trailpost::getInstance()->startUploadLog(base + "/logcmd", "t", base + "/files");
    ASSERT_TRUE(waitFor([&] { return !stub.runs().isEmpty(); })) << "uploader not started for a plain serial";
    ASSERT_EQ(stub.runs().size(), 1);
    EXPECT_EQ(stub.runs().at(0).at(5), "sn-ok");
    service.controlPost("/logcmd/command", "{}");
}

// The instance lives as long as the process: a command request still out belongs to the application,
// so it ends with the application instead of after it.
TEST(Trailpost, RequestStillOutBelongsToTheApplication)
{
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    const auto managers = [] { return qApp->findChildren<QNetworkAccessManager*>(Qt::FindDirectChildrenOnly); };
    // An earlier test's request may still be ending: only the managers made by this one count.
    const auto before = managers();
    Trailpost::getInstance()->startUploadLog(QString("http://127.0.0.1:%1/logcmd").arg(silent.serverPort()), "t",
                                             "http://127.0.0.1:9/files");
    ASSERT_TRUE(waitFor([&] { return silent.hasPendingConnections(); })) << "no request reached the server";
    QList<QPointer<QNetworkAccessManager>> made;
    for (QNetworkAccessManager* m : managers())
        if (!before.contains(m)) made << m;
    EXPECT_EQ(made.size(), 1);
    // Connections closed unanswered (the request is tried again once) end it with an error; its manager
    // goes with it.
    EXPECT_TRUE(waitFor([&] {
        while (silent.hasPendingConnections())
            delete silent.nextPendingConnection();
        return std::all_of(made.begin(), made.end(), [](const auto& m) { return m.isNull(); });
    }));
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
    EXPECT_EQ(item.length, -1);  // stated nowhere
    // What the feed states of the package: address, size and digest, whatever their namespace.
    const QByteArray withPackage = R"(<rss xmlns:sparkle="s" xmlns:zuv="z"><channel><item>
        <enclosure url="https://h/p_2.0_all.deb" sparkle:version="2.0" length="714" zuv:sha256="ABCDEF"/>
        </item><item><enclosure url="u" sparkle:version="1.0" length="-5"/></item></channel></rss>)";
    ASSERT_TRUE(UpdateFeed::parseNewest(withPackage, &item));
    EXPECT_EQ(item.packageUrl, "https://h/p_2.0_all.deb");
    EXPECT_EQ(item.length, 714);
    EXPECT_EQ(item.sha256, "abcdef");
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
    // A feed of the test's own: other tests' clients read the default one.
    configure("https://127.0.0.1/portal/", {"[UPDATE]", "INTEL_FEED=" + base + "/update/c/launchers-feed/appcast.xml",
                                            "M_FEED=" + base + "/update/c/launchers-feed/appcast-arm64.xml"});
    UpdateFeed feed;
    QSignalSpy spy(&feed, &UpdateFeed::updateAvailable);
    feed.checkInBackground();
    waitFor([] { return false; }, 1500);
    EXPECT_EQ(spy.count(), 0);  // nothing newer is published

    const QJsonObject published = QJsonDocument::fromJson(QByteArray::fromStdString(
        service.controlPost("/update/version", R"({"version": "999.1", "channel": "launchers-feed"})"))).object();
    feed.checkInBackground();
    ASSERT_TRUE(waitFor([&] { return spy.count() == 1; }));
    service.controlPost("/update/version", R"({"channel": "launchers-feed"})");
    const auto item = spy.at(0).at(0).value<UpdateFeed::Item>();
    EXPECT_EQ(item.displayVersion(), "999.1");
    EXPECT_EQ(item.packageUrl, published.value("url").toString());
    EXPECT_EQ(item.length, published.value("length").toInteger());
    EXPECT_EQ(item.sha256, published.value("sha256").toString());
}

namespace {

// A package the service published on a channel of its own, as its feed states it.
UpdateFeed::Item publishPackage(const zuv::test::ServiceInfo& service, const QString& channel, const QString& version)
{
    const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(service.controlPost(
        "/update/version", QString(R"({"version": "%1", "channel": "%2"})").arg(version, channel).toStdString()))).object();
    UpdateFeed::Item item;
    item.version = version;
    item.packageUrl = o.value("url").toString();
    item.length = o.value("length").toInteger(-1);
    item.sha256 = o.value("sha256").toString();
    return item;
}

struct FetchOutcome
{
    bool ready = false;
    bool failed = false;
    bool refused = false;
    QString path;
    QString reason;
    qint64 received = -1, total = -1;  // the last progress told
};

FetchOutcome fetchInto(const UpdateFeed::Item& item, const QString& folder)
{
    UpdatePackage package;
    FetchOutcome out;
    QObject::connect(&package, &UpdatePackage::ready, [&](const UpdateFeed::Item&, const QString& path) {
        out.ready = true;
        out.path = path;
    });
    QObject::connect(&package, &UpdatePackage::failed, [&](const UpdateFeed::Item&, const QString& reason, bool refused) {
        out.failed = true;
        out.refused = refused;
        out.reason = reason;
    });
    QObject::connect(&package, &UpdatePackage::progress, [&](qint64 received, qint64 total) {
        out.received = received;
        out.total = total;
    });
    package.fetch(item, folder);
    waitFor([&] { return out.ready || out.failed; }, 30000);
    return out;
}

// A program that appends the arguments it was given to `runs`, one a line.
QString writeRecordingScript(const QString& path, const QString& runs)
{
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly)) return {};
    script.write(("#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + runs + "'\n").toUtf8());
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

// A package published on its own channel and fetched into `folder`; the channel is reset after.
struct Fetched {
    UpdateFeed::Item item;
    FetchOutcome out;
};
Fetched publishAndFetch(const zuv::test::ServiceInfo& service, const QString& channel, const QString& version,
                        const QString& folder)
{
    Fetched f{publishPackage(service, channel, version), {}};
    f.out = fetchInto(f.item, folder);
    service.controlPost("/update/version", QStringLiteral(R"({"channel": "%1"})").arg(channel).toStdString());
    return f;
}

// What the recording program was given, once it has run.
QByteArray recordedRun(const QString& runs)
{
    waitFor([&] { return QFileInfo(runs).size() > 0; });
    QFile record(runs);
    return record.open(QIODevice::ReadOnly) ? record.readAll().trimmed() : QByteArray();
}

}  // namespace

TEST(UpdatePackage, KeepsOnlyAPackageThatIsWhatTheFeedStates)
{
    const auto& service = zuv::test::ServiceInfo::shared();
    const UpdateFeed::Item good = publishPackage(service, "launchers-package", "999.2");
    ASSERT_GT(good.length, 0);
    ASSERT_EQ(good.sha256.size(), 64);

    UpdateFeed::Item wrongDigest = good;
    wrongDigest.sha256[0] = wrongDigest.sha256[0] == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
    UpdateFeed::Item truncated = good;  // the server ends the body before the size the feed states
    truncated.length = good.length + 100;
    UpdateFeed::Item longer = good;  // more bytes come than the feed states
    longer.length = good.length - 1;
    UpdateFeed::Item unreachable = good;
    unreachable.packageUrl = "http://127.0.0.1:1/zuvmeeting_999.2_all.deb";
    UpdateFeed::Item noDigest = good;
    noDigest.sha256.clear();
    UpdateFeed::Item noSize = good;
    noSize.length = -1;

    struct Case
    {
        const char* name;
        UpdateFeed::Item item;
        bool ready;
        bool refused;
    };
    const Case cases[] = {
        {"good", good, true, false},
        {"wrong digest", wrongDigest, false, true},
        {"truncated", truncated, false, true},
        {"longer than stated", longer, false, true},
        {"unreachable", unreachable, false, false},
        {"no digest stated", noDigest, false, false},
        {"no size stated", noSize, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const FetchOutcome out = fetchInto(c.item, dir.path());
        EXPECT_EQ(out.ready, c.ready) << out.reason.toStdString();
        EXPECT_EQ(out.failed, !c.ready);
        EXPECT_EQ(out.refused, c.refused) << out.reason.toStdString();
        const QStringList left = QDir(dir.path()).entryList(QDir::Files);
        if (c.ready) {
            EXPECT_EQ(left, QStringList{"zuvmeeting_999.2_all.deb"});
            EXPECT_TRUE(UpdatePackage::matches(out.path, good.length, good.sha256));
            EXPECT_EQ(out.received, good.length);  // progress up to the whole package
            EXPECT_EQ(out.total, good.length);
        } else {
            EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();  // nothing unchecked stays
        }
    }
    service.controlPost("/update/version", R"({"channel": "launchers-package"})");
}

TEST(UpdatePackage, HandsOverOnlyWhatIsStillThePackageItChecked)
{
    const auto& service = zuv::test::ServiceInfo::shared();
    QTemporaryDir dir;
    const auto [item, out] = publishAndFetch(service, "launchers-handover", "999.3", dir.path());
    ASSERT_TRUE(out.ready) << out.reason.toStdString();

    // The installer of the test: records the file it was given.
    const QString runs = dir.filePath("installer-runs.txt");
    const QString installer = writeRecordingScript(dir.filePath("installer"), runs);
    qputenv("ZUV_UPDATE_INSTALLER", installer.toUtf8());

    ASSERT_TRUE(UpdatePackage::handOver(out.path, item));
    EXPECT_EQ(recordedRun(runs), out.path.toUtf8());

    // Changed where it lay since it was checked: not handed over.
    QFile kept(out.path);
    ASSERT_TRUE(kept.open(QIODevice::ReadWrite));
    kept.seek(kept.size() - 1);
    kept.write("x");
    kept.close();
    QFile::remove(runs);
    EXPECT_FALSE(UpdatePackage::handOver(out.path, item));
    waitFor([] { return false; }, 500);
    EXPECT_FALSE(QFile::exists(runs));
    qunsetenv("ZUV_UPDATE_INSTALLER");
}

TEST(UpdatePackage, TheDesktopsOpenerCountsOnlyWhenAnApplicationTakesThePackage)
{
    const auto& service = zuv::test::ServiceInfo::shared();
    QTemporaryDir dir;
    const auto [item, out] = publishAndFetch(service, "launchers-desktop", "999.4", dir.path());
    ASSERT_TRUE(out.ready) << out.reason.toStdString();
    qunsetenv("ZUV_UPDATE_INSTALLER");

    // A desktop of the test's own: none of the machine's applications counts.
    const QByteArray saved[] = {qgetenv("XDG_CONFIG_HOME"), qgetenv("XDG_DATA_HOME"), qgetenv("XDG_DATA_DIRS"),
                                qgetenv("XDG_CURRENT_DESKTOP"), qgetenv("BROWSER")};
    const QString desktop = dir.filePath("desktop");
    QDir().mkpath(desktop + "/config");
    QDir().mkpath(desktop + "/data/applications");
    QFile::link("/usr/share/mime", desktop + "/data/mime");  // the types stay the machine's
    qputenv("XDG_CONFIG_HOME", (desktop + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (desktop + "/data").toUtf8());
    qputenv("XDG_DATA_DIRS", (desktop + "/data").toUtf8());
    qunsetenv("XDG_CURRENT_DESKTOP");
    qputenv("BROWSER", "/bin/false");
    const QString runs = dir.filePath("installer-runs.txt");

    // No application for packages or folders: the opener would start and find none, so nothing is handed over.
    EXPECT_FALSE(UpdatePackage::handOver(out.path, item));

    // An installer the desktop names for packages gets the package.
    const QString installer = writeRecordingScript(dir.filePath("desktop-installer"), runs);
    QFile entry(desktop + "/data/applications/test-installer.desktop");
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write(("[Desktop Entry]\nType=Application\nName=Installer\nExec=" + installer +
                 " %f\nMimeType=application/vnd.debian.binary-package;\n").toUtf8());
    entry.close();
    QFile list(desktop + "/config/mimeapps.list");
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write("[Default Applications]\napplication/vnd.debian.binary-package=test-installer.desktop\n");
    list.close();
    EXPECT_TRUE(UpdatePackage::handOver(out.path, item));
    EXPECT_EQ(recordedRun(runs), out.path.toUtf8());

    const char* names[] = {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CURRENT_DESKTOP", "BROWSER"};
    for (int i = 0; i < 5; ++i) {
        if (saved[i].isNull()) qunsetenv(names[i]);
        else qputenv(names[i], saved[i]);
    }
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
    // The free-space alert, the update cover, the failed page and the page's picture choice: a
    // Chinese user must not read English.
    for (const char* key : {"Space Hint", "Space Hint Detail", "Update Hint", "Update Hint Detail", "Update Downloading",
                            "Update Refused", "Update Refused Detail", "Ok", "Network Error", "Images"}) {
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
