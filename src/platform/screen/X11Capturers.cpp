/*
 * Implements one capturer for monitors and one for windows, each on its own X connection. Callers
 * list the sources, select one, then capture as often as they like. Each capture looks the source
 * up again, so a moved monitor or window is followed and a vanished one gives ErrorPermanent,
 * while a failed grab gives ErrorTemporary. A pointer that cannot be drawn does not fail the
 * capture.
 */
#include "CursorOverlay.h"
#include "DesktopCapturer.h"
#include "ScreenList.h"
#include "WindowList.h"
#include "X11Display.h"
#include "X11ImageGrabber.h"

#include <optional>

namespace zuv::platform::screen {

namespace {

class X11ScreenCapturer final : public DesktopCapturer {
public:
    explicit X11ScreenCapturer(const char* name) : m_x11(X11Display::open(name))
    {
        if (m_x11) m_grabber = std::make_unique<RootImageGrabber>(*m_x11);
    }

    bool getSourceList(std::vector<DesktopSource>& sources) override
    {
        sources.clear();
        if (!m_x11) return false;
        for (const auto& d : listDisplays(*m_x11)) sources.push_back({d.id, d.name});
        return true;
    }

    bool selectSource(std::uint64_t id) override
    {
        // m_selected changes only on success, so a failed selection leaves the previous source in
        // force.
        if (!m_x11 || !findDisplay(id)) return false;
        m_selected = id;
        return true;
    }
    std::uint64_t selectedSource() const override { return m_selected; }

    CaptureResult captureFrame(DesktopFrame& out) override
    {
        if (!m_x11) return CaptureResult::ErrorPermanent;
        auto display = findDisplay(m_selected);
        if (!display) return CaptureResult::ErrorPermanent;
        if (!m_grabber->grab(display->x, display->y, display->width, display->height, out))
            return CaptureResult::ErrorTemporary;
        drawCursor(*m_x11, out, display->x, display->y);
        return CaptureResult::Success;
    }

private:
    // Dereferences m_x11 unchecked, so callers test it first.
    std::optional<DisplayInfo> findDisplay(std::uint64_t id)
    {
        for (const auto& d : listDisplays(*m_x11))
            if (d.id == id) return d;
        return std::nullopt;
    }

    // Must stay declared before m_grabber, which is built on this connection: members are
    // destroyed in reverse order, so the grabber goes while the connection is still open.
    std::unique_ptr<X11Display> m_x11;
    std::unique_ptr<RootImageGrabber> m_grabber;
    std::uint64_t m_selected = 0;
};

class X11WindowCapturer final : public DesktopCapturer {
public:
    explicit X11WindowCapturer(const char* name) : m_x11(X11Display::open(name)) {}

    bool getSourceList(std::vector<DesktopSource>& sources) override
    {
        sources.clear();
        if (!m_x11) return false;
        for (const auto& w : listWindows(*m_x11)) sources.push_back({w.id, w.title});
        return true;
    }

    bool selectSource(std::uint64_t id) override
    {
        // 0 is refused because it marks "nothing selected" in captureFrame. The window must exist
        // and its redirection succeed before it replaces the current selection.
        if (!m_x11 || id == 0 || !windowGeometry(*m_x11, id) || !redirectWindow(*m_x11, id)) return false;
        m_selected = id;
        return true;
    }
    std::uint64_t selectedSource() const override { return m_selected; }

    CaptureResult captureFrame(DesktopFrame& out) override
    {
        if (!m_x11 || m_selected == 0) return CaptureResult::ErrorPermanent;
        // Tells a window that is gone, a permanent error, from a grab that merely failed this
        // time, and gives the root position for placing the pointer.
        auto geometry = windowGeometry(*m_x11, m_selected);
        if (!geometry) return CaptureResult::ErrorPermanent;
        if (!grabWindowImage(*m_x11, m_selected, out)) return CaptureResult::ErrorTemporary;
        drawCursor(*m_x11, out, geometry->x, geometry->y);
        return CaptureResult::Success;
    }

private:
    std::unique_ptr<X11Display> m_x11;
    std::uint64_t m_selected = 0;
};

}  // namespace

// Never null: when the X server cannot be reached the object still exists, and its listing,
// selection and capture report the failure.
std::unique_ptr<DesktopCapturer> createScreenCapturer(const char* displayName)
{
    return std::make_unique<X11ScreenCapturer>(displayName);
}

std::unique_ptr<DesktopCapturer> createWindowCapturer(const char* displayName)
{
    return std::make_unique<X11WindowCapturer>(displayName);
}

}  // namespace zuv::platform::screen
