#pragma once

#include <QColor>
#include <QRegion>

#include <functional>

class QPainterPath;
class QWidget;

namespace zuv::platform {

// Makes `window` (a top-level widget: a frameless window, popup or tool tip) translucent where a
// compositing manager draws the screen. Without one a pixel the window leaves see-through shows
// black, so there it paints `background` (default: its palette's window colour as the style sheet
// sets it) under its content and cuts its corners of `cornerRadius` with a shape mask. Follows the
// compositor starting and stopping while the window lives.
// A child widget keeps its parent's painting under it: it gets no alpha channel, and takes one
// when it becomes a window.
void makeTranslucentWindow(QWidget* window, int cornerRadius = 0, const QColor& background = QColor());

// The same for a window of a shape of its own (a frame of lines, say): `outline` gives it, in the
// window's coordinates, and is its mask with and without a compositor.
void makeTranslucentWindow(QWidget* window, std::function<QRegion()> outline, const QColor& background = QColor());

// Takes back what makeTranslucentWindow did to a window a base class made translucent: the window
// paints its whole area with its background (its style sheet's), with a compositor and without,
// even where its native window was made with an alpha channel.
void makeOpaqueWindow(QWidget* window);

// The pixels a painted outline covers, for a window of that shape.
QRegion shapeOf(const QPainterPath& outline, const QSize& size);

// Whether `window` paints its own opaque background now (no compositor); false for a window the
// helper does not look after.
bool paintsOpaqueBackground(const QWidget* window);

}  // namespace zuv::platform
