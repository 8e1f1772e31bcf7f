/*
 * Keeps the full text, the icon and the look in a private object and derives from them what QLabel
 * shows. Changes to the look go through polish(), which rebuilds font and style sheet; changes to
 * the text or the elide mode go through elideText(), which hands QLabel the string to display.
 * Painting puts the icon down first and then lets QLabel draw the text. A resize repeats both
 * derivations.
 */
#include "ZUVLabel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStringList>

using ZUVDpl::ZUVTheme;

class ZUVLabelPrivate {
public:
    explicit ZUVLabelPrivate(ZUVLabel* owner) : owner(owner) {}
    void polish();
    void drawIcon();
    void elideText();

    ZUVTheme::Size size = ZUVTheme::Small;
    ZUVTheme::Color color = ZUVTheme::Brand;
    ZUVTheme::Chroma chroma = ZUVTheme::SuperDark;
    ZUVLabel* owner;
    QPixmap icon;
    QString fullText;
    bool link = false;
    bool hovered = false;
    bool clickable = false;
    Qt::TextElideMode elideMode = Qt::ElideNone;
};

void ZUVLabelPrivate::polish()
{
    const ZUVTheme::SizeConfig config = ZUVTheme::sizeConfig(size, "ZUVLabel");
    QFont font = owner->font();
    font.setUnderline(link && hovered);
    // QFont accepts only pixel sizes above zero; without one from the theme the current font size
    // stays.
    if (config.font > 0)
        font.setPixelSize(config.font);
    owner->setFont(font);
    QStringList lines{QString("color: %1;").arg(ZUVTheme::color(color, chroma))};
    // The padding equals the icon's edge, so the text starts where the picture drawn by drawIcon()
    // ends.
    if (!icon.isNull())
        lines << QString("padding-left: %1px;").arg(config.icon);
    lines.prepend("ZUVLabel {");
    lines << "}";
    owner->setStyleSheet(lines.join('\n'));
}

// The painter lives only inside this method: it must be gone before QLabel::paintEvent() opens its
// own on the same widget.
void ZUVLabelPrivate::drawIcon()
{
    if (icon.isNull())
        return;
    const int side = ZUVTheme::sizeConfig(size, "ZUVLabel").icon;
    QPainter painter(owner);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Centred vertically: height 30 and side 16 put the top at (30 - 16) / 2 = 7.
    painter.drawPixmap(QRect(0, (owner->height() - side) / 2, side, side), icon);
}

void ZUVLabelPrivate::elideText()
{
    if (elideMode == Qt::ElideNone) {
        // The qualified call is needed: ZUVLabel::setText() would come back here without end.
        owner->QLabel::setText(fullText);
        return;
    }
    // A width of 100 with a 16 pixel icon leaves 100 - 2 - 16 = 82 for the text.
    int width = owner->width() - 2;
    if (!icon.isNull())
        width -= ZUVTheme::sizeConfig(size, "ZUVLabel").icon;
    const QString shown = owner->fontMetrics().elidedText(fullText, elideMode, width);
    owner->QLabel::setText(shown);
    // With eliding on, this replaces any tool tip set from outside; text that fits clears it.
    owner->setToolTip(shown == fullText ? QString() : fullText);
}

ZUVLabel::ZUVLabel(QWidget* parent, Qt::WindowFlags f) : QLabel(parent, f), d(new ZUVLabelPrivate(this)) {}

ZUVLabel::ZUVLabel(const QString& text, QWidget* parent, Qt::WindowFlags f)
    : QLabel(parent, f), d(new ZUVLabelPrivate(this))
{
    d->fullText = text;
    d->elideText();
}

ZUVLabel::~ZUVLabel() { delete d; }

bool ZUVLabel::isLink() const { return d->link; }
void ZUVLabel::setLink(bool link) { d->link = link; d->polish(); }
QPixmap ZUVLabel::icon() const { return d->icon; }
void ZUVLabel::setIcon(const QPixmap& icon) { d->icon = icon; d->polish(); }
// Returns the full text, while QLabel::text() holds the possibly shortened one.
QString ZUVLabel::text() const { return d->fullText; }
void ZUVLabel::setText(const QString& text) { d->fullText = text; d->elideText(); }
ZUVTheme::Size ZUVLabel::size() const { return d->size; }
void ZUVLabel::setSize(ZUVTheme::Size size) { d->size = size; d->polish(); }
bool ZUVLabel::isClickable() const { return d->clickable; }
void ZUVLabel::setClickable(bool clickable) { d->clickable = clickable; }
ZUVTheme::Color ZUVLabel::color() const { return d->color; }
void ZUVLabel::setColor(ZUVTheme::Color color) { d->color = color; d->polish(); }
ZUVTheme::Chroma ZUVLabel::chroma() const { return d->chroma; }
void ZUVLabel::setChroma(ZUVTheme::Chroma chroma) { d->chroma = chroma; d->polish(); }
Qt::TextElideMode ZUVLabel::textElideMode() const { return d->elideMode; }
void ZUVLabel::setTextElideMode(Qt::TextElideMode mode) { d->elideMode = mode; d->elideText(); }

void ZUVLabel::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    // The release has to happen inside the label, so dragging out before letting go cancels the
    // click.
    if ((d->link || d->clickable) && QRect(0, 0, width(), height()).contains(p) && event->button() == Qt::LeftButton) {
        emit clicked();
        event->accept();
        return;
    }
    event->ignore();
}

void ZUVLabel::enterEvent(QEnterEvent* event)
{
    if (d->link) {
        d->hovered = true;
        d->polish();
    }
    QLabel::enterEvent(event);
}

void ZUVLabel::leaveEvent(QEvent* event)
{
    if (d->link) {
        d->hovered = false;
        d->polish();
    }
    QLabel::leaveEvent(event);
}

void ZUVLabel::paintEvent(QPaintEvent* event)
{
    d->drawIcon();
    QLabel::paintEvent(event);
}

void ZUVLabel::resizeEvent(QResizeEvent* event)
{
    // polish() comes first because elideText() measures with the font it sets.
    d->polish();
    d->elideText();
    QWidget::resizeEvent(event);
}
