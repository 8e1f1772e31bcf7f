#include "ToolWindowLook.h"

#include <QWidget>

#include "window/TranslucentWindow.h"

void makeToolTranslucentWindow(QWidget* window, int cornerRadius, const QColor& background)
{
    zuv::platform::makeTranslucentWindow(window, cornerRadius, background);
}

void makeToolTranslucentWindow(QWidget* window, std::function<QPainterPath()> painted, const QColor& background)
{
    if (!window) return;
    zuv::platform::makeTranslucentWindow(
        window,
        [window, painted = std::move(painted)] {
            // With a compositor the window's see-through pixels show what lies under it, and a
            // shape would cut the painted part's soft edge hard.
            if (!zuv::platform::paintsOpaqueBackground(window)) return QRegion(window->rect());
            return zuv::platform::shapeOf(painted(), window->size());
        },
        background);
}
