#include "ZUVButton.h"

#include <QStringList>

namespace {
// Known by name from the start, as the theme's types are.
[[maybe_unused]] const bool g_buttonTypesRegistered = [] {
    qRegisterMetaType<ZUVButton::Style>();
    return true;
}();
} // namespace

using ZUVDpl::ZUVTheme;

class ZUVButtonPrivate {
public:
    explicit ZUVButtonPrivate(ZUVButton* owner) : owner(owner) {}
    void polish();

    ZUVTheme::Size size = ZUVTheme::Small;
    ZUVTheme::Color color = ZUVTheme::Brand;
    ZUVButton* owner;
    ZUVButton::Style style = ZUVButton::Dark;
    ZUVTheme::Shape shape = ZUVTheme::Square;
    ZUVTheme::Border border = ZUVTheme::Whole;
};

void ZUVButtonPrivate::polish()
{
    QFont font = owner->font();
    const ZUVTheme::ColorShades own = ZUVTheme::color(color);
    const ZUVTheme::ColorShades normal = ZUVTheme::color(ZUVTheme::Normal);
    const QString transparent = "transparent";
    // normal text/border/background, hover text/border/background, pressed text/border/background
    QString c[9];
    switch (style) {
    case ZUVButton::Dark:
        c[0] = normal.superLight; c[1] = own.superDark; c[2] = own.superDark;
        c[3] = normal.superLight; c[4] = own.dark; c[5] = own.dark;
        c[6] = normal.superLight; c[7] = own.neutral; c[8] = own.neutral;
        break;
    case ZUVButton::Light:
        c[0] = own.neutral; c[1] = own.neutral; c[2] = normal.superLight;
        c[3] = own.neutral; c[4] = own.neutral; c[5] = own.superLight;
        c[6] = own.neutral; c[7] = own.neutral; c[8] = own.light;
        break;
    case ZUVButton::TransparentDark:
        c[0] = normal.superDark; c[1] = normal.dark; c[2] = transparent;
        c[3] = own.neutral; c[4] = own.neutral; c[5] = transparent;
        c[6] = own.dark; c[7] = own.dark; c[8] = transparent;
        break;
    case ZUVButton::TransparentLight:
        c[0] = normal.light; c[1] = normal.light; c[2] = transparent;
        c[3] = normal.superLight; c[4] = normal.superLight; c[5] = transparent;
        c[6] = normal.superLight; c[7] = normal.superLight; c[8] = transparent;
        break;
    }
    if (border == ZUVTheme::None) {
        c[1] = transparent;
        if (style != ZUVButton::TransparentDark && style != ZUVButton::TransparentLight) {
            c[4] = transparent;
            c[7] = transparent;
        }
    }
    QStringList lines;
    lines << QString("color: %1;").arg(c[0]) << QString("border: 1px solid %1;").arg(c[1])
          << QString("background-color: %1;").arg(c[2]);
    const QString states = QString("ZUVButton::focus,ZUVButton::hover{color: %1;border: 1px solid %2;background-color: "
                                   "%3;}ZUVButton::pressed{color: %4;border: 1px solid %5;background-color: %6;}")
                               .arg(c[3], c[4], c[5], c[6], c[7], c[8]);
    const ZUVTheme::SizeConfig config = ZUVTheme::sizeConfig(size, "ZUVButton");
    if (config.font > 0)
        font.setPixelSize(config.font);
    owner->setFont(font);
    if (border != ZUVTheme::Line) {
        if (shape == ZUVTheme::Round)
            lines << QString("border-radius: %1px;").arg(owner->height() / 2);
        else if (shape == ZUVTheme::Square)
            lines << "border-radius: 3px;";
    }
    const bool underIcon = owner->toolButtonStyle() == Qt::ToolButtonTextUnderIcon;
    if (!underIcon) {
        if (config.width != 0)
            owner->setFixedWidth(config.width);
        if (config.height != 0)
            owner->setFixedHeight(config.height);
    }
    owner->setIconSize(underIcon ? QSize(config.icon * 2, config.icon * 2) : QSize(config.icon, config.icon));
    lines.prepend("ZUVButton {");
    lines << "}" << states;
    owner->setStyleSheet(lines.join('\n'));
}

ZUVButton::ZUVButton(QWidget* parent) : QToolButton(parent), d(new ZUVButtonPrivate(this)) {}
ZUVButton::~ZUVButton() { delete d; }

ZUVButton::Style ZUVButton::style() const { return d->style; }
void ZUVButton::setStyle(Style style) { d->style = style; d->polish(); }
ZUVTheme::Size ZUVButton::size() const { return d->size; }
void ZUVButton::setSize(ZUVTheme::Size size) { d->size = size; d->polish(); }
ZUVTheme::Color ZUVButton::color() const { return d->color; }
void ZUVButton::setColor(ZUVTheme::Color color) { d->color = color; d->polish(); }
ZUVTheme::Shape ZUVButton::shape() const { return d->shape; }
void ZUVButton::setShape(ZUVTheme::Shape shape) { d->shape = shape; d->polish(); }
ZUVTheme::Border ZUVButton::border() const { return d->border; }
void ZUVButton::setBorder(ZUVTheme::Border border) { d->border = border; d->polish(); }

void ZUVButton::resizeEvent(QResizeEvent* event)
{
    d->polish();
    QWidget::resizeEvent(event);
}
