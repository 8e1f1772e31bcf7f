/*
 * Checks what happens when the pointer moves over a page without being pressed: which shape is
 * hit, which shape carries the mouse-in mark, which cursor the window is given, and when the
 * page's effects are made and destroyed. Page and view state is touched inside onRender, which
 * finishes before the test goes on, so results can be read right after it. Fakes stand in for
 * shapes, window and graphics, and the window and graphics fakes record calls for comparison as
 * exact lists.
 */
#include <gtest/gtest.h>

#include "../fakes/CursorWindow.h"
#include "../fakes/HitStrip.h"
#include "../fakes/RecordingGraphics.h"
#include "TwoBoards.h"
#include "brush2/BrushContext.h"
#include "brush2/Scene.h"
#include "brush2/biz/Effect.h"
#include "brush2/biz/MouseMoveNotDownHitManager.h"
#include "brush2/callback/BrushMouseHitCallback.h"
#include "brush2/operation/SelectionManager.h"
#include "brush2/shape/Shape.h"
#include "icore/Matrix.h"
#include "icore/Window.h"

using namespace Brush2;
using test::Boards;
using test::onRender;

using Strip = test::HitStrip;

TEST(Hover, HitTestPassesOverBackgroundsAndOthersSelections)
{
    Boards boards(false);
    onRender([&] {
        Scene* page = boards.a->getCurScene();
        BrushContext* me = page->getLocalContext();
        auto low = std::make_shared<Strip>(me, 0, 100);
        auto background = std::make_shared<Strip>(me, 0, 100);
        background->setShapeType(1004);
        auto held = std::make_shared<Strip>(me, 0, 100);
        held->setSelected(true);  // selected by someone else
        std::vector<std::shared_ptr<Shape>> shapes{low, background, held};
        MouseMoveNotDownHitManager* hover = me->getMouseMoveNotDownHitManager();
        // Inside the lambda a failed ASSERT leaves the lambda alone; the test body after onRender
        // still runs.
        ASSERT_NE(hover, nullptr);
        // All three strips cover x = 50. The last two are passed over, one for its type 1004 and
        // one for its foreign selection, which leaves the first.
        EXPECT_EQ(hover->hitTest(shapes, 50, 0), low);
        EXPECT_EQ(hover->hitTest(shapes, 150, 0), nullptr);
        EXPECT_EQ(hover->hitTest({}, 50, 0), nullptr);
        me->getSelectionManager()->select(held);  // now in my own selection
        // The same list gives a different answer once the selection is this context's own: held is
        // no longer skipped, and as the last in the list it wins over low.
        EXPECT_EQ(hover->hitTest(shapes, 50, 0), held);
    });
}

TEST(Hover, OneMarkedShapeAtATime)
{
    Boards boards(false);
    onRender([&] {
        BrushContext* me = boards.a->getCurScene()->getLocalContext();
        MouseMoveNotDownHitManager& hover = *me->getMouseMoveNotDownHitManager();
        auto a = std::make_shared<Strip>(me, 0, 1), b = std::make_shared<Strip>(me, 1, 2);
        hover.addShape(nullptr);
        EXPECT_TRUE(hover.getHitShapes().empty());
        hover.addShape(a);
        EXPECT_TRUE(a->getMouseIn());
        // Adding another shape replaces the entry as well as moving the mark, so the list never
        // grows to two here.
        hover.addShape(b);  // from A to B
        EXPECT_FALSE(a->getMouseIn());
        EXPECT_TRUE(b->getMouseIn());
        EXPECT_EQ(hover.getHitShapes(), (std::vector<std::shared_ptr<Shape>>{b}));
        hover.removeShape(b);  // unmarked, still listed
        EXPECT_FALSE(b->getMouseIn());
        EXPECT_EQ(hover.getHitShapes().size(), 1u);
        hover.addShape(b);  // the only entry: stays unmarked until the pointer leaves and comes back
        EXPECT_FALSE(b->getMouseIn());
        hover.removeShape(a);  // not listed: nothing
        hover.clearHitShape();
        EXPECT_TRUE(hover.getHitShapes().empty());
        // The list was emptied just before, so b counts as newly entered and is marked again,
        // unlike the repeated add above.
        hover.addShape(b);
        EXPECT_TRUE(b->getMouseIn());
        hover.clearHitShape();
        EXPECT_FALSE(b->getMouseIn());
    });
}

