/*
 * Runs pre-meeting package updates end to end: a zip is built, uploaded to the test service,
 * offered to CItemConfigAPI by address, and then looked for on disk. Each test starts from an
 * empty webres folder and a shipped version of 2.0. The end of an install is seen through the
 * premeetPackageInstalled signal, which carries the version and whether it worked. Results are
 * read from the version folders and from index.ini, where "ver" names the installed version and
 * "del_ver" the one to be removed later.
 */
#include "CItemConfigAPI.h"
#include "MacHelper.h"
#include "PremeetPackage.h"
#include "TestService.h"
#include "ZUVApp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QUuid>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

namespace {

const zuv::test::ServiceInfo& service() { return zuv::test::ServiceInfo::shared(); }

using Entries = std::vector<std::pair<QString, QByteArray>>;

// A zip with the given entries in order; a name ending in "/" is a folder entry.
QByteArray makeZip(const Entries& entries)
{
    // A new name for each call keeps archives of one test from overwriting each other.
    const QString path = QString::fromStdString(zuv::test::scratchDir("zips")) + "/" +
                         QUuid::createUuid().toString(QUuid::Id128) + ".zip";
    {
        QuaZip zip(path);
        // EXPECT and not ASSERT: the ASSERT macros return without a value, which a function
        // returning QByteArray does not allow.
        EXPECT_TRUE(zip.open(QuaZip::mdCreate));
        for (const auto& [name, data] : entries) {
            QuaZipFile f(&zip);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly, QuaZipNewInfo(name)));
            f.write(data);
            // An archive can have just one entry open for writing, so this one is closed before
            // the next begins.
            f.close();
        }
        // Closing writes the zip's central directory; bytes read before this would not form a
        // complete archive.
        zip.close();
    }
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Stores the zip on the test service under a new name and returns its download address. The bytes
// travel as base64 because a JSON string cannot hold raw binary data.
QString upload(const QByteArray& zip)
{
    const QString name = QUuid::createUuid().toString(QUuid::Id128) + ".zip";
    const QJsonObject body{{"name", name}, {"base64", QString::fromLatin1(zip.toBase64())}};
    service().controlPost("/itemconfig/file", QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString());
    return QString::fromStdString(service().restBase(1)) + "/itemconfig/files/" + name;
}

class PremeetUpdate : public ::testing::Test {
protected:
    void SetUp() override
    {
        webres = MacHelper::getAppdataFolder() + "/webres/";
        // Versions installed by an earlier test would otherwise change which offers count as
        // newer.
        QDir(webres).removeRecursively();
        const QString settings = QString::fromStdString(zuv::test::scratchDir("premeet_settings")) + "/AppSettings.ini";
        QSettings s(settings, QSettings::IniFormat);
        s.setValue("UPDATE/PREMEETING_VERSION", "2.0");
        // Writes the file now, so that openSettings finds the version in it; QSettings may
        // otherwise delay the write.
        s.sync();
        ZUVApp::getInstance()->openSettings(settings);
    }
    // Runs one update and waits for its install job; false when none ran.
    bool update(CItemConfigAPI& api, const QString& ver, const QString& url, bool* ok = nullptr, int waitMs = 60000)
    {
        // The spy is attached before the call so that an early report is not missed.
        QSignalSpy spy(&api, &CItemConfigAPI::premeetPackageInstalled);
        api.UpdateLocalPremeet(ver, url);
        // Only the install report ends the wait: the downloader may also report errors for a
        // task that already finished.
        for (int i = 0; i < waitMs / 50 && spy.isEmpty(); ++i) spy.wait(50);
        if (spy.isEmpty()) return false;
        // A failed install is still a report: update() returns true and only ok turns false. When
        // no report comes, ok keeps its old value.
        if (ok) *ok = spy.at(0).at(1).toBool();
        return true;
    }
    QString indexValue(const QString& key)
    {
        // A missing key or file reads as an empty string.
        return QSettings(webres + "index.ini", QSettings::IniFormat).value(key).toString();
    }
    QString webres;
    const Entries site{{"index.html", "<html>hi</html>"}, {"css/", ""}, {"css/a.css", "body{}"}};
};

}  // namespace

