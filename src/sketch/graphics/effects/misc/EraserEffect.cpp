/*
 * Turns pixels read back from the front layer into particle bursts of matching colours. Both
 * effects ask the world for a pixel rectangle and finish in a handler that receives the result.
 * The handler reduces the pixels to points with getMajorColor, one for the eraser rectangle or one
 * per grid cell for a cleared page, then writes position and colour into an emitter's config and
 * forces an emission. The two emitters live in Private and are made together once the particle
 * texture has loaded.
 */
#include "graphics/effects/misc/EraserEffect.h"

#include <algorithm>
#include <cmath>

#include "graphics/engine/gfx/particle_system/ParticleSystem.h"
#include "graphics/engine/gfx/Transform.h"
#include "graphics/engine/gfx/World.h"
#include "graphics/engine/gfx/particle/Simulate.h"
#include "icore/BrushLog.h"

namespace effect {

namespace {
constexpr const char* kTag = "EraserEffect";
// Cells per side of the sampling grid, so compute yields at most 2500 points.
constexpr int kGrid = 50;

using gfx::particle::Range;
using gfx::particle::SizeRotAlphaConfig;
using gfx::particle::SizeRotAlphaSimulator;
using gfx::particle::Var;

float unit(uint8_t channel)
{
    return static_cast<float>(channel) / 255.0f;
}

// Constant colour, alpha fading out over the life.
void setColour(SizeRotAlphaConfig& c, const Color4B& colour)
{
    c.red = Range{Var(unit(colour.r), 0), Var(unit(colour.r), 0)};
    c.green = Range{Var(unit(colour.g), 0), Var(unit(colour.g), 0)};
    c.blue = Range{Var(unit(colour.b), 0), Var(unit(colour.b), 0)};
    c.alpha = Range{Var(unit(colour.a), 0), Var(0, 0)};
}
}  // namespace

// Integer division drops the remainder, so 255 / 2 gives 127. n must not be 0.
Color4B& Color4B::operator/=(uint8_t n)
{
    r = static_cast<uint8_t>(r / n);
    g = static_cast<uint8_t>(g / n);
    b = static_cast<uint8_t>(b / n);
    a = static_cast<uint8_t>(a / n);
    return *this;
}

// Because the operand itself changes, use it on a value that is not needed afterwards or is
// assigned again at once.
Color4B Color4B::operator/(uint8_t n)
{
    *this /= n;
    return *this;
}

Color4B& Color4B::operator+=(const Color4B& o)
{
    r = static_cast<uint8_t>(r + o.r);
    g = static_cast<uint8_t>(g + o.g);
    b = static_cast<uint8_t>(b + o.b);
    a = static_cast<uint8_t>(a + o.a);
    return *this;
}

Color4B getColorAtIdx(const uint8_t* pixels, int x0, int y0, int x, int y, int stride)
{
    // Four bytes per pixel, with the row offset widened to ptrdiff_t before the multiplication so
    // a large buffer does not overflow int. For x0 = 10, y0 = 2, x = 3, y = 1 and stride 100 the
    // offset is (3 * 100 + 13) * 4 = 1252.
    const uint8_t* p = pixels + ((static_cast<ptrdiff_t>(y0) + y) * stride + (x0 + x)) * 4;
    return Color4B{p[0], p[1], p[2], p[3]};
}

// Scans the rectangle once, row by row, then picks a bucket by pixel count. If no pixel qualifies,
// the result keeps alpha 0, which callers detect with isTransparent().
EmiterSource getMajorColor(const uint8_t* pixels, int x0, int y0, int w, int h, int stride, bool circle)
{
    struct Bucket {
        Color4B color;
        int x = 0, y = 0;
        int count = 0;
    };
    // Halves are whole numbers: a 5 x 5 rectangle has centre (2, 2) and radius 2, and the circle
    // keeps the 9 pixels nearer than 2. In a 1 x 1 rectangle the radius is 0 and the circle keeps
    // none.
    const float cx = static_cast<float>(w / 2), cy = static_cast<float>(h / 2);
    const float radius = static_cast<float>(std::max(w, h) / 2);
    Bucket red, green, blue, white;
    for (int i = 0; i < h; ++i) {
        for (int j = 0; j < w; ++j) {
            if (circle && std::hypot(static_cast<float>(j) - cx, static_cast<float>(i) - cy) >= radius) continue;
            Color4B c = getColorAtIdx(pixels, x0, y0, j, i, stride);
            // Only exact black is skipped; (1, 0, 0) still counts as red.
            if (c.isTransparent() || c.isBlack()) continue;
            if (c.isWhiteFuzzy(128)) {
                ++white.count;
                // A running mean that weights recent pixels most: a channel reading 200 and then
                // 240 goes 0, 100, 170. Both terms are halved before adding, so the sum is at most
                // 254 and cannot wrap. The division changes c, which is not used again for this
                // pixel.
                white.color = white.color / 2;
                white.color += c / 2;
                white.x = j;
                white.y = i;
                continue;
            }
            Bucket* bucket;
            uint8_t Color4B::*channel;
            // Picks the strongest channel, with ties going to the later one in red, green, blue
            // order: (100, 100, 20) is green, and (100, 20, 100) and an even grey are blue.
            if (c.r > c.g) {
                bucket = c.r > c.b ? &red : &blue;
                channel = c.r > c.b ? &Color4B::r : &Color4B::b;
            } else {
                bucket = c.g > c.b ? &green : &blue;
                channel = c.g > c.b ? &Color4B::g : &Color4B::b;
            }
            ++bucket->count;
            // Strictly less, so among equally strong pixels the first one scanned is kept. The
            // winning channel is above 0 here, since black was skipped, so the first pixel of a
            // bucket is always stored.
            if (bucket->color.*channel < c.*channel) {
                bucket->color = c;
                bucket->x = j;
                bucket->y = i;
            }
        }
    }
    const Bucket* chosen;
    // White is used only when there is no coloured pixel: one red pixel among hundreds of white
    // ones gives red. On equal counts green beats red, and blue beats both.
    if (red.count == 0 && green.count == 0 && blue.count == 0)
        chosen = white.count > 0 ? &white : nullptr;
    else if (red.count > green.count && red.count > blue.count)
        chosen = &red;
    else if (green.count >= red.count && green.count > blue.count)
        chosen = &green;
    else
        chosen = &blue;
    EmiterSource s;
    if (chosen) {
        s.x = chosen->x;
        s.y = chosen->y;
        s.color = chosen->color;
    }
    return s;
}

// Held by a shared_ptr so that read-back handlers can watch it through a weak_ptr. It owns the
// entities, configs and simulators, and uses `world` in its destructor, so the world must still
// exist then.
struct EraserEffect::Private {
    gfx::World* world = nullptr;
    gfx::Tex2d* texture = nullptr;
    uint32_t cleanEntity = gfx::kInvalidEntity;
    SizeRotAlphaConfig* cleanConfig = nullptr;
    SizeRotAlphaSimulator* cleanSimulator = nullptr;
    uint32_t eraseEntity = gfx::kInvalidEntity;
    SizeRotAlphaConfig* eraseConfig = nullptr;
    SizeRotAlphaSimulator* eraseSimulator = nullptr;

