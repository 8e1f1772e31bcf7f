/*
 * Emits, ages, moves and draws particles whose data lives in a Pool's channels. Living particles
 * fill slots 0 to alive() - 1: emission writes just above them, and gc closes the gaps after each
 * step. A step asks the rate controller how many particles are due, emits them, lowers the lives,
 * runs the subclass's onSimulate and then collects the dead. Emitter adds bursts along a path by
 * moving the config's position and calling forceEmitting. The channels must be set up by
 * initialize() before any of this; m_usable records whether that worked.
 */
#include "graphics/engine/gfx/particle/Simulate.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "graphics/engine/gfx/World.h"
#include "graphics/engine/util/Ease.h"
#include "graphics/util/Profile.h"
#include "graphics/util/Transform.h"
#include "graphics/world/Tex2d.h"
#include "icore/BrushLog.h"

namespace gfx::particle {

// Turns elapsed time into a number of particles due, carrying the unused remainder to the next
// call. Time counts toward the duration even while stopped.
uint32_t RateController::rate(float dt)
{
    m_elapsed += dt;
    if (m_stopped || m_elapsed > m_duration || !(m_interval > 0)) return 0;
    m_accumulator += dt;
    // A huge step (a long stall) held more intervals than the loop could take in a frame, and past
    // the float's precision the subtraction left it unchanged for good: such a step is taken at
    // once, as a count no pool can take.
    constexpr float kMostByLoop = 1 << 16;
    if (m_accumulator / m_interval > kMostByLoop) {
        m_accumulator = std::isfinite(m_accumulator) ? std::fmod(m_accumulator, m_interval) : 0.0f;
        // The visual channels alone take 32 bytes per particle, so a pool for 2^24 particles would
        // need 512 MB, above kMaxBytes. A usable system therefore fails the room test in
        // simulate() and skips this emission.
        return 1u << 24;
    }
    uint32_t n = 0;
    // Strictly greater, so a full interval can remain for the next call: with an interval of 0.25
    // and 1.0 accumulated, three are due and 0.25 is carried over.
    while (m_accumulator > m_interval) {
        m_accumulator -= m_interval;
        ++n;
    }
    return n;
}

// Fills each dead slot with the last slot of the range, so the order of particles is not kept. i
// stays put after a copy because the moved particle may be dead too. Lives 1, 0, 2, 0 first copy
// slot 3 into 1, then slot 2 into 1, leaving 1, 2 and two alive.
uint32_t LifeController::gc(Pool* pool)
{
    const uint32_t before = m_alive;
    int i = 0, j = static_cast<int>(m_alive) - 1;
    while (i <= j) {
        if (m_life[static_cast<uint32_t>(i)] <= 0) {
            pool->swap(i, j);
            --j;
        } else {
            ++i;
        }
    }
    m_alive = static_cast<uint32_t>(i);
    return before - m_alive;
}

// Removes only the dead at the front and keeps the order of the rest. A dead particle behind a
// living one stays until it reaches the front, so this fits particles that die in the order they
// were born.
uint32_t LifeController::gc2(Pool* pool)
{
    uint32_t run = 0;
    while (run < m_alive && !(m_life[run] > 0)) ++run;
    if (run) pool->rotate(static_cast<int>(run));
    m_alive -= run;
    return run;
}

// The channels are requested on construction because the pool's layout is fixed once
// Pool::initialize has run; initialize() below can fetch them only after that.
VisualController::VisualController(Pool* pool)
{
    pool->addChan(Position);
    pool->addChan(Color);
    pool->addChan(Size);
    pool->addChan(Rotation);
}

bool VisualController::initialize(Pool* pool)
{
    m_position = Channel_v2(pool->field(Position));
    m_color = Channel_v4(pool->field(Color));
    m_size = Channel_f32(pool->field(Size));
    m_rotation = Channel_f32(pool->field(Rotation));
    return m_position.valid() && m_color.valid() && m_size.valid() && m_rotation.valid();
}

// Writes four vertices per particle, so out needs room for 4 * count, and returns the number of
// particles, not of vertices.
int VisualController::visualize(PosTexColorVertex* out, Tex2d* texture, int count, bool noAlpha)
{
    if (count <= 0) return 0;
    m_bound = {};
    const float ua = texture ? texture->region[0] : -2.0f, va = texture ? texture->region[1] : -2.0f;
    const float ub = texture ? texture->region[2] : -2.0f, vb = texture ? texture->region[3] : -2.0f;
    for (int i = 0; i < count; ++i) {
        const uint32_t k = static_cast<uint32_t>(i);
        const glm::vec4& c = m_color[k];
        // Goes through int because converting a negative float directly to an unsigned type is
        // undefined. The fraction is cut off: 0.5 gives 127.
        const uint32_t r = static_cast<uint32_t>(static_cast<int>(c.x * 255.0f));
        const uint32_t g = static_cast<uint32_t>(static_cast<int>(c.y * 255.0f));
        const uint32_t b = static_cast<uint32_t>(static_cast<int>(c.z * 255.0f));
        const uint32_t a = static_cast<uint32_t>(static_cast<int>(c.w * 255.0f));
        // Red sits in the lowest byte and alpha in the highest: (1, 0.5, 0, 1) packs to
        // 0xFF007FFF, and with noAlpha to 0x00007FFF.
        const uint32_t colour = (noAlpha ? 0u : a * 16777216u) + b * 65536u + g * 256u + r;
        const float s = m_size[k], h = s / 2;
        const float x = m_position[k].x, y = m_position[k].y;
        const float angle = m_rotation[k];
        PosTexColorVertex* v = out + 4 * i;
        // An unturned square needs no matrix. The corner order is the same as in the turned case,
        // so both suit the same indices.
        if (angle == 0) {
            v[0].init(x - h, y + h, ua, va, colour);
            v[1].init(x + h, y + h, ub, va, colour);
            v[2].init(x + h, y - h, ub, vb, colour);
            v[3].init(x - h, y - h, ua, vb, colour);
        } else {
            // The particle's own square, turned about its centre (h, h), which lands on (x, y).
            const glm::mat3 m = transform_helper(x, y, angle, h, h);
            // glm matrices are indexed by column first, so m[2] holds the translation.
            auto map = [&](float px, float py, float u, float vv, PosTexColorVertex& o) {
                o.init(m[0][0] * px + m[1][0] * py + m[2][0], m[0][1] * px + m[1][1] * py + m[2][1], u, vv, colour);
            };
            map(0, s, ua, va, v[0]);
            map(s, s, ub, va, v[1]);
            map(s, 0, ub, vb, v[2]);
            map(0, 0, ua, vb, v[3]);
        }
        // Saturated: a particle blown far out (a peer's far point) still bounds toward it.
        const geom::Rect box = gfx::saturatedBox(v[3].x, v[3].y, v[1].x, v[1].y);
        gfx::unionOf(m_bound, box.left, box.top, box.right, box.bottom);
    }
    return count;
}

// A null config gives a pool of capacity 0. The config is kept by pointer and not deleted by the
// destructor, so its owner must keep it alive while the simulator uses it.
AbsSimulate::AbsSimulate(Config* config)
    : m_pool(new Pool(config ? static_cast<int>(std::min<uint32_t>(config->maxCount, 0x7FFFFFFF)) : 0)),
      m_config(config),
      m_lifeController(new LifeController(m_pool)),
      m_visualController(new VisualController(m_pool))
{
    setEmitterConfig(config);
}

AbsSimulate::~AbsSimulate()
{
    delete m_lifeController;
    delete m_visualController;
    delete m_pool;
}

// The order matters: the subclass adds its channels, the pool lays out everything, and only then
// can views be fetched. It cannot run from the constructor, where a virtual call would not reach
// the subclass's hooks.
void AbsSimulate::initialize()
{
    // Set before anything can fail, so a refused pool is not tried again by each forceEmitting.
    m_inited = true;
    onAddField(m_pool);
    const bool laidOut = m_pool->initialize();
    const bool own = laidOut && onInitField(m_pool);
    // Done even when the pool failed: simulate() still advances the clock of an unusable system.
    RateController::initialize(m_config ? m_config->duration : 0, m_config ? m_config->rate : 0);
    const bool life = m_lifeController->initialize(m_pool);
    const bool visual = m_visualController->initialize(m_pool);
    m_usable = laidOut && own && life && visual;
    // A failed layout has already been logged by the pool.
    if (laidOut && !m_usable) Brush2::BrushLog::e("ParticleSimulate", "a particle channel is missing: nothing is emitted");
}

void AbsSimulate::simulate(float dt)
{
    const uint32_t n = rate(dt);
    if (!m_usable) return;
    // A step's particles are emitted all together or not at all. The comparison is strict: with
    // maxCount 100 and 90 alive, 9 more are accepted and 10 are dropped.
    if (m_config && n + alive() < m_config->maxCount) {
        // onEmitting fills the slots from alive() upward, so m_alive may be raised only after it
        // returns.
        onEmitting(static_cast<int>(n));
        m_lifeController->m_alive += n;
    }
    // New particles are aged in the same step. Those whose life ends here still pass through
    // onSimulate once, and gc then removes them before the next drawing.
    m_lifeController->sub(dt);
    if (alive() > 0) {
        g_State.particlesSimulated += static_cast<int>(alive());
        onSimulate(dt);
    }
    m_lifeController->gc(m_pool);
}

bool AbsSimulate::busy()
{
    if (!m_inited || alive() > 0) return true;  // a first step initialises and warms it up
    // A finished system's completion call runs every frame until its owner removes it.
    if (m_config && m_config->completeCallback && isComplete()) return true;
    return m_usable && m_config && emitsByRate();
}

// Emits a burst outside the rate, all or nothing. Unlike the rate's test, this one lets the pool
// fill up exactly. timeOffset is how many seconds ago the burst was due; it reaches onEmitting
// through m_timeOffset.
void AbsSimulate::forceEmitting(int count, float timeOffset)
{
    if (!m_inited) initialize();
    if (!m_usable || !m_config || count < 0) return;
    // Added in 64 bits so that the sum cannot wrap and pass the test.
    if (static_cast<uint64_t>(count) + alive() > m_config->maxCount) return;
    m_timeOffset = timeOffset;
    onEmitting(count);
    m_lifeController->m_alive += static_cast<uint32_t>(count);
}

int AbsSimulate::visualize(PosTexColorVertex* out, Tex2d* texture, unsigned count)
{
    if (!m_usable || !out) return 0;
    // Limited to the living, since the slots above them hold stale or zeroed data.
    return m_visualController->visualize(out, texture, static_cast<int>(std::min(count, alive())),
                                         m_config && m_config->noAlpha);
}

// The path methods divide by the threshold, so they ask here first. The comparison also refuses
// NaN, and the log appears once per emitter instead of at every point.
bool Emitter::thresholdUsable()
{
    if (m_threshold > 0) return true;
    if (!m_thresholdLogged)
        Brush2::BrushLog::e("ParticleEmitter", "path threshold %f: nothing is emitted along the path",
                            static_cast<double>(m_threshold));
    m_thresholdLogged = true;
    return false;
}

// The point travels through the config's position, from which onEmitting draws, so the position's
// variance still scatters the burst around it.
void Emitter::emitAt(float x, float y, float timeOffset)
{
    if (m_emitConfig) {
        m_emitConfig->positionX.value = x;
        m_emitConfig->positionY.value = y;
    }
    forceEmitting(static_cast<int>(m_countPerInterpolation), timeOffset);
}

// Starts a path without emitting: the point becomes both the start for lineTo and the first of the
// four points bezierTo collects.
void Emitter::moveTo(float x, float y, int time)
{
    m_lastPoint = {x, y};
    if (m_emitConfig) {
        m_emitConfig->positionX.value = x;
        m_emitConfig->positionY.value = y;
    }
    // As for the curve's points: the press's time step adds into the first curve's span.
    m_points[0] = {x, y, static_cast<float>(std::max(time, 0))};
    m_pointCount = 1;
    m_first = true;
}

void Emitter::lineTo(float x, float y, int)
{
    if (!thresholdUsable()) return;
    const glm::vec2 to{x, y};
    const glm::vec2 d = to - m_lastPoint;
    // The segment's length in thresholds. From 0 to 10 with threshold 4 it is 2.5, and the bursts
    // fall at 4 and 8.
    const float c = std::sqrt(d.x * d.x + d.y * d.y) / m_threshold;
    // m_lastPoint stays where it is, so short moves add up until they span a threshold.
    if (!(c >= 1)) return;
    // A peer's segment may be of any length: its bursts are spread over at most this many.
    // Counted, not summed: a sum of steps may fall short of 1 at the end point, which gets none.
    const double steps = std::min(static_cast<double>(c), static_cast<double>(kMaxBurstsPerSegment));
    for (int i = 1; i < steps; ++i) {
        const glm::vec2 p = m_lastPoint + d * static_cast<float>(i / steps);
        emitAt(p.x, p.y, 0);
    }
    if (m_emitConfig) {
        m_emitConfig->positionX.value = x;
        m_emitConfig->positionY.value = y;
    }
    m_lastPoint = to;
}

// Collects four points and draws a cubic from the middle of p0 p1 to the middle of p2 p3, with p1
// and p2 as control points. After moveTo the first curve needs three calls, and each later one two
// more.
void Emitter::bezierTo(float x, float y, int time)
{
    if (!thresholdUsable()) return;
    // A step back in time (a peer's, or a clock that jumped) counts as none: it would make the
    // curve's particles older than unborn, living and growing far past their life.
    if (m_pointCount < 4) m_points[m_pointCount] = {x, y, static_cast<float>(std::max(time, 0))};
    ++m_pointCount;
    if (m_pointCount != 4) return;
    const glm::vec3 &p0 = m_points[0], &p1 = m_points[1], &p2 = m_points[2], &p3 = m_points[3];
    const glm::vec3 m1 = (p0 + p1) / 2.0f, m2 = (p2 + p3) / 2.0f;
    auto len = [](const glm::vec3& a, const glm::vec3& b) { return std::hypot(a.x - b.x, a.y - b.y); };
    // The length of the control polygon, which is at least that of the curve. Only x and y count,
    // as z holds the time step.
    const float length = len(p1, m1) + len(p2, p1) + len(m2, p2);
    // At most this many bursts, as for lines; a smaller step would also stop moving s on.
    const float n = std::min(length / m_threshold, static_cast<float>(kMaxBurstsPerSegment));
    // Too short for a burst: the next point will replace p3, and the curve is tried again.
    if (!(n >= 1)) {
        m_pointCount = 3;
        return;
    }
    const float step = 1.0f / n;
    // The time steps are in milliseconds. Later curves leave out p0 and p1, whose time the
    // previous curve already used: steps of 0, 8, 8, 8 give 0.024 s for the first curve, and 8, 8
    // give 0.016 s for a following one.
    const float span = (m_first ? p0.z + p1.z + p2.z + p3.z : p2.z + p3.z) / 1000.0f;
    m_first = false;
    const float dt = span / n;
    glm::vec2 last = m_lastPoint;
    // Counted, not summed: ten steps of 0.1f sum past 1 and would lose the burst at the end.
    for (int k = 1; k <= n; ++k) {
        const float s = k == n ? 1.0f : static_cast<float>(k) * step;
        // How long before the curve's end this burst was due. With a span of 0.024 s and three
        // bursts the offsets are 0.016, 0.008 and 0, so particles further back on the curve are
        // older.
        const float offset = span - static_cast<float>(k) * dt;
        const float u = 1 - s;
        // The cubic Bernstein weights; they add up to 1.
        const float a = u * u * u, b = 3 * u * u * s, c = 3 * u * s * s, d = s * s * s;
        last = {a * m1.x + b * p1.x + c * p2.x + d * m2.x, a * m1.y + b * p1.y + c * p2.y + d * m2.y};
        emitAt(last.x, last.y, offset);
    }
    // The next curve starts in the middle of these two points, exactly where this one ends and in
    // the same direction, so the path has no corner at the join.
    m_points[0] = p2;
    m_points[1] = p3;
    m_pointCount = 2;
    m_lastPoint = last;
}

void SizeColorSimulate::onAddField(Pool* pool)
{
    pool->addChan(SizeDelta);
    pool->addChan(ColorDelta);
    // Life only counts down, so the full life must be kept to work out the share already gone.
    pool->addChan(MaxLife);
}

bool SizeColorSimulate::onInitField(Pool* pool)
{
    m_sizeDelta = Channel_f32(pool->field(SizeDelta));
    m_colorDelta = Channel_v4(pool->field(ColorDelta));
    m_maxLife = Channel_f32(pool->field(MaxLife));
    return m_sizeDelta.valid() && m_colorDelta.valid() && m_maxLife.valid();
}

// Fills count slots above the living; the caller has checked the room. The config must be set, and
// its life must stay above its variance, as the rates divide by the drawn life. Rotation is not
// written, so it keeps the pool's zeros and the squares are drawn unturned.
void SizeColorSimulate::onEmitting(int count)
{
    const SizeColorConfig& c = *m_sizeColorConfig;
    unsigned int seed = static_cast<unsigned int>(std::rand());
    VisualController& vis = *m_visualController;
    Channel_f32& life = m_lifeController->m_life;
    for (uint32_t i = alive(); i < alive() + static_cast<uint32_t>(count); ++i) {
        const float m = c.life.value + c.life.variance * RANDOM_M11(&seed);
        m_maxLife[i] = m;
        // The particle starts as if born m_timeOffset seconds ago.
        life[i] = m - m_timeOffset;
        const float invLife = 1.0f / m;
        const float px = c.positionX.random();
        const float py = c.positionY.random();
        vis.m_position[i] = {px, py};
        const glm::vec2 r = c.red.rangeInit(invLife), g = c.green.rangeInit(invLife),
                        b = c.blue.rangeInit(invLife), a = c.alpha.rangeInit(invLife);
        vis.m_color[i] = {r.x, g.x, b.x, a.x};
        m_colorDelta[i] = {r.y, g.y, b.y, a.y};
        const glm::vec2 s = c.size.rangeInit(invLife);
        // Scaled to the share of life left: size 10 with a life of 2 s and an offset of 0.5 s
        // starts at 7.5.
        vis.m_size[i] = s.x * (m - m_timeOffset) / m;
        m_sizeDelta[i] = s.y;
    }
}

void SizeColorSimulate::onSimulate(float dt)
{
    const SizeColorConfig* c = m_sizeColorConfig;
    const uint32_t n = alive();
    VisualController& vis = *m_visualController;
    // Stops take precedence over the start and end colours. With them the colour is computed
    // afresh from the life each step; without them it is built up from the per-second change.
    if (c && !c->redStops.empty()) {
        vis.m_color.ease(n, m_lifeController->m_life, m_maxLife, math::ease::linear, [c](float t) {
            return glm::vec4(c->redStops.getPercentBase(t), c->greenStops.getPercentBase(t),
                             c->blueStops.getPercentBase(t), c->alphaStops.getPercentBase(t));
        });
    } else {
        vis.m_color.integrate(n, m_colorDelta, dt);
    }
    vis.m_size.integrate(n, m_sizeDelta, dt);
}

void SizeRotAlphaSimulator::onAddField(Pool* pool)
{
    pool->addChan(ColorDelta);
    pool->addChan(SizeDelta);
    pool->addChan(RotationDelta);
    pool->addChan(Velocity);
    pool->addChan(MaxLife);
}

bool SizeRotAlphaSimulator::onInitField(Pool* pool)
{
    m_colorDelta = Channel_v4(pool->field(ColorDelta));
    m_sizeDelta = Channel_f32(pool->field(SizeDelta));
    m_rotationDelta = Channel_f32(pool->field(RotationDelta));
    m_velocity = Channel_v2(pool->field(Velocity));
    m_maxLife = Channel_f32(pool->field(MaxLife));
    return m_colorDelta.valid() && m_sizeDelta.valid() && m_rotationDelta.valid() && m_velocity.valid() &&
           m_maxLife.valid();
}

// Draws everything a particle needs for its whole life, since onSimulate only applies fixed rates.
// m_timeOffset is not used here: each particle starts with its full life.
void SizeRotAlphaSimulator::onEmitting(int count)
{
    const SizeRotAlphaConfig& c = *m_sizeRotAlphaConfig;
    unsigned int seed = static_cast<unsigned int>(std::rand());
    VisualController& vis = *m_visualController;
    Channel_f32& life = m_lifeController->m_life;
    for (uint32_t i = alive(); i < alive() + static_cast<uint32_t>(count); ++i) {
        const float m = c.life.value + c.life.variance * RANDOM_M11(&seed);
        m_maxLife[i] = m;
        life[i] = m;
        const float invLife = 1.0f / life[i];
        const float px = c.positionX.random();
        const float py = c.positionY.random();
        vis.m_position[i] = {px, py};
        const glm::vec2 r = c.red.rangeInit(invLife), g = c.green.rangeInit(invLife),
                        b = c.blue.rangeInit(invLife), a = c.alpha.rangeInit(invLife);
        vis.m_color[i] = {r.x, g.x, b.x, a.x};
        m_colorDelta[i] = {r.y, g.y, b.y, a.y};
        const glm::vec2 s = c.size.rangeInit(invLife);
        vis.m_size[i] = s.x;
        m_sizeDelta[i] = s.y;
        const glm::vec2 rot = c.rotation.rangeInit(invLife);
        vis.m_rotation[i] = rot.x;
        m_rotationDelta[i] = rot.y;
        const float angle = c.angle.random();
        const float v = c.speed.random();
        // Degrees to radians. An angle of 90 with speed 50 gives a velocity of about (0, 50).
        const float dir = static_cast<float>(static_cast<double>(angle) * 0.017453292519943295);
        m_velocity[i] = {std::cos(dir) * v, std::sin(dir) * v};
    }
}

// Each quantity grows by its rate times dt: a speed of 50 moves a particle 1 unit in a step of
// 0.02 s.
void SizeRotAlphaSimulator::onSimulate(float dt)
{
    const uint32_t n = alive();
    VisualController& vis = *m_visualController;
    vis.m_position.integrate(n, m_velocity, dt);
    vis.m_color.integrate(n, m_colorDelta, dt);
    vis.m_size.integrate(n, m_sizeDelta, dt, 0);
    vis.m_rotation.integrate(n, m_rotationDelta, dt, 0);
}

}  // namespace gfx::particle
