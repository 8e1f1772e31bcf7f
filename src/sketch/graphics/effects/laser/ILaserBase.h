#pragma once

namespace effects {

// A laser-pointer trail fed with view coordinates; it runs its own animation and time-outs.
// Slot order is fixed.
class ILaserBase {
public:
    virtual ~ILaserBase() = default;
    virtual void setStayTimeOut(float milliseconds) = 0;
    virtual void setTouchUpTimeOut(float milliseconds) = 0;
    virtual void touchDown(float x, float y, int dt) = 0;
    virtual void touchMove(float x, float y, int dt) = 0;
    virtual void touchUp(float x, float y, int dt) = 0;
    virtual void resize(float size) = 0;
};

}  // namespace effects
