#pragma once

#include <QColor>
#include <QPainterPath>

#include <functional>

class QWidget;

// A tool's frameless window that is translucent where a compositor draws the screen and paints
// `background` (default: its style sheet's colour) with its corners cut where none does, rather
// than showing black.
void makeToolTranslucentWindow(QWidget* window, int cornerRadius = 0, const QColor& background = QColor());

// The same for a window that paints only part of itself (a bubble around its text, a balloon
// with its arrow): `painted` gives that part in the window's coordinates. Where no compositor
// runs the window is cut to it and paints `background` there; where one runs nothing is cut.
// Called again for the same window, it shapes it anew (after the part moved within it).
void makeToolTranslucentWindow(QWidget* window, std::function<QPainterPath()> painted, const QColor& background);
