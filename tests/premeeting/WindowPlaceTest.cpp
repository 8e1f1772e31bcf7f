// The home window's place: clients on one display take different places, a place comes free when
// its client ends (or ended without tidying up), and the window stays inside the screen.
#include <gtest/gtest.h>

#include <QFile>
#include <QHostInfo>
#include <QTemporaryDir>

#include "WindowPlace.h"

TEST(WindowPlace, ClientsOnOneDisplayTakeDifferentPlaces)
{
    QTemporaryDir dir;
    auto first = std::make_unique<WindowPlace>(dir.path(), ":5");
    WindowPlace second(dir.path(), ":5");
    WindowPlace elsewhere(dir.path(), ":6");
    EXPECT_EQ(first->index(), 0);
    EXPECT_EQ(second.index(), 1);
    EXPECT_EQ(elsewhere.index(), 0);
    first.reset();
    EXPECT_EQ(WindowPlace(dir.path(), ":5").index(), 0);

    std::vector<std::unique_ptr<WindowPlace>> crowd;
    for (int i = 0; i < WindowPlace::kPlaces; ++i) crowd.push_back(std::make_unique<WindowPlace>(dir.path(), ":7"));
    EXPECT_EQ(crowd.back()->index(), WindowPlace::kPlaces - 1);
    EXPECT_EQ(WindowPlace(dir.path(), ":7").index(), 0);  // all taken: the centre again
}

TEST(WindowPlace, APlaceLeftByAClientThatDiedIsFree)
{
    QTemporaryDir dir;
    QFile stale(dir.filePath("zuvmeeting-place-_5-0.lock"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write(QByteArray("2147483000\nZUVMeeting\n") + QHostInfo::localHostName().toUtf8() + "\n");
    stale.close();
    EXPECT_EQ(WindowPlace(dir.path(), ":5").index(), 0);
}

TEST(WindowPlace, StepsFromTheCentreAndStaysOnTheScreen)
{
    QTemporaryDir dir;
    std::vector<std::unique_ptr<WindowPlace>> places;
    for (int i = 0; i < 4; ++i) places.push_back(std::make_unique<WindowPlace>(dir.path(), ":5"));
    const QSize window(960, 640);
    EXPECT_EQ(places[0]->topLeft(QRect(0, 0, 1920, 1080), window), QPoint(480, 220));
    EXPECT_EQ(places[1]->topLeft(QRect(0, 0, 1920, 1080), window), QPoint(520, 260));
    EXPECT_EQ(places[3]->topLeft(QRect(100, 0, 1000, 700), window), QPoint(140, 60));  // kept inside
}
