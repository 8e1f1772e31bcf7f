// The screens walk on a desktop of its own (WalkDesktop.h): a plain window manager, with
// --compositor=NAME a compositing manager beside it, and the backdrop under every window. The walk
// reads the screens from the display, so what a window leaves see-through shows as that desktop
// shows it.

#include <gtest/gtest.h>

#include <QApplication>

#include "WalkDesktop.h"

int main(int argc, char** argv)
{
    ui_walk::WalkDesktop desktop(argc, argv);
    if (!desktop.started()) return 1;
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    if (!desktop.prepare()) return 1;
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    desktop.finish();
    return result;
}
