/*
 * Tests what a user does with shapes on a page: selecting, hovering, dragging handles, grouping,
 * copying, clearing and restyling text. A small page helper puts shapes on one board and pushes
 * operations through its context, so that an undo or redo command then acts on real history. The
 * tests read positions, z order, parents and selection marks before and after those commands. Work
 * on shapes goes to the render thread through onRender, and results are read once it has returned.
 * Pushed operations are often also kept in a variable, because their results, such as the group or
 * the pasted shapes, are asked for later.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "BrushView.pb.h"
#include "Editing.h"
#include "../fakes/CursorWindow.h"
#include "brush2/biz/MouseMoveNotDownHitManager.h"
#include "brush2/callback/BrushMouseHitCallback.h"
#include "icore/RichEdit.h"
#include "icore/Window.h"
#include "brush2/operation/anchor/MoveAnchorOperation.h"
#include "brush2/shape/anchor/Anchor.h"
#include "brush2/operation/editing/ClipboardOperations.h"
#include "brush2/operation/editing/SelectionOperations.h"
#include "brush2/operation/shape/GroupOperations.h"
#include "brush2/operation/update/UpdateOperations.h"
#include "brush2/shape/DragShapes.h"
#include "brush2/shape/PageImages.h"
#include "brush2/shape/RectShape.h"
#include "brush2/shape/ShapeGroup.h"
#include "brush2/shape/TextShape.h"
#include "brush2/shape/factory/ShapeFactory.h"
#include "BrushShape.pb.h"

using namespace Brush2;
using test::onRender;

namespace {

using Shapes = std::vector<std::shared_ptr<Shape>>;

// One board; shapes are put on its page directly and operations pushed on the render thread.
struct Page {
    test::Pair pair{false};
    BrushContext* ctx() { return pair.localA(); }
    SelectionManager* sel() { return ctx()->getSelectionManager(); }
    // A negative z leaves the shape's z index to the page. The order on the page follows z, so
    // tests that depend on stacking pass their own values.
    std::shared_ptr<RectShape> rect(float x1, float y1, float x2, float y2, int z = -1)
    {
        std::shared_ptr<RectShape> r;
        onRender([&] {
            r = std::make_shared<RectShape>(ctx());
            r->init(Point(x1, y1), Point(x2, y2));
            // Tests that drag a handle fetch it from the shape with getAnchor, so the anchors are
            // set up before the shape is handed out.
            r->initAnchors();
            // Set before the shape joins the page, so it is put in its place by this value.
            if (z >= 0) r->setZIndex(z);
            ctx()->addShape(r, false);
        });
        return r;
    }
    // The operation is built inside the render task, right before it is pushed, and so starts from
    // the page and selection of that moment.
    void push(std::function<std::shared_ptr<Operation>()> make)
    {
        onRender([&] { ctx()->pushOperation(make()); });
    }
    // Undo and redo go in as tool commands, the way a user gives them, and not as calls on the
    // history.
    void undo() { pair.tool(1015); }
    void redo() { pair.tool(1016); }
    Shapes page() { return test::Pair::shapes(pair.a()); }
};

}  // namespace

TEST(SelectionManager, AddClearAndOtherUsersHold)
{
    Page p;
    auto r = p.rect(10, 10, 50, 50);
    onRender([&] {
        // The shape comes twice in one list and once more in the next call, yet is selected once.
        p.sel()->addSelectedShapes({r, r});
        p.sel()->addSelectedShapes({r});
        EXPECT_EQ(p.sel()->getSelected().size(), 1u);
        EXPECT_TRUE(r->isSelected());
        // Another participant on the page holds it too: clearing ours keeps the mark.
        BrushContext* other = p.ctx()->getScene()->addContext("peer");
        other->getSelectionManager()->addSelectedShapes({r});
        p.sel()->clearSelection(true);
        EXPECT_TRUE(r->isSelected());
        EXPECT_TRUE(p.sel()->getSelected().empty());
        // The peer was the last holder, so now the mark goes as well.
        other->getSelectionManager()->clearSelection(false);
        EXPECT_FALSE(r->isSelected());
        // Unselecting what is not ours changes nothing.
        r->setSelected(true);
        p.sel()->unselectedShapes(r, "uuid-A", true);
        EXPECT_TRUE(r->isSelected());
        // Taken off by hand, since no manager holds the shape and would do it.
        r->setSelected(false);
    });
}

TEST(SelectionManager, HitTestsPreferTheSelectionAndSkipBackgrounds)
{
    Page p;
    // Both shapes cover the same area, so just the z index and the selection decide which one is
    // hit: first the upper one, then the lower one once it is selected.
    auto below = p.rect(10, 10, 100, 100, 1000);
    auto above = p.rect(10, 10, 100, 100, 2000);
    onRender([&] {
        EXPECT_EQ(p.sel()->hitTest(50, 50), above);
        p.sel()->addSelectedShapes({below});
        EXPECT_EQ(p.sel()->hitTest(50, 50), below);
        EXPECT_EQ(p.sel()->selectedHitTest(500, 400), nullptr);
        auto bg = std::make_shared<BackgroundImageShape>(p.ctx());
        // The image covers 0 to 1000 by 0 to 500, so the point (500, 300) lies inside it and the
        // null result comes from skipping backgrounds, not from a miss.
        bg->init(Point(0, 0), Point(1000, 500), 0, 1, "", false, false);
        Shapes list{bg};
        EXPECT_EQ(p.sel()->hitTest(list, 500, 300), nullptr);
    });
}

TEST(SelectionManager, SnapshotAndShadows)
{
    Page p;
    auto r = p.rect(10, 10, 50, 50);
    auto other = p.rect(200, 200, 260, 260);
    onRender([&] {
        p.sel()->addSelectedShapes({r});
        p.sel()->startShadow();
        ASSERT_EQ(p.sel()->shadowCount(), 1u);
        // While its shadow stands in for it, the shape itself must not change.
        EXPECT_FALSE(r->getEnableChange());
        Shapes snap;
        p.sel()->saveSelectionTo(snap);
        // One selected shape gives two entries, and the first is its shadow. The shadow carries
        // the shape's id, so it can be matched to it.
        ASSERT_EQ(snap.size(), 2u);
        EXPECT_NE(dynamic_cast<ShadowShape2D*>(snap[0].get()), nullptr);
        EXPECT_EQ(snap[0]->getShapeId(), r->getShapeId());
        // Moves the shadow and not the shape; ending the shadow hands the move over, which takes
        // the left edge from 10 to 15.
        snap[0]->move(5, 0);
        p.sel()->endShadow();
        // A second end must do nothing. Were the move applied again, the edge would be at 20.
        p.sel()->endShadow();
        EXPECT_EQ(p.sel()->shadowCount(), 0u);
        EXPECT_TRUE(r->getEnableChange());
        Point a, b;
        r->getBounds(&a, &b);
        EXPECT_NEAR(a.x, 15, 1e-3);
        // The page still has just the two rectangles: shadows never stay on it.
        EXPECT_EQ(p.ctx()->getShapes().size(), 2u);

        BrushProto::SelectionManager out;
        p.sel()->serialize(out);
        ASSERT_EQ(out.shapeid_size(), 1);
        EXPECT_EQ(out.shapeid(0), r->getShapeId());
        // An id with no shape on the page is passed over when read back, so one shape ends up
        // selected, not two.
        out.add_shapeid("missing");
        p.sel()->clearSelection(false);
        p.sel()->deserialize(out);
        EXPECT_EQ(p.sel()->getSelected().size(), 1u);
        // Restoring an empty list unmarks every top-level shape, whoever selected it.
        other->setSelected(true);
        p.sel()->restoreSelectionFrom({});
        EXPECT_FALSE(other->isSelected());
        EXPECT_FALSE(r->isSelected());
    });
}

TEST(SelectionOperations, SelectUndoAndKeepInsideView)
{
    Page p;
    auto r = p.rect(10, 10, 100, 100);
    p.push([&] { return std::make_shared<SelectionOperation>(p.ctx(), r); });
    EXPECT_TRUE(r->isSelected());
    onRender([&] {
        BrushGlobalProperty* g = p.ctx()->getGlobalProperty();
        g->isShapeInsideTheView = true;
        g->moveShapeViewPadding = 4;
        // These operations are never pushed, just asked for the move they would make, so the shape
        // stays at 10 to 100 for all three.
        MoveSelectedShapesOperation move(p.ctx(), r, -200, 0);
        EXPECT_TRUE(move.makeSureShapeInsideView_ReturnShape4PointIsInsideView());
        // The move is cut so that 4 units stay in view: the right edge at 100 may go to 4 and no
        // further, which gives -96 instead of -200.
        EXPECT_NEAR(move.getDeltaX(), -96, 1e-3);
        MoveSelectedShapesOperation small(p.ctx(), r, -5, 0);
        small.makeSureShapeInsideView_ReturnShape4PointIsInsideView();
        // The right edge would end at 95, well inside the limit, so the move is left as asked.
        EXPECT_FLOAT_EQ(small.getDeltaX(), -5);
        // With the switch off the same long move passes uncut, and the answer is still true.
        g->isShapeInsideTheView = false;
        MoveSelectedShapesOperation free(p.ctx(), r, -200, 0);
        EXPECT_TRUE(free.makeSureShapeInsideView_ReturnShape4PointIsInsideView());
        EXPECT_FLOAT_EQ(free.getDeltaX(), -200);
    });
}

TEST(SelectionOperations, CornerDragKeepsProportionsAndUndoes)
{
    Page p;
    auto r = p.rect(100, 100, 200, 200);
    std::shared_ptr<MoveAnchorOperation> op;
    onRender([&] {
        p.sel()->addSelectedShapes({r});
        // As in a real drag, an empty group is pushed when it starts and the steps are appended as
        // they come. An appended step runs at once, and one undo takes back the whole group.
        auto group = std::make_shared<OperationGroup>(p.ctx(), std::vector<std::shared_ptr<Operation>>{});
        p.ctx()->pushOperation(group);
        op = std::make_shared<MoveAnchorOperation>(p.ctx(), r->getAnchor(9), Point(300, 260));
        // The group reverses undoable members only, so without this the undo below would leave the
        // shape enlarged.
        op->setUndoable(true);
        group->appendOperation(op);
        Point a, b;
        r->getBounds(&a, &b);
        EXPECT_NEAR(b.x - a.x, b.y - a.y, 0.5);  // projected on the diagonal
        // The point (300, 260) falls on the diagonal from (100, 100) at about (280, 280), as (300
        // + 260) / 2 is 280, so both sides grow alike to about 180.
        EXPECT_GT(b.x, 250);
    });
    p.undo();
    onRender([&] {
        Point a, b;
        r->getBounds(&a, &b);
        EXPECT_NEAR(b.x, 200, 0.5);
        EXPECT_NEAR(b.y, 200, 0.5);
    });
}

// A peer's drag arrives as frames: two corners and an angle per step. Undoing steps that turn
// the shape gives it back its frame, not a skewed one.
TEST(SelectionOperations, FramedStepsThatTurnUndoToTheFrameBefore)
{
    Page p;
    auto r = p.rect(100, 100, 200, 200);
    auto sender = p.rect(100, 100, 200, 200);  // turned as the peer's shape was
    onRender([&] {
        const float w = p.ctx()->getScene()->getCanvas()->getCanvasWidth(),
                    h = p.ctx()->getScene()->getCanvas()->getCanvasHeight();
        // Describes the sender's present shape under the id of r, so that applying the frame to
        // this page moves r. Corners are sent as fractions of the canvas, which is why they are
        // divided by its size, while the angle is sent as it is.
        auto frameOf = [&] {
            Point a, b;
            sender->getBounds(&a, &b);
            ShapeFrame f(r->getShapeId().c_str());
            f.setStartX(a.x / w);
            f.setStartY(a.y / h);
            f.setEndX(b.x / w);
            f.setEndY(b.y / h);
            f.setDegree(sender->getRotate());
            BVector<ShapeFrame> frames;
            frames.push_back(f);
            return frames;
        };
        std::shared_ptr<OperationGroup> group;
        // The first step comes with the group and runs on the push; the second is appended and
        // runs at once. Both are then undone together, the later one first.
        for (bool first : {true, false}) {
            sender->rotate(20);
            sender->updateAnchors();
            auto step = std::make_shared<MoveSelectedShapesOperation2>(p.ctx(), frameOf(), first);
            if (first) {
                group = std::make_shared<OperationGroup>(p.ctx(), step);
                p.ctx()->pushOperation(group);
            } else {
                group->appendOperation(step);
            }
        }
        // A frame holds the whole angle, not the change: the two frames say 20 and 40, and r ends
        // at 40. Adding them up would give 60.
        EXPECT_NEAR(r->getRotate(), 40, 1e-3);
    });
    p.undo();
    onRender([&] {
        Point a, b;
        r->getBounds(&a, &b);
        EXPECT_NEAR(r->getRotate(), 0, 1e-3);
        // The corners are checked as well as the angle, since a shape could be back at 0 degrees
        // and still be distorted.
        EXPECT_NEAR(a.x, 100, 1e-2);
        EXPECT_NEAR(a.y, 100, 1e-2);
        EXPECT_NEAR(b.x, 200, 1e-2);
        EXPECT_NEAR(b.y, 200, 1e-2);
    });
}

// Undo and redo of a turn by the rotation handle turn every selected shape by the angle of the
// drag and draw them again.
TEST(SelectionOperations, RotationUndoAndRedoTurnAndRedrawEveryShape)
{
    Page p;
    // Equal in size, so one drag turns both by the same angle and a single expected value serves
    // for the two.
    auto r1 = p.rect(100, 100, 200, 200), r2 = p.rect(300, 100, 400, 200);
    onRender([&] {
        p.sel()->addSelectedShapes({r1, r2});
        ASSERT_NE(r1->getAnchor(2), nullptr);
        const Point c = r1->getAnchor(2)->getCenterPoint();
        MoveAnchorOperation op(p.ctx(), r1->getAnchor(2), Point(c.x + 80, c.y + 50));
        // The operation is run by hand and is not in the history, so undo and redo below are
        // direct calls on it.
        op.reExec();
        const float turned = r1->getRotate();
        // Without a real turn the undo and redo checks would pass on shapes that never moved.
        ASSERT_GT(std::fabs(turned), 1.0f);
        struct Step {
            const char* name;
            bool undo;
            float angle;
        } steps[] = {{"undo", true, 0}, {"redo", false, turned}};
        for (const Step& s : steps) {
            // Drawing clears the rebuild mark, so finding it set afterwards proves that the step
            // itself asked for a new drawing.
            for (auto& r : {r1, r2}) r->onDraw();
            ASSERT_FALSE(r1->getNeedsRebuild());
            if (s.undo)
                op.unExec();
            else
                op.reExec();
            for (auto& r : {r1, r2}) {
                // Angles are compared within one turn: adding 360 first makes -30 and 330 the
                // same.
                EXPECT_NEAR(std::fmod(r->getRotate() + 360.0f, 360.0f), std::fmod(s.angle + 360.0f, 360.0f), 1e-3)
                    << s.name;
                EXPECT_TRUE(r->getNeedsRebuild()) << s.name;
            }
        }
    });
}

TEST(GroupOperations, GroupKeepsZOrderAndUndoes)
{
    Page p;
    // The z order, r1, r3, r2, differs from the order of creation, so an undo that put the shapes
    // back as they were made would be caught.
    auto r1 = p.rect(0, 0, 10, 10, 1000), r2 = p.rect(20, 0, 30, 10, 3000), r3 = p.rect(40, 0, 50, 10, 2000);
    auto r4 = p.rect(60, 0, 70, 10, 4000);
    onRender([&] { p.sel()->addSelectedShapes({r1, r2, r3}); });
    std::shared_ptr<GroupOperation> group;
    p.push([&] { return group = std::make_shared<GroupOperation>(p.ctx()); });
    ASSERT_TRUE(group->getGroup());
    // The group takes the highest z of its members, 3000 from r2, and so stays below r4 at 4000.
    EXPECT_EQ(group->getGroup()->getZIndex(), 3000);
    EXPECT_EQ(p.page().size(), 2u);
    EXPECT_EQ(p.pair.selected(p.ctx()), Shapes{group->getGroup()});
    // Undo, redo and undo again, so that the second undo also has to work on what the redo
    // rebuilt.
    p.undo();
    p.redo();
    p.undo();
    EXPECT_EQ(p.page(), (Shapes{r1, r3, r2, r4}));
    EXPECT_EQ(r1->getZIndex(), 1000);
    EXPECT_EQ(r2->getZIndex(), 3000);
    EXPECT_EQ(p.pair.selected(p.ctx()).size(), 3u);

    // Ungrouping two groups and a plain shape selects the children of both groups only.
    p.redo();
    // The undo further down must bring back this very group, and not a new one, with the
    // children's parent pointing to it.
    auto g1 = group->getGroup();
    // Back in the group, the children have it as their parent again.
    EXPECT_EQ(r1->getParent(), g1.get());
    onRender([&] { p.sel()->addSelectedShapes({r4}); });
    p.push([&] { return std::make_shared<UnGroupOperation>(p.ctx()); });
    EXPECT_EQ(p.page().size(), 4u);
    // A plain shape has nothing to ungroup and merely loses its selection; the three children are
    // selected instead.
    EXPECT_FALSE(r4->isSelected());
    EXPECT_EQ(p.pair.selected(p.ctx()).size(), 3u);
    p.undo();
    EXPECT_EQ(p.page(), (Shapes{g1, r4}));
    EXPECT_EQ(r2->getParent(), g1.get());
}

// A group read from a record (a snapshot, a peer's page) ungroups with its children where they
// stood in it, as one made here does: not at z index 0, under everything on the page.
TEST(GroupOperations, GroupFromARecordUngroupsInPlace)
{
    Page p;
    // Lies below both children, at 1500 against 2000 and 3000. Children that came back with z
    // index 0 would be sorted in front of it and the page order would differ.
    auto low = p.rect(0, 0, 10, 10, 1500);
    auto k1 = p.rect(20, 0, 30, 10, 2000), k2 = p.rect(40, 0, 50, 10, 3000);
    BrushProto::Shape rec;
    onRender([&] {
        // The two leave the page first, so that after this the record is the source from which
        // they can come back.
        p.ctx()->removeShape(k1);
        p.ctx()->removeShape(k2);
        auto made = std::make_shared<ShapeGroup>(p.ctx());
        Shapes kids{k1, k2};
        made->init(kids);
        made->setZIndex(3000);
        made->serialize(rec);
    });
    std::shared_ptr<Shape> group;
    onRender([&] {
        // Builds a new group with new children from the record, so the checks use the objects
        // found in it and not k1 and k2.
        group = ShapeFactory::getInstance().getShape(p.ctx(), rec);
        p.ctx()->addShape(group, false);
        p.sel()->addSelectedShapes({group});
    });
    ASSERT_EQ(group->getChildCount(), 2);
    // Taken while the children are still in the group, to recognise them on the page afterwards.
    const Shapes kids = group->getChildShapes();
    p.push([&] { return std::make_shared<UnGroupOperation>(p.ctx()); });
    EXPECT_EQ(p.page(), (Shapes{low, kids[0], kids[1]}));
    EXPECT_EQ(kids[0]->getZIndex(), 2000);
    EXPECT_EQ(kids[1]->getZIndex(), 3000);
    p.undo();
    EXPECT_EQ(p.page(), (Shapes{low, group}));
    p.redo();
    EXPECT_EQ(kids[1]->getZIndex(), 3000);
}

TEST(GroupOperations, ClearSparesBackgroundsAndUndoes)
{
    Page p;
    auto r1 = p.rect(0, 0, 10, 10), r2 = p.rect(20, 0, 30, 10);
    std::shared_ptr<BackgroundImageShape> bg;
    onRender([&] {
        bg = std::make_shared<BackgroundImageShape>(p.ctx());
        // An image over the whole area, added last, so that it would be easy to remove along with
        // the rest.
        bg->init(Point(0, 0), Point(1000, 500), 0, 1, "", false, false);
        p.ctx()->addShape(bg, false);
        p.sel()->addSelectedShapes({r1});
    });
    p.push([&] { return std::make_shared<ClearOperation>(p.ctx(), true); });
    EXPECT_EQ(p.page(), Shapes{bg});
    p.undo();
    EXPECT_EQ(p.page().size(), 3u);
    // The shape was selected when it was cleared; it comes back without the mark.
    EXPECT_FALSE(r1->isSelected());
    // Clearing the basic shapes is not undone.
    p.push([&] { return std::make_shared<ClearBasicShapeOperation>(p.ctx()); });
    EXPECT_TRUE(p.page().empty());
    // The first clear has already been undone and this one left no step, so there is nothing to
    // take back and the page stays empty.
    p.undo();
    EXPECT_TRUE(p.page().empty());
}

TEST(ClipboardOperations, CopyPasteCutAndDelete)
{
    Page p;
    auto r = p.rect(100, 100, 200, 200);
    onRender([&] { p.sel()->addSelectedShapes({r}); });
    // Two pastes follow one copy, to see whether the clipboard survives a paste and where the
    // second copy lands.
    p.push([&] { return std::make_shared<CopyOperation>(p.ctx()); });
    std::shared_ptr<PasteOperation> first, second;
    p.push([&] { return first = std::make_shared<PasteOperation>(p.ctx()); });
    p.push([&] { return second = std::make_shared<PasteOperation>(p.ctx()); });
    ASSERT_EQ(first->getPastedShapes().size(), 1u);
    onRender([&] {
        Point a, b, c, d;
        first->getPastedShapes()[0]->getBounds(&a, &b);
        second->getPastedShapes()[0]->getBounds(&c, &d);
        EXPECT_NEAR(a.x, 100.1f, 1e-3);
        // Both copies sit 0.1 to the right of the original at 100: the offset is taken from the
        // copied shape and does not add up from paste to paste.
        EXPECT_NEAR(c.x, 100.1f, 1e-3);
    });
    // A paste moves the selection to its own copy, and undoing it gives the selection back to the
    // copy before.
    EXPECT_EQ(p.pair.selected(p.ctx()), second->getPastedShapes());
    EXPECT_EQ(p.page().size(), 3u);
    p.undo();
    EXPECT_EQ(p.pair.selected(p.ctx()), first->getPastedShapes());

    // Cut, undo: back and selected; the clipboard is empty so a paste adds nothing.
    p.push([&] { return std::make_shared<CutOperation>(p.ctx()); });
    EXPECT_EQ(p.page().size(), 1u);
    p.undo();
    EXPECT_EQ(p.page().size(), 2u);
    p.push([&] { return std::make_shared<PasteOperation>(p.ctx()); });
    EXPECT_EQ(p.page().size(), 2u);

    // Delete, undo: the shapes come back unselected.
    onRender([&] { p.sel()->restoreSelectionFrom({r}); });
    p.push([&] { return std::make_shared<DeleteOperation>(p.ctx()); });
    EXPECT_EQ(p.page().size(), 1u);
    p.undo();
    EXPECT_EQ(p.page().size(), 2u);
}

// A lassoed pair is one combination; its paste puts copies of both shapes on the page beside
// the copied frame. Undo takes every copy away and gives the lasso back; redo returns them.
TEST(ClipboardOperations, PasteOfAMultipleSelectionUndoesWhole)
{
    Page p;
    // The returned shapes are not kept, because the lasso finds them by position.
    p.rect(100, 100, 150, 150);
    p.rect(200, 100, 250, 150);
    p.pair.tool(1001, 1);
    // The path goes round 50 to 300 by 50 to 200 and so encloses both rectangles.
    p.pair.drag({{50, 50}, {300, 50}, {300, 200}, {50, 200}, {50, 60}, {50, 60}});
    const Shapes lassoed = p.pair.selected(p.ctx());
    // The selection holds the combination and not the two shapes in it.
    ASSERT_EQ(lassoed.size(), 1u);
    ASSERT_EQ(lassoed[0]->getShapeType(), 1012);
    const Shapes before = p.page();
    p.push([&] { return std::make_shared<CopyOperation>(p.ctx()); });
    p.push([&] { return std::make_shared<PasteOperation>(p.ctx()); });
    const Shapes pasted = p.page();
    ASSERT_EQ(pasted.size(), 5u);  // both shapes, their two copies and the copied frame
    p.undo();
    EXPECT_EQ(p.page(), before);
    EXPECT_EQ(p.pair.selected(p.ctx()), lassoed);
    p.redo();
    Shapes again = p.page();
    // Compared as sets, because the order may differ after a redo. The pointers must match, so
    // redo has to return the same copies and not make new ones.
    EXPECT_EQ(std::set<std::shared_ptr<Shape>>(again.begin(), again.end()),
              std::set<std::shared_ptr<Shape>>(pasted.begin(), pasted.end()));
}

TEST(UpdateOperations, TextStyleUndoTakesTheFirstRun)
{
    Page p;
    std::shared_ptr<TextShape> text;
    onRender([&] {
        text = std::make_shared<TextShape>(p.ctx());
        text->init(Point(10, 10));
        gfx::TextMarker* m = text->getTextMarkerPtr();
        const short ab[] = {'a', 'b'};
        m->text = gfx::B16String(ab, 2);
        gfx::TextStyleField a, b;
        // Start and end are both part of the run: 0 to 0 covers the a, and 1 to 1 covers the b.
        a.start = a.end = 0;
        a.markup.fontSizeF = 0.02f;
        b.start = b.end = 1;
        b.markup.bold = true;
        b.markup.fontSizeF = 0.03f;
        // Leaves exactly the two runs below, whatever init has put there.
        m->styles.clear();
        m->styles.push_back(a);
        m->styles.push_back(b);
        p.ctx()->addShape(text, false);
    });
    // Collects one value per run. The getter decides the element type, so the same helper serves
    // for flags, sizes and lists of colours.
    auto runs = [&](auto get) {
        std::vector<decltype(get(gfx::Markup{}))> out;
        onRender([&] {
            for (int i = 0; i < text->getTextMarkerPtr()->styles.size(); ++i)
                out.push_back(get(text->getTextMarkerPtr()->styles.at(static_cast<unsigned>(i)).markup));
        });
        return out;
    };
    auto bold = [](const gfx::Markup& m) { return m.bold; };
    auto size = [](const gfx::Markup& m) { return m.fontSizeF; };
    // Flags and colours travel in the integer argument and a font size in the float one; the other
    // is left at 0.
    p.push([&] { return std::make_shared<UpdateTextShapeOperation>(p.ctx(), text, UPDATE_FONT_BOLD, 1, 0.f); });
    EXPECT_EQ(runs(bold), (std::vector<bool>{true, true}));
    p.undo();
    // The undo gives all runs the value of the first, so the second run, bold before the change,
    // ends up not bold.
    EXPECT_EQ(runs(bold), (std::vector<bool>{false, false}));
    p.push([&] { return std::make_shared<UpdateTextShapeOperation>(p.ctx(), text, UPDATE_FONT_SIZE, 0, 0.05f); });
    EXPECT_EQ(runs(size), (std::vector<float>{0.05f, 0.05f}));
    p.undo();
    // Again the first run decides: 0.02 for both, although the second began at 0.03.
    EXPECT_EQ(runs(size), (std::vector<float>{0.02f, 0.02f}));

    // A colour reaches the lines of every run; underlining takes each run's font colour.
    auto lineColours = [](const gfx::Markup& m) {
        return std::vector<int>{m.fontColor, m.underlineColor, m.overlineColor, m.strikethroughColor};
    };
    p.push([&] { return std::make_shared<UpdateTextShapeOperation>(p.ctx(), text, UPDATE_FONT_COLOR, 0x112233, 0.f); });
    const std::vector<int> blue(4, 0x112233);
    EXPECT_EQ(runs(lineColours), (std::vector<std::vector<int>>{blue, blue}));
    // Changed directly and not by an operation, so that the runs have different font colours
    // before the underlining.
    onRender([&] { text->getTextMarkerPtr()->styles.at(1).markup.fontColor = 0x445566; });
    p.push([&] { return std::make_shared<UpdateTextShapeOperation>(p.ctx(), text, UPDATE_FONT_UNDERLINE, 1, 0.f); });
    auto underline = [](const gfx::Markup& m) { return std::make_pair(m.underline, m.underlineColor); };
    EXPECT_EQ(runs(underline), (std::vector<std::pair<bool, int>>{{true, 0x112233}, {true, 0x445566}}));
}

// The hovered shape: the topmost hit, never one another participant holds; one mark at a time.
TEST(MouseHover, OneMarkedShapeAndOthersSelectionsSkipped)
{
    Page p;
    // The two overlap from 30 to 50, so (40, 40) hits both, with b on top, while (70, 70) lies in
    // b alone.
    auto a = p.rect(10, 10, 50, 50), b = p.rect(30, 30, 80, 80);
    onRender([&] {
        MouseMoveNotDownHitManager* hover = p.ctx()->getMouseMoveNotDownHitManager();
        const Shapes page = p.ctx()->getRootShape()->getChildShapes();
        EXPECT_EQ(hover->hitTest(page, 40, 40), b);
        BrushContext* other = p.ctx()->getScene()->addContext("someone-else");
        other->getSelectionManager()->addSelectedShapes({b});
        EXPECT_EQ(hover->hitTest(page, 40, 40), a);  // b is held by someone else
        // Only b is at this point, and skipping it leaves nothing to hover over.
        EXPECT_EQ(hover->hitTest(page, 70, 70), nullptr);
        EXPECT_EQ(hover->hitTest({}, 40, 40), nullptr);
        other->getSelectionManager()->clearSelection(false);

        hover->addShape(a);
        // Replaces a as the hovered shape, and the mark moves from a to b.
        hover->addShape(b);
        EXPECT_FALSE(a->getMouseIn());
        EXPECT_TRUE(b->getMouseIn());
        EXPECT_EQ(hover->getHitShapes(), Shapes{b});
        hover->removeShape(b);  // the mark goes, the entry stays
        EXPECT_FALSE(b->getMouseIn());
        // As b is still the entry, adding it again changes nothing and the mark stays off.
        hover->addShape(b);
        EXPECT_FALSE(b->getMouseIn());
        EXPECT_EQ(hover->getHitShapes(), Shapes{b});
        // A null shape must be accepted.
        hover->addShape(nullptr);
        hover->clearHitShape();
        EXPECT_TRUE(hover->getHitShapes().empty());
    });
}

// Handle cursors follow the handle's direction on screen.
TEST(MouseHover, HandleCursorsFollowTheirDirection)
{
    Page p;
    test::CursorWindow window;
    p.pair.a().bindWindow(&window);
    BrushMouseHitCallback* cb = p.pair.a().getBrushMouseHitCallback();
    ASSERT_NE(cb, nullptr);
    Draw2d::Matrix plain, turned, mirrored;
    // A turn of 45 degrees moves each handle on by one place: handle 8 then gets the cursor that 9
    // has on an upright shape, and 6 gets that of 7.
    turned.postRotate(45);
    // Mirroring swaps left and right, so handle 5 gets the cursor that 7 has otherwise.
    mirrored.postScale(-1, 1);
    struct Case {
        const Draw2d::Matrix* m;
        int anchor, cursor;
    } cases[] = {
        {&plain, 4, 2},   {&plain, 8, 2},  {&plain, 6, 4},    {&plain, 10, 4},  {&plain, 5, 3},
        {&plain, 7, 1},   {&plain, 9, 3},  {&plain, 11, 1},   {&turned, 8, 3},  {&turned, 6, 1},
        {&mirrored, 5, 1}, {&plain, 12, 2}, {&plain, 2, 7},
    };
    onRender([&] {
        EXPECT_TRUE(cb->enable());
        for (const Case& c : cases) {
            // Emptied for every case, so the comparison also proves that one call sets the cursor
            // exactly once.
            window.set.clear();
            cb->mouseInsideAnchor(c.anchor, c.m, 0, 1);
            EXPECT_EQ(window.set, std::vector<int>{c.cursor}) << "anchor " << c.anchor;
        }
        window.set.clear();
        cb->mouseMoveAnchor(2);
        cb->mouseMoveAnchor(9);
        cb->mouseInsideShape(true);
        cb->mouseInsideShape(false);
        cb->mouseMoveShape();
        cb->mouseOutsideShape();
        cb->mouseInLineShape();
        // One cursor per call, in the order of the calls; dragging a handle has cursors of its
        // own, 8 for handle 2 and 5 for handle 9, unlike the 7 and 3 of hovering.
        EXPECT_EQ(window.set, (std::vector<int>{8, 5, 9, 10, 6, 0, 11}));
        window.cursors = false;
        // Whether feedback is given depends on the window, and it is asked anew at each call.
        EXPECT_FALSE(cb->enable());
    });
    // The window is declared after the page and is destroyed before it, so the view must let go of
    // it first.
    p.pair.a().unbindWindow();
}

// The selection tool's hover: over a shape the open hand and its mark, off it the arrow; over a
// handle of the selection its resize cursor and no mark.
TEST(MouseHover, SelectionToolHoverFeedback)
{
    Page p;
    test::CursorWindow window;
    p.pair.a().bindWindow(&window);
    auto r = p.rect(100, 100, 200, 200);
    p.pair.tool(1001);
    p.pair.motion(2004, 150, 150, -1);
    // The whole list is compared, so entering the shape sets the cursor once and nothing before it
    // did.
    EXPECT_EQ(window.set, std::vector<int>{9});
    onRender([&] { EXPECT_TRUE(r->getMouseIn()); });
    p.pair.motion(2004, 400, 400, -1);
    EXPECT_EQ(window.set.back(), 0);
    onRender([&] {
        EXPECT_FALSE(r->getMouseIn());
        // A handle counts for the hover only when its shape is selected, so this has to come
        // before the move onto it.
        p.sel()->addSelectedShapes({r});
    });
    Point right;
    onRender([&] { right = r->getAnchorPoint(ANCHOR_RIGHT); });
    p.pair.motion(2004, right.x, right.y, -1);
    EXPECT_EQ(window.set.back(), 2);
    window.cursors = false;  // a window that keeps its cursor gets no feedback
    const size_t before = window.set.size();
    // The same move gave the open hand earlier; now the window refuses cursors and the list must
    // not grow.
    p.pair.motion(2004, 150, 150, -1);
    EXPECT_EQ(window.set.size(), before);
    p.pair.a().unbindWindow();
}

// Shapes of other sizes turn by other angles for one move of the rotation handle: undo turns
// each back by its own angle and redo turns it again by it, also when the drag turned the
// preview's shadows and the shapes took their turn when the preview ended.
TEST(SelectionOperations, RotationOfUnlikeShapesUndoesEachByItsOwnTurn)
{
    for (bool preview : {false, true}) {
        SCOPED_TRACE(preview ? "with the preview" : "without the preview");
        Page p;
        // One is square and the other long and flat, so the same move of the handle turns them by
        // different angles.
        auto r1 = p.rect(100, 100, 200, 200), r2 = p.rect(300, 100, 700, 150);
        onRender([&] {
            p.sel()->addSelectedShapes({r1, r2});
            // Has to come before the selection is saved, so that the first saved entry is the
            // shadow and the drag takes hold of its handle.
            if (preview) p.sel()->startShadow();
            // Holds shared pointers, so the shape or shadow that owns the handle lives on through
            // the undo and redo after the preview has ended.
            SelectionManager::Shapes moving;
            p.sel()->saveSelectionTo(moving);
            Anchor* handle = moving.front()->getAnchor(2);  // r1's, or its shadow's
            ASSERT_NE(handle, nullptr);
            const Point c = handle->getCenterPoint();
            MoveAnchorOperation op(p.ctx(), handle, Point(c.x + 80, c.y + 50));
            op.reExec();
            // With the preview the drag has turned just the shadows, and the shapes receive their
            // turn here, so their angles are read after this.
            if (preview) p.sel()->endShadow();
            const float turned1 = r1->getRotate(), turned2 = r2->getRotate();
            // If both had turned alike, undoing each by the angle of the other would go unnoticed.
            ASSERT_GT(std::fabs(turned1 - turned2), 1.0f);
            auto expectAt = [](const std::shared_ptr<RectShape>& r, float angle) {
                // Compared within one turn; adding 720 keeps the sum positive even for an angle
                // more than a full turn below zero.
                EXPECT_NEAR(std::fmod(r->getRotate() + 720.0f, 360.0f), std::fmod(angle + 720.0f, 360.0f), 1e-3);
            };
            // The operation began on the shadows in the preview case, yet its undo has to turn the
            // shapes themselves.
            op.unExec();
            expectAt(r1, 0);
            expectAt(r2, 0);
            op.reExec();
            expectAt(r1, turned1);
            expectAt(r2, turned2);
        });
    }
}
