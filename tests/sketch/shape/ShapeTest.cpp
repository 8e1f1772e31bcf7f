#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "BrushShape.pb.h"
#include "BrushView.pb.h"
#include "ShapeFixture.h"
#include "ViewFixture.h"
#include "brush2/callback/BrushShapeCallback.h"
#include "brush2/shape/RectShape.h"
#include "brush2/shape/anchor/PointAnchor.h"

using namespace Brush2;

namespace {

std::shared_ptr<Shape> withZ(test::Page& page, int z)
{
    auto s = std::make_shared<Shape>(page.context());
    s->setZIndex(z);
    return s;
}

std::vector<int> zOrder(Shape& parent)
{
    std::vector<int> out;
    for (auto& c : parent.getChildShapes()) out.push_back(c->getZIndex());
    return out;
}

int idNumber(const std::string& id)
{
    return std::stoi(id.substr(id.rfind('_') + 1));
}

// (x, y) turned by the given degrees, as a shape's matrix turns its frame.
Point turned(float degrees, float x, float y)
{
    const float a = degrees * 3.14159265f / 180;
    return Point(x * std::cos(a) - y * std::sin(a), x * std::sin(a) + y * std::cos(a));
}

void expectNear(Point a, Point b)
{
    EXPECT_NEAR(a.x, b.x, 1e-3);
    EXPECT_NEAR(a.y, b.y, 1e-3);
}

}  // namespace

// A page record from a peer or an older file: a counter it leaves out, or gives past 16 bits,
// must not bring the next stroke's or laser's z order under what the page already shows.
TEST(ShapeBase, PageRecordRestoresZOrderCountersHeldTo16Bits)
{
    test::Page page;
    effects::ZOrderManager* z = page.scene.getZOrderManager();
    for (int i = 0; i < 5; ++i) z->requestLevel(effects::LEVEL_BRUSH);
    BrushProto::Scene rec;
    page.scene.serialize(rec);
    BrushProto::ZIndexManager* levels = rec.mutable_zindexmanager();
    levels->clear_bglevel();
    levels->set_masklevel(-4);
    levels->set_laserlevel(70000);
    test::Page back;
    back.scene.getZOrderManager()->requestLevel(effects::LEVEL_BACKGROUND);
    back.scene.deserialize(rec);
    effects::ZOrderManager* r = back.scene.getZOrderManager();
    EXPECT_EQ(r->getLevel(effects::LEVEL_BRUSH), 1015);
    EXPECT_EQ(r->getLevel(effects::LEVEL_BACKGROUND), 11) << "left out: kept";
    EXPECT_EQ(r->getLevel(effects::LEVEL_MASK), 0);
    EXPECT_EQ(r->getLevel(effects::LEVEL_LASER), 65535);
}

TEST(ShapeBase, IdsTakeTheNextNumberAndACloneNeverKeepsItsSource)
{
    test::Page page;
    auto a = std::make_shared<Shape>(page.context());
    const std::string prefix = page.context()->getRandomId() + "_";
    EXPECT_EQ(a->getShapeId().rfind(prefix, 0), 0u);
    auto b = a->clone(page.context(), true);
    EXPECT_NE(b->getShapeId(), a->getShapeId());
    EXPECT_EQ(idNumber(b->getShapeId()), idNumber(a->getShapeId()) + 1);
}

