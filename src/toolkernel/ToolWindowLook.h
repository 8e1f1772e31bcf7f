#pragma once

#include <QColor>

class QWidget;

// A tool's frameless window that is translucent where a compositor draws the screen and paints
// `background` (default: its style sheet's colour) with its corners cut where none does, rather
// than showing black.
void makeToolTranslucentWindow(QWidget* window, int cornerRadius = 0, const QColor& background = QColor());
