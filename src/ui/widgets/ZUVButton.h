#pragma once

#include "ZUVTheme.h"

#include <QToolButton>

class ZUVButtonPrivate;

// Themed tool button: style, theme colour and size, shape and border mode; its style sheet, font
// and sizes are rebuilt from the theme on every change and resize. Main thread.
class ZUVButton : public QToolButton {
    Q_OBJECT
    Q_PROPERTY(Style style READ style WRITE setStyle)
    Q_PROPERTY(ZUVDpl::ZUVTheme::Size size READ size WRITE setSize)
    Q_PROPERTY(ZUVDpl::ZUVTheme::Color color READ color WRITE setColor)
    Q_PROPERTY(ZUVDpl::ZUVTheme::Shape shape READ shape WRITE setShape)
    Q_PROPERTY(ZUVDpl::ZUVTheme::Border border READ border WRITE setBorder)
public:
    enum Style { Dark, Light, TransparentDark, TransparentLight };
    Q_ENUM(Style)

    explicit ZUVButton(QWidget* parent = nullptr);
    ~ZUVButton() override;

    Style style() const;
    void setStyle(Style style);
    ZUVDpl::ZUVTheme::Size size() const;
    void setSize(ZUVDpl::ZUVTheme::Size size);
    ZUVDpl::ZUVTheme::Color color() const;
    void setColor(ZUVDpl::ZUVTheme::Color color);
    ZUVDpl::ZUVTheme::Shape shape() const;
    void setShape(ZUVDpl::ZUVTheme::Shape shape);
    ZUVDpl::ZUVTheme::Border border() const;
    void setBorder(ZUVDpl::ZUVTheme::Border border);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ZUVButtonPrivate* d;
};
