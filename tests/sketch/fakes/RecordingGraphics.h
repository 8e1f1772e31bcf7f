/*
 * Replaces the graphics back end with objects that write down the calls they get instead of
 * drawing. RecordingBuilder makes these objects and passes them one CallLog by reference, so
 * entries from different objects interleave in the order the calls happened. The log has to
 * outlive them, because their destructors write to it too. Timers, textures and screenshots keep
 * their own state instead, which a test reads or changes directly.
 */
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "graphics/IBrushGraphicsBuilder.h"
#include "graphics/world/Tex2d.h"
#include "icore/TextMarker.h"

namespace test {

// Every call made on the effects, in order, as text; nothing is drawn.
struct CallLog {
    std::vector<std::string> calls;
    // Counts objects made, not objects alive: nothing here lowers it on deletion, and take()
    // leaves it as it is.
    int made = 0;
    void add(const std::string& s) { calls.push_back(s); }
    // Hands over the entries gathered since the last take() and leaves the log empty, so a test
    // can check one step at a time.
    std::vector<std::string> take()
    {
        std::vector<std::string> out;
        out.swap(calls);
        return out;
    }
};

// The four values are passed whatever the format uses, and printf ignores surplus arguments, so a
// format may hold zero to four %g. A fifth conversion, or one such as %d, would read an argument
// that is not there or has another type. Integers arrive as float and %g keeps six significant
// digits, so 1234567 prints as 1.23457e+06.
inline std::string fmt(const char* f, float a = 0, float b = 0, float c = 0, float d = 0)
{
    char buf[160];
    // Text longer than 159 characters is cut off, not written past the buffer.
    std::snprintf(buf, sizeof buf, f, a, b, c, d);
    return buf;
}

// Records every drawing call of the path interface; nothing is tessellated.
class RecordingPath : public effects::IPathEffects {
public:
    // m_config belongs to the base class, so it is assigned in the body; an initializer list can't
    // name it.
    RecordingPath(CallLog& log, const effects::PathConfig& c) : log(log) { m_config = c; }
    ~RecordingPath() override { log.add("path.delete"); }
    void setVisible(bool v) override { log.add(v ? "path.show" : "path.hide"); }
    void setSize(int w, int h) override { log.add(fmt("path.size(%g,%g)", w, h)); }
    void moveTo(float x, float y, int) override { log.add(fmt("path.moveTo(%g,%g)", x, y)); }
    // The w= part tells this overload from the one without a width.
    void moveTo(float x, float y, int, float w) override { log.add(fmt("path.moveTo(%g,%g,w=%g)", x, y, w)); }
    void lineTo(float x, float y, int) override { log.add(fmt("path.lineTo(%g,%g)", x, y)); }
    void lineTo2(float x, float y, int) override { log.add(fmt("path.lineTo2(%g,%g)", x, y)); }
    void line(float x1, float y1, float x2, float y2, float, unsigned int) override
    {
        log.add(fmt("path.line(%g,%g,%g,%g)", x1, y1, x2, y2));
    }
    void arcLine(float x, float y, float r, float start, float sweep) override
    {
        // Five values are one more than fmt takes, so the entry is joined from two pieces: (10,
        // 20, 5, 0, 90) gives "path.arc(10,20,r=5,0,90)".
        log.add(fmt("path.arc(%g,%g,r=%g,%g", x, y, r, start) + fmt(",%g)", sweep));
    }
    void rect(float x1, float y1, float, float, float x3, float y3, float, float, unsigned int) override
    {
        // Just the first and third of the four points are written, so a change in the other two
        // doesn't show in the log.
        log.add(fmt("path.rect(%g,%g,%g,%g)", x1, y1, x3, y3));
    }
    void rect2(float x1, float y1, float, float, float x3, float y3, float, float) override
    {
        log.add(fmt("path.rect2(%g,%g,%g,%g)", x1, y1, x3, y3));
    }
    void quadTo(float x, float y, int, bool end, float w) override
    {
        // The flag goes through fmt as a number, so true reads end=1 and false end=0.
        log.add(fmt("path.quadTo(%g,%g,end=%g,w=%g)", x, y, end ? 1 : 0, w));
    }
    void quadTo(float x, float y, int, bool end) override
    {
        log.add(fmt("path.quadTo(%g,%g,end=%g)", x, y, end ? 1 : 0));
    }
    void cubicTo(float x, float y, int) override { log.add(fmt("path.cubicTo(%g,%g)", x, y)); }
    void cubicTo2(float x, float y, int) override { log.add(fmt("path.cubicTo2(%g,%g)", x, y)); }
    void cubicTo(float, float, float, float, float x, float y) override
    {
        // The first two points are dropped, and the entry has the same form as that of the
        // three-argument cubicTo, so the log doesn't tell the two overloads apart.
        log.add(fmt("path.cubicTo(%g,%g)", x, y));
    }
    void circle(int x, int y, int r, float) override { log.add(fmt("path.circle(%g,%g,%g)", x, y, r)); }
    void point(float x, float y, float size) override { log.add(fmt("path.point(%g,%g,%g)", x, y, size)); }
    void close() override { log.add("path.close"); }
    void clear() override { log.add("path.clear"); }
    void circleFill(float x, float y, float r, unsigned int, bool, float) override
    {
        log.add(fmt("path.circleFill(%g,%g,%g)", x, y, r));
    }
    void setCurrentVertexCount(int n) override { log.add(fmt("path.vertexCount(%g)", n)); }
    // The one override here that also runs the base version, so the base still does its own work
    // with the result once the entry is written.
    void setResult(Result& r) override
    {
        log.add("path.setResult");
        effects::IPathEffects::setResult(r);
    }
    void moveComp(float x, float y) override { log.add(fmt("path.moveComp(%g,%g)", x, y)); }
    void scaleComp(float sx, float sy, float px, float py) override
    {
        log.add(fmt("path.scaleComp(%g,%g,%g,%g)", sx, sy, px, py));
    }
    void resetComp() override { log.add("path.resetComp"); }
    // Public names for the base's members. They are references, so a test reads the current
    // values, including the config that the constructor body assigns after they are bound.
    effects::PathConfig& config = m_config;
    Result& result = m_result;
    CallLog& log;
};

// Colour, layer, blend, type, texture id, batch id and stable calls leave no entry, so tests that
// compare whole logs don't depend on them.
class RecordingQuad : public effects::IGraphicsShape2d {
public:
    explicit RecordingQuad(CallLog& log) : log(log) {}
    ~RecordingQuad() override { log.add("quad.delete"); }
    void setColor(unsigned int) override {}
    void setVisible(bool v) override { log.add(v ? "quad.show" : "quad.hide"); }
    void setZOrder(int z) override { log.add(fmt("quad.z(%g)", z)); }
    void setLayer(int) override {}
    void setBlend(int) override {}
    void setType(int) override {}
    // Tells that a texture was set, but not which one or whether it was null.
    void setTex2d(gfx::Tex2d*) override { log.add("quad.tex"); }
    void clear() override { log.add("quad.clear"); }
    void setTexId(unsigned short) override {}
    void addVertex(gfx::PosTexColorVertex& v) override
    {
        // Only x, y, u and v are written; a test can't check the vertex's other fields through the
        // log.
        log.add(fmt("quad.vertex(%g,%g,%g,%g)", v.x, v.y, v.u, v.v));
    }
    void setBatchId(unsigned short) override {}
    void setStable() override {}
    void moveComp(float x, float y) override { log.add(fmt("quad.moveComp(%g,%g)", x, y)); }
    void scaleComp(float sx, float sy, float px, float py) override
    {
        log.add(fmt("quad.scaleComp(%g,%g,%g,%g)", sx, sy, px, py));
    }
    void resetComp() override { log.add("quad.resetComp"); }
    CallLog& log;
};

class RecordingText : public effects::IGraphicsText {
public:
    explicit RecordingText(CallLog& log) : log(log) {}
    ~RecordingText() override { log.add("text.delete"); }
    void setVisible(bool v) override { log.add(v ? "text.show" : "text.hide"); }
    void setZOrder(int z) override { log.add(fmt("text.z(%g)", z)); }
    void setLayer(int l) override { log.add(fmt("text.layer(%g)", l)); }
    void setBlend(int) override {}
    void setType(int) override {}
    void setStable(gfx::Stable st) override { log.add(fmt("text.stable(%g)", st)); }
    // The entry carries no content. The marker itself is kept in `text`, where the next call
    // overwrites it, so check it before the text is set again.
    void setText(gfx::TextMarker& t) override
    {
        text = t;
        log.add("text.text");
    }
    void setBound(geom::Rect r) override
    {
        log.add(fmt("text.bound(%g,%g,%g,%g)", r.left, r.top, r.right, r.bottom));
    }
    void setPosition(geom::PointI p) override { log.add(fmt("text.position(%g,%g)", p.x, p.y)); }
    void setLayoutDesc(TextLineLayoutDesc d) override { log.add(fmt("text.layout(%g,%g)", d.width, d.height)); }
    CallLog& log;
    gfx::TextMarker text;
};

// One class serves three factories of RecordingBuilder, and the name in front of each entry tells
// their objects apart.
class RecordingLaser : public effects::ILaserBase {
public:
    RecordingLaser(CallLog& log, std::string name) : log(log), name(std::move(name)) {}
    ~RecordingLaser() override { log.add(name + ".delete"); }
    void setStayTimeOut(float ms) override { log.add(name + fmt(".stay(%g)", ms)); }
    void setTouchUpTimeOut(float ms) override { log.add(name + fmt(".upTimeOut(%g)", ms)); }
    void touchDown(float x, float y, int) override { log.add(name + fmt(".down(%g,%g)", x, y)); }
    void touchMove(float x, float y, int) override { log.add(name + fmt(".move(%g,%g)", x, y)); }
    void touchUp(float x, float y, int) override { log.add(name + fmt(".up(%g,%g)", x, y)); }
    void resize(float size) override { log.add(name + fmt(".resize(%g)", size)); }
    CallLog& log;
    std::string name;
};

class RecordingEraser : public effects::IEraserEffect {
public:
    explicit RecordingEraser(CallLog& log) : log(log) {}
    ~RecordingEraser() override { log.add("eraser.delete"); }
    // Completion is reported before this returns, so the caller's callback runs inside its own
    // call, after the entry is logged. An empty callback is skipped.
    void cleanEffect(std::function<void()> done, uint32_t w, uint32_t h) override
    {
        log.add(fmt("eraser.clean(%g,%g)", w, h));
        if (done) done();
    }
    void eraserEffect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) override
    {
        // The colour passes through float and %g like the other values, so 0xFF0000FF prints as
        // 4.27819e+09 and colours close to each other can give the same text.
        log.add(fmt("eraser.erase(%g,%g,%g,%g", x, y, w, h) + fmt(",%g)", colour));
    }
    void cleanParticle() override { log.add("eraser.cleanParticle"); }
    CallLog& log;
};

