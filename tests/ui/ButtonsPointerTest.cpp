// The in-house buttons that handle the release themselves, under real pointer events (the X test
// extension on an X server of the test's own): each acts when pressed and released on it, never
// when the press is dragged off and released there.
#include "ZUVLabel.h"
#include "buttons/IconButton.h"
#include "buttons/ZUVSkinButton.h"

#include <PrivateScreenMain.h>
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QWidget>

#include <vector>
// The X headers last: their macros (None, Unsorted, ...) break the others.
#include <XTestPointer.h>

TEST(ButtonsPointer, ActOnlyWhenReleasedOnThem)
{
    zuv::test::XTestPointer pointer;
    ASSERT_TRUE(pointer.ok());
    QWidget window;
    window.setGeometry(0, 0, 400, 300);
    IconButton icon(&window);
    icon.setGeometry(20, 20, 80, 30);
    ZUVSkinButton skin(&window);
    skin.setGeometry(140, 20, 96, 60);
    ZUVLabel label(QStringLiteral("a link"), &window);
    label.setClickable(true);
    label.setGeometry(20, 120, 120, 30);
    ASSERT_TRUE(zuv::test::XTestPointer::show(window)) << "the window never showed";

    QSignalSpy iconClicks(&icon, &QAbstractButton::clicked);
    QSignalSpy skinClicks(&skin, &QAbstractButton::clicked);
    QSignalSpy labelClicks(&label, &ZUVLabel::clicked);
    const struct {
        const char* what;
        QWidget* widget;
        QSignalSpy* spy;
    } buttons[] = {{"IconButton", &icon, &iconClicks}, {"ZUVSkinButton", &skin, &skinClicks},
                   {"ZUVLabel", &label, &labelClicks}};
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.what);
        const QPoint on = b.widget->mapToGlobal(b.widget->rect().center());
        const QPoint off = on + QPoint(0, 200);
        const struct {
            const char* what;
            std::vector<QPoint> path;
            int clicks;
        } cases[] = {
            {"pressed and released on it", {on, on}, 1},
            {"dragged off and released there", {on, off}, 0},
            {"dragged off and back, released on it", {on, off, on}, 1},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            b.spy->clear();
            pointer.pressAlong(c.path);
            EXPECT_EQ(b.spy->count(), c.clicks);
        }
    }
}

int main(int argc, char** argv)
{
    return zuv::test::runOnPrivateScreen(argc, argv, {"-screen", "0", "800x600x24"});
}
