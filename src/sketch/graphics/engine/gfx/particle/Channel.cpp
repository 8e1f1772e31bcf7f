/*
 * Lays out particle data as one array per quantity in a single allocation and runs the
 * per-particle arithmetic on those arrays. Channels are first named with addChan, then
 * Pool::initialize sizes and places them, and only after that does field() find a block for a
 * Channel_ view to wrap. The views hold bare pointers into the pool's memory, so the pool must
 * outlive them. Slot i of every channel belongs to the same particle, which is why swap and rotate
 * move all blocks together. The random helpers and the configs supply the starting values and
 * rates.
 */
#include "graphics/engine/gfx/particle/Channel.h"

#include <cstdlib>
#include <cstring>

#include "graphics/engine/util/Ease.h"
#include "icore/BrushLog.h"

namespace gfx::particle {

// The pool's index compares names only, so each name must be unique: of two fields with one name,
// field() would find just the first. The type sets the bytes per particle and must match the view
// laid over the block.
const ChanFiled Life{Float, "Life"}, MaxLife{Float, "MaxLife"}, Size{Float, "ParticleSize"},
    SizeDelta{Float, "ParticleSize-delta"}, SizeRange{Vec2, "ParticleSize-range"}, Color{Vec4, "Color"},
    ColorDelta{Vec4, "Color-delta"}, ColorRange{Vec4Pair, "Color-range"}, Position{Vec2, "Position"},
    PositionStart{Vec2, "Position-start"}, Velocity{Vec2, "Velocity"}, Speed{Float, "Speed"},
    Direction{Vec2, "Direction"}, RadialAcc{Float, "RadialAcc"}, TangentialAcc{Float, "TangentialAcc"},
    Rotation{Float, "Rotation"}, RotationDelta{Float, "RotationDelta"}, Angle{Float, "Angle"},
    AngleDelta{Float, "AngleDelta"}, Radius{Float, "Radius"};

namespace {
// A radius change per second: named with the others, though no simulator keeps one.
[[maybe_unused]] const ChanFiled RadisuDelta{Float, "RadisuDelta"};
}  // namespace

// Advances the caller's seed, so repeated calls walk a sequence. Seed 0 becomes 1, the bits become
// 0x40000100, which is 2 + 1/16384 as a float, and the result is about -0.99994.
float RANDOM_M11(unsigned int* seed)
{
    *seed = *seed * 134775813u + 1u;
    union {
        uint32_t i;
        float f;
    } u;
    u.i = 0x40000000u | ((*seed & 0x7fffu) << 8);  // 2.0 with the 15 bits at the top of the mantissa
    return u.f - 3.0f;
}

// Needs a < b, since an empty range would divide by zero. With a = 3 and b = 7, a rand() of 10
// gives 3 + 10 % 4 = 5.
int random_int(int a, int b)
{
    return a + std::rand() % (b - a);
}

float Var::random() const
{
    // Drawn before the variance test, so which variances are zero does not shift the numbers later
    // draws receive.
    unsigned int seed = static_cast<unsigned int>(std::rand());
    if (variance == 0) return value;
    return value + variance * RANDOM_M11(&seed);
}

glm::vec2 Range::rangeInit(float invLife) const
{
    const float s = start.random();
    // From 10 to 30 without variance over a life of 2 s (invLife 0.5) gives {10, 10}: start at 10,
    // grow by 10 a second. When both ends are equal, a varied start keeps its drawn value instead
    // of drifting to a second draw.
    const float d = (start != end) ? (end.random() - s) * invLife : 0.0f;
    return {s, d};
}

float PercentRange::getPercentBase(float percent) const
{
    if (m_stops.empty()) return 0.0f;
    // Below the first stop there is nothing to interpolate from: hold the first value.
    if (percent < m_stops.front().variance) return m_stops.front().value;
    size_t prev = 0;
    for (size_t i = 0; i < m_stops.size(); ++i) {
        const Var& stop = m_stops[i];
        // An exact hit returns here, so below the previous stop lies strictly under percent and
        // the divisor is above 0. Stops must have been added in rising percent. With 0 at 0 and 1
        // at 0.5, percent 0.25 gives 0.5.
        if (stop.variance == percent) return stop.value;
        if (stop.variance > percent) {
            const Var& p = m_stops[prev];
            return p.value + (stop.value - p.value) * (percent - p.variance) / (stop.variance - p.variance);
        }
        prev = i;
    }
    return m_stops.back().value;
}

Config::Config(Config* other)
{
    if (!other) return;
    *this = *other;
    // Otherwise the copy would also report completion to the source's owner.
    completeCallback = nullptr;
}

// The four lists grow together and share their percents, so a test of redStops alone tells whether
// there are stops at all.
void SizeColorConfig::addColor(float r, float g, float b, float a, float percent)
{
    redStops.addItem({r, percent});
    greenStops.addItem({g, percent});
    blueStops.addItem({b, percent});
    alphaStops.addItem({a, percent});
}

int Pool::getChanTypeSize(ChanType type)
{
    switch (type) {
    case Float: return 4;
    case Vec2: return 8;
    case Vec4: return 16;
    case Vec4Pair: return 32;
    default: return 0;
    }
}

// Also fills in each block's stride and capacity, which initialize() needs to place the arrays.
uint64_t Pool::calcSize()
{
    uint64_t total = 0;
    for (Block& b : m_blocks) {
        b.stride = getChanTypeSize(b.field.type);
        b.cap = m_capacity;
        total += static_cast<uint64_t>(b.stride) * static_cast<uint64_t>(m_capacity);
    }
    return total;
}

bool Pool::initialize()
{
    const uint64_t size = calcSize();
    if (size > kMaxBytes) {
        Brush2::BrushLog::e("ParticlePool", "a pool of %llu bytes for %d particles is refused",
                            static_cast<unsigned long long>(size), m_capacity);
        for (Block& b : m_blocks) b.cap = 0;
        return false;
    }
    // At least one byte is requested, because calloc(0) may return null and that would read as a
    // failure.
    m_memory.reset(static_cast<uint8_t*>(std::calloc(size ? static_cast<size_t>(size) : 1, 1)));
    if (!m_memory) {
        Brush2::BrushLog::e("ParticlePool", "no memory for a pool of %llu bytes", static_cast<unsigned long long>(size));
        for (Block& b : m_blocks) b.cap = 0;
        return false;
    }
    uint8_t* p = m_memory.get();
    // With capacity 100 and Position, Color, Size added in that order, the arrays start at bytes
    // 0, 800 and 2400. The index is filled only here, so after a failure field() returns null for
    // every channel.
    for (size_t i = 0; i < m_blocks.size(); ++i) {
        Block& b = m_blocks[i];
        b.data = p;
        p += static_cast<size_t>(b.stride) * static_cast<size_t>(b.cap);
        m_index.emplace(b.field, i);
    }
    return true;
}

// The pointer leads into m_blocks and may dangle after another addChan; the views copy its data
// pointer and capacity instead of keeping it.
Block* Pool::field(const ChanFiled& f)
{
    auto it = m_index.find(f);
    return it == m_index.end() ? nullptr : &m_blocks[it->second];
}

// Copies slot b over slot a in every channel; b keeps its contents and a's are lost. That suits
// gc, where a is dead and b falls outside the living range.
void Pool::swap(int a, int b)
{
    if (a == b || a < 0 || b < 0 || a >= m_capacity || b >= m_capacity) return;
    for (Block& blk : m_blocks)
        if (blk.data)
            std::memcpy(blk.data + static_cast<size_t>(a) * blk.stride, blk.data + static_cast<size_t>(b) * blk.stride,
                        static_cast<size_t>(blk.stride));
}

// Drops the first n slots by moving the rest down in order: with 5 slots and n = 2, slots 2, 3, 4
// land in 0, 1, 2, and the last two keep their old contents. The ranges overlap, hence memmove.
void Pool::rotate(int n)
{
    if (n <= 0) return;
    for (Block& blk : m_blocks) {
        if (!blk.data || n >= blk.cap) continue;
        std::memmove(blk.data, blk.data + static_cast<size_t>(n) * blk.stride,
                     static_cast<size_t>(blk.cap - n) * blk.stride);
    }
}

// As in the other channel loops, count is not compared with the channel's capacity: the caller
// must keep it within.
void Channel_f32::setConst(uint32_t count, float v)
{
    for (uint32_t i = 0; i < count; ++i) m_data[i] = v;
}
void Channel_f32::setRandom(uint32_t count, Var v)
{
    unsigned int seed = static_cast<unsigned int>(std::rand());
    for (uint32_t i = 0; i < count; ++i) m_data[i] = v.value + v.variance * RANDOM_M11(&seed);
}
void Channel_f32::add(uint32_t count, float v)
{
    for (uint32_t i = 0; i < count; ++i) m_data[i] += v;
}
void Channel_f32::sub(uint32_t count, float v)
{
    for (uint32_t i = 0; i < count; ++i) m_data[i] -= v;
}
void Channel_f32::mul(uint32_t count, float v)
{
    for (uint32_t i = 0; i < count; ++i) m_data[i] *= v;
}
// count is the end index, not a length: start 3 and count 10 update slots 3 to 9.
void Channel_f32::integrate(uint32_t count, const Channel_f32& rate, float dt, uint32_t start)
{
    for (uint32_t i = start; i < count; ++i) m_data[i] += rate[i] * dt;
}

void Channel_f32::ease(uint32_t count, const Channel_v2& startEnd, const Channel_f32& life, const Channel_f32& maxLife,
                       const std::function<double(double)>& easing)
{
    for (uint32_t i = 0; i < count; ++i) {
        const float t = static_cast<float>(easing(1.0f - life[i] / maxLife[i]));
        m_data[i] = math::f32lerp(startEnd[i].x, startEnd[i].y, t);
    }
}

void Channel_v2::setConst(uint32_t count, float x, float y)
{
    for (uint32_t i = 0; i < count; ++i) m_data[i] = {x, y};
}
void Channel_v2::setRandom(uint32_t count, float x, float xVar, float y, float yVar)
{
    unsigned int seed = static_cast<unsigned int>(std::rand());
    for (uint32_t i = 0; i < count; ++i) {
        m_data[i].x = x + xVar * RANDOM_M11(&seed);
        m_data[i].y = y + yVar * RANDOM_M11(&seed);
    }
}
void Channel_v2::add(uint32_t count, float x, float y)
{
    for (uint32_t i = 0; i < count; ++i) m_data[i] += glm::vec2(x, y);
}
void Channel_v2::integrate(uint32_t count, const Channel_v2& rate, float dt)
{
    for (uint32_t i = 0; i < count; ++i) m_data[i] += rate[i] * dt;
}
void Channel_v2::radialIntegrate(uint32_t count, const Channel_v2& dir, const Channel_f32& acc, float dt)
{
    for (uint32_t i = 0; i < count; ++i) {
        float ux = 0, uy = 0;
        if (dir[i].x != 0 || dir[i].y != 0) normalize(dir[i].x, dir[i].y, ux, uy);
        m_data[i] += glm::vec2(ux, uy) * acc[i] * dt;
    }
}
void Channel_v2::tangentIntegrate(uint32_t count, const Channel_v2& dir, const Channel_f32& acc, float dt)
{
    for (uint32_t i = 0; i < count; ++i) {
        float ux = 0, uy = 0;
        if (dir[i].x != 0 || dir[i].y != 0) normalize(dir[i].y, dir[i].x, ux, uy);
        m_data[i] += glm::vec2(ux, uy) * acc[i] * dt;
    }
}

void Channel_v4::setConst(uint32_t count, float x, float y, float z, float w)
{
    for (uint32_t i = 0; i < count; ++i) m_data[i] = {x, y, z, w};
}
void Channel_v4::setRandom(uint32_t count, Var x, Var y, Var z, Var w)
{
    unsigned int seed = static_cast<unsigned int>(std::rand());
    for (uint32_t i = 0; i < count; ++i) {
        m_data[i].x = x.value + x.variance * RANDOM_M11(&seed);
        m_data[i].y = y.value + y.variance * RANDOM_M11(&seed);
        m_data[i].z = z.value + z.variance * RANDOM_M11(&seed);
        m_data[i].w = w.value + w.variance * RANDOM_M11(&seed);
    }
}
void Channel_v4::add(uint32_t count, float x, float y, float z, float w)
{
    for (uint32_t i = 0; i < count; ++i) m_data[i] += glm::vec4(x, y, z, w);
}
void Channel_v4::sub(uint32_t count, float x, float y, float z, float w)
{
    for (uint32_t i = 0; i < count; ++i) m_data[i] -= glm::vec4(x, y, z, w);
}
void Channel_v4::integrate(uint32_t count, const Channel_v4& rate, float dt)
{
    for (uint32_t i = 0; i < count; ++i) m_data[i] += rate[i] * dt;
}

void Channel_v4::ease(uint32_t count, const Channel_f32& life, const Channel_f32& maxLife,
                      const std::function<double(double)>& easing, const std::function<glm::vec4(float)>& colourAt)
{
    for (uint32_t i = 0; i < count; ++i) {
        float x = life[i] / maxLife[i];
        // A particle can be eased once after its life has run below 0, before gc removes it;
        // holding the share at 0 keeps the easing input from passing 1.
        if (x < 0) x = 0;
        m_data[i] = colourAt(static_cast<float>(easing(1.0f - x)));
    }
}

// Needs s above 0. The bits go through memcpy because reading a float through an int pointer
// breaks the aliasing rules. For s = 4 the first guess is about 0.4831 and the Newton step brings
// it to about 0.4992.
float InvSqrt(float s)
{
    int32_t i;
    std::memcpy(&i, &s, 4);
    i = 0x5f3759df - (i >> 1);
    float y;
    std::memcpy(&y, &i, 4);
    return y * (1.5f - 0.5f * s * y * y);
}

void normalize(float x, float y, float& outX, float& outY)
{
    const float k = InvSqrt(x * x + y * y);
    outX = x * k;
    outY = y * k;
}

}  // namespace gfx::particle