// Captures nothing: answers each capture at once with success.
class RecordingShot : public IScreenShot {
public:
    // The constructor and destructor keep the count in alive(), which lets a test check that the
    // owner deleted the object.
    RecordingShot() { ++alive(); }
    ~RecordingShot() override { --alive(); }
    // Objects not deleted yet (the view owns the one it holds).
    static int& alive()
    {
        // A static local needs no definition outside the header. The count lasts for the whole
        // process, so an object leaked in one test still counts in the next; comparing with the
        // value at the start of a test avoids that.
        static int n = 0;
        return n;
    }
    struct Capture {
        std::string path;
        int x, y, w, h;
        gfx::LayerType layer;
        int level;
    };
    bool isBusy() override { return busy; }
    bool isPickColoring() override { return false; }
    bool isSaving() override { return false; }
    // The request is stored before the callback runs, so a callback that looks at `captures`
    // already finds it. `busy` isn't consulted: a capture asked for while it is true is still
    // recorded and answered. No file is written at the path.
    void captureScreen(std::string path, int32_t x, int32_t y, int32_t w, int32_t h, gfx::LayerType layer,
                       int32_t level, std::function<void(bool, std::string)> callback) override
    {
        captures.push_back({path, x, y, w, h, layer, level});
        if (callback) callback(true, path);
    }
    int32_t mergePng(std::string* paths, int32_t rows, int32_t columns, const char* path, int32_t) override
    {
        // `paths` must point at rows * columns strings: 2 rows of 3 columns copy 6. The previous
        // merge's list is replaced, so only the last merge can be checked.
        merged.assign(paths, paths + rows * columns);
        mergeRows = rows;
        mergeColumns = columns;
        // Builds a string from a C string, so `path` must not be null.
        mergedTo = path;
        return mergeResult;
    }
    bool busy = false;
    // Set by the test to choose what mergePng returns, for instance to play a failed merge.
    int mergeResult = 0;
    std::vector<Capture> captures;
    std::vector<std::string> merged;
    int mergeRows = 0, mergeColumns = 0;
    std::string mergedTo;
};

