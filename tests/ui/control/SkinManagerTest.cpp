// The skin table, the bubble image builder and the role suffixes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "AppConfig.h"
#include "SkinManager.h"
#include "util/Singleton.h"

namespace {

TEST(SkinTest, IconKeysAreExact)
{
    const Skin* skin = SkinManager::Instance()->GetSkin();
    struct Case {
        const char *key, *path;
    } cases[] = {
        {"IconMicroOpen", ":/res/menu/mic_on.svg"},
        {"IconHandup", ":/res/menu/icon_handup.png"},
        {"IconFullScreen", ":/res/menu/expand_all.svg"},
        {"IconExpandAll", ":/res/menu/expand_all.svg"},
        {"LoadingGif", ":/res/common/loading.gif"},
        {"iconreset", ""},
        {"", ""},
        {"IconReset ", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(skin->GetIcon(c.key), c.path) << c.key;
}

TEST(SkinTest, BitmapsAndBackground)
{
    // The configuration keeps only backgrounds that exist.
    QTemporaryDir dir;
    const QString elsewhere = dir.filePath("elsewhere.png"), fresh = dir.filePath("new.png");
    QImage(8, 8, QImage::Format_RGB32).save(elsewhere);
    QImage(8, 8, QImage::Format_RGB32).save(fresh);
    SkinManager* manager = SkinManager::Instance();
    EXPECT_EQ(manager->GetSkin()->GetBitmap("defaultBk"), ":/res/share/default.png");
    EXPECT_EQ(manager->GetSkin()->GetBitmap("defaultbk"), "");
    Singleton<AppConfig>::instance()->setBackgroundImage(elsewhere);
    EXPECT_EQ(manager->GetSkin()->GetBitmap("MainBackground"), elsewhere);
    manager->changeBackground(fresh);
    EXPECT_EQ(manager->GetSkin()->currentBackground(), fresh);
    EXPECT_EQ(Singleton<AppConfig>::instance()->backgroundImage(), fresh);
}

TEST(SkinTest, HandlersAreKeptOnceInOrder)
{
    SkinEventHandlerMgr mgr;
    SkinEventHandler a, b, c;
    mgr.addHandler(&a);
    mgr.addHandler(&b);
    mgr.addHandler(&a);
    mgr.addHandler(&c);
    mgr.removeHandler(&b);
    mgr.removeHandler(&b);
    EXPECT_EQ(mgr.handlers(), (QVector<SkinEventHandler*>{&a, &c}));
}

// A source whose columns are coloured by x, so the drawn pieces tell where they came from.
QPixmap striped(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgba(x, y, 100, 255));
    return QPixmap::fromImage(image);
}

TEST(SkinTest, NinePatchKeepsTheBottomCentreUnscaled)
{
    // 100 x 30 source, corners 10, top 10, bottom 10: a 200 x 60 target.
    std::unique_ptr<QPixmap> p(SkinManager::NinePatch(striped(100, 30), 10, 10, 10, 10, 200, 60));
    const QImage out = p->toImage();
    ASSERT_EQ(out.size(), QSize(200, 60));
    // The 40-pixel centre starts at x = 80 and carries source columns 30..69 unscaled.
    EXPECT_EQ(qRed(out.pixel(80, 55)), 30);
    EXPECT_EQ(qRed(out.pixel(119, 55)), 69);
    // Corners unscaled.
    EXPECT_EQ(qRed(out.pixel(5, 5)), 5);
    EXPECT_EQ(qRed(out.pixel(195, 5)), 95);
    EXPECT_EQ(qRed(out.pixel(195, 55)), 95);
    // The bottom edge parts are stretched to 80 - 10 = 70 pixels: x 10..79 and 120..189.
    EXPECT_EQ(qRed(out.pixel(10, 55)), 10);
    EXPECT_EQ(qRed(out.pixel(120, 55)), 70);
    EXPECT_LT(qRed(out.pixel(189, 55)), 90);
}

TEST(SkinTest, NinePatchMiddleBandOfTwoRowsWhenNoneIsLeft)
{
    std::unique_ptr<QPixmap> p(SkinManager::NinePatch(striped(100, 20), 10, 10, 10, 10, 100, 60));
    const QImage out = p->toImage();
    // Rows 10 and 11 of the source stretched over the middle 40 rows.
    EXPECT_EQ(qGreen(out.pixel(50, 12)), 10);
    EXPECT_EQ(qGreen(out.pixel(50, 48)), 11);
    std::unique_ptr<QPixmap> empty(SkinManager::NinePatch(striped(10, 10), 1, 1, 1, 1, 0, 0));
    EXPECT_TRUE(empty->isNull());
}

TEST(GlobalServiceTest, RoleTexts)
{
    GlobalService* g = GlobalService::getInstance();
    struct Case {
        bool me, flag;
        const char *role, *roster;
    } cases[] = {
        {true, true, "(host,me)", "(me)"},
        {false, true, "(host)", ""},
        {true, false, "(me)", "(audience,me)"},
        {false, false, "", "(audience)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(g->getUserRole(c.me, c.flag), c.role);
        EXPECT_EQ(g->getUserRoleInRoster(c.me, c.flag), c.roster);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);  // the configuration blurs the background with widgets
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
