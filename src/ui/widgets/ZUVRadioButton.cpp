#include "ZUVRadioButton.h"

#include <QStringList>

using ZUVDpl::ZUVTheme;

class ZUVRadioButtonPrivate {
public:
    explicit ZUVRadioButtonPrivate(ZUVRadioButton* owner) : owner(owner) {}
    void polish()
    {
        QFont font = owner->font();
        const int pixels = ZUVTheme::sizeConfig(size, "ZUVRadioButton").font;
        if (pixels > 0)
            font.setPixelSize(pixels);
        owner->setFont(font);
        owner->setStyleSheet(
            QStringList{"ZUVRadioButton {", QString("color: %1;").arg(ZUVTheme::color(color, chroma)), "}"}.join('\n'));
    }

    ZUVTheme::Size size = ZUVTheme::Small;
    ZUVTheme::Color color = ZUVTheme::Brand;
    ZUVTheme::Chroma chroma = ZUVTheme::SuperDark;
    ZUVRadioButton* owner;
};

ZUVRadioButton::ZUVRadioButton(QWidget* parent) : QRadioButton(parent), d(new ZUVRadioButtonPrivate(this)) {}
ZUVRadioButton::ZUVRadioButton(const QString& text, QWidget* parent) : QRadioButton(text, parent), d(new ZUVRadioButtonPrivate(this)) {}
ZUVRadioButton::~ZUVRadioButton() { delete d; }

ZUVTheme::Size ZUVRadioButton::size() const { return d->size; }
void ZUVRadioButton::setSize(ZUVTheme::Size size) { d->size = size; d->polish(); }
ZUVTheme::Color ZUVRadioButton::color() const { return d->color; }
void ZUVRadioButton::setColor(ZUVTheme::Color color) { d->color = color; d->polish(); }
ZUVTheme::Chroma ZUVRadioButton::chroma() const { return d->chroma; }
void ZUVRadioButton::setChroma(ZUVTheme::Chroma chroma) { d->chroma = chroma; d->polish(); }

void ZUVRadioButton::resizeEvent(QResizeEvent* event)
{
    d->polish();
    QWidget::resizeEvent(event);
}
