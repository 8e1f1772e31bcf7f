// Figures of the shape layer on a page of 10 000 pen strokes of 100 points: a snapshot record
// parsed and applied (decode, factory, shapes on the page; goal under 200 ms), one hover hit test
// against every stroke (goal at most 1 ms), and one frame's walk over the unchanged strokes
// with effects that do nothing (aim at most 2 ms); and a received stroke of 200 000 points drawn
// right to left and upwards, read from its record (goal under 100 ms: linear in its points); a
// received group of 20 000 short strokes (goal under 200 ms: linear in its children); a peer's
// SVG drawing of one path with 50 000 sub-paths made into a shape (goal under 500 ms); a page
// record of 200 000 plain shapes listed from the top z order down (goal under 500 ms).
// Usage: sketch_shape_bench [--smoke]
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <future>
#include <memory>
#include <string>

#include "../../tests/sketch/fakes/RecordingGraphics.h"
#include "BrushShape.pb.h"
#include "BrushView.pb.h"
#include "brush2/BrushContext.h"
#include "brush2/BrushView.h"
#include "brush2/Scene.h"
#include "brush2/SceneManager.h"
#include "brush2/render/RenderThread.h"
#include "brush2/shape/ShapeGroup.h"
#include "brush2/shape/StrokeShapes.h"
#include "brush2/shape/SvgShape.h"

using namespace std::chrono;
using namespace Brush2;

namespace {

// The path base draws nothing; it only keeps the configuration.
class NoopPath : public effects::IPathEffects {
public:
    explicit NoopPath(const effects::PathConfig& c) { m_config = c; }
};

// Hands out a path that draws nothing for each request, so the frame walk measures the shapes' own
// work and not rendering.
class NoopBuilder : public test::NullGraphicsBuilder {
public:
    effects::IPathEffects* newPathEffects(effects::PathConfig& c) override { return new NoopPath(c); }
};

// Runs fn as a task on the render thread and blocks the caller until it has returned. The task may
// capture the caller's locals by reference because the wait outlasts it.
void onRender(const std::function<void()>& fn)
{
    std::promise<void> done;
    RenderThread::get()->post([&] {
        fn();
        done.set_value();
    });
    done.get_future().wait();
}

double ms(steady_clock::time_point a, steady_clock::time_point b)
{
    return duration<double, std::milli>(b - a).count();
}

}  // namespace

