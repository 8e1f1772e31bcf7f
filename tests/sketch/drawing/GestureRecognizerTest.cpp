#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "brush2/gesture/Recognizer.h"

using namespace Brush2;

namespace {

using Log = std::vector<std::string>;

// A recognizer fed synthetic sequences at times the test chooses; every callable logs.
struct Feed {
    explicit Feed(int ppi = 96) : r(ppi)
    {
        r.addDefaultGesture(
            [this] { log.push_back("default+"); },
            [this](MotionEvent e) { log.push_back("default:" + std::to_string(e.getEventType())); },
            [this] { log.push_back("default-"); });
    }
    void draw()
    {
        r.addDrawGesture([this] { log.push_back("draw+"); },
                         [this](MotionEvent e) { log.push_back("draw:" + std::to_string(e.getEventType())); },
                         [this] { log.push_back("draw-"); });
    }
    int at(long time, int code, float x, float y, int pointer = 0, float size = 0)
    {
        MotionEvent e(EventType(code), x, y, pointer, 0, 0);
        e.setEventTime(time);
        e.setSize(size);
        return r.addPoint(e);
    }
    Recognizer r;
    Log log;
};

}  // namespace

TEST(Recognizer, TapIsTheDefaultGesturesInOneCall)
{
    Feed f;
    f.draw();
    f.r.beginNewRecognizer();
    EXPECT_EQ(f.at(0, 2001, 10, 10), -2);
    EXPECT_EQ(f.at(50, 2004, 10, 10), -1);  // hover changes nothing
    EXPECT_EQ(f.at(80, 2003, 10, 10), 5);
    EXPECT_EQ(f.log, (Log{"default+", "default:2001", "default:2003", "default-"}));
}

TEST(Recognizer, DrawClaimsTheFourthEventAndReplays)
{
    Feed f;
    f.draw();
    f.r.beginNewRecognizer();
    f.at(0, 2001, 10, 10);
    f.at(10, 2002, 20, 10);
    f.at(20, 2002, 30, 10);
    EXPECT_EQ(f.at(30, 2002, 40, 10), 0);
    EXPECT_EQ(f.at(40, 2003, 40, 10), 0);
    EXPECT_EQ(f.log,
              (Log{"draw+", "draw:2001", "draw:2002", "draw:2002", "draw:2002", "draw:2003", "draw-"}));
}

// Lifted after three events the draw gesture fails; the default gesture, then the last
// candidate, delivers the stroke, once.
TEST(Recognizer, ShortStrokeIsDeliveredOnce)
{
    Feed f;
    f.draw();
    f.r.beginNewRecognizer();
    f.at(0, 2001, 10, 10);
    f.at(10, 2002, 20, 10);
    EXPECT_EQ(f.at(20, 2003, 20, 10), 5);
    EXPECT_EQ(f.log, (Log{"default+", "default:2001", "default:2002", "default:2003", "default-"}));
}

TEST(Recognizer, TwoFingerDragBeyondThreePixels)
{
    Feed f;
    std::vector<DragGesture::Context> moves;
    f.r.addDragGesture([](DragGesture::Context) {}, [&](DragGesture::Context c) { moves.push_back(c); },
                       [&](DragGesture::Context c) { moves.push_back(c); }, 2);
    f.r.beginNewRecognizer();
    f.at(0, 2001, 100, 100, 1);
    f.at(0, 2001, 200, 100, 2);
    EXPECT_EQ(f.at(10, 2002, 106, 100, 1), -2);  // centre moved 3: not yet
    EXPECT_EQ(f.at(20, 2002, 202, 100, 2), 1);   // centre moved 4: claimed, anchored here
    f.at(30, 2002, 112, 100, 1);
    f.at(40, 2003, 112, 100, 1);
    f.at(50, 2003, 202, 100, 2);
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_FLOAT_EQ(moves[0].x, 3);
    EXPECT_FLOAT_EQ(moves.back().x, 3);  // lifting changes nothing
}

