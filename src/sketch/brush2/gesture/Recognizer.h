#pragma once

#include <functional>

#include "icore/Event.h"

namespace Brush2 {

struct DragGesture {
    struct Context {
        float x = 0, y = 0;
    };
};
struct ScaleGesture {
    struct Context {
        float anchorX = 0, anchorY = 0, scale = 1, startDistance = 0;
    };
};
struct MultiFingerGesture {
    struct Context {
        float anchorX = 0, anchorY = 0, radius = 0;
        int pointerCount = 0;
    };
};

// The gesture recognizer of one view: at most one gesture of each kind; pointer events fed on
// the host's thread. The gesture library installs the maker; until then a view has none.
class Recognizer {
public:
    using Plain = std::function<void()>;
    using Motion = std::function<void(MotionEvent)>;
    template <typename C>
    using With = std::function<void(C)>;
    using Maker = std::function<Recognizer*(int ppi)>;

    virtual ~Recognizer() = default;
    virtual void addDefaultGesture(Plain begin, Motion move, Plain end) = 0;
    virtual void addDrawGesture(Plain begin, Motion move, Plain end) = 0;
    virtual void addDragGesture(With<DragGesture::Context> begin, With<DragGesture::Context> move,
                                With<DragGesture::Context> end, int minimumPointers) = 0;
    virtual void addScaleGesture(With<ScaleGesture::Context> begin, With<ScaleGesture::Context> move,
                                 With<ScaleGesture::Context> end) = 0;
    virtual void addMultiFingerGesture(With<MultiFingerGesture::Context> begin,
                                       With<MultiFingerGesture::Context> move,
                                       With<MultiFingerGesture::Context> end) = 0;
    virtual void removeDrawGesture() = 0;
    virtual void removeDragGesture() = 0;
    virtual void removeScaleGesture() = 0;
    virtual void removeRotateGesture() = 0;
    virtual void removeMultiFingerGesture() = 0;
    virtual void beginNewRecognizer() = 0;
    // -1 for a hover move, -2 while no gesture owns the input, else the owner's kind.
    virtual int addPoint(MotionEvent event) = 0;

    static void setMaker(Maker maker);
    static Recognizer* create(int ppi);
};

}  // namespace Brush2
