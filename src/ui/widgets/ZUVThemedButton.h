#pragma once

#include "ZUVTheme.h"

#include <QFont>
#include <QResizeEvent>
#include <QString>
#include <QStringList>

// What the themed check box and radio button share: font size from the theme size and text colour
// from colour and chroma, both looked up under the widget's own class name. Main thread.
// Derived names the final class, so that its class name keys the theme and the style sheet.
template <class Derived, class Button>
class ZUVThemedButton : public Button {
public:
    using Button::Button;

    ZUVDpl::ZUVTheme::Size size() const { return m_size; }
    void setSize(ZUVDpl::ZUVTheme::Size size)
    {
        m_size = size;
        polish();
    }
    ZUVDpl::ZUVTheme::Color color() const { return m_color; }
    void setColor(ZUVDpl::ZUVTheme::Color color)
    {
        m_color = color;
        polish();
    }
    ZUVDpl::ZUVTheme::Chroma chroma() const { return m_chroma; }
    void setChroma(ZUVDpl::ZUVTheme::Chroma chroma)
    {
        m_chroma = chroma;
        polish();
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        polish();
        Button::resizeEvent(event);
    }

private:
    void polish()
    {
        const QString name = QString::fromLatin1(Derived::staticMetaObject.className());
        QFont font = this->font();
        const int pixels = ZUVDpl::ZUVTheme::sizeConfig(m_size, name).font;
        if (pixels > 0)
            font.setPixelSize(pixels);
        this->setFont(font);
        this->setStyleSheet(
            QStringList{name + " {", QString("color: %1;").arg(ZUVDpl::ZUVTheme::color(m_color, m_chroma)), "}"}
                .join('\n'));
    }

    ZUVDpl::ZUVTheme::Size m_size = ZUVDpl::ZUVTheme::Small;
    ZUVDpl::ZUVTheme::Color m_color = ZUVDpl::ZUVTheme::Brand;
    ZUVDpl::ZUVTheme::Chroma m_chroma = ZUVDpl::ZUVTheme::SuperDark;
};
