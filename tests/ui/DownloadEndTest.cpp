// A download or a picture still out when the application ends goes with it: the download utility
// lives until the process ends, and a meeting window open at quit with its picture preview is never
// deleted, both long after the application object.
#include "download/HttpDownloader.h"
#include "preview/ImageView.h"

#include "SilentServer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QTcpServer>
#include <QTemporaryDir>

TEST(HttpDownloaderEnd, DownloadStillOutEndsWithTheApplication)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QTcpServer silent;  // accepts and never answers
    HttpDownloader* downloader = nullptr;
    QPointer<QNetworkAccessManager> manager;
    int heard = 0;
    {
        QCoreApplication app(zuv::test::appArguments().argc, zuv::test::appArguments().argv);
        ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
        downloader = new HttpDownloader(QStringLiteral("avatar-1"));
        manager = downloader->findChild<QNetworkAccessManager*>();
        ASSERT_TRUE(manager);
        QObject::connect(downloader, qOverload<QString, QString>(&HttpDownloader::downloadFinished), [&] { ++heard; });
        QObject::connect(downloader, &HttpDownloader::downloadFailed, [&] { ++heard; });
        downloader->startDownload(QString("http://127.0.0.1:%1/avatar.png").arg(silent.serverPort()),
                                  folder.filePath("avatar.png"), 0, -1, 0);
        ASSERT_TRUE(zuv::test::waitForClient(silent)) << "no request reached the server";
    }
    EXPECT_TRUE(manager.isNull()) << "the download's manager outlived the application";
    EXPECT_EQ(heard, 0);
    // Deleted later, as the download utility is at the process's end: nothing is left to touch.
    delete downloader;
    EXPECT_TRUE(QDir(folder.path()).isEmpty()) << "a partial file was left";
}

TEST(ImageViewEnd, PictureStillLoadingEndsWithTheApplication)
{
    QTcpServer silent;
    QPointer<QNetworkAccessManager> manager;
    int changes = 0;
    {
        QApplication app(zuv::test::appArguments().argc, zuv::test::appArguments().argv);
        ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
        // Left undeleted, as the meeting window that holds it is at quit.
        auto* preview = new ImageView;
        manager = preview->findChild<QNetworkAccessManager*>();
        ASSERT_TRUE(manager);
        QObject::connect(preview, &ImageView::imageChanged, [&] { ++changes; });
        ASSERT_TRUE(preview->loadImage(QString("http://127.0.0.1:%1/picture?id=1").arg(silent.serverPort())));
        ASSERT_TRUE(zuv::test::waitForClient(silent)) << "no request reached the server";
    }
    EXPECT_TRUE(manager.isNull()) << "the preview's manager outlived the application";
    EXPECT_EQ(changes, 0);
}
