/*
 * Draws a two-state switch as an image with push-button text on top, both chosen by the checked
 * flag that QPushButton keeps. Clicks, setOn and setOff end in updateText, while each paint reads
 * the flag again to pick the image. Font and fixed size come from the theme through polish, on
 * setSize and on every resize.
 */
#include "ZUVSwitch.h"

#include <QPainter>

using ZUVDpl::ZUVTheme;

class ZUVSwitchPrivate {
public:
    explicit ZUVSwitchPrivate(ZUVSwitch* owner) : owner(owner) {}
    void polish()
    {
        QFont font = owner->font();
        // The class name is the lookup scope, so a theme can size switches apart from other
        // widgets. With no theme loaded the values are 0, and font and size stay as they are.
        const ZUVTheme::SizeConfig config = ZUVTheme::sizeConfig(size, "ZUVSwitch");
        if (config.font > 0)
            font.setPixelSize(config.font);
        owner->setFont(font);
        if (config.width != 0)
            owner->setFixedWidth(config.width);
        if (config.height != 0)
            owner->setFixedHeight(config.height);
    }
    void drawBackground()
    {
        const QPixmap image(owner->isChecked() ? ":/ZUVDpl/ZUVSwitch/on.png" : ":/ZUVDpl/ZUVSwitch/off.png");
        if (image.isNull())
            return;
        QPainter painter(owner);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // ZUVSwitch::size() returns the theme size and hides the pixel size, hence the qualified
        // call.
        const QPixmap scaled = image.scaled(owner->QWidget::size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        painter.drawPixmap(QRect(0, 0, owner->width(), owner->height()), scaled);
    }

    ZUVTheme::Size size = ZUVTheme::Small;
    ZUVSwitch* owner;
    QString textOn;
    QString textOff;
};

ZUVSwitch::ZUVSwitch(QWidget* parent) : QPushButton(parent), d(new ZUVSwitchPrivate(this))
{
    QPushButton::setCheckable(true);
    // Connected first, so the text already fits the new state when stateChanged goes out.
    // setChecked does not emit clicked, so setOn and setOff send no stateChanged.
    connect(this, &QPushButton::clicked, this, &ZUVSwitch::updateText);
    connect(this, &QPushButton::clicked, this, &ZUVSwitch::stateChanged);
}

ZUVSwitch::~ZUVSwitch() { delete d; }

void ZUVSwitch::setCheckable(bool checkable) { QPushButton::setCheckable(checkable); }
bool ZUVSwitch::isOn() const { return isChecked(); }
bool ZUVSwitch::isOff() const { return !isChecked(); }

void ZUVSwitch::setOn(bool on)
{
    setChecked(on);
    updateText();
}

void ZUVSwitch::setOff(bool off)
{
    setChecked(!off);
    updateText();
}

QString ZUVSwitch::textOn() const { return d->textOn; }
void ZUVSwitch::setTextOn(const QString& text)
{
    d->textOn = text;
    updateText();
}
QString ZUVSwitch::textOff() const { return d->textOff; }
void ZUVSwitch::setTextOff(const QString& text)
{
    d->textOff = text;
    updateText();
}

void ZUVSwitch::updateText() { setText(isChecked() ? d->textOn : d->textOff); }

ZUVTheme::Size ZUVSwitch::size() const { return d->size; }
void ZUVSwitch::setSize(ZUVTheme::Size size)
{
    d->size = size;
    d->polish();
}

void ZUVSwitch::paintEvent(QPaintEvent* event)
{
    // Image first, so that the text lands on top. The painter in drawBackground ends with that
    // call, before the base class opens its own on the same widget.
    d->drawBackground();
    QPushButton::paintEvent(event);
}

void ZUVSwitch::resizeEvent(QResizeEvent* event)
{
    // Fixing a new width or height causes a nested resize; the nesting ends once both already
    // match the theme.
    d->polish();
    QWidget::resizeEvent(event);
}
