// The HTTP file downloader against the local meeting service: server-named files, redirects,
// transfers that break off (the good file survives) and starting a failed task again.
#include "download/DownloadUtil.h"
#include "download/HttpDownloader.h"
#include "preview/QFileDownload.h"

#include "TestService.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

namespace {

QString base()
{
    return QString::fromStdString(zuv::test::ServiceInfo::shared().restBase(0));
}

// Ends in a slash because the tests build paths by plain concatenation. The folder check on the
// finished signal compares against this same string, slash included.
QString scratch(const std::string& name)
{
    return QString::fromStdString(zuv::test::scratchDir(name)) + "/";
}

// The body the tests expect for a given size and seed: byte i is (i * 31 + seed) modulo 256, so
// seed 3 starts 3, 34, 65. The sequence repeats after 256 bytes, so a lost or shifted piece shows
// unless it is a multiple of that length.
QByteArray pattern(int size, int seed)
{
    QByteArray out(size, '\0');
    for (int i = 0; i < size; ++i)
        out[i] = static_cast<char>((i * 31 + seed) & 0xff);
    return out;
}

// A file that cannot be opened reads as a marker text, which keeps a missing file apart from an
// empty one; the QFileDownload table compares against that marker.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Returns void because ASSERT_TRUE needs it. A failed assertion leaves this helper but not the
// calling test. The file is closed on return, so its data is in place before a download starts.
void writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

TEST(ServerFileName, OnlyTheLastComponentIsUsed)
{
    const QUrl address("https://h/files/plain%20name.bin?x=1");
    struct Case {
        QByteArray header;
        QString name;
    };
    // Both slash kinds separate components, and quotes stay part of the name. A header whose name
    // ends in ".." or a slash gives an empty name and does not fall back to the address. Without a
    // file name in the header, the address's last path part is taken, decoded and without its
    // query.
    for (const Case& c : {Case{"attachment; filename=logo.png", "logo.png"},
                          Case{"attachment; filename=\"q.png\"", "\"q.png\""},
                          Case{"attachment; filename=../x.png", "x.png"},
                          Case{"attachment; filename=..\\..\\y.png", "y.png"},
                          Case{"attachment; filename=..", ""},
                          Case{"attachment; filename=/etc/", ""},
                          Case{"", "plain name.bin"},
                          Case{"inline", "plain name.bin"}})
        EXPECT_EQ(HttpDownloader::serverFileName(c.header, address), c.name) << c.header.toStdString();
}

TEST(DownloadUtil, ServerNamedDownloadLandsInTheFolder)
{
    const QString folder = scratch("server-named");
    DownloadUtil util;
    QSignalSpy finished(&util, &DownloadUtil::downloadFinished);
    struct Case {
        QString query;
        QString file;
    };
    // The second address has "ignored" as its own last part while its header names ../escape.png,
    // so finding escape.png in the folder shows both that the header wins and that the climb is
    // cut off.
    const QList<Case> cases = {
        {"/httptest/download/logo.png?size=3000&seed=3", "logo.png"},
        {"/httptest/download/ignored?size=3000&seed=3&disposition=" +
             QUrl::toPercentEncoding("attachment; filename=../escape.png"),
         "escape.png"},
        {"/httptest/download/plain.bin?size=3000&seed=3&none=1", "plain.bin"},
    };
    int n = 0;
    for (const Case& c : cases) {
        QString id = QString("named-%1").arg(n++);
        QString url = base() + c.query;
        QString dir = folder;
        util.startDownloadSaveWithServerFileName(id, url, dir);
        // The spy's wait counts signals that arrive after it is called, so each round waits for
        // its own download although the spy still holds the earlier ones.
        ASSERT_TRUE(finished.wait(10000)) << c.file.toStdString();
        EXPECT_EQ(finished.last().at(1).toString(), folder);
        EXPECT_EQ(readAll(folder + c.file), pattern(3000, 3)) << c.file.toStdString();
    }
    // The content check above would also pass if a second copy had landed beside the folder, hence
    // this look at the parent.
    EXPECT_FALSE(QFile::exists(QDir(folder).absoluteFilePath("../escape.png")));
}

TEST(DownloadUtil, ServerNamedDownloadWithoutAUsableNameFailsAndAnEmptyBodyMakesAFile)
{
    const QString folder = scratch("server-named-edges");
    DownloadUtil util;
    QSignalSpy finished(&util, &DownloadUtil::downloadFinished);
    QSignalSpy errors(&util, &DownloadUtil::downloadError);

    QString id = "empty-body";
    QString url = base() + "/httptest/download/empty.bin?size=0";
    QString dir = folder;
    util.startDownloadSaveWithServerFileName(id, url, dir);
    ASSERT_TRUE(finished.wait(10000));
    // Existence is asserted first because QFileInfo gives size 0 for a missing file too.
    ASSERT_TRUE(QFile::exists(folder + "empty.bin"));
    EXPECT_EQ(QFileInfo(folder + "empty.bin").size(), 0);

    // ".." is no file name: the data has nowhere to go, so the task must not finish.
    id = "no-name";
    url = base() + "/httptest/download/x?size=500&disposition=" + QUrl::toPercentEncoding("attachment; filename=..");
    // The spy still holds the signal of the empty-body task, so the later check compares with this
    // count and not with zero.
    const int finishedBefore = finished.size();
    errors.clear();
    util.startDownloadSaveWithServerFileName(id, url, dir);
    // The end of a failed task shows as its id leaving the util, since no finished signal may come
    // to wait for. The wait runs the event loop the transfer needs.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !util.contains(id); }, 10000));
    EXPECT_EQ(finished.size(), finishedBefore);
    ASSERT_FALSE(errors.isEmpty());
    EXPECT_EQ(errors.last().at(0).toString(), id);
    // The failed task must not have left its 500 bytes in the folder under some other name.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"empty.bin"});
}

TEST(DownloadUtil, RedirectsAreFollowedIntoTheSameFile)
{
    const QString path = scratch("redirect") + "arrived.txt";
    DownloadUtil util;
    QSignalSpy finished(&util, &DownloadUtil::downloadFinished);
    QString id = "redirect";
    QString url = base() + "/httptest/redirect/3";
    QString target = path;
    util.startDownload(id, url, target);
    ASSERT_TRUE(finished.wait(10000));
    // An exact comparison: anything written from the redirect answers before the last one would
    // show here.
    EXPECT_EQ(readAll(path), "arrived");
}

TEST(DownloadUtil, BrokenTransferKeepsTheGoodFileAndTheTaskCanBeRetried)
{
    const QString path = scratch("broken") + "cached.bin";
    writeFile(path, "the good old file");
    DownloadUtil util;
    QSignalSpy finished(&util, &DownloadUtil::downloadFinished);
    QSignalSpy errors(&util, &DownloadUtil::downloadError);
    QString id = "flaky-task";
    // By its address the body is 200000 bytes long and breaks off at 60000, so the failure comes
    // after data has arrived, when an early write to the target would already have damaged it.
    QString url = base() + "/httptest/cut?size=200000&at=60000";
    QString target = path;
    util.startDownload(id, url, target);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !util.contains(id); }, 10000)); // a failed task is forgotten
    EXPECT_FALSE(errors.isEmpty());
    EXPECT_TRUE(finished.isEmpty());
    EXPECT_EQ(readAll(path), "the good old file");
    EXPECT_TRUE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files) == QStringList{"cached.bin"})
        << "no temporary file is left behind";

    // Created only now, so it holds the second attempt's progress and none from the broken one.
    QSignalSpy progress(&util, &DownloadUtil::progressChange);
    QString good = base() + "/httptest/download/x?size=120000&seed=9";
    // Same id and same target as the failed attempt: the start works only if the util has dropped
    // the first task.
    util.startDownload(id, good, target);
    ASSERT_TRUE(finished.wait(10000));
    ASSERT_FALSE(progress.isEmpty());
    // The last report must have the received bytes equal to the total, both 120000; a final step
    // left out would end below that.
    EXPECT_EQ(progress.last().at(1).toLongLong(), 120000);
    EXPECT_EQ(progress.last().at(2).toLongLong(), 120000);
    EXPECT_EQ(finished.last().at(0).toString(), id);
    EXPECT_EQ(readAll(path), pattern(120000, 9));
}