// The cursor of each handle of a unit box under a few matrices.
TEST(Hover, HandleCursors)
{
    // Opposite handles share a cursor, for example 2 for left and right. A turned handle takes the
    // cursor of the direction it now points in: left turned by 45 degrees points to the upper left
    // and gets 3, as the top left handle does unturned.
    struct Case {
        const char* name;
        float rotate;  // degrees
        bool mirror;
        int anchor, cursor;
    } cases[] = {
        {"left", 0, false, 4, 2},     {"right", 0, false, 8, 2},   {"top", 0, false, 6, 4},
        {"bottom", 0, false, 10, 4},  {"top left", 0, false, 5, 3}, {"top right", 0, false, 7, 1},
        {"bottom right", 0, false, 9, 3}, {"bottom left", 0, false, 11, 1}, {"left 45", 45, false, 4, 3},
        {"top 45", 45, false, 6, 1},  {"mirrored top left", 0, true, 5, 1}, {"scripted", 0, false, 12, 2},
        {"rotation", 0, false, 2, 7},
    };
    Boards boards(false);
    test::CursorWindow window;
    onRender([&] { boards.a->bindWindow(&window); });
    BrushMouseHitCallback* hit = boards.a->getBrushMouseHitCallback();
    ASSERT_NE(hit, nullptr);
    EXPECT_TRUE(hit->enable());
    for (const Case& c : cases) {
        Draw2d::Matrix m;
        // A negative x scale swaps left and right, so the mirrored top left handle 5 points to the
        // upper right and expects 1, the cursor of handle 7.
        m.setScale(c.mirror ? -100 : 100, 100);
        m.postRotate(c.rotate);
        // Emptied for each case, so the comparison also proves that one call sets exactly one
        // cursor.
        window.set.clear();
        hit->mouseInsideAnchor(c.anchor, &m, 0, 1);
        EXPECT_EQ(window.set, std::vector<int>{c.cursor}) << c.name;
    }
    window.set.clear();
    hit->mouseMoveAnchor(2);
    hit->mouseMoveAnchor(9);
    hit->mouseInsideShape(true);
    hit->mouseInsideShape(false);
    hit->mouseMoveShape();
    hit->mouseInLineShape();
    hit->mouseOutLineShape();
    hit->mouseOutsideShape();
    // One entry per call, in call order. Dragging the rotation handle gives 8 where hovering over
    // it gave 7, and dragging handle 9 gives 5 without any matrix to turn it.
    EXPECT_EQ(window.set, (std::vector<int>{8, 5, 9, 10, 6, 11, 0, 0}));
    window.cursors = false;
    EXPECT_FALSE(hit->enable());
    // The window is declared after the boards and so destroyed before them; unbinding here ends
    // the view's use of it in time.
    onRender([&] { boards.a->unbindWindow(); });
    EXPECT_FALSE(hit->enable());
    window.set.clear();
    hit->mouseMoveShape();  // no window: nothing
    EXPECT_TRUE(window.set.empty());
}

// The page's effect holder: made once on request, only with an effects factory; it loads the
// particle texture and deletes the eraser effect with the page.
TEST(Hover, PageEffectHolder)
{
    // Declared outside the inner block because the eraser effect still writes its deletion here
    // after the boards are gone.
    test::CallLog log;
    {
        Boards boards(false);
        auto* builder = new test::RecordingBuilder(log);
        onRender([&] {
            Scene* page = boards.a->getCurScene();
            EXPECT_EQ(page->getEffects(), nullptr);
            boards.a->setGraphicsBuilder(builder);
            Effect* effects = page->getEffects();
            ASSERT_NE(effects, nullptr);
            EXPECT_EQ(page->getEffects(), effects);
            ASSERT_NE(effects->getEraserEffect(), nullptr);
            effects->getEraserEffect()->eraserEffect(1, 2, 3, 4, 8);
            // A single load, although getEffects was called twice since the builder was set.
            EXPECT_EQ(builder->textures.loads, std::vector<std::string>{"texture\\particle_texture.png"});
        });
        EXPECT_EQ(log.take(), (std::vector<std::string>{"new eraser", "eraser.erase(1,2,3,4,8)"}));
    }
    // Lets queued work finish first, since the deletion may still be waiting there when the block
    // ends. The earlier take emptied the log, so the deletion is all that remains.
    test::drain();
    EXPECT_EQ(log.take(), std::vector<std::string>{"eraser.delete"});
}
