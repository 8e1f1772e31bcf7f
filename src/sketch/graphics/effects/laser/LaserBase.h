#pragma once

#include <cstdint>

#include "graphics/ZOrderManager.h"
#include "graphics/effects/laser/ILaserBase.h"

namespace gfx {
class World;
class DB;
class ScriptTable;
class ScriptTimer;
}  // namespace gfx

namespace effects {

// The pointer logic the three lasers share: when the head effect shows (a rest of the stay
// time-out, a slow move, a release until the touch-up time-out) and the hiding of a pressed
// laser that gets no move for 4.5 s. A look derives and supplies only its graphics.
class LaserBase : public ILaserBase {
public:
    static constexpr float kIdleTimeOut = 4500.0f;
    // px/ms; slower shows the head. Compared as a float: in double the float speed of 2 px in
    // 100 ms lies below 0.02, and the threshold itself must count as fast.
    static constexpr float kSlowSpeed = 0.02f;

    LaserBase(gfx::World* world, ZOrderManager* zOrderManager);
    ~LaserBase() override;
    LaserBase(const LaserBase&) = delete;
    LaserBase& operator=(const LaserBase&) = delete;

    void setStayTimeOut(float milliseconds) override { m_stayTimeOut = milliseconds; }
    void setTouchUpTimeOut(float milliseconds) override { m_touchUpTimeOut = milliseconds; }
    void touchDown(float x, float y, int dt) override;
    void touchMove(float x, float y, int dt) override;
    void touchUp(float x, float y, int dt) override;
    void resize(float) override {}

    virtual void setVisible(bool visible) = 0;
    virtual void onHeadEffect(bool show, float x, float y) = 0;
    virtual void onTouchDown(float x, float y, int dt) = 0;
    virtual void onTouchMove(float x, float y, int dt) = 0;
    virtual void onTouchUp(float x, float y, int dt) = 0;

    // The idle timer fired and no touch came since.
    bool getTouchMoveTimeOut() const { return m_touchMoveTimeOut; }

protected:
    // The laser counter plus an offset, kept at 65535: the counter stands 200 below the
    // 16-bit wrap, and a wrapped z order would draw the laser under the page.
    uint16_t laserZOrder(int offset) const;

    ZOrderManager* m_zOrderManager;

private:
    void onStay();
    void onIdle();

    gfx::DB* m_db = nullptr;
    gfx::ScriptTable* m_scriptTable = nullptr;
    uint32_t m_stayTimerEntity = 0xFFFFFFFFu;
    gfx::ScriptTimer* m_stayTimer = nullptr;
    uint32_t m_idleTimerEntity = 0xFFFFFFFFu;
    gfx::ScriptTimer* m_idleTimer = nullptr;
    bool m_touchMoveTimeOut = false;
    float m_stayTimeOut = 250.0f;
    float m_touchUpTimeOut = 1000.0f;
    bool m_isTouchUp = false;
    float m_lastX = 0, m_lastY = 0;
};

}  // namespace effects
