#pragma once

#include <QColor>

class QWidget;

namespace zuv::platform {

// Makes `window` (a top-level widget: a frameless window, popup or tool tip) translucent where a
// compositing manager draws the screen. Without one a pixel the window leaves see-through shows
// black, so there it paints `background` (default: its palette's window colour as the style sheet
// sets it) under its content and cuts its corners of `cornerRadius` with a shape mask. Follows the
// compositor starting and stopping while the window lives.
void makeTranslucentWindow(QWidget* window, int cornerRadius = 0, const QColor& background = QColor());

// Whether `window` paints its own opaque background now (no compositor); false for a window the
// helper does not look after.
bool paintsOpaqueBackground(const QWidget* window);

}  // namespace zuv::platform
