#include "brush2/gesture/Recognizer.h"

#include <mutex>

namespace Brush2 {

namespace {
struct Slot {
    std::mutex mutex;
    Recognizer::Maker maker;
};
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
    Maker maker;
    {
        std::lock_guard lock(slot().mutex);
        maker = slot().maker;
    }
    return maker ? maker(ppi) : nullptr;
}

}  // namespace Brush2
