#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ShapeFixture.h"
#include "ViewFixture.h"
#include "BrushShape.pb.h"
#include "brush2/property/BrushProperty.h"
#include "brush2/shape/DragShapes.h"
#include "brush2/shape/EffectLines.h"
#include "brush2/shape/RectShape.h"
#include "brush2/shape/SvgLineShape.h"
#include "brush2/shape/factory/ShapeFactory.h"
#include "brush2/shape/StrokeShapes.h"
#include "graphics/BrushGraphicsBuilder.h"
#include "graphics/effects/path/PathEffects.h"
#include "graphics/engine/gfx/Shape2d.h"
#include "graphics/engine/gfx/World.h"

using namespace Brush2;
using Calls = std::vector<std::string>;

namespace {

void frame(Shape& s)
{
    s.beforeDraw();
    s.draw();
    s.afterDraw();
}

// The calls on effects whose names start with the prefix.
Calls only(const Calls& calls, const std::string& prefix)
{
    Calls out;
    for (const std::string& c : calls)
        if (c.rfind(prefix, 0) == 0) out.push_back(c);
    return out;
}

}  // namespace

// Each frame hands only the new points over, in view pixels; a rebuild replays them all.
TEST(Drawing, StrokeHandsOverOnlyNewPoints)
{
    test::ViewPage page;
    test::onRender([&] {
        auto line = std::make_shared<LineShape>(page.context());
        line->init(5, HandleValue<float>{-1, 0.002f}, HandleValue<unsigned int>{-1, 0xff0000ffu}, 1);
        line->moveTo(PointF{100, 50, 0});
        line->moveTo(PointF{110, 60, 8});
        EXPECT_EQ(page.log.made, 0);  // nothing is made before the first draw
        page.log.take();
        frame(*line);
        Calls first = page.log.take();
        ASSERT_GE(first.size(), 3u);
        EXPECT_EQ(first[first.size() - 2], "path.moveTo(100,50,w=2)");
        EXPECT_EQ(first.back(), "path.quadTo(110,60,end=0,w=2)");
        line->moveTo(PointF{120, 55, 8});
        frame(*line);
        EXPECT_EQ(page.log.take(), (Calls{"path.quadTo(120,55,end=0,w=2)"}));
        frame(*line);
        EXPECT_TRUE(page.log.take().empty());  // nothing new: nothing handed over
        line->rebuild();
        frame(*line);
        Calls replay = page.log.take();
        EXPECT_EQ(std::count_if(replay.begin(), replay.end(),
                                [](const std::string& c) { return c.rfind("path.quadTo", 0) == 0; }),
                  2);
    });
}

// A finished stroke holds only its own points and the effects it draws with: the frame's effects
// come with the first frame shown (pointer over it), which draws the outline; a rectangle, which
// fills through them, has them from its first draw.
TEST(Drawing, AStrokeMakesItsFrameEffectsWhenTheFrameShows)
{
    test::ViewPage page;
    test::onRender([&] {
        auto line = std::make_shared<PenLineShape>(page.context());
        line->init(5, HandleValue<float>{-1, 0.002f}, HandleValue<unsigned int>{-1, 0xff0000ffu}, 1);
        for (int i = 0; i < 20; ++i) line->moveTo(PointF{100.0f + 3.0f * i, 50.0f + (i % 3), 8});
        line->up(PointF{170, 52, 8});
        frame(*line);
        EXPECT_EQ(line->getPoints()->capacity(), line->getPoints()->size());
        EXPECT_EQ(line->getPointsWidth()->size(), line->getPoints()->size());
        EXPECT_EQ(page.log.made, 1);  // the stroke's own effects only
        EXPECT_EQ(line->getPathEffects(), nullptr);
        page.log.take();
        line->setMouseIn(true);
        frame(*line);
        EXPECT_EQ(page.log.made, 2);
        ASSERT_NE(line->getPathEffects(), nullptr);
        EXPECT_EQ(only(page.log.take(), "path.line(").size(), 4u);  // the outline's four sides

        const int before = page.log.made;
        auto rect = std::make_shared<RectShape>(page.context());
        rect->init(Point(10, 10), Point(60, 40));
        rect->rebuild();
        frame(*rect);
        EXPECT_EQ(page.log.made, before + 1);
        EXPECT_NE(rect->getPathEffects(), nullptr);
    });
}