TEST_F(PremeetUpdate, NewerPackagesAreInstalledAndTheReplacedOneRemovedLater)
{
    CItemConfigAPI api;
    const QString url = upload(makeZip(site));
    EXPECT_FALSE(update(api, "2.0", url, nullptr, 300));  // not newer than the shipped files
    EXPECT_FALSE(QFile::exists(webres + "temp.zip"));

    bool ok = false;
    ASSERT_TRUE(update(api, "2.1", url, &ok));
    ASSERT_TRUE(ok);
    EXPECT_TRUE(QFile::exists(webres + "2.1/index.html"));
    EXPECT_TRUE(QFile::exists(webres + "2.1/css/a.css"));
    EXPECT_FALSE(QFile::exists(webres + "temp.zip"));
    EXPECT_EQ(indexValue("version/ver"), "2.1");
    // The first install replaces no downloaded version, so nothing is marked for removal.
    EXPECT_EQ(indexValue("version/del_ver"), "");

    ASSERT_TRUE(update(api, "2.2", url, &ok));
    ASSERT_TRUE(ok);
    EXPECT_EQ(indexValue("version/ver"), "2.2");
    // The replaced version is only noted here and its folder stays. The next UpdateLocalPremeet
    // call deletes it, even when that call installs nothing.
    EXPECT_EQ(indexValue("version/del_ver"), "2.1");
    EXPECT_TRUE(QDir(webres + "2.1").exists());
    EXPECT_FALSE(update(api, "2.2", url, nullptr, 300));  // same version: only the clean-up runs
    EXPECT_FALSE(QDir(webres + "2.1").exists());
    EXPECT_TRUE(QDir(webres + "2.2").exists());
}

TEST_F(PremeetUpdate, BadPackagesLeaveTheInstalledVersion)
{
    CItemConfigAPI api;
    bool ok = true;
    // A good 3.0 goes in first, so that there is an installed version for the bad packages to
    // damage.
    ASSERT_TRUE(update(api, "3.0", upload(makeZip(site)), &ok));
    ASSERT_TRUE(ok);

    // Each package is broken in one way. The first two also hold a valid index.html, so only the
    // entry's path can be the cause of the refusal.
    struct Case {
        const char* what;
        Entries entries;
    } cases[] = {
        {"climbs out", {{"index.html", "x"}, {"../x", "escape"}}},
        {"absolute", {{"index.html", "x"}, {"/tmp/zuv-abs-entry", "escape"}}},
        {"no index.html", {{"main.html", "x"}}},
    };
    for (const Case& c : cases) {
        // Set back to true for each case, so the false from the case before cannot pass for this
        // one.
        ok = true;
        ASSERT_TRUE(update(api, "3.5", upload(makeZip(c.entries)), &ok)) << c.what;
        EXPECT_FALSE(ok) << c.what;
        EXPECT_EQ(indexValue("version/ver"), "3.0") << c.what;
        EXPECT_FALSE(QDir(webres + "3.5").exists()) << c.what;
        // Unpacked in webres/3.5, "../x" would land here; unpacked directly in webres it would
        // land one folder higher, which the next line checks.
        EXPECT_FALSE(QFile::exists(webres + "x")) << c.what;
        EXPECT_FALSE(QFile::exists(MacHelper::getAppdataFolder() + "/x")) << c.what;
    }
    EXPECT_FALSE(QFile::exists("/tmp/zuv-abs-entry"));
    EXPECT_TRUE(QFile::exists(webres + "3.0/index.html"));
}