TEST(ShapeBase, ChildrenStayInZOrder)
{
    struct Case {
        std::vector<int> added;
        std::vector<int> order;
    } cases[] = {
        {{3, 1, 2}, {1, 2, 3}},
        {{5, 2, 2, 9, 0}, {0, 2, 2, 5, 9}},
        {{-1, -1}, {0, 1000}},
        {{7, -1}, {0, 7}},
    };
    for (const Case& c : cases) {
        test::Page page;
        Shape root(page.context());
        std::vector<std::shared_ptr<Shape>> kids;
        for (int z : c.added) {
            kids.push_back(withZ(page, z));
            root.addShape(kids.back(), false);
        }
        EXPECT_EQ(zOrder(root), c.order);
    }
    // An equal z-index goes after the existing ones; a child added again changes nothing.
    test::Page page;
    auto root = std::make_shared<Shape>(page.context());
    auto first = withZ(page, 2), second = withZ(page, 2);
    root->addShape(first, false);
    root->addShape(withZ(page, 5), false);
    root->addShape(second, false);
    root->addShape(second, false);
    ASSERT_EQ(root->getChildCount(), 3);
    EXPECT_EQ(root->getChildShapes()[0], first);
    EXPECT_EQ(root->getChildShapes()[1], second);
    EXPECT_EQ(second->getParent(), root.get());
    root->addShape(first, true);
    EXPECT_EQ(root->getChildCount(), 4);
    root->removeShape(second);
    EXPECT_EQ(second->getParent(), nullptr);
    EXPECT_FALSE(root->isShapeExist(second));
}

TEST(ShapeBase, ZIndexSaveRestoreSwapAndMeta)
{
    test::Page page;
    Shape s(page.context());
    s.setZIndex(5);
    s.setZIndex(7);
    EXPECT_EQ(s.getZIndex(), 7);
    EXPECT_EQ(s.getSavedZIndex(), 5);
    s.swapZIndex();
    EXPECT_EQ(s.getZIndex(), 5);
    EXPECT_EQ(s.getSavedZIndex(), 7);
    s.restoreZIndex();
    EXPECT_EQ(s.getZIndex(), 7);
    EXPECT_EQ(s.getSavedZIndex(), -1);
    EXPECT_TRUE(s.isSupportMeta(META_SCALE));
    s.setMetaType(META_SCALE, false);
    EXPECT_FALSE(s.isSupportMeta(META_SCALE));
    EXPECT_TRUE(s.isSupportMeta(META_ROTATE));
}

TEST(ShapeBase, FindShapeSharesOwnershipAndGoesOneLevelDeep)
{
    test::Page page;
    auto root = std::make_shared<Shape>(page.context());
    auto child = std::make_shared<Shape>(page.context());
    auto grandchild = std::make_shared<Shape>(page.context());
    root->addShape(child, false);
    child->addShape(grandchild, false);
    EXPECT_EQ(root->findShape(""), nullptr);
    const long owners = root.use_count();
    std::shared_ptr<Shape> self = root->findShape(root->getShapeId());
    EXPECT_EQ(self, root);
    EXPECT_EQ(root.use_count(), owners + 1);  // the same owner group, not a second one
    EXPECT_EQ(root->findShape(child->getShapeId()), child);
    EXPECT_EQ(root->findShape(grandchild->getShapeId()), nullptr);
}

TEST(ShapeBase, RotationWrapsOncePerCall)
{
    struct Case {
        std::vector<float> turns;
        float degrees;
    } cases[] = {
        {{0}, 0}, {{90, 90, 90, 90}, 360}, {{90, 90, 90, 90, 90}, 90}, {{-30}, 330}, {{800}, 440},
    };
    for (const Case& c : cases) {
        test::Page page;
        Shape s(page.context());
        for (float t : c.turns) s.rotate(t);
        EXPECT_FLOAT_EQ(s.getRotate(), c.degrees);
    }
}

TEST(ShapeBase, LineWidthInPixels)
{
    test::Page page;  // canvas 1000 wide at scale 1
    Shape s(page.context());
    HandleValue<float> w{-1, 0.005f};
    s.setWidth(w);
    EXPECT_FLOAT_EQ(s.getLineWidth(false), 5);
    EXPECT_FLOAT_EQ(s.getLineWidth(true), 5);
    page.scene.getCanvas()->postScale(2, 2);
    EXPECT_FLOAT_EQ(s.getLineWidth(true), 10);  // canvas scale over the creation scale
    EXPECT_FLOAT_EQ(s.getLineWidth(false), 5);
}

