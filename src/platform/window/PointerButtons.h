#pragma once

#include <QObject>

#include <memory>

namespace zuv::platform {

// Whether a pointer button is down right now, wherever the pointer is. A window manager resizing a
// window for the user holds the pointer in its own grab, so the window itself sees no press; the
// server still reports the button. False where no X display opens. Main thread.
bool pointerButtonHeld();

// Tells when the pointer's buttons are all up again. It reads the X server's raw input events
// (XInput 2), which come whoever holds the pointer, a window manager resizing a window included.
// Main thread.
class PointerReleaseWatch : public QObject {
    Q_OBJECT
public:
    explicit PointerReleaseWatch(QObject* parent = nullptr);
    ~PointerReleaseWatch() override;
    // Watches until the next release; false where no X display or no XInput 2 is there. A release
    // that came before the watch began is told as well.
    bool watch();
    void stop();

signals:
    void released();

private:
    void readEvents();
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace zuv::platform