// The pen pauses at its last point and lifts there: the up brings no new point, yet the stroke
// must end at the pen as the peer's copy does, which gets that point only with the up.
TEST(Drawing, AStrokeHeldAtItsLastPointEndsThereAsThePeersCopyDoes)
{
    auto* real = new effects::BrushGraphicsBuilder();  // real geometry in an unbound world; the view's
    test::ViewPage page;
    test::onRender([&] {
        page.view->setGraphicsBuilder(real);
        const PointF points[] = {{100, 50, 0}, {120, 52, 8}, {140, 55, 8}, {160, 55, 8}};
        auto stroke = [&] {
            auto line = std::make_shared<LineShape>(page.context());
            line->init(5, HandleValue<float>{-1, 0.004f}, HandleValue<unsigned int>{-1, 0xff0000ffu}, 1);
            return line;
        };
        auto vertices = [&](LineShape& line) {
            auto* path = static_cast<effects::PathEffects*>(line.getLineEffects());
            gfx::Shape2dComp* c =
                static_cast<gfx::World*>(real->getWorld())->getDB()->getShape2dTable()->comp(path->getEntity());
            std::vector<float> xy;
            for (int i = 0; c && i < c->getVertexCount(); ++i) {
                xy.push_back(c->getVertex()->getData()[i].x);
                xy.push_back(c->getVertex()->getData()[i].y);
            }
            return xy;
        };
        auto local = stroke();
        for (const PointF& p : points) local->moveTo(p);
        frame(*local);  // the held pen: its last point drawn as a middle one
        local->up(points[3]);
        frame(*local);

        auto peer = stroke();
        for (int i = 0; i < 3; ++i) peer->moveTo(points[i]);
        peer->up(points[3]);
        frame(*peer);

        const std::vector<float> mine = vertices(*local), theirs = vertices(*peer);
        ASSERT_FALSE(theirs.empty());
        EXPECT_EQ(mine, theirs);
        float reach = 0;
        for (size_t i = 0; i < mine.size(); i += 2) reach = std::max(reach, mine[i]);
        EXPECT_GT(reach, 160.0f);  // the cap reaches past the pen; canvas and view are one scale
        local.reset();
        peer.reset();
    });
}

// The view owns its builders: one replaced by another, or by none, stays while the view lives
// (its shapes may still hold what it made); installing one again takes it back without owning it
// twice; all go with the view.
TEST(Drawing, AReplacedBuilderStaysUntilTheViewGoes)
{
    struct Counted : test::RecordingBuilder {
        Counted(test::CallLog& log, int& alive) : RecordingBuilder(log), alive(alive) { ++alive; }
        ~Counted() override { --alive; }
        int& alive;
    };
    test::CallLog log;
    int alive = 0;
    {
        test::ViewPage page;
        test::onRender([&] {
            auto* first = new Counted(log, alive);
            page.view->setGraphicsBuilder(first);
            page.view->setGraphicsBuilder(first);
            EXPECT_EQ(alive, 1);
            page.view->setGraphicsBuilder(new Counted(log, alive));
            EXPECT_EQ(alive, 2);
            page.view->setGraphicsBuilder(nullptr);
            EXPECT_EQ(alive, 2);
            page.view->setGraphicsBuilder(first);
            page.view->setGraphicsBuilder(new Counted(log, alive));
        });
        EXPECT_EQ(alive, 3);
    }
    EXPECT_EQ(alive, 0);
}