TEST(ShapeBase, SerializeWritesNineMatrixValuesAndNeverSelected)
{
    test::Page page;
    Shape s(page.context());
    s.setSelected(true);
    s.setZIndex(7);
    BrushProto::Shape out;
    s.serialize(out);
    EXPECT_EQ(out.matrix_size(), 9);
    EXPECT_FALSE(out.selected());
    out.set_metatype(24.9f);
    out.clear_matrix();
    out.add_matrix(2);  // fewer than nine values: only those present are read
    Shape t(page.context());
    t.deserialize(out);
    EXPECT_EQ(t.getMetaType(), 24);
    EXPECT_EQ(t.getZIndex(), 7);
    EXPECT_EQ(t.getSavedZIndex(), 0);
    EXPECT_FLOAT_EQ(t.getMatrix()->getMatrix()[0], 2);
    EXPECT_FLOAT_EQ(t.getMatrix()->getMatrix()[4], 1);
}

// The host gets widths on a 1600-pixel reference; a removal or deselection carries no width or colour.
TEST(ShapeBase, ChangeNotificationsCarryWidthAndColourExceptOnRemoval)
{
    struct Seen : BrushShapeCallback {
        struct Got {
            int op;
            float width;
            unsigned colour;
            bool up;
            std::string uuid;
        };
        std::vector<Got> got;
        void onShapeCreate(int, const char*) override {}
        void onShapeChanged(BrushShapeChangedInfo* info, tagEventSource) override
        {
            got.push_back({info->operationType, info->lineWidth, info->color, info->isUp, info->getUuid()});
        }
        void onSelectNothing() override {}
    } seen;
    test::ViewPage page(305);
    const struct {
        int op;
        bool up;
        float width;
        unsigned colour;
    } cases[] = {{1, false, 8, 0x11223344u}, {3, true, 8, 0x11223344u}, {4, true, 0, 0}};
    test::onRender([&] {
        page.view->setBrushShapeCallback(&seen);
        Shape shape(page.context());
        HandleValue<float> w{-1, 0.005f};
        HandleValue<unsigned int> c{-1, 0x11223344u};
        shape.updateWidth(w);
        shape.updateColor(c);
        for (const auto& k : cases) shape.onShapeChanged(k.op, k.up, "me");
        page.view->setBrushShapeCallback(nullptr);
    });
    ASSERT_EQ(seen.got.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(seen.got[i].op, cases[i].op);
        EXPECT_FLOAT_EQ(seen.got[i].width, cases[i].width) << cases[i].op;
        EXPECT_EQ(seen.got[i].colour, cases[i].colour) << cases[i].op;
        EXPECT_EQ(seen.got[i].up, cases[i].up) << cases[i].op;
        EXPECT_EQ(seen.got[i].uuid, "me");
    }
}

TEST(ShapeBase, UpdateShapeIdNamesTheAnchorsParts)
{
    test::Page page;
    auto rect = std::make_shared<RectShape>(page.context());
    rect->setMetaType(0);  // only the hidden corners: bottom-right (9) and top-left (5)
    rect->initAnchors();
    ASSERT_EQ(rect->getAnchors().size(), 2u);
    rect->updateShapeId("X");
    std::vector<std::string> ids;
    for (Anchor* a : rect->getAnchors()) ids.push_back(a->getShape()->getShapeId());
    EXPECT_EQ(ids, (std::vector<std::string>{"X_5", "X_9"}));
    ASSERT_NE(rect->findAnchor("X_9"), nullptr);
    EXPECT_EQ(rect->findAnchor("X_9")->getAnchorType(), ANCHOR_BOTTOM_RIGHT);
    // The part is owned by its anchor: found without taking ownership.
    EXPECT_EQ(rect->getAnchors()[1]->getShape()->findShape("X_9").use_count(), 0);
}

