#pragma once

#include <cstdint>

#include "graphics/IGraphicsShape2d.h"
#include <glm/vec3.hpp>

#include "graphics/engine/gfx/particle/Channel.h"
#include "graphics/world/Geometry.h"

namespace gfx {
class Tex2d;
}

namespace gfx::particle {

class Controller {
public:
    virtual void stop() = 0;
    virtual void start() = 0;
};

class WarmupController {
public:
    virtual void prewarm(float seconds) = 0;
    virtual float warmTime() = 0;
};

class Simulator {
public:
    virtual ~Simulator() = default;
    virtual void setConfig(Config* config) = 0;
    virtual void initialize() = 0;
    virtual void simulate(float dt) = 0;
    virtual int visualize(PosTexColorVertex* out, Tex2d* texture, unsigned count) = 0;
    virtual uint32_t size() = 0;
    virtual void reset() = 0;
    virtual bool isInited() = 0;
    virtual bool isComplete() = 0;
    virtual void notifyCompleted() = 0;
    virtual geom::Rect getBound() = 0;
    // Whether its next steps may change what it draws or owe a call: a world whose systems all
    // answer no may rest drawing.
    virtual bool busy() { return true; }
};

// Spaces bursts of forced emissions along the pointer's path, straight or along smooth curves,
// writing each emission point into the configuration's position values first.
class Emitter {
public:
    static constexpr int kMaxBurstsPerSegment = 4096;
    virtual ~Emitter() = default;
    virtual void forceEmitting(int count, float timeOffset) = 0;
    void setThreshold(float threshold) { m_threshold = threshold; }
    void setParticleCountPerInterpolation(int count) { m_countPerInterpolation = static_cast<float>(count); }
    glm::vec2 getLastPoint() const { return m_lastPoint; }
    void moveTo(float x, float y, int time);
    void lineTo(float x, float y, int time);
    // Emits once four points are held, from the midpoint of the first two to that of the last two.
    void bezierTo(float x, float y, int time);

protected:
    void setEmitterConfig(Config* config) { m_emitConfig = config; }

private:
    // A threshold of 0 or less would never advance: such paths emit nothing (one log line).
    bool thresholdUsable();
    void emitAt(float x, float y, float timeOffset);

    Config* m_emitConfig = nullptr;
    glm::vec2 m_lastPoint{0, 0};
    float m_threshold = 0;
    float m_countPerInterpolation = 1;
    glm::vec3 m_points[4] = {};
    int m_pointCount = 0;
    bool m_first = false;
    bool m_thresholdLogged = false;
};

// How many particles a step emits: a rate over a duration, stop and start, warm-up time.
class RateController : public Controller, public WarmupController {
public:
    void initialize(float duration, float rate)
    {
        m_duration = duration;
        m_interval = rate != 0 ? 1.0f / rate : 0.0f;
    }
    uint32_t rate(float dt);
    void stop() override { m_stopped = true; }
    void start() override
    {
        m_stopped = false;
        m_elapsed = 0;
    }
    void prewarm(float seconds) override { m_warmTime = seconds; }
    float warmTime() override { return m_warmTime; }
    float accumulator() const { return m_accumulator; }
    float elapsed() const { return m_elapsed; }
    // False once stopped, past its duration or without an interval: steps emit nothing more.
    bool emitsByRate() const { return !m_stopped && m_elapsed <= m_duration && m_interval > 0; }

protected:
    float m_warmTime = 0;
    float m_accumulator = 0;
    float m_interval = 0;
    float m_elapsed = 0;
    float m_duration = 0;
    bool m_stopped = false;
};

// Remaining life: ageing and removal of the dead.
class LifeController {
public:
    explicit LifeController(Pool* pool) { pool->addChan(Life); }
    bool initialize(Pool* pool)
    {
        m_life = Channel_f32(pool->field(Life));
        return m_life.valid();
    }
    void sub(float dt) { m_life.sub(m_alive, dt); }
    // Holes are filled from the end; returns the number removed.
    uint32_t gc(Pool* pool);
    // Removes the leading dead run keeping the order; returns the number removed.
    uint32_t gc2(Pool* pool);
    uint32_t m_alive = 0;
    Channel_f32 m_life;
};

// Position, colour, size and rotation, turned into quads.
class VisualController {
public:
    explicit VisualController(Pool* pool);
    bool initialize(Pool* pool);
    int visualize(PosTexColorVertex* out, Tex2d* texture, int count, bool noAlpha);
    Channel_v2 m_position;
    Channel_v4 m_color;
    Channel_f32 m_size;
    Channel_f32 m_rotation;
    geom::Rect m_bound;
};

// The emit-age-remove cycle over a pool; the concrete simulators add channels and formulas.
class AbsSimulate : public Simulator, public Emitter, public RateController {
public:
    explicit AbsSimulate(Config* config);
    ~AbsSimulate() override;
    // Null detaches the configuration before it goes: nothing is emitted until another is set,
    // and the live particles age and go.
    void setConfig(Config* config) override
    {
        m_config = config;
        setEmitterConfig(config);
    }
    void initialize() override;
    void simulate(float dt) override;
    int visualize(PosTexColorVertex* out, Tex2d* texture, unsigned count) override;
    uint32_t size() override { return m_lifeController->m_alive; }
    void reset() override { m_lifeController->m_alive = 0; }
    bool isInited() override { return m_inited; }
    bool isComplete() override { return m_elapsed > (m_config ? m_config->duration : 0.0f); }
    void notifyCompleted() override
    {
        if (m_config && m_config->completeCallback) m_config->completeCallback();
    }
    geom::Rect getBound() override { return m_visualController->m_bound; }
    bool busy() override;
    void forceEmitting(int count, float timeOffset) override;
    // False when the pool was refused or a channel is missing: nothing is emitted or drawn.
    bool usable() const { return m_usable; }
    Pool* pool() { return m_pool; }

protected:
    virtual void onAddField(Pool* pool) = 0;
    virtual bool onInitField(Pool* pool) = 0;
    virtual void onEmitting(int count) = 0;
    virtual void onSimulate(float dt) = 0;
    uint32_t alive() const { return m_lifeController->m_alive; }

