// Its own process: the thumbnail folder is fixed by the first caller, here the application
// naming its product as the conference manager does.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "appsdk/util/BundleInfo.h"
#include "rtcadapter/canvas/VideoCanvas.h"

// A product named otherwise than the executable: the canvas reads the avatars from the folder
// the product's name made, where the avatar label downloads them.
TEST(ThumbFolder, TheCanvasReadsTheProductsFolder)
{
    const QString product = QStringLiteral("ZuvThumbProduct");
    ASSERT_NE(product, BundleInfo::executableName());
    const QString folder = BundleInfo::thumbFolder(product);
    EXPECT_TRUE(folder.endsWith(QLatin1Char('/') + product + QStringLiteral("/thumb/"))) << folder.toStdString();
    EXPECT_EQ(BundleInfo::thumbFolder().toStdString(), folder.toStdString());
    EXPECT_EQ(zuv::rtc::canvas::ZUVRTCVideoCanvas::thumbnailPath("4711-desk").toStdString(),
              (folder + QStringLiteral("4711")).toStdString());
}
