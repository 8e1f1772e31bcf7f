// The board's and the panels' tests read what the X server shows (and the hover tints under the
// pointer): on an X server of their own with a plain window manager, where no other test's window
// or pointer lies.
#include "PrivateXServer.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>

int main(int argc, char** argv)
{
    zuv::test::PrivateXServer screen({"-screen", "0", "1920x1080x24"});
    if (screen.display().empty() || !screen.startWindowManager()) return 1;
    setenv("DISPLAY", screen.display().c_str(), 1);
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
