#pragma once

#include "ZUVThemedButton.h"

#include <QCheckBox>

// Themed check box: font size from the theme size, text colour from colour and chroma. Main thread.
class ZUVCheckBox : public ZUVThemedButton<ZUVCheckBox, QCheckBox> {
    Q_OBJECT
    Q_PROPERTY(ZUVDpl::ZUVTheme::Size size READ size WRITE setSize)
    Q_PROPERTY(ZUVDpl::ZUVTheme::Color color READ color WRITE setColor)
    Q_PROPERTY(ZUVDpl::ZUVTheme::Chroma chroma READ chroma WRITE setChroma)
public:
    explicit ZUVCheckBox(QWidget* parent = nullptr);
    explicit ZUVCheckBox(const QString& text, QWidget* parent = nullptr);
};
