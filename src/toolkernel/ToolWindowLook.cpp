#include "ToolWindowLook.h"

#include "window/TranslucentWindow.h"

void makeToolTranslucentWindow(QWidget* window, int cornerRadius, const QColor& background)
{
    zuv::platform::makeTranslucentWindow(window, cornerRadius, background);
}
