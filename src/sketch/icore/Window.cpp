#include "icore/Window.h"

namespace gfx {

void IWindow::onFrame(int, int, int, int, void*) {}

void IWindow::addSizeChangeListener(WindowListener l) {
    if (!l) return;
    std::lock_guard lock(m_sizeMutex);
    m_sizeListeners.push_back(std::move(l));
}

void IWindow::cleanSizeChangeListener() {
    std::lock_guard lock(m_sizeMutex);
    m_sizeListeners.clear();
}

void IWindow::addCloseListener(WindowListener l) {
    if (l) m_closeListeners.push_back(std::move(l));
}

void IWindow::addHideListener(FlagListener l) {
    if (l) m_hideListeners.push_back(std::move(l));
}

void IWindow::addFocusChangeListener(FlagListener l) {
    if (l) m_focusListeners.push_back(std::move(l));
}

void IWindow::onSizeChange() {
    // Called outside the lock: a listener takes the render context's lock, which the binding
    // holds while it adds its listener.
    std::vector<WindowListener> listeners;
    {
        std::lock_guard lock(m_sizeMutex);
        listeners = m_sizeListeners;
    }
    for (auto& l : listeners) l(this);
}

}  // namespace gfx