// Stands for the smile, magic and dazzling brushes alike. RecordingBuilder also returns it as
// IBrushEffect, which works because ISmileBrush converts to that type.
class RecordingEffect : public effects::ISmileBrush {
public:
    RecordingEffect(CallLog& log, std::string name) : log(log), name(std::move(name)) {}
    ~RecordingEffect() override { log.add(name + ".delete"); }
    void setVisible(bool) override {}
    void onTouchDown(float x, float y, int) override { log.add(name + fmt(".down(%g,%g)", x, y)); }
    void onTouchMove(float x, float y, int) override { log.add(name + fmt(".move(%g,%g)", x, y)); }
    void onTouchUp(float x, float y, int) override { log.add(name + fmt(".up(%g,%g)", x, y)); }
    // std::to_string writes the whole integer, without the rounding to six digits that fmt would
    // bring.
    void setSize(int p) override { log.add(name + ".size(" + std::to_string(p) + ")"); }
    void setGap(int p) override { log.add(name + ".gap(" + std::to_string(p) + ")"); }
    CallLog& log;
    std::string name;
};

class RecordingArt : public VirtualPen::IArtBrush {
public:
    explicit RecordingArt(CallLog& log) : log(log) {}
    ~RecordingArt() override { log.add("art.delete"); }
    // Just the brush type is written; the other two arguments are dropped.
    void setPenMode(VirtualPen::ArtBrushType t, float, int) override { log.add(fmt("art.mode(%g)", t)); }
    void set_enable_virtual_width(bool) override {}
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
    // Publishes itself through the slot so that a test can reach a timer created deep inside the
    // code under test. The slot holds one pointer: a newer timer replaces an older one in it, and
    // a destructor sets it to null. It has to outlive the timer.
    explicit ManualTimer(ManualTimer** slot) : slot(slot) { *slot = this; }
    ~ManualTimer() override { *slot = nullptr; }
    void setTime(float ms) override { time = ms; }
    void start() override { running = true; }
    void stop() override { running = false; }
    void setTimeOutCallback(std::function<void()> cb) override { callback = std::move(cb); }
    void fire()
    {
        // Does nothing unless the timer was started and has a callback. `time` plays no part, so a
        // test checks the requested delay separately.
        if (running && callback) {
            // Cleared before the callback, so a callback that calls start() leaves the timer
            // running for another fire(). Clearing it afterwards would undo that restart.
            running = false;
            callback();
        }
    }
    ManualTimer** slot;
    float time = 0;
    bool running = false;
    std::function<void()> callback;
};