    bool m_inited = false;
    bool m_usable = false;
    Pool* m_pool;
    Config* m_config;
    float m_timeOffset = 0;
    LifeController* m_lifeController;
    VisualController* m_visualController;
};

// Particles that stay where they are born, changing size and colour (ranges or colour stops).
class SizeColorSimulate : public AbsSimulate {
public:
    static SizeColorSimulate* newSizeColorSimulate(SizeColorConfig* config) { return new SizeColorSimulate(config); }
    explicit SizeColorSimulate(SizeColorConfig* config) : AbsSimulate(config), m_sizeColorConfig(config) {}
    // A configuration of another kind counts as detached.
    void setConfig(Config* config) override
    {
        m_sizeColorConfig = dynamic_cast<SizeColorConfig*>(config);
        AbsSimulate::setConfig(m_sizeColorConfig);
    }

protected:
    void onAddField(Pool* pool) override;
    bool onInitField(Pool* pool) override;
    void onEmitting(int count) override;
    void onSimulate(float dt) override;

private:
    Channel_v4 m_colorDelta;
    Channel_f32 m_sizeDelta;
    Channel_f32 m_maxLife;
    SizeColorConfig* m_sizeColorConfig;
};

// Particles that fly at a constant velocity, changing size, rotation and colour.
class SizeRotAlphaSimulator : public AbsSimulate {
public:
    static SizeRotAlphaSimulator* newSizeRotAlphaSimulator(SizeRotAlphaConfig* config)
    {
        return new SizeRotAlphaSimulator(config);
    }
    explicit SizeRotAlphaSimulator(SizeRotAlphaConfig* config) : AbsSimulate(config), m_sizeRotAlphaConfig(config) {}
    // A configuration of another kind counts as detached.
    void setConfig(Config* config) override
    {
        m_sizeRotAlphaConfig = dynamic_cast<SizeRotAlphaConfig*>(config);
        AbsSimulate::setConfig(m_sizeRotAlphaConfig);
    }

protected:
    void onAddField(Pool* pool) override;
    bool onInitField(Pool* pool) override;
    void onEmitting(int count) override;
    void onSimulate(float dt) override;

private:
    Channel_v4 m_colorDelta;
    Channel_f32 m_sizeDelta;
    Channel_f32 m_rotationDelta;
    Channel_v2 m_velocity;
    Channel_f32 m_maxLife;
    SizeRotAlphaConfig* m_sizeRotAlphaConfig;
};

}  // namespace gfx::particle