TEST(DownloadUtil, MissingFolderIsReportedAndTheTaskCanStartAgain)
{
    DownloadUtil util;
    QSignalSpy errors(&util, &DownloadUtil::downloadError);
    QString id = "no-folder";
    QString url = base() + "/httptest/download/x?size=10";
    QString target = scratch("missing") + "not/there/file.bin";
    util.startDownload(id, url, target);
    // No event loop has run since the start, so the error must be emitted inside startDownload
    // itself.
    ASSERT_FALSE(errors.isEmpty());
    // Pins the text word for word, with the full target path in the brackets.
    EXPECT_EQ(errors.first().at(1).toString(), QString("The path[%1] not is exist!").arg(target));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !util.contains(id); }, 30000));
}

// An address that cannot be used starts nothing and leaves nothing behind: a later start of the
// same task with a good address downloads (an avatar whose address was once malformed).
TEST(DownloadUtil, AnUnusableAddressIsForgottenAndTheTaskCanStartAgain)
{
    const QString folder = scratch("unusable");
    struct Case {
        const char* url;
        bool serverNamed;
    };
    // The first address lacks the closing bracket of its IPv6 host, so it does not parse. The
    // empty address is tried through the server-named start.
    const Case cases[] = {{"http://[::1", false}, {"http://[::1", true}, {"", true}};
    int n = 0;
    for (const Case& c : cases) {
        // A new util for each case, so that no task or signal of the case before it counts here.
        DownloadUtil util;
        QSignalSpy finished(&util, &DownloadUtil::downloadFinished);
        QString id = QString("unusable-%1").arg(n++);
        QString bad = c.url;
        QString good = base() + "/httptest/download/again.bin?size=64&seed=5";
        QString target = folder + id;
        QString dir = folder;
        if (c.serverNamed)
            util.startDownloadSaveWithServerFileName(id, bad, dir);
        else
            util.startDownload(id, bad, target);
        // The id may be released later than the start call returns. Starting again before that
        // would count as a second start of a running task and do nothing.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !util.contains(id); }, 30000)) << c.url;
        EXPECT_TRUE(finished.isEmpty());
        if (c.serverNamed)
            util.startDownloadSaveWithServerFileName(id, good, dir);
        else
            util.startDownload(id, good, target);
        ASSERT_TRUE(finished.wait(10000)) << c.url;
        EXPECT_EQ(readAll(c.serverNamed ? folder + "again.bin" : target), pattern(64, 5)) << c.url;
    }
}

