#pragma once

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace gfx::particle {

// One step of the particle generator: a float in [-1, 1) from the low 15 bits of the stirred seed.
float RANDOM_M11(unsigned int* seed);
// An integer in [a, b).
int random_int(int a, int b);

// A random quantity value +- variance; as a colour stop the second float is the life percent.
struct Var {
    float value = 0;
    float variance = 0;
    Var() = default;
    Var(float v, float var) : value(v), variance(var) {}
    // Always consumes one rand() result, also at variance 0.
    float random() const;
    bool operator!=(const Var& o) const { return value != o.value || variance != o.variance; }
};

// From a random start to a random end over a particle's life.
struct Range {
    Var start, end;
    // (start value, change per second); an end equal to the start is not drawn.
    glm::vec2 rangeInit(float invLife) const;
};

// Colour stops (value, percent), in the order added.
class PercentRange {
public:
    void addItem(Var stop) { m_stops.push_back(stop); }
    // Past the last stop its value, below the first the first's; 0 without stops.
    float getPercentBase(float percent) const;
    bool empty() const { return m_stops.empty(); }
    size_t size() const { return m_stops.size(); }

private:
    std::vector<Var> m_stops;
};

struct Config {
    Config() = default;
    // Every field but completeCallback.
    explicit Config(Config* other);
    virtual ~Config() = default;
    uint32_t maxCount = 0;
    float duration = 0;
    float rate = 0;
    Var life;
    Var positionX;
    Var positionY;
    Range size;
    Range rotation;
    Range red, green, blue, alpha;
    bool noAlpha = false;
    std::function<void()> completeCallback;
};

struct SizeColorConfig : Config {
    SizeColorConfig() = default;
    explicit SizeColorConfig(Config* base) : Config(base) {}
    void addColor(float r, float g, float b, float a, float percent);
    PercentRange redStops, greenStops, blueStops, alphaStops;
};

struct SizeRotAlphaConfig : Config {
    Var speed;
    Var angle;  // degrees
};

enum ChanType : uint32_t { Float = 0, Vec2 = 1, Vec4 = 2, Vec4Pair = 3 };

struct ChanFiled {
    ChanType type;
    std::string name;
    bool operator<(const ChanFiled& o) const { return name < o.name; }
};

extern const ChanFiled Life, MaxLife, Size, SizeDelta, SizeRange, Color, ColorDelta, ColorRange, Position,
    PositionStart, Velocity, Speed, Direction, RadialAcc, TangentialAcc, Rotation, RotationDelta, Angle, AngleDelta,
    Radius;

class Channel_v2;

struct Block {
    ChanFiled field;
    int stride = 0;
    uint8_t* data = nullptr;
    int cap = 0;
};

// One zeroed allocation holding an array per channel, back to back in the order added.
class Pool {
public:
    // Pools above this are refused: the simulator then emits nothing.
    static constexpr uint64_t kMaxBytes = 64ull * 1024 * 1024;

    explicit Pool(int capacity) : m_capacity(capacity < 0 ? 0 : capacity) {}
    void addChan(const ChanFiled& field) { m_blocks.push_back({field, 0, nullptr, 0}); }
    // Bytes of all arrays, in 64 bits: large capacities must not wrap.
    uint64_t calcSize();
    // False (nothing allocated, every lookup null) when the size is above kMaxBytes.
    bool initialize();
    Block* field(const ChanFiled& field);
    static int getChanTypeSize(ChanType type);
    void swap(int a, int b);
    void rotate(int n);
    int capacity() const { return m_capacity; }

private:
    std::vector<Block> m_blocks;
    std::map<ChanFiled, size_t> m_index;
    int m_capacity;
    struct Free {
        void operator()(uint8_t* p) const { std::free(p); }
    };
    // Zeroed by the system: pages no particle reached stay unresident (a laser's pool is sized
    // for its most particles, tens of thousands, and a sweep uses a few of them).
    std::unique_ptr<uint8_t, Free> m_memory;
};

class Channel_f32 {
public:
    Channel_f32() = default;
    Channel_f32(float* data, uint32_t count) : m_data(data), m_count(count) {}
    explicit Channel_f32(const Block* b)
        : m_data(b ? reinterpret_cast<float*>(b->data) : nullptr), m_count(b ? static_cast<uint32_t>(b->cap) : 0)
    {
    }
    float& operator[](uint32_t i) { return m_data[i]; }
    const float& operator[](uint32_t i) const { return m_data[i]; }
    bool valid() const { return m_data != nullptr; }
    void setConst(uint32_t count, float v);
    void setRandom(uint32_t count, Var v);
    void add(uint32_t count, float v);
    void sub(uint32_t count, float v);
    void mul(uint32_t count, float v);
    void integrate(uint32_t count, const Channel_f32& rate, float dt, uint32_t start = 0);
    // From startEnd.x to startEnd.y over each particle's life: the share of life gone, eased.
    void ease(uint32_t count, const Channel_v2& startEnd, const Channel_f32& life, const Channel_f32& maxLife,
              const std::function<double(double)>& easing);

private:
    float* m_data = nullptr;
    uint32_t m_count = 0;
};

class Channel_v2 {
public:
    Channel_v2() = default;
    Channel_v2(glm::vec2* data, uint32_t count) : m_data(data), m_count(count) {}
    explicit Channel_v2(const Block* b)
        : m_data(b ? reinterpret_cast<glm::vec2*>(b->data) : nullptr), m_count(b ? static_cast<uint32_t>(b->cap) : 0)
    {
    }
    glm::vec2& operator[](uint32_t i) { return m_data[i]; }
    const glm::vec2& operator[](uint32_t i) const { return m_data[i]; }
    bool valid() const { return m_data != nullptr; }
    void setConst(uint32_t count, float x, float y);
    void setRandom(uint32_t count, float x, float xVar, float y, float yVar);
    void add(uint32_t count, float x, float y);
    void integrate(uint32_t count, const Channel_v2& rate, float dt);
    void radialIntegrate(uint32_t count, const Channel_v2& dir, const Channel_f32& acc, float dt);
    void tangentIntegrate(uint32_t count, const Channel_v2& dir, const Channel_f32& acc, float dt);

private:
    glm::vec2* m_data = nullptr;
    uint32_t m_count = 0;
};

class Channel_v4 {
public:
    Channel_v4() = default;
    Channel_v4(glm::vec4* data, uint32_t count) : m_data(data), m_count(count) {}
    explicit Channel_v4(const Block* b)
        : m_data(b ? reinterpret_cast<glm::vec4*>(b->data) : nullptr), m_count(b ? static_cast<uint32_t>(b->cap) : 0)
    {
    }
    glm::vec4& operator[](uint32_t i) { return m_data[i]; }
    const glm::vec4& operator[](uint32_t i) const { return m_data[i]; }
    bool valid() const { return m_data != nullptr; }
    void setConst(uint32_t count, float x, float y, float z, float w);
    void setRandom(uint32_t count, Var x, Var y, Var z, Var w);
    void add(uint32_t count, float x, float y, float z, float w);
    void sub(uint32_t count, float x, float y, float z, float w);
    void integrate(uint32_t count, const Channel_v4& rate, float dt);
    // The colour at the eased share of each particle's life gone (none gone counted from 0 up).
    void ease(uint32_t count, const Channel_f32& life, const Channel_f32& maxLife,
              const std::function<double(double)>& easing, const std::function<glm::vec4(float)>& colourAt);

private:
    glm::vec4* m_data = nullptr;
    uint32_t m_count = 0;
};

// 1 / sqrt(s) by the bit trick and one Newton step.
float InvSqrt(float s);
void normalize(float x, float y, float& outX, float& outY);

}  // namespace gfx::particle
