#pragma once

class QString;
class QWidget;

// Applies a style-sheet file (UTF-8) to a widget and re-polishes it; a file that does not open
// leaves the widget as it was.
void ReloadStyleSheet(QWidget* widget, const QString& path);
