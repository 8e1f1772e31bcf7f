#include "ZUVCheckBox.h"

ZUVCheckBox::ZUVCheckBox(QWidget* parent) : ZUVThemedButton(parent) {}
ZUVCheckBox::ZUVCheckBox(const QString& text, QWidget* parent) : ZUVThemedButton(text, parent) {}