TEST(Frame, AnchorsPlaceTheFrame)
{
    test::Page page;
    RectShape r(page.context());
    r.moveAnchorTo(ANCHOR_BOTTOM_RIGHT, Point(200, 100));
    r.moveAnchorTo(ANCHOR_TOP_LEFT, Point(50, 40));
    Point a, b;
    r.getBounds(&a, &b);
    EXPECT_FLOAT_EQ(a.x, 50);
    EXPECT_FLOAT_EQ(a.y, 40);
    EXPECT_FLOAT_EQ(b.x, 200);
    EXPECT_FLOAT_EQ(b.y, 100);
    EXPECT_TRUE(r.hitTest(125, 70));
    EXPECT_FALSE(r.hitTest(50, 70));                     // the border is outside
    r.moveAnchorTo(ANCHOR_BOTTOM_RIGHT, Point(50, 40));  // onto the top-left: no change
    r.getBounds(&a, &b);
    EXPECT_FLOAT_EQ(b.x, 200);
}

TEST(Frame, RectangleInitKeepsOneUnitAndMirrors)
{
    struct Case {
        Point first, second, tl, br;
    } cases[] = {
        {{10, 10}, {10, 10}, {10, 10}, {11, 11}},
        {{100, 100}, {40, 160}, {100, 100}, {40, 160}},
    };
    for (const Case& c : cases) {
        test::Page page;
        RectShape r(page.context());
        r.init(c.first, c.second);
        const Point tl = r.getAnchorPoint(ANCHOR_TOP_LEFT), br = r.getAnchorPoint(ANCHOR_BOTTOM_RIGHT);
        EXPECT_NEAR(tl.x, c.tl.x, 1e-4);
        EXPECT_NEAR(tl.y, c.tl.y, 1e-4);
        EXPECT_NEAR(br.x, c.br.x, 1e-4);
        EXPECT_NEAR(br.y, c.br.y, 1e-4);
    }
}

TEST(Frame, ModifyRefusesShrinkingUnderTheMinimum)
{
    test::Page page;
    RectShape r(page.context());
    r.init(Point(0, 0), Point(100, 100));
    r.beforeModify(ANCHOR_BOTTOM_RIGHT);
    r.moveAnchorTo(ANCHOR_BOTTOM_RIGHT, Point(2, 100));
    EXPECT_FALSE(r.afterModify(ANCHOR_BOTTOM_RIGHT, false));
    EXPECT_NEAR(r.getAnchorPoint(ANCHOR_BOTTOM_RIGHT).x, 100, 1e-3);
    r.init(Point(0, 0), Point(2, 2));  // already under the minimum: may grow
    r.beforeModify(ANCHOR_BOTTOM_RIGHT);
    r.moveAnchorTo(ANCHOR_BOTTOM_RIGHT, Point(3, 3));
    EXPECT_TRUE(r.afterModify(ANCHOR_BOTTOM_RIGHT, false));
}

TEST(Frame, AnchorWidthAndHandleSquare)
{
    test::Page page;  // view 1000, canvas 1000: 32 canvas units
    RectShape r(page.context());
    EXPECT_FLOAT_EQ(r.getAnchorWidth(), 10);  // no anchors yet
    r.init(Point(0, 0), Point(100, 100));
    r.initAnchors();
    EXPECT_FLOAT_EQ(r.getAnchorWidth(), 32);
    Anchor* br = r.getAnchor(ANCHOR_BOTTOM_RIGHT);
    ASSERT_NE(br, nullptr);
    EXPECT_TRUE(br->hitTest(100, 100));
    EXPECT_FALSE(br->hitTest(116, 100));  // on the square's border
}