TEST(Recognizer, OneFingerNeverDragsWithTwoRequired)
{
    Feed f;
    bool started = false;
    f.r.addDragGesture([&](DragGesture::Context) { started = true; }, {}, {}, 2);
    f.r.beginNewRecognizer();
    f.at(0, 2001, 100, 100);
    f.at(10, 2002, 104, 100);
    EXPECT_FALSE(started);
}

// A gesture cut off while it runs (switched off, or the recognizer restarted by a switch
// command) ends there with what it last reported: its end is what makes the view's camera
// preview final and lifts the palm's eraser where it was. A removed gesture, owner or
// candidate, sees no further event.
TEST(Recognizer, GestureCutOffMidWayEndsWithItsLastReport)
{
    Feed f;
    Log seen;
    auto note = [&seen](const char* what) {
        return [&seen, what](auto c) {
            using C = decltype(c);
            std::string v;
            if constexpr (std::is_same_v<C, DragGesture::Context>) v = std::to_string(int(c.x));
            if constexpr (std::is_same_v<C, ScaleGesture::Context>)
                v = std::to_string(c.scale) + "@" + std::to_string(int(c.anchorX));
            if constexpr (std::is_same_v<C, MultiFingerGesture::Context>)
                v = std::to_string(int(c.anchorX)) + "," + std::to_string(int(c.anchorY));
            seen.push_back(what + v);
        };
    };
    f.r.addDragGesture({}, note("drag:"), note("drag-"), 2);
    f.r.addScaleGesture({}, note("pinch:"), note("pinch-"));
    f.r.beginNewRecognizer();
    f.at(0, 2001, 100, 100, 1);
    f.at(0, 2001, 200, 100, 2);
    f.r.removeScaleGesture();  // still a candidate
    f.at(10, 2002, 110, 100, 1);
    EXPECT_EQ(f.at(20, 2002, 210, 100, 2), 1);
    f.r.removeDragGesture();
    f.at(30, 2002, 220, 100, 2);
    EXPECT_EQ(seen, (Log{"drag:5", "drag-5"}));
    f.r.beginNewRecognizer();
    EXPECT_EQ(seen.size(), 2u);

    for (const bool removed : {true, false}) {
        SCOPED_TRACE(removed ? "pinch switched off" : "pinch restarted");
        seen.clear();
        f.r.addScaleGesture({}, note("pinch:"), note("pinch-"));
        f.r.beginNewRecognizer();
        f.at(40, 2001, 100, 100, 1);
        f.at(40, 2001, 200, 100, 2);
        f.at(50, 2002, 96, 100, 1);
        EXPECT_EQ(f.at(60, 2002, 204, 100, 2), 2);
        f.at(70, 2002, 50, 100, 1);
        ASSERT_EQ(seen.size(), 1u);
        if (removed) f.r.removeScaleGesture();
        f.r.beginNewRecognizer();
        EXPECT_EQ(seen, (Log{seen[0], "pinch-" + seen[0].substr(6)}));
    }

    seen.clear();
    f.r.addMultiFingerGesture({}, note("palm:"), note("palm-"));
    f.r.beginNewRecognizer();
    MotionEvent palm(EventType(2001), 300, 200, 7, 0, 0);
    palm.setSize(0.05f);
    EXPECT_EQ(f.r.addPoint(palm), 4);
    f.at(80, 2002, 320, 210, 7);
    f.r.beginNewRecognizer();
    f.r.removeMultiFingerGesture();
    EXPECT_EQ(seen, (Log{"palm:320,210", "palm-320,210"}));
}

