/*
 * Stands in for the graphics layer so that tests can check drawing without a screen. A builder
 * hands out path, quad, brush and timer objects; the drawing ones hold a reference to the
 * builder's log and append a line of text for the calls worth checking. Tests read these lines
 * with take, which also empties the list. Destructors write to the log too, so the log must
 * outlive every object made with it. Timers write nothing and are fired by the test instead.
 */
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "graphics/effects/IBrushGraphicsBuilder.h"

namespace test {

// Every call made on the effects, in order, as text; nothing is drawn.
struct CallLog {
    std::vector<std::string> calls;
    // Counts the drawing objects built. Timers are not counted, and take does not reset it, so a
    // test compares values from before and after.
    int made = 0;
    void add(const std::string& s) { calls.push_back(s); }
    // Swapping with an empty vector returns the lines so far and leaves the log empty, so a later
    // take holds only newer calls.
    std::vector<std::string> take()
    {
        std::vector<std::string> out;
        out.swap(calls);
        return out;
    }
};

// All four values are passed to every format, and snprintf ignores those the format has no place
// for. Values arrive as floats, so formats must use %g even for integers and flags. %g keeps six
// significant digits: 4.21875 prints in full, but 1234567 prints as 1.23457e+06.
inline std::string fmt(const char* f, float a = 0, float b = 0, float c = 0, float d = 0)
{
    // Text longer than 159 characters is cut, not overrun.
    char buf[160];
    std::snprintf(buf, sizeof buf, f, a, b, c, d);
    return buf;
}

class RecordingPath : public effects::IPathEffects {
public:
    // The configuration is copied, so later changes through getPathConfig touch this path's own
    // copy and not the caller's.
    RecordingPath(CallLog& log, const effects::PathConfig& c) : log(log), config(c) {}
    ~RecordingPath() override { log.add("path.delete"); }
    effects::PathConfig& getPathConfig() override { return config; }
    void setVisible(bool v) override { log.add(v ? "path.show" : "path.hide"); }
    void moveTo(float x, float y, int, float w) override { log.add(fmt("path.moveTo(%g,%g,w=%g)", x, y, w)); }
    void quadTo(float x, float y, int, bool end, float w) override
    {
        log.add(fmt("path.quadTo(%g,%g,end=%g,w=%g)", x, y, end ? 1 : 0, w));
    }
    void cubicTo(float, float, float, float, float x, float y) override
    {
        // Only the end point is logged; the two control points are dropped, so curves that differ
        // only there look the same.
        log.add(fmt("path.cubicTo(%g,%g)", x, y));
    }
    void line(float x1, float y1, float x2, float y2, float, unsigned int) override
    {
        log.add(fmt("path.line(%g,%g,%g,%g)", x1, y1, x2, y2));
    }
    void arcLine(float x, float y, float r, float start, float sweep) override
    {
        // An arc has five values and fmt takes four, so the line is joined from two pieces:
        // "path.arc(1,2,r=3,0" and ",90)" give "path.arc(1,2,r=3,0,90)".
        log.add(fmt("path.arc(%g,%g,r=%g,%g", x, y, r, start) + fmt(",%g)", sweep));
    }
    void rect(float x1, float y1, float, float, float x3, float y3, float, float, unsigned int) override
    {
        // Of the four corners only the first and third, which lie opposite each other, are logged.
        log.add(fmt("path.rect(%g,%g,%g,%g)", x1, y1, x3, y3));
    }
    void rect2(float x1, float y1, float, float, float x3, float y3, float, float) override
    {
        log.add(fmt("path.rect2(%g,%g,%g,%g)", x1, y1, x3, y3));
    }
    void circle(int x, int y, int r, float) override { log.add(fmt("path.circle(%g,%g,%g)", x, y, r)); }
    void close() override { log.add("path.close"); }
    void clear() override { log.add("path.clear"); }
    // The same member is returned each time, and nothing in this class fills it.
    Result& getResult() override { return result; }
    void moveComp(float, float) override {}
    void scaleComp(float, float, float, float) override {}
    void resetComp() override {}
    CallLog& log;
    effects::PathConfig config;
    Result result;
};

class RecordingQuad : public effects::IGraphicsShape2d {
public:
    explicit RecordingQuad(CallLog& log) : log(log) {}
    ~RecordingQuad() override { log.add("quad.delete"); }
    // Setters with empty bodies leave no trace, so a test cannot tell from the log whether colour,
    // layer or blend were set.
    void setColor(unsigned int) override {}
    void setVisible(bool v) override { log.add(v ? "quad.show" : "quad.hide"); }
    void setZOrder(int z) override { log.add(fmt("quad.z(%g)", z)); }
    void setLayer(int) override {}
    void setBlend(int) override {}
    void setType(int) override {}
    // Records that a texture was set, but not which one, since a pointer value would differ
    // between runs.
    void setTex2d(gfx::Tex2d*) override { log.add("quad.tex"); }
    void clear() override { log.add("quad.clear"); }
    void setTexId(unsigned short) override {}
    void addVertex(gfx::PosTexColorVertex& v) override
    {
        log.add(fmt("quad.vertex(%g,%g,%g,%g)", v.x, v.y, v.u, v.v));
    }
    void setBatchId(unsigned short) override {}
    void setStable() override {}
    void moveComp(float, float) override {}
    void scaleComp(float, float, float, float) override {}
    void resetComp() override {}
    CallLog& log;
};

// Serves for the smile, magic and dazzling brushes alike; the name given by the builder is the
// prefix that tells their lines apart, as in "magic.down(3,4)".
class RecordingEffect : public effects::ISmileBrush {
public:
    RecordingEffect(CallLog& log, std::string name) : log(log), name(std::move(name)) {}
    ~RecordingEffect() override { log.add(name + ".delete"); }
    void setVisible(bool) override {}
    void onTouchDown(float x, float y, int) override { log.add(name + fmt(".down(%g,%g)", x, y)); }
    void onTouchMove(float x, float y, int) override { log.add(name + fmt(".move(%g,%g)", x, y)); }
    void onTouchUp(float x, float y, int) override { log.add(name + fmt(".up(%g,%g)", x, y)); }
    void setSize(int p) override { log.add(name + fmt(".size(%g)", p)); }
    void setGap(int p) override { log.add(name + fmt(".gap(%g)", p)); }
    CallLog& log;
    std::string name;
};

class RecordingArt : public VirtualPen::IArtBrush {
public:
    explicit RecordingArt(CallLog& log) : log(log) {}
    ~RecordingArt() override { log.add("art.delete"); }
    void setPenMode(VirtualPen::ArtBrushType t, float, int) override { log.add(fmt("art.mode(%g)", t)); }
    void set_enable_virtual_width(bool) override {}
    // Logged along with onAfterMotion so that tests can check that the motion calls fall between
    // the two.
    void onBeforeMotion() override { log.add("art.before"); }
    void onMotionDown(int, float x, float y, float, float) override { log.add(fmt("art.down(%g,%g)", x, y)); }
    void onMotionMove(int, float x, float y, float, float) override { log.add(fmt("art.move(%g,%g)", x, y)); }
    void onMotionUp(int, float x, float y, float, float) override { log.add(fmt("art.up(%g,%g)", x, y)); }
    void onAfterMotion() override { log.add("art.after"); }
    void draw(float) override { log.add("art.draw"); }
    void setVisible(bool) override {}
    CallLog& log;
};

// A timer the test fires by hand (the injected clock of the hover marker).
class ManualTimer : public timer::IBrushTimer {
public:
    // The timer writes its own address into the slot and clears it when destroyed, so the test can
    // reach a timer it did not create. The slot must outlive the timer.
    explicit ManualTimer(ManualTimer** slot) : slot(slot) { *slot = this; }
    ~ManualTimer() override { *slot = nullptr; }
    void setTime(float ms) override { time = ms; }
    void start() override { running = true; }
    void stop() override { running = false; }
    void setTimeOutCallback(std::function<void()> cb) override { callback = std::move(cb); }
    // Does nothing when the timer is stopped or has no callback. The running flag is cleared
    // before the call, so each start gives one firing, and a callback that calls start again
    // leaves the timer running.
    void fire()
    {
        if (running && callback) {
            running = false;
            callback();
        }
    }
    ManualTimer** slot;
    float time = 0;
    bool running = false;
    std::function<void()> callback;
};

class RecordingBuilder : public effects::IBrushGraphicsBuilder {
public:
    // Objects are returned as raw pointers and the builder never deletes them; whoever asked for
    // one must do so, and that is when its delete line appears.
    explicit RecordingBuilder(CallLog& log) : log(log) {}
    // Null unless a test sets the member.
    gfx::IWorld* getWorld() override { return world; }
    // Erasers and screenshots have no recording version: the caller gets null, and nothing is
    // counted or logged.
    effects::IEraserEffect* newEraserEffect() override { return nullptr; }
    IScreenShot* newScreenShot() override { return nullptr; }
    effects::IPathEffects* newPathEffects(effects::PathConfig& c) override
    {
        ++log.made;
        log.add(fmt("new path(z=%g)", c.zOrder));
        return new RecordingPath(log, c);
    }
    effects::IGraphicsShape2d* newGraphicsShape2d() override
    {
        // Quads are counted but their creation is not logged, unlike that of paths, so the first
        // sign of one in the log is a call made on it.
        ++log.made;
        return new RecordingQuad(log);
    }
    VirtualPen::IArtBrush* newArtBrush(int) override
    {
        ++log.made;
        return new RecordingArt(log);
    }
    timer::IBrushTimer* newBrushTimer() override { return new ManualTimer(&timer); }
    effects::ISmileBrush* newSmileBrush(int) override
    {
        ++log.made;
        return new RecordingEffect(log, "smile");
    }
    effects::IBrushEffect* newMagicBrush(effects::MagicBrushParams& p) override
    {
        ++log.made;
        // Logs the particle switch as 1 or 0 when the brush is made, because the recording object
        // itself does not keep the parameters.
        log.add(fmt("new magic(particles=%g)", p.enableParticle ? 1 : 0));
        return new RecordingEffect(log, "magic");
    }
    effects::IBrushEffect* newDazzlingBrush(effects::ZOrderManager*, float, int, int, bool star) override
    {
        ++log.made;
        log.add(fmt("new dazzling(star=%g)", star ? 1 : 0));
        return new RecordingEffect(log, "dazzling");
    }
    CallLog& log;
    gfx::IWorld* world = nullptr;
    // Points to the timer while it lives and is null before one is made and after it is destroyed,
    // so tests can also check that the timer was released.
    ManualTimer* timer = nullptr;
};

}  // namespace test