// Textures of any name, 256 x 256, except the names listed as missing.
class TextureWorld : public gfx::IWorld {
public:
    gfx::Camera* getMainCamera() override { return nullptr; }
    void updateFrame() override {}
    void requestOffscreenLayerSize(int, int) override {}
    void setOffscreenLayerProject(int, int, int, int) override {}
    void setRenderTarget(gfx::ScreenType) override {}
    void setBackgroundColor(uint32_t) override {}
    void setShowFPS(bool) override {}
    bool isBind() override { return true; }
    void unbindWindow() override {}
    // The name is recorded even when it is listed as missing and the answer is null. getTex
    // records nothing, so `loads` holds just the explicit loads.
    gfx::Tex2d* loadTex(const char* path, int, int, int) override
    {
        loads.push_back(path);
        return getTex(path);
    }
    gfx::Tex2d* getTex(const char* path) override
    {
        for (const std::string& m : missing)
            if (m == path) return nullptr;
        // The same object answers for any name that isn't missing, so pointers don't tell textures
        // apart. RecordingBuilder's constructor gives it its size.
        return &tex;
    }
    void unload(const char* path) override { unloads.push_back(path); }
    // A fixed-pitch layout: every UTF-16 unit `advance` wide, lines `lineHeight` high, broken
    // where the next unit would pass the maximum width.
    geom::SizeI metricsTextSize(const gfx::TextMarker* marker, TextLineLayoutDesc& desc) override
    {
        // A null marker is measured like an empty text: no lines, width 0 and height 0.
        const int n = marker ? marker->text.size() : 0;
        const double fit = desc.maxWidth / advance;
        const int perLine = fit >= n ? (n > 0 ? n : 1) : (fit >= 1 ? static_cast<int>(fit) : 1);
        const int lines = n > 0 ? (n + perLine - 1) / perLine : 0;
        // On entry lineCount is the room in the caller's array. It is saved here because the
        // number of lines written replaces it below.
        capacity = desc.lineCount;
        const int written = lines < desc.lineCount ? lines : desc.lineCount;
        for (int i = 0; i < written && desc.lines; ++i) {
            desc.lines[i].start = i * perLine;
            // The last line takes what is left: for 7 units at 3 per line the counts are 3, 3 and
            // 1.
            desc.lines[i].count = (i + 1) * perLine <= n ? perLine : n - i * perLine;
            desc.lines[i].height = lineHeight;
        }
        desc.lineCount = written;
        desc.width = static_cast<float>((n < perLine ? n : perLine) * advance);
        // Height covers the lines that didn't fit the array too. With room for 2 of 3 lines,
        // lineCount becomes 2 but the height is 60.
        desc.height = static_cast<float>(lines * lineHeight);
        ++measures;
        return {static_cast<int>(desc.width), static_cast<int>(desc.height)};
    }
    // Tests may change both to get other layouts; advance must stay above zero because the maximum
    // width is divided by it.
    float advance = 10, lineHeight = 20;
    int measures = 0, capacity = 0;
    gfx::Tex2d tex;
    std::vector<std::string> missing, loads, unloads;
};