// Pinch: a damped factor about the start midpoint; a start distance of 0 reports nothing.
TEST(Recognizer, Pinch)
{
    struct Case {
        float from, to;
        float scale;
    };
    for (const Case& c : std::vector<Case>{{100, 200, 1.6f}, {100, 50, 0.7f}}) {
        SCOPED_TRACE(c.to);
        Feed f;
        std::vector<ScaleGesture::Context> seen;
        f.r.addScaleGesture([&](ScaleGesture::Context s) { seen.push_back(s); },
                            [&](ScaleGesture::Context s) { seen.push_back(s); }, {});
        f.r.beginNewRecognizer();
        // Both move 4 pixels outward, so the distance at the start is `from`.
        f.at(0, 2001, 500 - c.from / 2 + 4, 300, 1);
        f.at(0, 2001, 500 + c.from / 2 - 4, 300, 2);
        f.at(10, 2002, 500 - c.from / 2, 300, 1);
        EXPECT_EQ(f.at(20, 2002, 500 + c.from / 2, 300, 2), 2);
        f.at(30, 2002, 500 - c.to / 2, 300, 1);
        f.at(40, 2002, 500 + c.to / 2, 300, 2);
        ASSERT_GE(seen.size(), 2u);
        EXPECT_FLOAT_EQ(seen.front().scale, 1);
        EXPECT_FLOAT_EQ(seen.front().startDistance, c.from);
        EXPECT_FLOAT_EQ(seen.front().anchorX, 500);
        EXPECT_NEAR(seen.back().scale, c.scale, 1e-3);
    }
    // Both pointers meeting at one point by the time the gesture starts: no factor.
    Feed f;
    std::vector<ScaleGesture::Context> updates;
    f.r.addScaleGesture({}, [&](ScaleGesture::Context s) { updates.push_back(s); }, {});
    f.r.beginNewRecognizer();
    f.at(0, 2001, 490, 300, 1);
    f.at(0, 2001, 510, 300, 2);
    f.at(10, 2002, 500, 300, 1);
    f.at(20, 2002, 500, 300, 2);
    f.at(30, 2002, 520, 300, 2);
    EXPECT_TRUE(updates.empty());
}

// The palm range follows the multi-finger gesture; with sizes of 0 it claims nothing; rotate
// is never installed by default; a recognizer made with 0 pixels per inch keeps the last value.
TEST(Recognizer, MultiFingerPalmRangeAndPixelsPerInch)
{
    {
        Feed f(120);
        EXPECT_FLOAT_EQ(s_PPI, 120);
        bool started = false;
        f.r.addMultiFingerGesture([&](MultiFingerGesture::Context) { started = true; }, {}, {});
        EXPECT_FLOAT_EQ(PALM_MIN_VALUE, 0.022f);
        EXPECT_FLOAT_EQ(PALM_MAX_VALUE, 1);
        f.r.beginNewRecognizer();
        f.at(0, 2001, 10, 10);
        f.at(10, 2002, 30, 10);
        EXPECT_FALSE(started);
        f.r.removeMultiFingerGesture();
        EXPECT_FLOAT_EQ(PALM_MAX_VALUE, 0);
        Feed zero(0);
        EXPECT_FLOAT_EQ(s_PPI, 120);
        EXPECT_NEAR(px2mm(120), 25.4f, 1e-4);
    }
    // Far-apart second finger: 150 mm at 96 ppi claims at once for drawing; 50 mm within 300 ms fails.
    Feed far(96);
    far.draw();
    far.r.beginNewRecognizer();
    far.at(0, 2001, 0, 0, 1);
    EXPECT_EQ(far.at(5000, 2001, 150 / 25.4f * 96, 0, 2), 0);
    Feed near(96);
    near.draw();
    near.r.beginNewRecognizer();
    near.at(0, 2001, 0, 0, 1);
    EXPECT_EQ(near.at(300, 2001, 50 / 25.4f * 96, 0, 2), 5);  // draw out, the default is left
}

// The palm range is every board's: the board that set it takes it along when it goes, so the
// next board's pinch with finger-sized contacts is no palm; a board without it leaves it alone.
TEST(Recognizer, PalmRangeGoesWithTheBoardThatSetIt)
{
    auto palm = std::make_unique<Feed>();
    palm->r.addMultiFingerGesture({}, {}, {});
    { Feed plain; }
    EXPECT_FLOAT_EQ(PALM_MAX_VALUE, 1);
    palm.reset();
    Feed f;
    f.r.addScaleGesture({}, {}, {});
    f.r.beginNewRecognizer();
    f.at(0, 2001, 400, 300, 1, 0.05f);
    f.at(0, 2001, 600, 300, 2, 0.05f);
    f.at(10, 2002, 390, 300, 1, 0.05f);
    EXPECT_EQ(f.at(20, 2002, 610, 300, 2, 0.05f), 2);
}
