#include "icore/BrushLock.h"

namespace Brush2 {

BrushLock::BrushLock(std::recursive_mutex* mutex) : m_recursive(mutex) { m_recursive->lock(); }

BrushLock::BrushLock(std::mutex* mutex) : m_mutex(mutex) { m_mutex->lock(); }

BrushLock::BrushLock() : m_recursive(new std::recursive_mutex), m_owns(true) { m_recursive->lock(); }

BrushLock::~BrushLock() {
    if (m_mutex) {
        m_mutex->unlock();
        if (m_owns) delete m_mutex;
        m_mutex = nullptr;
    }
    if (m_recursive) {
        m_recursive->unlock();
        if (m_owns) delete m_recursive;
        m_recursive = nullptr;
    }
}

}  // namespace Brush2
