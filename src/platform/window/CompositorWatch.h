#pragma once

#include <QObject>

#include <functional>
#include <memory>

namespace zuv::platform {

// Asks the window system whether a compositing manager runs, and tells when that changes.
class CompositorProbe {
public:
    virtual ~CompositorProbe() = default;
    virtual bool running() = 0;
    // Calls `changed` on the calling thread's event loop whenever the answer changes.
    virtual void follow(std::function<void(bool running)> changed) = 0;
};

// The X11 probe: the screen's `_NET_WM_CM_S<n>` selection has an owner while a compositing manager
// runs. Null where no X display opens (another window system composites by itself).
std::unique_ptr<CompositorProbe> makeX11CompositorProbe();

// Whether translucent windows show as translucent, for the program's one display.
class CompositorWatch : public QObject {
    Q_OBJECT
public:
    // The program's watch over the X11 probe (made at first use, on the GUI thread).
    static CompositorWatch* instance();
    explicit CompositorWatch(std::unique_ptr<CompositorProbe> probe, QObject* parent = nullptr);
    ~CompositorWatch() override;

    bool isRunning() const { return m_running; }

signals:
    void changed(bool running);

private:
    std::unique_ptr<CompositorProbe> m_probe;
    bool m_running = true;
};

}  // namespace zuv::platform
