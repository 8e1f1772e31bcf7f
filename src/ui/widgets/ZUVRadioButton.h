#pragma once

#include "ZUVThemedButton.h"

#include <QRadioButton>

// Themed radio button: font size from the theme size, text colour from colour and chroma. Main thread.
class ZUVRadioButton : public ZUVThemedButton<ZUVRadioButton, QRadioButton> {
    Q_OBJECT
    Q_PROPERTY(ZUVDpl::ZUVTheme::Size size READ size WRITE setSize)
    Q_PROPERTY(ZUVDpl::ZUVTheme::Color color READ color WRITE setColor)
    Q_PROPERTY(ZUVDpl::ZUVTheme::Chroma chroma READ chroma WRITE setChroma)
public:
    explicit ZUVRadioButton(QWidget* parent = nullptr);
    explicit ZUVRadioButton(const QString& text, QWidget* parent = nullptr);
};