// Every factory gives null, as a builder without a world does; tests override what they need.
class NullGraphicsBuilder : public effects::IBrushGraphicsBuilder {
public:
    gfx::IWorld* getWorld() override { return nullptr; }
    effects::IPathEffects* newPathEffects(effects::PathConfig&) override { return nullptr; }
    effects::IGraphicsShape2d* newGraphicsShape2d() override { return nullptr; }
    effects::IGraphicsText* newGraphicsText() override { return nullptr; }
    VirtualPen::IArtBrush* newArtBrush(int) override { return nullptr; }
    timer::IBrushTimer* newBrushTimer() override { return nullptr; }
    effects::ILaserBase* newIceSnow(effects::ZOrderManager*) override { return nullptr; }
    effects::ILaserBase* newPeachBlossom(effects::ZOrderManager*) override { return nullptr; }
    effects::ILaserBase* newRainbow(effects::ZOrderManager*) override { return nullptr; }
    effects::ISmileBrush* newSmileBrush(int) override { return nullptr; }
    effects::IBrushEffect* newMagicBrush(effects::MagicBrushParams&) override { return nullptr; }
    effects::IBrushEffect* newDazzlingBrush(effects::ZOrderManager*, float, int, int, bool) override
    {
        return nullptr;
    }
    effects::IEraserEffect* newEraserEffect() override { return nullptr; }
    IScreenShot* newScreenShot() override { return nullptr; }
};

