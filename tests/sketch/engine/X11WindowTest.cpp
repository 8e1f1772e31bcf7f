// The meeting's road: the engine bound to a real X11 window through EGL, presented, and the
// window read back from the X server.
#include <gtest/gtest.h>

#include <cstdlib>

#include "../support/HeadlessGl.h"
#include "PrivateXServer.h"

// After the library's headers: Xlib's macros (None, Status ...) would clash with them.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

using Brush2::RenderThread;

namespace {

// Binds a world to a new 96 x 64 window and checks that the X server shows its background.
void presentsInto(int transparencyMode)
{
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    const int screen = DefaultScreen(display);
    const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 96, 64, 0,
                                              BlackPixel(display, screen), BlackPixel(display, screen));
    XSelectInput(display, window, ExposureMask);
    XMapWindow(display, window);
    XEvent event;
    do {
        XNextEvent(display, &event);  // mapped and shown
    } while (event.type != Expose);

    gfx::Engine* engine = test::installEngine();
    gfx::World* world = gfx::World::newWorld();
    test::FakeBrushView view(world);
    test::HeadlessWindow host(96, 64, transparencyMode, reinterpret_cast<void*>(static_cast<uintptr_t>(window)));
    world->setBackgroundColor(0xFF2080E0);  // ABGR: r 0xE0, g 0x80, b 0x20
    view.onUpdate = [&](gfx::IWorld*) { world->updateFrame(); };
    RenderThread* rt = RenderThread::get();
    rt->postCreateEngine(&view, &host);
    rt->waitUntilReady();
    ASSERT_TRUE(engine->isInited());

    unsigned long pixel = 0;
    const bool shown = test::eventually([&] {
        rt->wakeUp();
        rt->requestRender();
        test::onRender([] {});
        XImage* image = XGetImage(display, window, 48, 32, 1, 1, AllPlanes, ZPixmap);
        if (!image) return false;
        pixel = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        return pixel != BlackPixel(display, screen);
    });
    EXPECT_TRUE(shown);
    EXPECT_NEAR(static_cast<int>((pixel >> 16) & 0xFF), 0xE0, 2);
    EXPECT_NEAR(static_cast<int>((pixel >> 8) & 0xFF), 0x80, 2);
    EXPECT_NEAR(static_cast<int>(pixel & 0xFF), 0x20, 2);

    test::onRender([&] { view.onUpdate = nullptr; });
    rt->postDestroyEngine(false);
    rt->waitUntilDestroy();
    test::onRender([&] { delete world; });
    rt->setEngine(nullptr);
    XDestroyWindow(display, window);
    XCloseDisplay(display);
}

}  // namespace

TEST(X11Window, PresentsIntoANativeWindow)
{
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X server";
    presentsInto(0);
}

// Transparency mode 1 asks for a back buffer with alpha.
TEST(X11Window, PresentsWithATransparentBackBuffer)
{
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X server";
    presentsInto(1);
}

int main(int argc, char** argv)
{
    // A server of its own: the window is read back from the screen, where another test's window
    // shown over it would give its pixels instead.
    zuv::test::PrivateXServer server({"-screen", "0", "640x480x24"});
    if (!server.display().empty()) setenv("DISPLAY", server.display().c_str(), 1);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
