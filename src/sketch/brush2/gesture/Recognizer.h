#pragma once

#include <array>
#include <functional>
#include <mutex>

#include "brush2/gesture/Gestures.h"
#include "icore/Event.h"

namespace Brush2 {

// The gesture recognizer of one view: at most one gesture of each kind. The events of one touch
// sequence go to the installed gestures until one claims it; then only to that one. The view
// feeds it on the host's thread and installs gestures on the render thread, so every call takes
// the recognizer's own lock.
class Recognizer {
public:
    using Plain = std::function<void()>;
    using Motion = std::function<void(MotionEvent)>;
    template <typename C>
    using With = std::function<void(C)>;
    using Maker = std::function<Recognizer*(int ppi)>;

    // Sets the pixels per inch of every recognizer; 0 or less keeps the one before (96 at start).
    explicit Recognizer(int ppi = 0);
    virtual ~Recognizer();
    Recognizer(const Recognizer&) = delete;
    Recognizer& operator=(const Recognizer&) = delete;

    virtual void addDefaultGesture(Plain begin, Motion move, Plain end);
    virtual void addDrawGesture(Plain begin, Motion move, Plain end);
    virtual void addDragGesture(With<DragGesture::Context> begin, With<DragGesture::Context> move,
                                With<DragGesture::Context> end, int minimumPointers);
    virtual void addScaleGesture(With<ScaleGesture::Context> begin, With<ScaleGesture::Context> move,
                                 With<ScaleGesture::Context> end);
    virtual void addRotateGesture(With<RotateGesture::Context> begin, With<RotateGesture::Context> move,
                                  With<RotateGesture::Context> end);
    virtual void addMultiFingerGesture(With<MultiFingerGesture::Context> begin,
                                       With<MultiFingerGesture::Context> move,
                                       With<MultiFingerGesture::Context> end);
    virtual void removeDrawGesture();
    virtual void removeDragGesture();
    virtual void removeScaleGesture();
    virtual void removeRotateGesture();
    virtual void removeMultiFingerGesture();
    virtual void beginNewRecognizer();
    // -1 for a hover move, -2 while no gesture owns the input, else the owner's kind.
    virtual int addPoint(MotionEvent event);

    static void setMaker(Maker maker);
    static Recognizer* create(int ppi);

private:
    enum Slot { DRAW = 0, DRAG = 1, SCALE = 2, ROTATE = 3, MULTI_FINGER = 4, DEFAULT = 5 };
    void remove(Slot slot);
    void beginLocked();

    std::recursive_mutex m_mutex;
    std::array<BaseGesture*, 6> m_gestures{};
    std::array<BaseGesture*, 6> m_candidates{};
    int m_candidateCount = 0;
    BaseGesture* m_currentGesture = nullptr;
    int m_pointerCount = 0;
};

}  // namespace Brush2