// A stroke drawn over one builder's world is still on the page when another builder comes: the
// page's end releases its path in the world it was made in.
TEST(Drawing, AStrokeOutlivesTheBuilderItWasDrawnWith)
{
    test::ViewPage page;
    test::onRender([&] {
        page.view->setGraphicsBuilder(new effects::BrushGraphicsBuilder());
        auto line = std::make_shared<LineShape>(page.context());
        line->init(5, HandleValue<float>{-1, 0.004f}, HandleValue<unsigned int>{-1, 0xff0000ffu}, 1);
        const PointF points[] = {{100, 50, 0}, {120, 52, 8}, {140, 55, 8}};
        for (const PointF& p : points) line->moveTo(p);
        line->up(points[2]);
        frame(*line);
        page.context()->addShape(line, true);
        page.view->setGraphicsBuilder(new effects::BrushGraphicsBuilder());
        EXPECT_NE(line->getLineEffects(), nullptr);
    });
}

// Installing a builder again lets the screenshot object of the previous one go.
TEST(Drawing, ReplacingTheBuilderLetsTheOldScreenshotGo)
{
    const int before = test::RecordingShot::alive();
    {
        test::ViewPage page;
        test::onRender([&] {
            page.view->setGraphicsBuilder(page.builder);
            page.view->setGraphicsBuilder(page.builder);
        });
        EXPECT_EQ(test::RecordingShot::alive(), before + 1);
    }
    EXPECT_EQ(test::RecordingShot::alive(), before);
}

TEST(Drawing, EffectBrushesGetTheTouchStream)
{
    test::ViewPage page;
    test::onRender([&] {
        auto art = std::make_shared<ArtLineShape>(page.context());
        art->setLineType(3);
        art->moveTo(PointF{10, 10, 0});
        art->moveTo(PointF{20, 10, 5});
        art->up(PointF{30, 10, 5});
        page.log.take();
        frame(*art);
        EXPECT_EQ(only(page.log.take(), "art."),
                  (Calls{"art.mode(2)", "art.before", "art.down(10,10)", "art.move(20,10)", "art.up(30,10)",
                         "art.after", "art.draw"}));
        auto smile = std::make_shared<SmileShape>(page.context());
        frame(*smile);
        EXPECT_TRUE(only(page.log.take(), "smile").empty());  // no point yet: no effect
        smile->moveTo(PointF{1, 2, 0});
        frame(*smile);
        Calls s = page.log.take();
        EXPECT_EQ(s.back(), "smile.down(1,2)");
        auto dazzling = std::make_shared<DazzlingLineShape>(page.context());
        dazzling->init(1, 2, true);
        dazzling->moveTo(PointF{5, 5, 0});
        frame(*dazzling);
        Calls d = page.log.take();
        EXPECT_NE(std::find(d.begin(), d.end(), "new dazzling(star=1)"), d.end());
        dazzling->rebuild();
        dazzling->moveTo(PointF{6, 5, 0});
        frame(*dazzling);
        d = page.log.take();
        EXPECT_NE(std::find(d.begin(), d.end(), "new dazzling(star=0)"), d.end());  // the trail was one-shot
        EXPECT_EQ(std::count_if(d.begin(), d.end(),
                                [](const std::string& c) {
                                    return c.rfind("dazzling.", 0) == 0 &&
                                           c.find("delete") == std::string::npos;
                                }),
                  2);
    });
}