int main(int argc, char** argv)
{
    // Smoke mode is recognised only as the first argument; it shrinks the sizes and keeps the same
    // checks.
    const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    const int strokes = smoke ? 200 : 10000, points = 100;
    auto* manager = SceneManager::getInstance();
    manager->createBrushView("bench", 900, false, 1600, 900);
    std::shared_ptr<BrushView> view = manager->getBrushView(900);
    // Counts wrong results only. A missed time goal is printed but leaves the exit code at 0.
    int failures = 0;
    // All the measuring is one task on the render thread while main waits, so failures can be a
    // plain int without a lock.
    onRender([&] {
        view->setGraphicsBuilder(new NoopBuilder());
        Scene* page = view->getCurScene();
        BrushContext* context = page->getLocalContext();
        // The record a snapshot carries for the page.
        BrushProto::Scene record;
        {
            // A scratch tree, used only to produce the record. Its block ends before the timing
            // starts, so neither building nor destroying it is measured.
            Shape root(context);
            for (int s = 0; s < strokes; ++s) {
                auto pen = std::make_shared<PenLineShape>(context);
                pen->init(-1, HandleValue<float>{-1, 0.002f}, HandleValue<unsigned int>{-1, 0xff000000u}, 1);
                // Strokes start 10 apart in x and wrap to a new row, 5 lower, after every 100.
                // Stroke 250 starts at x 500, y 10; its points run to x 599 while y wobbles
                // between 10 and 16, so neighbours overlap heavily.
                for (int i = 0; i < points; ++i)
                    pen->moveTo(PointF{static_cast<float>((s % 100) * 10 + i),
                                       static_cast<float>((s / 100) * 5 + (i % 7)), 8});
                pen->up(PointF{static_cast<float>((s % 100) * 10 + points), static_cast<float>((s / 100) * 5),
                               8});
                root.addShape(pen, false);
            }
            root.serialize(*record.mutable_rootshape());
        }
        const std::string bytes = record.SerializeAsString();

        const auto t0 = steady_clock::now();
        BrushProto::Scene parsed;
        const bool ok = parsed.ParseFromString(bytes);
        const auto t1 = steady_clock::now();
        // Fills the page's own root, not a scratch one: the hover test and the frame walk further
        // down run on these strokes, so this step has to come first.
        page->getRootShape()->deserialize(parsed.rootshape());
        const auto t2 = steady_clock::now();
        if (!ok || page->getRootShape()->getChildCount() != strokes) ++failures;
        std::printf(
            "snapshot of %d strokes (%zu bytes): parse %.1f ms, shapes %.1f ms, total %.1f ms (goal < 200)\n",
            strokes, bytes.size(), ms(t0, t1), ms(t1, t2), ms(t0, t2));

        {
            const int n = smoke ? 20000 : 200000;
            BrushProto::Shape rec;
            {
                // An empty line writes the base fields of the record; the points are then appended
                // straight to its extension, which keeps the drawing code out of the set-up.
                LineShape line(context);
                line.serialize(rec);
            }
            BrushProto::LineShape* pts = rec.MutableExtension(BrushProto::lineShape);
            for (int i = 0; i < n; ++i) {
                BrushProto::Point* q = pts->add_points();
                // Each point lies further left and higher than all before it, from (1000, 500) to
                // about (-1000, -500) at 200 000 points. The bounds grow at every point, so a
                // reader that shifted all earlier points each time would take quadratic time.
                q->set_x(1000.0f - i * 0.01f);
                q->set_y(500.0f - i * 0.005f);
                q->set_dt(8);
            }
            pts->set_isclose(true);
            LineShape line(context);
            const auto d0 = steady_clock::now();
            line.deserialize(rec);
            const auto d1 = steady_clock::now();
            Point first;
            // The stored points are taken through the shape's matrix before the comparison, so the
            // check holds for points kept relative to an origin of the shape's own. The first must
            // come back at x 1000, within 0.01 for float rounding.
            line.getMatrix()->mapPoint((*line.getPoints())[0].x, (*line.getPoints())[0].y, first.x, first.y);
            if (line.getPoints()->size() != static_cast<size_t>(n) || std::fabs(first.x - 1000.0f) > 0.01f) ++failures;
            std::printf("received stroke of %d points drawn right to left: %.1f ms (goal < 100)\n", n, ms(d0, d1));
        }

        {
            const int n = smoke ? 2000 : 20000;
            BrushProto::Shape rec;
            {
                ShapeGroup group(context);
                group.serialize(rec);
                LineShape line(context);
                line.moveTo(PointF{10, 10, 0});
                line.up(PointF{20, 15, 8});
                BrushProto::Shape child;
                line.serialize(child);
                // All children are copies of one record, identical in every field, so the count
                // check below also requires that equal children are not merged.
                for (int i = 0; i < n; ++i) *rec.add_childshapes() = child;
            }
            ShapeGroup group(context);
            const auto g0 = steady_clock::now();
            group.deserialize(rec);
            const auto g1 = steady_clock::now();
            if (group.getChildCount() != n) ++failures;
            std::printf("received group of %d strokes: %.1f ms (goal < 200)\n", n, ms(g0, g1));
        }

        {
            const int n = smoke ? 5000 : 50000;
            std::string text = "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'><path d='";
            // No separator is needed between repeats: in "L2 2M1 1" the letter M ends the number
            // before it. Each repeat is a move and one line, hence a sub-path of its own.
            for (int i = 0; i < n; ++i) text += "M1 1L2 2";
            text += "'/></svg>";
            const auto s0 = steady_clock::now();
            ShapeParser parser(context, text.c_str());
            parser.parseShape(Point(10, 10));
            const auto s1 = steady_clock::now();
            std::shared_ptr<SvgShape> svg = parser.getShape();
            // Expected tree: the drawing holds one child for the path element, and that child
            // holds one child per sub-path. The tests run left to right, so the null and count
            // tests guard the access to the first child.
            if (!svg || svg->getChildCount() != 1 || svg->getChildShapes()[0]->getChildCount() != n) ++failures;
            std::printf("SVG drawing of %d paths: %.1f ms (goal < 500)\n", n, ms(s0, s1));
        }

        {
            const int n = smoke ? 20000 : 200000;
            BrushProto::Shape rec;
            {
                Shape root(context);
                root.serialize(rec);
                Shape child(context);
                BrushProto::Shape one;
                child.serialize(one);
                for (int i = 0; i < n; ++i) {
                    // The first record gets the highest z order, n, and the last gets 1, so each
                    // child belongs below all those read before it. Inserting them one at a time
                    // at the front of an array would move every earlier child.
                    one.set_zindex(n - i);
                    *rec.add_childshapes() = one;
                }
            }
            Shape root(context);
            const auto r0 = steady_clock::now();
            root.deserialize(rec);
            const auto r1 = steady_clock::now();
            // The child with z order 1 came last in the record; finding it at the front shows that
            // the list was put in ascending order.
            if (root.getChildCount() != n || root.getChildShapes().front()->getZIndex() != 1) ++failures;
            std::printf("page record of %d shapes from the top down: %.1f ms (goal < 500)\n", n, ms(r0, r1));
        }

        auto& children = page->getRootShape()->getChildShapes();
        const auto h0 = steady_clock::now();
        int hits = 0;
        // In a full run the rows reach from y 0 to about 501, so the point falls amid the strokes.
        // The 200 strokes of a smoke run end near y 11, far from it. The number of hits is
        // printed, not checked.
        for (auto& c : children)
            if (c->hitTest(500.5f, 250.5f)) ++hits;
        const auto h1 = steady_clock::now();
        std::printf("hover hit test against %zu strokes: %.3f ms (goal <= 1), %d hit\n", children.size(),
                    ms(h0, h1), hits);

        Shape& root = *page->getRootShape();
        root.beforeDraw();
        root.draw();
        root.afterDraw();  // the first frame hands every point over
        const int frames = smoke ? 3 : 20;
        const auto f0 = steady_clock::now();
        // The same three calls in the same order as the first frame, with no change to the shapes
        // in between; the time printed is the mean over these frames.
        for (int f = 0; f < frames; ++f) {
            root.beforeDraw();
            root.draw();
            root.afterDraw();
        }
        const auto f1 = steady_clock::now();
        std::printf("frame walk over %d unchanged strokes: %.3f ms per frame (aim <= 2)\n", strokes,
                    ms(f0, f1) / frames);
        // The page is emptied here, still on the render thread, before main gives up the view.
        page->clean();
    });
    // Main's own reference goes first, so that it does not keep the view alive past the destroy
    // call.
    view.reset();
    manager->destroyBrushView(900);
    // Waits until the render thread has taken one more task after the destroy call before main
    // returns.
    onRender([] {});
    return failures == 0 ? 0 : 1;
}
