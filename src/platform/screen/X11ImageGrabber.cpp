/*
 * Copies pixels from the X server into a DesktopFrame, either a region of the root window or the
 * content of one window. Root grabs try a shared memory segment that is kept between calls and
 * rebuilt when the size changes, then fall back to XGetImage. Window grabs read the pixmap
 * Composite keeps for a redirected window, so the redirection has to be in place first. X reports
 * errors after the call that caused them, so the requests are followed by syncAndCheckError before
 * their result is used.
 */
#include "X11ImageGrabber.h"

#include "WindowList.h"
#include "X11Display.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xcomposite.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstring>

namespace zuv::platform::screen {

namespace {

// Copies row by row because the source stride, bytes_per_line, can be wider than width * 4. The
// offsets count pixels, so offsetX 10 skips 40 bytes in each row. Any pixel size but 32 bits
// returns false and leaves out untouched.
bool copyImage(const XImage* image, int width, int height, DesktopFrame& out, int offsetX = 0, int offsetY = 0)
{
    if (!image || image->bits_per_pixel != 32) return false;
    out.reset(width, height);
    for (int y = 0; y < height; ++y)
        std::memcpy(out.row(y), image->data + std::size_t(y + offsetY) * image->bytes_per_line + offsetX * 4,
                    std::size_t(width) * 4);
    return true;
}

}  // namespace

// On destruction a non-null image is taken to mean the server has attached the segment. The
// failure paths in grabShm therefore clear image first, which leaves only the unmapping to do
// here.
struct RootImageGrabber::Shm {
    XShmSegmentInfo info{};
    XImage* image = nullptr;
    Display* dpy = nullptr;
    ~Shm()
    {
        if (image) {
            XShmDetach(dpy, &info);
            XDestroyImage(image);
            // Has the server process the detach before the memory is unmapped below.
            XSync(dpy, False);
        }
        if (info.shmaddr && info.shmaddr != reinterpret_cast<char*>(-1)) shmdt(info.shmaddr);
    }
};

RootImageGrabber::RootImageGrabber(X11Display& display) : m_display(display) {}
RootImageGrabber::~RootImageGrabber() = default;

bool RootImageGrabber::grabShm(int x, int y, int width, int height, DesktopFrame& out)
{
    Display* dpy = m_display.display();
    if (!m_shm || m_shm->image->width != width || m_shm->image->height != height) {
        m_shm.reset();
        auto shm = std::make_unique<Shm>();
        shm->dpy = dpy;
        int screen = DefaultScreen(dpy);
        shm->image = XShmCreateImage(dpy, DefaultVisual(dpy, screen), DefaultDepth(dpy, screen), ZPixmap, nullptr,
                                     &shm->info, width, height);
        if (!shm->image) return false;
        shm->info.shmid = shmget(IPC_PRIVATE, std::size_t(shm->image->bytes_per_line) * height, IPC_CREAT | 0600);
        if (shm->info.shmid < 0) {
            XDestroyImage(shm->image);
            shm->image = nullptr;
            return false;
        }
        shm->info.shmaddr = shm->image->data = static_cast<char*>(shmat(shm->info.shmid, nullptr, 0));
        shm->info.readOnly = False;
        bool attached = shm->info.shmaddr != reinterpret_cast<char*>(-1) && XShmAttach(dpy, &shm->info);
        // XShmAttach returning true only means the request was made; a refusal by the server shows
        // after this round trip.
        bool failed = m_display.syncAndCheckError();
        shmctl(shm->info.shmid, IPC_RMID, nullptr);  // freed once both sides detach
        if (!attached || failed) {
            if (shm->image) {
                shm->image->data = nullptr;
                XDestroyImage(shm->image);
                shm->image = nullptr;
            }
            return false;
        }
        // Stored only once attached, so a null m_shm after a failure tells grab that setting up
        // the segment failed.
        m_shm = std::move(shm);
    }
    if (!XShmGetImage(dpy, m_display.rootWindow(), m_shm->image, x, y, AllPlanes) || m_display.syncAndCheckError())
        return false;
    return copyImage(m_shm->image, width, height, out);
}

bool RootImageGrabber::grab(int x, int y, int width, int height, DesktopFrame& out)
{
    if (width <= 0 || height <= 0) return false;
    if (m_display.hasShm() && !m_shmRefused) {
        if (grabShm(x, y, width, height, out)) return true;
        // A server that refuses the segment (remote or sandboxed) keeps refusing.
        m_shmRefused = !m_shm;
        // A failure with the segment in place, such as a region reaching off the screen, drops it
        // but lets the next grab try shared memory again.
        m_shm.reset();
    }
    XImage* image = XGetImage(m_display.display(), m_display.rootWindow(), x, y, unsigned(width), unsigned(height),
                              AllPlanes, ZPixmap);
    bool failed = m_display.syncAndCheckError();
    bool ok = !failed && copyImage(image, width, height, out);
    if (image) XDestroyImage(image);
    return ok;
}

bool redirectWindow(X11Display& x11, std::uint64_t window)
{
    if (!x11.hasComposite()) return false;
    // Clears errors recorded earlier, so the check below speaks for the redirect alone.
    x11.syncAndCheckError();
    XCompositeRedirectWindow(x11.display(), Window(window), CompositeRedirectAutomatic);
    return !x11.syncAndCheckError();
}

bool grabWindowImage(X11Display& x11, std::uint64_t window, DesktopFrame& out)
{
    auto geometry = windowGeometry(x11, window);
    if (!geometry || !geometry->viewable || geometry->width <= 0 || geometry->height <= 0) return false;
    Display* dpy = x11.display();
    Pixmap pixmap = XCompositeNameWindowPixmap(dpy, Window(window));
    if (x11.syncAndCheckError()) return false;
    // The pixmap includes the border; the picture is the window's inside.
    XImage* image = XGetImage(dpy, pixmap, geometry->border, geometry->border, unsigned(geometry->width),
                              unsigned(geometry->height), AllPlanes, ZPixmap);
    bool failed = x11.syncAndCheckError();
    bool ok = !failed && copyImage(image, geometry->width, geometry->height, out);
    if (image) XDestroyImage(image);
    XFreePixmap(dpy, pixmap);
    // Takes in an error from freeing the pixmap here, so the next caller's check does not report
    // it.
    x11.syncAndCheckError();
    return ok;
}

}  // namespace zuv::platform::screen