// Makes a recording object for every factory and counts them in `log.made` (the screenshot
// object and timers are not counted); with `world` set to null it gives null like a builder
// without a world.
class RecordingBuilder : public effects::IBrushGraphicsBuilder {
public:
    explicit RecordingBuilder(CallLog& log) : log(log)
    {
        // The world returns this one texture for any name it has, so setting it once is enough.
        textures.tex.width = 256;
        textures.tex.height = 256;
        textures.tex.id = 7;
    }
    gfx::IWorld* getWorld() override { return world; }
    effects::IPathEffects* newPathEffects(effects::PathConfig& c) override
    {
        // The check comes before the count and the entry, so a refused request leaves no trace in
        // the log. The other factories keep the same order.
        if (!world) return nullptr;
        ++log.made;
        log.add(fmt("new path(z=%g)", c.zOrder));
        return new RecordingPath(log, c);
    }
    // Counted, but without a "new" entry, as with the art and smile brushes; a test sees the
    // creation through log.made.
    effects::IGraphicsShape2d* newGraphicsShape2d() override
    {
        if (!world) return nullptr;
        ++log.made;
        return new RecordingQuad(log);
    }
    effects::IGraphicsText* newGraphicsText() override
    {
        if (!world) return nullptr;
        ++log.made;
        log.add("new text");
        return new RecordingText(log);
    }
    VirtualPen::IArtBrush* newArtBrush(int) override
    {
        if (!world) return nullptr;
        ++log.made;
        return new RecordingArt(log);
    }
    // The timer gets the address of the `timer` member, so a test calls timer->fire() on the
    // newest one. The builder must outlive the timer, whose destructor writes to that member.
    timer::IBrushTimer* newBrushTimer() override { return world ? new ManualTimer(&timer) : nullptr; }
    effects::ILaserBase* newIceSnow(effects::ZOrderManager*) override { return laser("iceSnow"); }
    effects::ILaserBase* newPeachBlossom(effects::ZOrderManager*) override { return laser("peach"); }
    effects::ILaserBase* newRainbow(effects::ZOrderManager*) override { return laser("rainbow"); }
    effects::ISmileBrush* newSmileBrush(int) override
    {
        if (!world) return nullptr;
        ++log.made;
        return new RecordingEffect(log, "smile");
    }
    effects::IBrushEffect* newMagicBrush(effects::MagicBrushParams& p) override
    {
        if (!world) return nullptr;
        ++log.made;
        log.add(fmt("new magic(particles=%g)", p.particles ? 1 : 0));
        return new RecordingEffect(log, "magic");
    }
    effects::IBrushEffect* newDazzlingBrush(effects::ZOrderManager*, float, int, int, bool star) override
    {
        if (!world) return nullptr;
        ++log.made;
        log.add(fmt("new dazzling(star=%g)", star ? 1 : 0));
        return new RecordingEffect(log, "dazzling");
    }
    effects::IEraserEffect* newEraserEffect() override
    {
        if (!world) return nullptr;
        ++log.made;
        log.add("new eraser");
        return new RecordingEraser(log);
    }
    // The view keeps and deletes what it gets here.
    IScreenShot* newScreenShot() override { return world ? new RecordingShot : nullptr; }
    CallLog& log;
    TextureWorld textures;
    // Points into this same object, so a copied builder would go on using the first one's
    // textures. A test sets it to null to make the factories refuse.
    gfx::IWorld* world = &textures;
    ManualTimer* timer = nullptr;

private:
    // The name appears in the creation entry and as the prefix of later ones: "new rainbow", then
    // "rainbow.down(3,4)".
    effects::ILaserBase* laser(const char* name)
    {
        if (!world) return nullptr;
        ++log.made;
        log.add(std::string("new ") + name);
        return new RecordingLaser(log, name);
    }
};

}  // namespace test
