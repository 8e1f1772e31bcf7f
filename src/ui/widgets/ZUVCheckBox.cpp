#include "ZUVCheckBox.h"

#include <QStringList>

using ZUVDpl::ZUVTheme;

class ZUVCheckBoxPrivate {
public:
    explicit ZUVCheckBoxPrivate(ZUVCheckBox* owner) : owner(owner) {}
    void polish()
    {
        QFont font = owner->font();
        const int pixels = ZUVTheme::sizeConfig(size, "ZUVCheckBox").font;
        if (pixels > 0)
            font.setPixelSize(pixels);
        owner->setFont(font);
        owner->setStyleSheet(
            QStringList{"ZUVCheckBox {", QString("color: %1;").arg(ZUVTheme::color(color, chroma)), "}"}.join('\n'));
    }

    ZUVTheme::Size size = ZUVTheme::Small;
    ZUVTheme::Color color = ZUVTheme::Brand;
    ZUVTheme::Chroma chroma = ZUVTheme::SuperDark;
    ZUVCheckBox* owner;
};

ZUVCheckBox::ZUVCheckBox(QWidget* parent) : QCheckBox(parent), d(new ZUVCheckBoxPrivate(this)) {}
ZUVCheckBox::ZUVCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent), d(new ZUVCheckBoxPrivate(this)) {}
ZUVCheckBox::~ZUVCheckBox() { delete d; }

ZUVTheme::Size ZUVCheckBox::size() const { return d->size; }
void ZUVCheckBox::setSize(ZUVTheme::Size size) { d->size = size; d->polish(); }
ZUVTheme::Color ZUVCheckBox::color() const { return d->color; }
void ZUVCheckBox::setColor(ZUVTheme::Color color) { d->color = color; d->polish(); }
ZUVTheme::Chroma ZUVCheckBox::chroma() const { return d->chroma; }
void ZUVCheckBox::setChroma(ZUVTheme::Chroma chroma) { d->chroma = chroma; d->polish(); }

void ZUVCheckBox::resizeEvent(QResizeEvent* event)
{
    d->polish();
    QWidget::resizeEvent(event);
}