TEST(DownloadUtil, SecondStartWhileRunningDoesNothing)
{
    const QString path = scratch("twice") + "late.txt";
    DownloadUtil util;
    QSignalSpy finished(&util, &DownloadUtil::downloadFinished);
    QSignalSpy errors(&util, &DownloadUtil::downloadError);
    QString id = "twice";
    // The answer is held back for 300 ms, so the second start surely meets a running task.
    QString url = base() + "/httptest/stall?ms=300";
    QString target = path;
    util.startDownload(id, url, target);
    util.startDownload(id, url, target);
    EXPECT_TRUE(errors.isEmpty());
    ASSERT_TRUE(finished.wait(10000));
    // A wrongly started second transfer would finish about now; the pause lets its signal arrive
    // before the count is checked.
    QTest::qWait(100);
    EXPECT_EQ(finished.size(), 1);
    EXPECT_EQ(readAll(path), "late");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !util.contains(id); }, 30000));
}

TEST(HttpDownloader, StopKeepsTheOldFileAndRestartDownloadsWhole)
{
    const QString path = scratch("stop") + "file.txt";
    writeFile(path, "before");
    HttpDownloader downloader("stopper");
    QSignalSpy finished(&downloader, qOverload<QString, QString>(&HttpDownloader::downloadFinished));
    QSignalSpy errors(&downloader, qOverload<QString, const QString&>(&HttpDownloader::downloadError));
    // The answer takes 1500 ms and the stop comes after about 100, so the transfer is cut before
    // any body could reach the file.
    downloader.startDownload(base() + "/httptest/stall?ms=1500", path, 0, -1, 0);
    EXPECT_EQ(downloader.status(), HttpDownloader::Downloading);
    QTest::qWait(100);
    downloader.stop();
    EXPECT_EQ(downloader.status(), HttpDownloader::Stopped);
    // The stop reports through the error signal during the call itself, as no event loop runs
    // between the two.
    ASSERT_FALSE(errors.isEmpty()); // the cancellation
    EXPECT_EQ(readAll(path), "before");
    // Takes no arguments: the address and path come from the earlier startDownload, and the body
    // must replace "before" whole.
    downloader.restart();
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(readAll(path), "late");
    EXPECT_EQ(downloader.status(), HttpDownloader::Finished);
    // Restarting is for a stopped download. After a finished one the call changes nothing on disk
    // here but reports an error, whose text is pinned below.
    downloader.restart();
    EXPECT_EQ(errors.last().at(1).toString(), "is not stoped!");
}

// The small preview downloader appends the body to its file; a file it could not write is a failure.
TEST(QFileDownload, ReportsSuccessOnlyWhenTheBodyReachedTheFile)
{
    const QString folder = scratch("file-download");
    writeFile(folder + "kept.bin", "head");
    struct Case {
        QString path;
        bool ok;
        QByteArray content;
    };
    // The first case must end with 4 + 2000 bytes, the old head still in front. In the second the
    // folder does not exist, so the transfer itself can succeed while the file cannot be written.
    const QList<Case> cases = {
        {folder + "kept.bin", true, "head" + pattern(2000, 5)},
        {folder + "missing/x.bin", false, "<missing>"},
    };
    for (const Case& c : cases) {
        QFileDownload download;
        QSignalSpy finished(&download, &QFileDownload::downloadFinished);
        download.startDownload("t", c.path, base() + "/httptest/download/x.bin?size=2000&seed=5");
        // The signal must come on failure as well, since it is the one way the caller learns the
        // result; its first argument tells which it was.
        ASSERT_TRUE(finished.wait(10000)) << c.path.toStdString();
        EXPECT_EQ(finished.last().at(0).toBool(), c.ok) << c.path.toStdString();
        EXPECT_EQ(finished.last().at(1).toString(), "t");
        EXPECT_EQ(readAll(c.path), c.content) << c.path.toStdString();
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Must exist before the tests run, because the waits and the network replies depend on its
    // event loop.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
