/*
 * Adds only the constructors; the theming lives in ZUVThemedButton.
 */
#include "ZUVRadioButton.h"

ZUVRadioButton::ZUVRadioButton(QWidget* parent) : ZUVThemedButton(parent) {}
ZUVRadioButton::ZUVRadioButton(const QString& text, QWidget* parent) : ZUVThemedButton(text, parent) {}
