/*
 * Tests the two shapes that hold other shapes: ShapeGroup, which fits a frame around its children,
 * and ShapeCombination, which gathers shapes standing on the page. The tests build rectangles on a
 * fresh test::Page, pass them to init(), then move, turn or resize the container and read the
 * corners back. The record tests serialize the container into a BrushProto::Shape and let
 * ShapeFactory build a second one in the same page context, so a combination can look its children
 * up there. A resize runs in the order beforeModify, moveAnchorTo, afterModify, and the last call
 * tells whether it was accepted.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "BrushShape.pb.h"
#include "ShapeFixture.h"
#include "brush2/shape/ShapeGroup.h"
#include "brush2/shape/factory/ShapeFactory.h"

using namespace Brush2;

namespace {

// The rectangle is not put on the page: the returned pointer is its one owner until a test hands
// it on. CombinationPage therefore adds its two to the scene itself.
std::shared_ptr<RectShape> rect(test::Page& page, Point a, Point b)
{
    auto r = std::make_shared<RectShape>(page.context());
    r->init(a, b);
    return r;
}

// The tolerance of 0.01 absorbs the float rounding that zooming, turning and reading a record back
// bring in.
void expectNear(const Point& p, float x, float y)
{
    EXPECT_NEAR(p.x, x, 1e-2);
    EXPECT_NEAR(p.y, y, 1e-2);
}

}  // namespace

TEST(Group, FrameEnclosesTheChildrenAtEveryZoom)
{
    for (float zoom : {1.0f, 2.5f}) {
        test::Page page;
        // The expected corners below are the same at both zooms, so the frame has to be in canvas
        // units, whatever the scale and shift of the view.
        page.scene.getCanvas()->postScale(zoom, zoom);
        page.scene.getCanvas()->postTranslate(30, -20);
        ShapeGroup group(page.context());
        // Bounds asked for before init(), when there are no children, must come out as 0.
        Region empty;
        group.getScreenBounds(empty);
        EXPECT_EQ(empty.p1.x, 0);
        EXPECT_EQ(empty.p2.y, 0);
        std::vector<std::shared_ptr<Shape>> kids{rect(page, {10, 10}, {50, 30}),
                                                 rect(page, {40, 20}, {90, 80})};
        group.init(kids);
        // The frame is the union of both rectangles: left min(10, 40) = 10, top min(10, 20) = 10,
        // right max(50, 90) = 90, bottom max(30, 80) = 80.
        expectNear(group.getAnchorPoint(ANCHOR_TOP_LEFT), 10, 10);
        expectNear(group.getAnchorPoint(ANCHOR_BOTTOM_RIGHT), 90, 80);
        EXPECT_EQ(kids[0]->getParent(), nullptr);  // the group is not owned by a shared pointer here
    }
}

TEST(Group, SavedGroupComesBackWithItsChildrenAndACloneHasNewOnes)
{
    test::Page page;
    // Held by a shared pointer, unlike the group in the test above, so init() can give the
    // children their parent.
    auto group = std::make_shared<ShapeGroup>(page.context());
    std::vector<std::shared_ptr<Shape>> kids{rect(page, {0, 0}, {10, 10}), rect(page, {20, 0}, {30, 10})};
    kids[1]->setZIndex(4);
    group->init(kids);
    EXPECT_EQ(kids[0]->getParent(), group.get());
    BrushProto::Shape rec;
    group->serialize(rec);
    auto back = ShapeFactory::getInstance().getShape(page.context(), rec);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->isGroupType());
    ASSERT_EQ(back->getChildCount(), 2);
    // The id is compared at index 1, so the record must keep both the children's ids and their
    // order.
    EXPECT_EQ(back->getChildShapes()[1]->getShapeId(), kids[1]->getShapeId());
    auto* frame = dynamic_cast<ShapeGroup*>(back.get());
    ASSERT_NE(frame, nullptr);
    expectNear(frame->getAnchorPoint(ANCHOR_TOP_LEFT), 0, 0);
    expectNear(frame->getAnchorPoint(ANCHOR_BOTTOM_RIGHT), 30, 10);
    // A clone's children get ids of their own, since the originals live on beside them, and their
    // parent must be the copy instead of the first group.
    auto copy = group->clone(page.context(), true);
    ASSERT_EQ(copy->getChildCount(), 2);
    EXPECT_NE(copy->getChildShapes()[0]->getShapeId(), kids[0]->getShapeId());
    EXPECT_EQ(copy->getChildShapes()[1]->getParent(), copy.get());
}

TEST(Group, RotationTurnsOnlyTheFrame)
{
    test::Page page;
    ShapeGroup group(page.context());
    std::vector<std::shared_ptr<Shape>> kids{rect(page, {0, 0}, {10, 10})};
    group.init(kids);
    // The angle stays in the group's own matrix; the child's rotation still reads 0 afterwards.
    group.rotate(45);
    EXPECT_FLOAT_EQ(kids[0]->getRotate(), 0);
    group.move(5, 0);  // moving reaches the children
    // The child shifts by the plain (5, 0). Had the step been turned with the 45 degree frame, it
    // would land near (3.54, 3.54).
    expectNear(kids[0]->getAnchorPoint(ANCHOR_TOP_LEFT), 5, 0);
}

// A turned group comes back from its record with the frame it had, every corner where it stood;
// a record whose frame cannot be kept (no area) is fitted around the children.
TEST(Group, ATurnedRecordKeepsItsFrame)
{
    test::Page page;
    auto group = std::make_shared<ShapeGroup>(page.context());
    // Upright, these two span (0,0) to (80,70). A frame fitted anew around the children would have
    // those corners, so matching the turned ones proves the frame came from the record.
    std::vector<std::shared_ptr<Shape>> kids{rect(page, {0, 0}, {40, 10}), rect(page, {60, 30}, {80, 70})};
    group->init(kids);
    group->rotate(30);
    BrushProto::Shape rec;
    group->serialize(rec);
    auto back = std::dynamic_pointer_cast<ShapeGroup>(ShapeFactory::getInstance().getShape(page.context(), rec));
    ASSERT_NE(back, nullptr);
    for (int corner : {ANCHOR_TOP_LEFT, ANCHOR_TOP_RIGHT, ANCHOR_BOTTOM_RIGHT, ANCHOR_BOTTOM_LEFT}) {
        const Point p = group->getAnchorPoint(corner);
        expectNear(back->getAnchorPoint(corner), p.x, p.y);
    }
    EXPECT_FLOAT_EQ(back->getRotate(), 30);

    // Entries 0, 1, 3 and 4 are the scale and turn part of the row-major 3x3 matrix. With all four
    // at 0 the determinant is 0 and no inverse exists; the shift in entries 2 and 5 stays.
    for (int i : {0, 1, 3, 4}) rec.set_matrix(i, 0);
    back = std::dynamic_pointer_cast<ShapeGroup>(ShapeFactory::getInstance().getShape(page.context(), rec));
    ASSERT_NE(back, nullptr);
    for (int corner : {ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_RIGHT}) {
        const Point p = back->getAnchorPoint(corner);
        // Dividing by the zero area would show up here as infinity or NaN. The test asks for
        // finite corners, not for particular ones.
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << corner;
    }
}

// Two rectangles that touch at (100,50), under a combination whose frame is (0,0) to (200,100).
// The shape pointers are members, so they are released before the test::Page base whose context
// they were made with.
struct CombinationPage : test::Page {
    CombinationPage()
    {
        a = rect(*this, {0, 0}, {100, 50});
        b = rect(*this, {100, 50}, {200, 100});
        // The children must be on the scene, because a combination read from a record finds them
        // there by id. The combination itself is not added.
        scene.addShape(a, false);
        scene.addShape(b, false);
        combo = std::make_shared<ShapeCombination>(context());
        std::vector<std::shared_ptr<Shape>> shapes{a, b};
        combo->init(shapes);
    }
    std::shared_ptr<RectShape> a, b;
    std::shared_ptr<ShapeCombination> combo;
};

TEST(Combination, MoveAndScaleCarryTheChildren)
{
    CombinationPage page;
    EXPECT_FALSE(page.combo->isSupportMeta(META_SCALE_X));
    page.combo->move(10, 5);
    expectNear(page.a->getAnchorPoint(ANCHOR_TOP_LEFT), 10, 5);
    expectNear(page.b->getAnchorPoint(ANCHOR_BOTTOM_RIGHT), 210, 105);
    page.combo->beforeModify(ANCHOR_BOTTOM_RIGHT);
    // After the move the frame runs from (10,5) to (210,105). Pulling the right side to 410 makes
    // the width 400 instead of 200, so b's left side goes to 10 + 100 * 2 = 210 and its right side
    // to 10 + 200 * 2 = 410, while heights stay.
    page.combo->moveAnchorTo(ANCHOR_BOTTOM_RIGHT, Point(410, 105));  // twice as wide
    EXPECT_TRUE(page.combo->afterModify(ANCHOR_BOTTOM_RIGHT, false));
    expectNear(page.b->getAnchorPoint(ANCHOR_TOP_LEFT), 210, 55);
    expectNear(page.b->getAnchorPoint(ANCHOR_BOTTOM_RIGHT), 410, 105);
}

TEST(Combination, RefusedResizeRollsEverythingBack)
{
    CombinationPage page;
    page.combo->beforeModify(ANCHOR_BOTTOM_RIGHT);
    // The width falls from 200 to 4, a factor of 0.02, which would leave each child 100 * 0.02 = 2
    // units wide.
    page.combo->moveAnchorTo(ANCHOR_BOTTOM_RIGHT, Point(4, 100));  // the children become too narrow
    EXPECT_FALSE(page.combo->afterModify(ANCHOR_BOTTOM_RIGHT, false));
    // The refusal must restore the children as well as the frame, or the two would no longer fit
    // together.
    expectNear(page.a->getAnchorPoint(ANCHOR_BOTTOM_RIGHT), 100, 50);
    expectNear(page.combo->getAnchorPoint(ANCHOR_BOTTOM_RIGHT), 200, 100);
    page.combo->beforeModify(ANCHOR_BOTTOM_RIGHT);
    page.combo->moveAnchorTo(ANCHOR_BOTTOM_RIGHT, Point(100, 100));
    EXPECT_TRUE(page.combo->afterModify(ANCHOR_BOTTOM_RIGHT, true));  // a replay is not asked
}

TEST(Combination, CopyOwnsClonesNamedAfterIt)
{
    CombinationPage page;
    const std::string aId = page.a->getShapeId();
    page.combo->setShapeId("sel");
    // Renaming a combination made from page shapes must leave their ids alone, as other records
    // may refer to them.
    EXPECT_EQ(page.a->getShapeId(), aId);
    auto copy = std::static_pointer_cast<ShapeCombination>(page.combo->clone(page.context(), true));
    // The copy owns its children, so its id is passed down with the child's index appended.
    copy->setShapeId("X");
    ASSERT_EQ(copy->getChildInfos().size(), 2u);
    EXPECT_EQ(copy->getChildInfos()[0].shape->getShapeId(), "X_0");
    EXPECT_EQ(copy->getChildInfos()[1].shape->getShapeId(), "X_1");
    // Cloning puts the new children on the scene too: a, b and their two clones make 4.
    EXPECT_EQ(page.scene.getShapes()->size(), 4u);
    copy->destoryChild();
    EXPECT_TRUE(copy->allChildRemove());
    EXPECT_FALSE(page.combo->allChildRemove());
}

TEST(Combination, ReadBackFindsItsChildrenOnThePage)
{
    CombinationPage page;
    BrushProto::Shape rec;
    page.combo->serialize(rec);
    auto back = std::dynamic_pointer_cast<ShapeCombination>(
        ShapeFactory::getInstance().getShape(page.context(), rec));
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->getChildInfos().size(), 2u);
    EXPECT_TRUE(back->hasChild(page.b));
    // The record holds the children's ids, not the shapes. An id that matches nothing on the page
    // is skipped, so one child is left and no empty entry.
    rec.MutableExtension(BrushProto::shapeCombination)->set_childshapeid(0, "gone");
    back = std::dynamic_pointer_cast<ShapeCombination>(
        ShapeFactory::getInstance().getShape(page.context(), rec));
    EXPECT_EQ(back->getChildInfos().size(), 1u);
}

// A turned combination read back keeps each child where it stands inside the turned frame, so a
// move carries the children unchanged; a record whose frame has no area is fitted around them.
TEST(Combination, ATurnedRecordKeepsItsChildrenInPlace)
{
    CombinationPage page;
    page.combo->rotate(60);
    const Point a = page.a->getAnchorPoint(ANCHOR_TOP_LEFT), b = page.b->getAnchorPoint(ANCHOR_BOTTOM_RIGHT);
    BrushProto::Shape rec;
    page.combo->serialize(rec);
    auto back = std::dynamic_pointer_cast<ShapeCombination>(ShapeFactory::getInstance().getShape(page.context(), rec));
    ASSERT_NE(back, nullptr);
    // The combination read back holds the very shapes a and b of this page, so moving it shows in
    // page.a and page.b.
    back->move(10, 0);
    expectNear(page.a->getAnchorPoint(ANCHOR_TOP_LEFT), a.x + 10, a.y);
    expectNear(page.b->getAnchorPoint(ANCHOR_BOTTOM_RIGHT), b.x + 10, b.y);

    for (int i = 0; i < rec.matrix_size(); ++i) rec.set_matrix(i, 0);
    back = std::dynamic_pointer_cast<ShapeCombination>(ShapeFactory::getInstance().getShape(page.context(), rec));
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->getChildInfos().size(), 2u);
    // These corners are kept per child; carrying them through the inverse of an all-zero matrix
    // would make them NaN or infinite.
    for (const auto& info : back->getChildInfos())
        EXPECT_TRUE(std::isfinite(info.lt.x) && std::isfinite(info.lt.y) && std::isfinite(info.rb.x) &&
                    std::isfinite(info.rb.y));
}

// A page record lists its shapes in any order (a peer's may start at the top): they come back in
// z order, equal ones as listed, an automatic number in list order; and a combination listed
// after its children finds them on the page while the page is read.
TEST(Combination, PageRecordOutOfOrderComesBackInZOrder)
{
    test::Page page;
    Shape& root = *page.scene.getRootShape();
    BrushProto::Shape rec;
    // Serializing the root first gives a complete page record, to which the children are then
    // appended in the order under test.
    root.serialize(rec);
    const std::pair<const char*, int> kids[] = {{"a", 3}, {"b", 1}, {"c", 2}, {"d", -1}, {"e", 2}};
    for (const auto& [id, z] : kids) {
        RectShape r(page.context());
        r.init({0, 0}, {10, 10});
        r.setShapeId(id);
        r.setZIndex(z);
        r.serialize(*rec.add_childshapes());
    }
    BrushProto::Shape combo;
    {
        ShapeCombination c(page.context());
        c.serialize(combo);
    }
    combo.set_zindex(0);
    // Child a has z 3 and ends up behind the combination's place in the sorted list, yet it must
    // be found, so the lookup cannot depend on the final order.
    combo.MutableExtension(BrushProto::shapeCombination)->add_childshapeid("a");
    combo.MutableExtension(BrushProto::shapeCombination)->add_childshapeid("b");
    *rec.add_childshapes() = combo;
    root.deserialize(rec);
    // Sorted by z: d at 0, the combination at 0, b at 1, c and e at 2 as listed, a at 3. The
    // combination is written as "+" because the test gave it no id.
    std::string order;
    for (auto& child : root.getChildShapes())
        order += child->getShapeType() == SHAPE_COMBINATION ? "+" : child->getShapeId();
    EXPECT_EQ(order, "d+bcea");  // d numbered itself 0 and is listed before the combination at 0
    auto* back = dynamic_cast<ShapeCombination*>(root.getChildShapes()[1].get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getChildInfos().size(), 2u);
}
