/*
 * Polls the pressed keys over a private X connection, opened by open() and closed by the
 * destructor.
 */
#include "KeyboardState.h"

#include <X11/Xlib.h>

namespace zuv::audio {

struct KeyboardState::Impl {
    Display* display = nullptr;
};

KeyboardState::KeyboardState() : m_impl(std::make_unique<Impl>()) {}

KeyboardState::~KeyboardState()
{
    if (m_impl->display) XCloseDisplay(m_impl->display);
}

// Repeated calls keep the first connection; after a failure the next call tries again.
bool KeyboardState::open()
{
    if (!m_impl->display) m_impl->display = XOpenDisplay(nullptr);
    return m_impl->display != nullptr;
}

bool KeyboardState::isOpen() const
{
    return m_impl->display != nullptr;
}

bool KeyboardState::read(std::bitset<kKeys>& down)
{
    if (!m_impl->display) return false;
    char keys[32] = {};
    if (!XQueryKeymap(m_impl->display, keys)) return false;
    // Bit n is X keycode n: keycode 38 is byte 4, bit 6.
    for (int i = 0; i < kKeys; ++i) down[static_cast<std::size_t>(i)] = (keys[i / 8] >> (i % 8)) & 1;
    return true;
}

}  // namespace zuv::audio
