#pragma once

#include <mutex>

namespace Brush2 {

// Scoped lock over a plain or recursive mutex, or over a recursive mutex of its own.
class BrushLock {
public:
    explicit BrushLock(std::recursive_mutex* mutex);
    explicit BrushLock(std::mutex* mutex);
    BrushLock();
    ~BrushLock();
    BrushLock(const BrushLock&) = delete;
    BrushLock& operator=(const BrushLock&) = delete;

private:
    std::mutex* m_mutex = nullptr;
    std::recursive_mutex* m_recursive = nullptr;
    bool m_owns = false;
};

}  // namespace Brush2