// Versions offered while a package downloads: each package goes in under its own version, the
// latest offer is fetched once the one under way is over, installed or failed.
TEST_F(PremeetUpdate, AnOfferMadeDuringADownloadIsFetchedAfterIt)
{
    CItemConfigAPI api;
    QSignalSpy spy(&api, &CItemConfigAPI::premeetPackageInstalled);
    // Waits up to 60 s for the nth report and demands exactly n, so an unexpected extra install
    // fails as well.
    const auto installs = [&](int n) {
        for (int i = 0; i < 1200 && spy.size() < n; ++i) spy.wait(50);
        return spy.size() == n;
    };
    const auto page = [&](const QString& ver) {
        QFile f(webres + ver + "/index.html");
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    api.UpdateLocalPremeet("2.1", upload(makeZip({{"index.html", "older"}})));
    api.UpdateLocalPremeet("2.2", upload(makeZip({{"index.html", "skipped"}})));
    api.UpdateLocalPremeet("2.3", upload(makeZip({{"index.html", "newer"}})));
    // Three offers give two installs: 2.3 takes the place of the waiting 2.2 while 2.1 is still
    // under way.
    ASSERT_TRUE(installs(2));
    EXPECT_EQ(spy.at(0).at(0).toString(), "2.1");
    EXPECT_EQ(spy.at(1).at(0).toString(), "2.3");
    EXPECT_EQ(page("2.1"), "older");
    EXPECT_EQ(page("2.3"), "newer");
    EXPECT_FALSE(QDir(webres + "2.2").exists());
    EXPECT_EQ(indexValue("version/ver"), "2.3");
    EXPECT_EQ(indexValue("version/del_ver"), "2.1");

    // A package that cannot be fetched lets the offer after it through.
    QString missing = upload(makeZip(site));
    // Points to a name that was never uploaded, so the download itself fails. No install report
    // comes for 2.4, which is why the count goes from 2 to 3 for 2.5.
    missing.replace("/files/", "/files/missing-");
    api.UpdateLocalPremeet("2.4", missing);
    api.UpdateLocalPremeet("2.5", upload(makeZip({{"index.html", "latest"}})));
    ASSERT_TRUE(installs(3));
    EXPECT_EQ(spy.at(2).at(0).toString(), "2.5");
    EXPECT_EQ(page("2.5"), "latest");
    EXPECT_EQ(indexValue("version/ver"), "2.5");
}

TEST_F(PremeetUpdate, UnsafeOffersAreRefusedBeforeDownloading)
{
    CItemConfigAPI api;
    const QString https = upload(makeZip(site));
    QString http = https;
    http.replace("https://", "http://");
    EXPECT_FALSE(update(api, "9.0", http, nullptr, 300));
    // The version becomes a folder name, so path parts must not get through. "9e9" and "nan" can
    // be read as floating-point numbers but are no plain versions, and the empty one would name
    // webres itself.
    for (const char* ver : {"1.5/../../x", "../9", "9e9", "", "nan"}) {
        EXPECT_FALSE(update(api, ver, https, nullptr, 300)) << ver;
    }
    EXPECT_EQ(QDir(webres).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 0);
}

TEST_F(PremeetUpdate, ReplyDrivesTheOnlineSwitchAndThePackage)
{
    CItemConfigAPI api;
    const QString url = upload(makeZip(site));
    const QJsonObject fc{{"if_ol_pre", 0}, {"pre_config", QJsonObject{{"ver", "4.0"}, {"url", url}}}};
    // function_config is a string that contains JSON, not a nested object, so the inner document
    // is serialised first and then quoted inside the outer one.
    QByteArray reply = QJsonDocument(QJsonObject{{"function_config", QString::fromUtf8(QJsonDocument(fc).toJson())}}).toJson();
    QSignalSpy spy(&api, &CItemConfigAPI::premeetPackageInstalled);
    api.ParsePreMeetConfig(reply);
    ASSERT_TRUE(spy.wait(60000));
    EXPECT_TRUE(spy.at(0).at(1).toBool());
    EXPECT_EQ(QSettings(MacHelper::getAppdataFolder() + "/MeetSettings.ini", QSettings::IniFormat)
                  .value("premeeting/useonline").toString(), "0");
    EXPECT_EQ(indexValue("version/ver"), "4.0");

    // No "url": nothing starts.
    const QJsonObject noUrl{{"pre_config", QJsonObject{{"ver", "5.0"}}}};
    QByteArray second = QJsonDocument(QJsonObject{{"function_config", QString::fromUtf8(QJsonDocument(noUrl).toJson())}}).toJson();
    api.ParsePreMeetConfig(second);
    // False means that no report arrived within half a second.
    EXPECT_FALSE(spy.wait(500));
    QByteArray garbage("not json");
    // Nothing is checked afterwards; the call only has to return.
    api.ParsePreMeetConfig(garbage);
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName("ZUVMeeting");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
