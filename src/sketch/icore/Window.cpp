#include "icore/Window.h"

namespace gfx {

void IWindow::onFrame(int, int, int, int, void*) {}

void IWindow::addSizeChangeListener(WindowListener l) {
    if (l) m_sizeListeners.push_back(std::move(l));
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
    for (auto& l : m_sizeListeners) l(this);
}

}  // namespace gfx