// Lifted where it stopped: the up brings no new point, yet the brush or effect must finish the
// stroke (an art pen its last piece, end and settling; an effect its path and particles).
TEST(Drawing, BrushStrokesLiftedWhereTheyStoppedEndThere)
{
    test::ViewPage page;
    test::onRender([&] {
        struct Case {
            const char* name;
            std::shared_ptr<LineShape> line;
            Calls expected;  // the brush's calls once the stroke is lifted
        };
        auto art = std::make_shared<ArtLineShape>(page.context());
        auto dazzling = std::make_shared<DazzlingLineShape>(page.context());
        dazzling->init(1, 2, false);
        auto magic = std::make_shared<MagicLineShape>(page.context());
        magic->init(PointF{10, 10, 0}, 3, 4, false);
        const Case cases[] = {
            // The art pen has no way back: it is given the whole stroke again, ending there.
            {"art.", art,
             {"art.delete", "art.mode(4)", "art.before", "art.down(10,10)", "art.up(20,10)", "art.after",
              "art.draw"}},
            {"dazzling.", dazzling, {"dazzling.up(20,10)"}},
            {"smile.", std::make_shared<SmileShape>(page.context()), {"smile.up(20,10)"}},
            {"magic.", magic, {"magic.up(20,10)"}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            if (c.line->getPoints()->empty()) c.line->moveTo(PointF{10, 10, 0});
            c.line->moveTo(PointF{20, 10, 5});
            frame(*c.line);
            page.log.take();
            c.line->up(PointF{20, 10, 5});
            frame(*c.line);
            EXPECT_EQ(only(page.log.take(), c.name), c.expected);
            frame(*c.line);  // finished once: nothing more
            EXPECT_TRUE(only(page.log.take(), c.name).empty());
        }
    });
}

// The star trail and the light particles go to the first effect actually made: a draw without
// a graphics builder leaves the switch on (and saved so).
TEST(Drawing, OneShotSwitchesWaitForTheFirstEffect)
{
    test::Page bare;
    DazzlingLineShape dazzling(bare.context());
    dazzling.init(1, 2, true);
    dazzling.moveTo(PointF{5, 5, 0});
    frame(dazzling);
    BrushProto::Shape rec;
    dazzling.serialize(rec);
    EXPECT_TRUE(rec.GetExtension(BrushProto::dazzlingLineShape).enablestar());

    test::ViewPage page;
    test::onRender([&] {
        auto magic = std::make_shared<MagicLineShape>(page.context());
        magic->init(PointF{10, 10, 0}, 3, 4, true);
        magic->moveTo(PointF{20, 10, 5});
        page.log.take();
        frame(*magic);
        Calls m = page.log.take();
        EXPECT_NE(std::find(m.begin(), m.end(), "new magic(particles=1)"), m.end());
        EXPECT_EQ(only(m, "magic.").front(), "magic.down(10,10)");
        magic->rebuild();
        frame(*magic);
        m = page.log.take();
        EXPECT_NE(std::find(m.begin(), m.end(), "new magic(particles=0)"), m.end());
    });
}

// The magic line's record carries its brush (width and three colours) and both z-orders; a line
// read back from it draws with them and without particles.
TEST(Drawing, MagicLineRecordRoundTrip)
{
    test::ViewPage page;
    test::onRender([&] {
        BrushProperty* p = page.context()->getProperty();
        ASSERT_NE(p, nullptr);
        p->magicWidth = {-1, 0.004f};
        p->magicFgColor = {-1, 0x11223344u};
        p->magicBgColor = {-1, 0x55667788u};
        p->magicParticleColor = {-1, 0x99aabbccu};
        MagicLineShape magic(page.context());
        magic.init(PointF{10, 10, 0}, 7, 9, true);
        magic.moveTo(PointF{30, 20, 5});
        BrushProto::Shape rec;
        magic.serialize(rec);
        const auto& ext = rec.GetExtension(BrushProto::magicLineShape);
        EXPECT_EQ(ext.bgzorder(), 7);
        EXPECT_EQ(ext.fgzorder(), 9);
        EXPECT_FLOAT_EQ(ext.magicwidth().value(), 0.004f);
        EXPECT_EQ(ext.magicfgcolor().value(), 0x11223344u);
        EXPECT_EQ(ext.magicbgcolor().value(), 0x55667788u);
        EXPECT_EQ(ext.magicparticlecolor().value(), 0x99aabbccu);
        MagicLineShape back(page.context());
        ASSERT_TRUE(back.deserialize(rec));
        BrushProto::Shape again;
        back.serialize(again);
        EXPECT_EQ(again.SerializeAsString(), rec.SerializeAsString());
        page.log.take();
        frame(back);
        Calls m = page.log.take();
        EXPECT_NE(std::find(m.begin(), m.end(), "new magic(particles=0)"), m.end());
    });
}

// The smile line's record carries its size and gap; read back through the factory it is the
// same record and draws with them.
TEST(Drawing, SmileLineRecordRoundTrip)
{
    test::ViewPage page;
    test::onRender([&] {
        BrushProperty* p = page.context()->getProperty();
        ASSERT_NE(p, nullptr);
        p->smileWidth = {-1, 0.006f};
        p->smileGap = {-1, 0.5f};
        SmileShape smile(page.context());
        smile.moveTo(PointF{1, 2, 0});
        smile.moveTo(PointF{11, 12, 4});
        BrushProto::Shape rec;
        smile.serialize(rec);
        EXPECT_EQ(rec.shapetype(), 2004);
        const auto& ext = rec.GetExtension(BrushProto::smileLineShape);
        EXPECT_FLOAT_EQ(ext.smilewidth().value(), 0.006f);
        EXPECT_FLOAT_EQ(ext.smilegap().value(), 0.5f);
        p->smileWidth = {-1, 0.001f};  // the record's brush wins over the pen's
        std::shared_ptr<Shape> back = ShapeFactory::getInstance().getShape(page.context(), rec);
        ASSERT_NE(back, nullptr);
        BrushProto::Shape again;
        back->serialize(again);
        EXPECT_EQ(again.SerializeAsString(), rec.SerializeAsString());
    });
}

// A smile line's size and gap come from a peer's size table or record: whatever their value, the
// brush gets pixel counts an int holds, a size of at least 0, and a far size stays far.
TEST(Drawing, SmileSizesFromAPeerReachTheBrushBounded)
{
    struct Case {
        float width, gap;
        const char *size, *gapPx;
    };
    const Case cases[] = {
        {0.05f, 0.012f, "smile.size(50)", "smile.gap(12)"},  // 1000 pixels wide
        {1e9f, 1e9f, "smile.size(536870912)", "smile.gap(536870912)"},
        {-1e9f, -1e9f, "smile.size(0)", "smile.gap(-536870912)"},
        {-0.05f, 0.012f, "smile.size(0)", "smile.gap(12)"},
    };
    test::ViewPage page;
    test::onRender([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.size);
            BrushProto::Shape rec;
            rec.set_shapetype(2004);
            auto* ext = rec.MutableExtension(BrushProto::smileLineShape);
            ext->mutable_smilewidth()->set_value(c.width);
            ext->mutable_smilegap()->set_value(c.gap);
            auto smile =
                std::dynamic_pointer_cast<SmileShape>(ShapeFactory::getInstance().getShape(page.context(), rec));
            ASSERT_NE(smile, nullptr);
            smile->moveTo(PointF{1, 2, 0});
            page.log.take();
            frame(*smile);
            const Calls s = only(page.log.take(), "smile.");
            EXPECT_NE(std::find(s.begin(), s.end(), c.size), s.end()) << ::testing::PrintToString(s);
            EXPECT_NE(std::find(s.begin(), s.end(), c.gapPx), s.end()) << ::testing::PrintToString(s);
        }
    });
}