    bool loggedMissing = false;

    ~Private();
    // Loads the texture and makes both emitters once it loads: a world not bound yet loads
    // nothing, so a later request tries again. Logs the first failure only.
    bool ensureEmitters();
    // One emitter drawn by its own particle component on the front layer; none without the
    // texture, which every particle needs.
    void makeEmitter(uint32_t& entity, SizeRotAlphaConfig*& config, SizeRotAlphaSimulator*& simulator,
                     uint32_t maxCount, Var speed, Var angle);
    void dropEmitter(uint32_t& entity, SizeRotAlphaConfig*& config, SizeRotAlphaSimulator*& simulator);
    void cleanEffectemitter(const std::vector<EmiterSource>& points);
    void eraserEffectEmitter(const gfx::PickColorResult& result, int32_t x, int32_t y, int32_t width, int32_t height);
};

void EraserEffect::Private::makeEmitter(uint32_t& entity, SizeRotAlphaConfig*& config,
                                        SizeRotAlphaSimulator*& simulator, uint32_t maxCount, Var speed, Var angle)
{
    entity = world->newEntity();
    config = new SizeRotAlphaConfig();
    config->maxCount = maxCount;
    config->duration = 1e8f;
    // Nothing is emitted on its own; particles come from the forceEmitting calls alone.
    config->rate = 0;
    config->life = Var(1, 0);
    config->size = Range{Var(10, 0), Var(0, 0)};
    config->rotation = Range{Var(0, 0), Var(0, 0)};
    config->noAlpha = false;
    config->speed = speed;
    config->angle = angle;
    simulator = SizeRotAlphaSimulator::newSizeRotAlphaSimulator(config);
    gfx::ParticleComp* comp = world->getDB()->getParticleSystemTable()->newComp(entity);
    // Config and simulator are already stored at this point, so dropEmitter still frees them when
    // no component could be made.
    if (!comp) return;
    comp->setSimulator(simulator);
    comp->setTex2d(texture);
    comp->setVisible(true);
    comp->setSize(geom::SizeI{64, 64});
    comp->setZOrder(9999);
    comp->setBlend(gfx::BLEND_PREMULTIPLIED);
    comp->setLayer(gfx::LAYER_FRONT);
    comp->start();
}

// The component is stopped and deleted before the simulator it points to. The references are
// cleared so that nothing keeps a dangling pointer.
void EraserEffect::Private::dropEmitter(uint32_t& entity, SizeRotAlphaConfig*& config,
                                        SizeRotAlphaSimulator*& simulator)
{
    gfx::ParticleTable* table = world->getDB()->getParticleSystemTable();
    if (gfx::ParticleComp* comp = table->comp(entity)) {
        comp->stop();
        table->deleteComp(entity);
    }
    world->destroyEntity(entity);
    entity = gfx::kInvalidEntity;
    delete config;
    config = nullptr;
    delete simulator;
    simulator = nullptr;
}

EraserEffect::Private::~Private()
{
    if (!world) return;
    dropEmitter(eraseEntity, eraseConfig, eraseSimulator);
    dropEmitter(cleanEntity, cleanConfig, cleanSimulator);
    // Unloaded last, after both components that draw with the texture are gone.
    if (texture) world->unload(kTexture);
}

bool EraserEffect::Private::ensureEmitters()
{
    // The texture doubles as the mark that the emitters exist, so they are made only once.
    if (texture) return true;
    if (!world) return false;
    texture = world->loadTex(kTexture, 0, 0, 0);
    if (!texture) {
        if (!loggedMissing) Brush2::BrushLog::e(kTag, "%s not loaded: no particles until it loads", kTexture);
        loggedMissing = true;
        return false;
    }
    // The page burst sprays in a full circle with varied speed, while the eraser's particles share
    // one speed and a narrower angle.
    makeEmitter(cleanEntity, cleanConfig, cleanSimulator, 20000, Var(100, 50), Var(0, 360));
    makeEmitter(eraseEntity, eraseConfig, eraseSimulator, 10000, Var(250, 0), Var(-60, 20));
    return true;
}

EraserEffect::EraserEffect(gfx::World* world) : d(std::make_shared<Private>())
{
    d->world = world;
    // May fail here without harm: cleanEffect and eraserEffect try again on each call. A null
    // world is accepted, and both effects then return at once.
    d->ensureEmitters();
}

EraserEffect::~EraserEffect() = default;

gfx::particle::SizeRotAlphaSimulator* EraserEffect::cleanSimulator() const
{
    return d->cleanSimulator;
}

gfx::particle::SizeRotAlphaSimulator* EraserEffect::eraseSimulator() const
{
    return d->eraseSimulator;
}

void EraserEffect::cleanEffect(std::function<void()> callback, uint32_t width, uint32_t height)
{
    if (!d->world) return;
    // The result is ignored on purpose: the callback has to run even when there are no emitters to
    // show the burst.
    d->ensureEmitters();
    std::weak_ptr<Private> weak = d;
    d->world->pickColor(
        0, 0, static_cast<int>(width), static_cast<int>(height),
        [weak, width, height, callback](gfx::PickColorResult result) {
            // The lock keeps the state alive until the handler returns, even if the callback
            // deletes the effect. If the effect is already gone, the callback is not called.
            std::shared_ptr<Private> state = weak.lock();
            if (!state) return;
            if (result.status == 0)
                state->cleanEffectemitter(compute(result, width, height, state->world->getRenderBackend()));
            // Also called after a failed read-back, so a caller waiting for it is not left
            // hanging.
            if (callback) callback();
        },
        gfx::LAYER_FRONT);
}

// The colour argument is not used; particles take their colour from the pixels. Unlike
// cleanEffect, no pixels are requested when the emitters are missing.
void EraserEffect::eraserEffect(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t)
{
    if (!d->world || !d->ensureEmitters()) return;
    std::weak_ptr<Private> weak = d;
    d->world->pickColor(
        x, y, width, height,
        [weak, x, y, width, height](gfx::PickColorResult result) {
            std::shared_ptr<Private> state = weak.lock();
            if (!state || result.status != 0) return;
            state->eraserEffectEmitter(result, x, y, width, height);
        },
        gfx::LAYER_FRONT);
}

void EraserEffect::cleanParticle()
{
    if (d->cleanSimulator) d->cleanSimulator->reset();
    if (d->eraseSimulator) d->eraseSimulator->reset();
}

std::vector<EmiterSource> EraserEffect::compute(const gfx::PickColorResult& result, uint32_t width,
                                                uint32_t height, int renderBackend)
{
    std::vector<EmiterSource> points;
    // Whole-number cells: 1920 x 1080 gives cells of 38 x 21 covering 1900 x 1050, and the
    // remaining 20 columns and 30 rows are not sampled. A side under 50 makes the cell 0 and the
    // result empty, which also keeps the loops below from stepping by 0.
    const int cellW = static_cast<int>(width / kGrid), cellH = static_cast<int>(height / kGrid);
    const int gridW = cellW * kGrid, gridH = cellH * kGrid;
    points.reserve(2502);
    if (cellW == 0 || cellH == 0 || !result.pixels) return points;
    // Through the rectangle's own rows: a shared read-back buffer may be wider and offset.
    const uint8_t* base = result.getRowBase(0);
    const bool bottomUp = renderBackend == 1 || renderBackend == 2;
    for (int cy = 0; cy < gridH; cy += cellH) {
        for (int cx = 0; cx < gridW; cx += cellW) {
            EmiterSource s = getMajorColor(base, cx, cy, cellW, cellH, result.bufferWidth, false);
            // The point is relative to its cell, so the cell origin must be added before y is
            // turned. With a height of 1080, row 30 becomes 1050.
            s.x += cx;
            s.y += cy;
            if (bottomUp) s.y = static_cast<int32_t>(height) - s.y;
            if (!s.color.isTransparent()) points.push_back(s);
        }
    }
    return points;
}

uint32_t EraserEffect::perPoint(size_t points)
{
    if (points == 0) return 0;
    // 2500 points emit 1 particle each, 100 points emit 21, and 10 points would get 201 but are
    // held to 50. The added 1 keeps large counts from rounding down to none. A burst from the grid
    // is at most 4000 particles, well under the emitter's maxCount.
    return std::min<uint32_t>(2000u / static_cast<uint32_t>(points) + 1u, 50u);
}

void EraserEffect::Private::cleanEffectemitter(const std::vector<EmiterSource>& points)
{
    if (points.empty() || !cleanSimulator) return;
    const int per = static_cast<int>(perPoint(points.size()));
    for (auto it = points.rbegin(); it != points.rend(); ++it) {
        // One config serves all the points, so position and colour must be written before the
        // forceEmitting call of the same point.
        cleanConfig->positionX = Var(static_cast<float>(it->x), 5);
        cleanConfig->positionY = Var(static_cast<float>(it->y), 5);
        setColour(*cleanConfig, it->color);
        cleanSimulator->forceEmitting(per, 0);
    }
}

void EraserEffect::Private::eraserEffectEmitter(const gfx::PickColorResult& result, int32_t x, int32_t y,
                                                int32_t width, int32_t height)
{
    if (!eraseSimulator || !result.pixels) return;
    // Reads the raw buffer, so the rectangle's offsets and the buffer's full width are passed
    // along. The circle option leaves out the corners of the eraser rectangle.
    const EmiterSource m =
        getMajorColor(result.pixels, result.xOffset, result.yOffset, result.width, result.height, result.bufferWidth, true);
    if (m.color.isTransparent()) return;
    // Moves the point from the rectangle to the view: an eraser at x = 300 with its colour found
    // at 12 emits at 312. The spread is the square root of the side, so 10 for a width of 100.
    const float px = static_cast<float>(x + m.x), py = static_cast<float>(y + m.y);
    eraseConfig->positionX = Var(px, std::sqrt(static_cast<float>(static_cast<uint32_t>(width))));
    eraseConfig->positionY = Var(py, std::sqrt(static_cast<float>(static_cast<uint32_t>(height))));
    setColour(*eraseConfig, m.color);
    eraseSimulator->forceEmitting(2, 0);
}

}  // namespace effect
