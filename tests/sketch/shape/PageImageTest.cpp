/*
 * Checks how page pictures and mask layers behave: their flags, the resource paths they resolve,
 * the draw calls they make, and what survives serialising or copying. The path test needs only a
 * bare page. The drawing tests run inside the render callback and compare the text the recording
 * graphics objects leave in the page log. They call rebuild, empty the log, draw, and then search
 * what was recorded.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "BrushShape.pb.h"
#include "ShapeFixture.h"
#include "ViewFixture.h"
#include "brush2/io/BrushFileManager.h"
#include "brush2/shape/PageImages.h"
#include "brush2/shape/factory/ShapeFactory.h"

using namespace Brush2;
using Calls = std::vector<std::string>;

TEST(Background, NotSelectableErasableOrClearedAndWrittenAsBackground)
{
    test::Page page;
    BackgroundImageShape bg(page.context());
    EXPECT_FALSE(bg.selectable());
    EXPECT_FALSE(bg.getEnableEraser());
    EXPECT_FALSE(bg.getEnableClean());
    BrushProto::Shape rec;
    bg.serialize(rec);
    EXPECT_TRUE(rec.GetExtension(BrushProto::imageShape).background());
    auto copy = bg.clone(page.context(), true);
    EXPECT_EQ(copy->getShapeType(), 1004);
    EXPECT_FALSE(copy->getEnableClean());
    ImageShape plain(page.context());
    BrushProto::Shape plainRec;
    plain.serialize(plainRec);
    // The flag is left unset on a plain image, not written as false, so its presence alone marks a
    // background.
    EXPECT_FALSE(plainRec.GetExtension(BrushProto::imageShape).has_background());
}

// Mask names come from peers: only plain names, only in the two mask folders.
TEST(MaskLayer, NamesResolveOnlyInsideTheMaskFolders)
{
    BrushFileManager* files = BrushFileManager::getInstance();
    struct Case {
        std::string folder, name;
        bool user;
        std::string path;
    } cases[] = {
        {"", "stars.png", false, "mask/stars.png"},
        {"/home/u/masks", "mine.png", true, "file:/home/u/masks/mine.png"},
        {"", "mine.png", true, ""},  // no user folder: nothing, not the working folder
        {"", "../secret.png", false, ""},
        {"/home/u/masks", "/etc/passwd", true, ""},
        {"/home/u/masks", "a\\..\\b.png", true, ""},
        {"", "", false, ""},
    };
    for (const Case& c : cases) {
        // The folder belongs to a shared singleton, so each case sets its own before naming the
        // picture, and the last line of the test resets it for later tests.
        files->setMaskLayerImageDir(c.folder);
        test::Page page;
        ImageMaskLayerShape mask(page.context());
        mask.setImage("p", c.name, 0, c.user, 0, 0);
        EXPECT_EQ(mask.getImagePath(), c.path) << c.name;
    }
    files->setMaskLayerImageDir("");
}

TEST(MaskLayer, TiledPictureRepeatsOverTheBaseSize)
{
    // The last two arguments of setImage, 1920 and 1080, set the repeats, not the 100 by 100 box:
    // 1920 / 256 = 7.5 and 1080 / 256 = 4.21875 become the texture coordinates of the far corner.
    test::ViewPage page;
    test::onRender([&] {
        ImageMaskLayerShape mask(page.context());
        mask.init(Point(0, 0), Point(100, 100), 50, 0, true);
        mask.setImage("p", "tile.png", 1, false, 1920, 1080);
        mask.rebuild();
        // Drops what building recorded, so the search below sees only the calls of onDraw.
        page.log.take();
        mask.onDraw();
        Calls calls = page.log.take();
        EXPECT_NE(std::find(calls.begin(), calls.end(), "quad.vertex(100,100,7.5,4.21875)"), calls.end());
        EXPECT_EQ(mask.getShowState(), 2);
        // Drawing left the state at 2; beforeDraw takes it back to 0, so the record written below
        // comes from a layer in state 0.
        mask.beforeDraw();
        EXPECT_EQ(mask.getShowState(), 0);
        EXPECT_FALSE(mask.hitTest(50, 50));
        BrushProto::Shape rec;
        mask.serialize(rec);
        auto back = std::dynamic_pointer_cast<ImageMaskLayerShape>(
            ShapeFactory::getInstance().getShape(page.context(), rec));
        // A failed ASSERT returns from the lambda only, which is enough to keep the lines below
        // from using a null pointer.
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->getImageName(), "tile.png");
        EXPECT_EQ(back->getShowState(), 0);
    });
}

// A copied page keeps its mask layers: the copy of a layer was a plain rectangle, which drew an
// opaque yellow block where the picture had been.
TEST(MaskLayer, CopiedPageKeepsItsLayers)
{
    test::ViewPage page;
    test::onRender([&] {
        auto mask = std::make_shared<ImageMaskLayerShape>(page.context());
        mask->init(Point(0, 0), Point(100, 100), 50, 0, true);
        mask->setImage("p", "tile.png", 1, false, 1920, 1080);
        page.context()->addShape(mask, true);
        // The copy of page 1 is then found as page 2.
        ASSERT_TRUE(page.view->copyPage(1, EVENT_SOURCE_LOCAL));
        Scene* copyPage = page.view->getPage(2);
        ASSERT_NE(copyPage, nullptr);
        ASSERT_EQ(copyPage->getShapes()->size(), 1u);
        auto copy = std::dynamic_pointer_cast<ImageMaskLayerShape>(copyPage->getShapes()->front());
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->getShapeType(), 1010);
        EXPECT_EQ(copy->getImageName(), "tile.png");
        EXPECT_EQ(copy->getImagePath(), mask->getImagePath());
        EXPECT_EQ(copy->getShowState(), 0);  // only the layer the host asked about reports
        // The copy is rebuilt and drawn on its own, and must give the same far corner as the
        // original would, 7.5 by 4.21875 repeats.
        copy->rebuild();
        page.log.take();
        copy->onDraw();
        Calls calls = page.log.take();
        EXPECT_NE(std::find(calls.begin(), calls.end(), "quad.vertex(100,100,7.5,4.21875)"), calls.end());
    });
}