// The arc is drawn from its own numbers: centre through the canvas only (the shape's matrix does
// not move it), radius half the diameter in view pixels; drawn again only after a rebuild.
TEST(Drawing, ArcDrawsFromItsCentreAndDiameter)
{
    test::ViewPage page;
    test::onRender([&] {
        ArcLineShape arc(page.context());
        arc.setArc(500, 250, 0.2f, 0.2f, 0.5f, -2.0f);
        page.log.take();
        frame(arc);
        Calls first = page.log.take();
        EXPECT_EQ(only(first, "new path").size(), 1u);
        EXPECT_EQ(only(first, "path.arc"), (Calls{"path.arc(500,250,r=100,0.5,-2)"}));
        frame(arc);
        EXPECT_TRUE(only(page.log.take(), "path.arc").empty());
        arc.move(50, 30);
        arc.rebuild();
        frame(arc);
        Calls again = page.log.take();
        EXPECT_TRUE(only(again, "new path").empty());  // the path effects and their z-order stay
        EXPECT_EQ(only(again, "path.arc"), (Calls{"path.arc(500,250,r=100,0.5,-2)"}));
        // Zoomed canvas: the centre and the radius follow it.
        page.scene()->getCanvas()->postScale(2, 2, 0, 0);
        arc.rebuild();
        frame(arc);
        EXPECT_EQ(only(page.log.take(), "path.arc"), (Calls{"path.arc(1000,500,r=200,0.5,-2)"}));
    });
}