// Handles placed at one zoom and shown at another (a restored zoomed page, a selection after a zoom)
// are made again in their owner's place and turn, at the new size when the creation-scale switch is
// on; with it off they keep the size they were placed at.
TEST(Frame, HandlesSelectedAfterAZoomFollowTheirShape)
{
    struct Case {
        float degrees;
        bool perCreation;
        float side;  // canvas units at canvas scale 2
    };
    const Case cases[] = {{30, true, 16}, {90, true, 16}, {270, true, 16}, {30, false, 32}, {90, false, 32}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.degrees << " degrees, switch " << c.perCreation);
        test::ViewPage page;
        test::onRender([&] {
            page.view->getGlobalProperty()->widthRelativeToCreateScale = c.perCreation;
            RectShape r(page.context());
            r.init(Point(0, 0), Point(100, 100));
            r.initAnchors();
            r.rotate(c.degrees);
            r.updateAnchors();
            page.scene()->getCanvas()->postScale(2, 2);
            r.setSelected(true);
            for (Anchor* a : r.getAnchors()) {
                auto* square = static_cast<Shape2D*>(a->getShape());
                EXPECT_NEAR(square->getRotate(), c.degrees, 1e-3) << "anchor " << a->getAnchorType();
                EXPECT_NEAR(
                    (square->getAnchorPoint(1.0f, 0.0f) - square->getAnchorPoint(0.0f, 0.0f)).length(),
                    c.side, 1e-3);
                expectNear(a->getCenterPoint(), r.getAnchorPoint(a->getAnchorType()));
                // Near a corner of the turned square: a handle hit-tested at another turn misses it.
                Point in = a->getCenterPoint();
                in += turned(c.degrees, 0.4f * c.side, 0.4f * c.side);
                EXPECT_TRUE(a->hitTest(in.x, in.y)) << "anchor " << a->getAnchorType();
            }
        });
    }
}

// A dragged corner handle takes the shape's corner to the pointer, the opposite corner staying put,
// at any turn of the shape: right angles take their own branch of the frame's resize.
TEST(Frame, DraggedCornerHandleTakesTheCornerToThePointer)
{
    for (float degrees : {0.0f, 30.0f, 90.0f, 270.0f}) {
        SCOPED_TRACE(testing::Message() << degrees << " degrees");
        test::Page page;
        RectShape r(page.context());
        r.init(Point(0, 0), Point(100, 100));
        r.initAnchors();
        r.rotate(degrees);
        r.updateAnchors();
        const Point topLeft = r.getAnchorPoint(ANCHOR_TOP_LEFT);
        Point target = r.getAnchorPoint(ANCHOR_BOTTOM_RIGHT);
        target += turned(degrees, 10, 20);
        r.getAnchor(ANCHOR_BOTTOM_RIGHT)->moveTo(target, page.context());
        expectNear(r.getAnchorPoint(ANCHOR_BOTTOM_RIGHT), target);
        expectNear(r.getAnchorPoint(ANCHOR_TOP_LEFT), topLeft);
    }
}

// A page finds its shapes by id through an index; the answers are those of a scan from the top
// whatever happened to the shapes: renamed while on the page, two under one id, removed,
// taken out behind the page's back.
TEST(Shape, PageFindsShapesByIdAsAScanWould)
{
    test::Page page;
    Scene& scene = page.scene;
    auto make = [&](const char* id) {
        auto s = std::make_shared<Shape>(page.context());
        s->setShapeId(id);
        scene.addShape(s, true);
        return s;
    };
    auto a = make("a"), b = make("b");
    EXPECT_EQ(scene.findShape("a"), a);
    EXPECT_EQ(scene.findShape("x"), nullptr);
    b->setShapeId("renamed");  // on the page
    EXPECT_EQ(scene.findShape("b"), nullptr);
    EXPECT_EQ(scene.findShape("renamed"), b);
    auto upper = make("a");
    EXPECT_EQ(scene.findShape("a"), upper);
    scene.removeShape(upper);
    EXPECT_EQ(scene.findShape("a"), a);
    scene.removeShape(a);
    EXPECT_EQ(scene.findShape("a"), nullptr);
    auto c = make("c");
    EXPECT_EQ(scene.findShape("c"), c);
    scene.clean();
    EXPECT_EQ(scene.findShape("c"), nullptr);
    EXPECT_EQ(scene.findShape("renamed"), nullptr);
    auto d = make("d");
    EXPECT_EQ(scene.findShape("d"), d);
}
