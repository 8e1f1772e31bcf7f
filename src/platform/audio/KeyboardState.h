#pragma once

#include <bitset>
#include <memory>

namespace zuv::audio {

// Which keys are down right now, read from the X server on a connection of this object's own
// (so a worker thread can poll it). Without a display it stays closed.
class KeyboardState {
public:
    static constexpr int kKeys = 256;
    KeyboardState();
    ~KeyboardState();
    KeyboardState(const KeyboardState&) = delete;
    KeyboardState& operator=(const KeyboardState&) = delete;

    bool open();
    bool isOpen() const;
    // False when closed or the server did not answer.
    bool read(std::bitset<kKeys>& down);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace zuv::audio