// The marker keeps the z-order it took first: re-shows must not walk the 16-bit counter
// round to the bottom layer.
TEST(Drawing, HoverMarkerHidesAfterTimeOutAndKeepsItsLevel)
{
    test::ViewPage page;
    test::onRender([&] {
        auto hover = std::make_shared<MouseHoverShape>(page.context());
        ASSERT_NE(page.builder->timer, nullptr);
        EXPECT_FLOAT_EQ(page.builder->timer->time, 1000);
        EXPECT_FALSE(hover->serializable());
        const int before = page.scene()->getZOrderManager()->getLevel(effects::LEVEL_LASER);
        for (int shown = 0; shown < 300; ++shown) {
            Point p(50, 60);
            hover->setPoint(p);
            hover->getGraphicsShape2d();
            page.builder->timer->fire();  // 1000 ms pass without a new position
            EXPECT_FALSE(hover->getNeedsRebuild());
        }
        EXPECT_EQ(page.scene()->getZOrderManager()->getLevel(effects::LEVEL_LASER), before + 1);
        EXPECT_EQ(hover->getQuadZOrder(), before + 1);
    });
}

// A click on a drag rectangle that cannot be selected highlights it until its 3000 ms timer runs
// out; a rectangle deleted meanwhile takes its timer with it, so the time-out never reaches it.
TEST(DragRect, AClickHighlightsItUntilTheTimerRunsOut)
{
    test::ViewPage page;
    test::onRender([&] {
        auto rect = std::make_shared<DragRectShape>(page.context());
        ASSERT_NE(page.builder->timer, nullptr);
        EXPECT_FLOAT_EQ(page.builder->timer->time, 3000);
        rect->init(Point(0, 0), Point(100, 50), 0, false, true, true);
        EXPECT_FALSE(rect->selectable());
        rect->onClicked(true);
        EXPECT_TRUE(rect->getIsClicked());
        EXPECT_TRUE(page.builder->timer->running);
        rect->onClicked(true);
        page.builder->timer->fire();
        EXPECT_FALSE(rect->getIsClicked());
        EXPECT_TRUE(rect->getNeedsRebuild());
        rect->onClicked(true);
        rect.reset();
        EXPECT_EQ(page.builder->timer, nullptr) << "the deleted rectangle left its timer armed";
    });
}

// The smallest side a frame may be shrunk to is five pixels of the view's screen.
TEST(Drawing, FrameMinimumFollowsTheScreenDensity)
{
    test::ViewPage page;
    test::onRender([&] {
        EXPECT_FLOAT_EQ(RectShape(page.context()).getMinDistance(), 25);  // 118 pixels per inch
        page.view->setDevicePPI(236);
        EXPECT_FLOAT_EQ(RectShape(page.context()).getMinDistance(), 100);
    });
}

