// The render thread adds a view's size listener as it binds the view to its window, while the
// host's thread may be calling the window's listeners (the end of a live resize).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "../fakes/CursorWindow.h"

TEST(WindowThreads, ListenersAddedWhileTheHostCallsThem) {
    test::CursorWindow window;
    std::atomic<int> calls{0};
    std::atomic<bool> bound{false};
    constexpr int kBindings = 2000;
    std::thread render([&] {
        for (int i = 0; i < kBindings; ++i) window.addSizeChangeListener([&](gfx::IWindow*) { ++calls; });
        bound = true;
    });
    while (!bound.load()) window.onSizeChange();
    render.join();
    calls = 0;
    window.onSizeChange();
    EXPECT_EQ(calls.load(), kBindings);
    window.cleanSizeChangeListener();
    window.onSizeChange();
    EXPECT_EQ(calls.load(), kBindings);
}
