/*
 * Routes the touch events of one view to its gestures until one claims the sequence. The add calls
 * fill one slot per kind, beginLocked packs the filled slots into the candidate list, and addPoint
 * offers events to the candidates, dropping those that end, until there is an owner. Once the
 * pointer count is back at 0, the list is rebuilt for the next sequence. The maker behind create
 * is process-wide and has its own lock.
 */
#include "brush2/gesture/Recognizer.h"

#include <algorithm>
#include <mutex>

#include "icore/BrushLog.h"

namespace Brush2 {

namespace {
struct Slot {
    std::mutex mutex;
    Recognizer::Maker maker;
};
// Built on first use, so a setMaker call made during another file's static initialisation still
// finds it constructed.
Slot& slot()
{
    static Slot s;
    return s;
}
}  // namespace

void Recognizer::setMaker(Maker maker)
{
    std::lock_guard lock(slot().mutex);
    slot().maker = std::move(maker);
}

Recognizer* Recognizer::create(int ppi)
{
    // Copied under the lock but called outside it, so a maker that itself calls setMaker or create
    // does not deadlock.
    Maker maker;
    {
        std::lock_guard lock(slot().mutex);
        maker = slot().maker;
    }
    return maker ? maker(ppi) : nullptr;
}

Recognizer::Recognizer(int ppi)
{
    // Every millimetre threshold divides by this; a device that reports none keeps the last.
    if (ppi > 0) s_PPI = static_cast<float>(ppi);
}

Recognizer::~Recognizer()
{
    std::lock_guard lock(m_mutex);
    // The palm range is every view's: a board gone with its palm gesture leaves none behind, or
    // the next board's pinch refused every finger-sized contact as a palm.
    if (m_gestures[MULTI_FINGER]) setPalmValue(0, 0);
    for (BaseGesture*& g : m_gestures) {
        delete g;
        g = nullptr;
    }
}

namespace {
template <typename G, typename... A>
void install(BaseGesture*& slot, A&&... args)
{
    // A filled slot keeps its gesture and first callbacks; the new ones are dropped. A gesture
    // added in mid-sequence becomes a candidate only at the next beginLocked.
    if (!slot) slot = new G(std::forward<A>(args)...);
}
}  // namespace

void Recognizer::addDefaultGesture(Plain begin, Motion move, Plain end)
{
    std::lock_guard lock(m_mutex);
    install<DefaultGesture>(m_gestures[DEFAULT], std::move(begin), std::move(move), std::move(end));
}

void Recognizer::addDrawGesture(Plain begin, Motion move, Plain end)
{
    std::lock_guard lock(m_mutex);
    install<DrawGesture>(m_gestures[DRAW], std::move(begin), std::move(move), std::move(end));
}

void Recognizer::addDragGesture(With<DragGesture::Context> begin, With<DragGesture::Context> move,
                                With<DragGesture::Context> end, int minimumPointers)
{
    std::lock_guard lock(m_mutex);
    install<DragGesture>(m_gestures[DRAG], std::move(begin), std::move(move), std::move(end),
                         minimumPointers);
}

void Recognizer::addScaleGesture(With<ScaleGesture::Context> begin, With<ScaleGesture::Context> move,
                                 With<ScaleGesture::Context> end)
{
    std::lock_guard lock(m_mutex);
    install<ScaleGesture>(m_gestures[SCALE], std::move(begin), std::move(move), std::move(end));
}

void Recognizer::addRotateGesture(With<RotateGesture::Context> begin, With<RotateGesture::Context> move,
                                  With<RotateGesture::Context> end)
{
    std::lock_guard lock(m_mutex);
    install<RotateGesture>(m_gestures[ROTATE], std::move(begin), std::move(move), std::move(end));
}

void Recognizer::addMultiFingerGesture(With<MultiFingerGesture::Context> begin,
                                       With<MultiFingerGesture::Context> move,
                                       With<MultiFingerGesture::Context> end)
{
    std::lock_guard lock(m_mutex);
    // Returns before the palm range is touched, so only a newly made gesture sets it.
    if (m_gestures[MULTI_FINGER]) return;
    m_gestures[MULTI_FINGER] = new MultiFingerGesture(std::move(begin), std::move(move), std::move(end));
    setPalmValue(0.022f, 1);
}

// Slot here is the class's enum, which hides the struct of the same name above.
void Recognizer::remove(Slot slot)
{
    std::lock_guard lock(m_mutex);
    BaseGesture* gone = m_gestures[slot];
    if (!gone) return;
    // A gesture switched off mid-way ends as its last lift would end it: a pan or pinch
    // left at its preview kept the picture off the canvas, a palm left the eraser chosen.
    if (gone == m_currentGesture) {
        // Cleared before the delete, so addPoint cannot dispatch to a dead object; later events of
        // this sequence go to the remaining candidates.
        m_currentGesture = nullptr;
        gone->reset();
    }
    // Nor is a deleted gesture left among the candidates.
    auto end = std::remove(m_candidates.begin(), m_candidates.begin() + m_candidateCount, gone);
    // Keeps the list packed: DRAW, DRAG, DEFAULT without DRAG becomes DRAW, DEFAULT, and the count
    // goes from 3 to 2.
    std::fill(end, m_candidates.end(), nullptr);
    m_candidateCount = static_cast<int>(end - m_candidates.begin());
    delete gone;
    m_gestures[slot] = nullptr;
}

void Recognizer::removeDrawGesture()
{
    remove(DRAW);
}
void Recognizer::removeDragGesture()
{
    remove(DRAG);
}
void Recognizer::removeScaleGesture()
{
    remove(SCALE);
}
void Recognizer::removeRotateGesture()
{
    remove(ROTATE);
}

void Recognizer::removeMultiFingerGesture()
{
    // remove takes this mutex again, which works only because it is recursive. Holding it
    // throughout keeps the gesture and the palm range in step.
    std::lock_guard lock(m_mutex);
    if (!m_gestures[MULTI_FINGER]) return;
    remove(MULTI_FINGER);
    setPalmValue(0, 0);
}

void Recognizer::beginNewRecognizer()
{
    std::lock_guard lock(m_mutex);
    beginLocked();
}

// The caller must hold m_mutex. The write index never passes j, so clearing entry j cannot wipe a
// candidate already packed.
void Recognizer::beginLocked()
{
    m_candidateCount = 0;
    m_pointerCount = 0;
    for (size_t j = 0; j < m_gestures.size(); ++j) {
        m_candidates[j] = nullptr;
        if (m_gestures[j]) {
            m_gestures[j]->reset();
            m_candidates[m_candidateCount++] = m_gestures[j];
        }
    }
    m_currentGesture = nullptr;
}

int Recognizer::addPoint(MotionEvent event)
{
    std::lock_guard lock(m_mutex);
    const int code = event.getEventType();
    if (code == 2004) return -1;
    if (code == 2001 || code == 2003) {
        m_pointerCount += code == 2001 ? 1 : -1;
        BrushLog::e("Recognizer", "Flinger Cnt:%d", m_pointerCount);
    }
    int result = -2;
    if (m_currentGesture) {
        m_currentGesture->dispatchPointerEvent(event);
        result = m_currentGesture->getGestureType();
    } else {
        // Runs from the highest slot down, so at the start of a sequence DEFAULT is asked first
        // and DRAW last. The first ACTIVE verdict wins, and the candidates below it do not see
        // that event.
        for (int i = m_candidateCount - 1; i >= 0; --i) {
            BaseGesture* g = m_candidates[i];
            if (!g) continue;
            const BaseGesture::State verdict = g->dispatchPointerEvent(event);
            if (verdict == BaseGesture::ACTIVE) {
                m_currentGesture = g;
                result = g->getGestureType();
                break;
            }
            if (verdict == BaseGesture::ENDED) {
                m_candidates[i] = nullptr;
                // The last candidate fills the gap. Going downwards, it has already been asked, so
                // none is skipped or asked twice: with four candidates and entry 1 ending, entry 3
                // moves to 1 and the loop goes on at 0.
                if (i != m_candidateCount - 1) {
                    m_candidates[i] = m_candidates[m_candidateCount - 1];
                    m_candidates[m_candidateCount - 1] = nullptr;
                }
                --m_candidateCount;
            }
        }
        // The loop has already dispatched this event, so the state is forced without sending it
        // again.
        if (!m_currentGesture && m_candidateCount == 1 && m_gestures[DEFAULT]) {
            m_currentGesture = m_gestures[DEFAULT];
            m_currentGesture->forceState(BaseGesture::ACTIVE);
            result = m_currentGesture->getGestureType();
        }
    }
    // Runs after the dispatch, so the last lift still reaches the owner and returns its kind: two
    // pointers count 1, 2, 1, 0.
    if (m_pointerCount <= 0) beginLocked();
    return result;
}

}  // namespace Brush2