// A line made from SVG is drawn in its box shrunk about the centre by the stroke width and twice
// the fringe, in view pixels; once a script made its first point a normal one, in the box itself.
TEST(Drawing, SvgLineDrawsInsetFromItsBox)
{
    test::ViewPage page;
    test::onRender([&] {
        auto line = std::make_shared<SvgLineShape>(page.context());
        line->init(5, HandleValue<float>{-1, 0.004f}, HandleValue<unsigned int>{-1, 0xff0000ffu}, 1);
        auto m = std::make_shared<Draw2d::Matrix>();
        m->postScale(200, 100);  // the unit square over 200 x 100 view pixels
        line->setMatrix(m);
        LinePoint a, b;
        a.pointType = b.pointType = 3;
        b.point = Point(1, 1);
        b.cp2 = Point(1, 1);
        line->moveTo(a);
        line->moveTo(b);
        page.log.take();
        frame(*line);
        // 4 pixels of stroke and 1 of fringe on each side: (200 - 6) / 200 and (100 - 6) / 100.
        EXPECT_EQ(only(page.log.take(), "path.")[0], "path.moveTo(3,3,w=4)");
        line->getPointAt(0)->pointType = 1;
        line->rebuild();
        frame(*line);
        EXPECT_EQ(only(page.log.take(), "path.moveTo")[0], "path.moveTo(0,0,w=4)");
    });
}

// Closing a view deletes what its pages' shapes made (strokes, brushes, their timers, the hover
// marker's mesh) before the builder, whose world goes with it: nothing made over the world is
// left when it goes.
TEST(Drawing, ClosingTheViewLetsEveryEffectGoBeforeItsWorld)
{
    struct Watched : effects::BrushGraphicsBuilder {
        Watched(int& left, bool& gone) : own(entities()), left(left), gone(gone) {}
        ~Watched() override
        {
            left = static_cast<int>(entities()) - static_cast<int>(own);
            gone = true;
        }
        uint32_t entities() { return static_cast<gfx::World*>(getWorld())->getDB()->getEntityManager()->count(); }
        uint32_t own;  // the world's own
        int& left;
        bool& gone;
    };
    int left = -1, made = 0;
    bool gone = false;
    {
        test::ViewPage page;
        test::onRender([&] {
            auto* builder = new Watched(left, gone);
            page.view->setGraphicsBuilder(builder);
            BrushContext* context = page.context();
            auto line = std::make_shared<LineShape>(context);
            line->init(5, HandleValue<float>{-1, 0.004f}, HandleValue<unsigned int>{-1, 0xff0000ffu}, 1);
            auto dazzling = std::make_shared<DazzlingLineShape>(context);
            dazzling->init(1, 2, true);
            auto magic = std::make_shared<MagicLineShape>(context);
            magic->init(PointF{10, 10, 0}, 3, 4, true);
            auto art = std::make_shared<ArtLineShape>(context);
            art->setLineType(3);
            const std::shared_ptr<LineShape> strokes[] = {line, dazzling, magic, art,
                                                          std::make_shared<SmileShape>(context)};
            for (const auto& stroke : strokes) {
                if (stroke->getPoints()->empty()) stroke->moveTo(PointF{10, 10, 0});
                stroke->moveTo(PointF{60, 20, 8});
                stroke->up(PointF{90, 40, 8});
                frame(*stroke);
                context->addShape(stroke, false);
            }
            auto rect = std::make_shared<DragRectShape>(context);
            rect->init(Point(0, 0), Point(100, 50), 0, false, true, true);
            rect->onClicked(true);  // its timer runs
            frame(*rect);
            context->addShape(rect, false);
            auto hover = std::make_shared<MouseHoverShape>(context);
            Point at(50, 60);
            hover->setPoint(at);
            hover->getGraphicsShape2d();
            context->addShape(hover, false);
            made = static_cast<int>(builder->entities() - builder->own);
        });
        ASSERT_FALSE(gone);
    }
    EXPECT_TRUE(gone);
    EXPECT_GT(made, 7);  // each of the seven shapes made something over the world
    EXPECT_EQ(left, 0);
}
