#pragma once

#include <memory>
#include <string>

typedef struct _XDisplay Display;

namespace zuv::platform::screen {

// One Xlib connection, used by one thread at a time. X errors on it are recorded instead of
// ending the process (Xlib's default handler exits).
class X11Display {
public:
    // Null name: $DISPLAY. Null result when no X server answers.
    static std::unique_ptr<X11Display> open(const char* name = nullptr);
    ~X11Display();
    X11Display(const X11Display&) = delete;
    X11Display& operator=(const X11Display&) = delete;

    Display* display() const { return m_display; }
    unsigned long rootWindow() const;
    bool hasShm() const { return m_hasShm; }
    bool hasComposite() const { return m_hasComposite; }
    bool hasXFixes() const { return m_hasXFixes; }
    bool hasRandr() const { return m_hasRandr; }

    // Flushes the requests made so far and says whether any of them failed since the last call.
    bool syncAndCheckError();

private:
    explicit X11Display(Display* display);
    Display* m_display;
    bool m_hasShm = false;
    bool m_hasComposite = false;
    bool m_hasXFixes = false;
    bool m_hasRandr = false;
};

}  // namespace zuv::platform::screen
