/*
 * Builds and paints two balloons with an arrow, a dark tooltip window and a white hint panel. Each
 * widget's paintEvent asks its static shape function for a BalloonShape computed from the current
 * size, and paintBalloon fills the path that balloonPath makes of it. Both shape functions rest on
 * sideShape; an empty shape stops the drawing. The dark balloon is deleted when closed, the white
 * one only hidden.
 */
#include "ArrowTooltip.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QMargins>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "AppData.h"
#include "util/Singleton.h"
#include "window/TranslucentWindow.h"

namespace {

// p is the arrow's offset along its side: the tip lies at p + 7 on top and bottom, at p + 15 on
// left and right. The body corners are inclusive pixels. A 200 by 60 balloon with side 1 and p 20
// gets the body (8, 8) to (191, 41) and the triangle (20, 42), (27, 50), (35, 42).
BalloonShape sideShape(int side, int p, QSize size)
{
    const int r = size.width() - 1;
    const int b = size.height() - 1;
    BalloonShape s;
    s.empty = false;
    switch (side) {
        case 0:
            s.triangle << QPoint(p, 18) << QPoint(p + 7, 10) << QPoint(p + 15, 18);
            s.bodyTopLeft = QPoint(8, 18);
            s.bodyBottomRight = QPoint(r - 8, b - 8);
            break;
        case 1:
            s.triangle << QPoint(p, b - 17) << QPoint(p + 7, b - 9) << QPoint(p + 15, b - 17);
            s.bodyTopLeft = QPoint(8, 8);
            s.bodyBottomRight = QPoint(r - 8, b - 18);
            break;
        case 2:
            s.triangle << QPoint(18, p + 8) << QPoint(8, p + 15) << QPoint(18, p + 23);
            s.bodyTopLeft = QPoint(18, 8);
            s.bodyBottomRight = QPoint(r - 8, b - 8);
            break;
        case 3:
            s.triangle << QPoint(r - 17, p + 8) << QPoint(r - 7, p + 15) << QPoint(r - 17, p + 23);
            s.bodyTopLeft = QPoint(8, 8);
            s.bodyBottomRight = QPoint(r - 18, b - 8);
            break;
        default:
            return BalloonShape{};
    }
    return s;
}

}  // namespace

QPainterPath balloonPath(const BalloonShape& shape)
{
    QPainterPath path;
    if (shape.empty) return path;
    const QPoint& tl = shape.bodyTopLeft;
    const QPoint& br = shape.bodyBottomRight;
    // The + 1 turns the inclusive corner into a width, so that the body's edge meets the
    // triangle's base exactly. They must not overlap: the path fills odd-even, which would leave
    // the shared area blank.
    path.addRoundedRect(QRectF(tl.x(), tl.y(), br.x() - tl.x() + 1, br.y() - tl.y() + 1), 4, 4);
    path.addPolygon(QPolygonF(shape.triangle));
    return path;
}

void paintBalloon(QWidget* widget, const BalloonShape& shape, const QColor& fill)
{
    if (shape.empty) return;
    QPainter painter(widget);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.fillPath(balloonPath(shape), painter.brush());
}

ArrowTooltip::ArrowTooltip(const QString& text, ArrowPos pos, QWidget* parent)
    : QWidget(parent), m_arrowPos(pos)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // Without a compositor the balloon's own outline is the window; its half-dark fill over the
    // light grey reads as it does over a light desktop.
    zuv::platform::makeTranslucentWindow(
        this, [this] { return zuv::platform::shapeOf(balloonPath(shape(int(m_arrowPos), m_startPos, size())), size()); },
        QColor(214, 214, 214));
    setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    setContentsMargins(16, 12, 16, 12);
    m_label = new QLabel(text, this);
    m_label->setObjectName("labArrowTip");
    m_label->setAlignment(Qt::AlignCenter);
    auto* layout = new QHBoxLayout;
    layout->setSpacing(0);
    // Room for the arrow on its side: top, bottom, left, right.
    static const QMargins margins[] = {{8, 18, 8, 8}, {8, 8, 8, 18}, {18, 8, 8, 8}, {8, 8, 18, 8}};
    // These add to the contents margins above: for a bottom arrow the text keeps 16 + 8 = 24 px at
    // the left and 12 + 18 = 30 px below.
    layout->setContentsMargins(margins[int(pos) & 3]);
    layout->addWidget(m_label);
    setLayout(layout);
}

void ArrowTooltip::setTipText(const QString& text)
{
    if (m_label) m_label->setText(text);
    resize(sizeHint());
    update();
}

void ArrowTooltip::setAutoClose(int msec)
{
    if (msec <= 0) return;
    // Only this timed close emits closed; a close() from elsewhere doesn't. With this as the
    // context, the timer is dropped if the tooltip is gone first.
    QTimer::singleShot(msec, this, [this] {
        emit closed();
        close();
    });
}

BalloonShape ArrowTooltip::shape(int side, int startPos, QSize size)
{
    int p = startPos;
    // Height 60 with the arrow on the left gives (59 - 30) / 2 = 14, so the tip sits at y = 29.
    if (p == -1) p = (side == 0 || side == 1) ? (size.width() - 1 - 30) / 2 : (size.height() - 1 - 30) / 2;
    return sideShape(side, p, size);
}

void ArrowTooltip::paintEvent(QPaintEvent*)
{
    paintBalloon(this, shape(int(m_arrowPos), m_startPos, size()), QColor(0, 0, 0, 160));
}

HandBarTooltip::HandBarTooltip(QWidget* parent) : QWidget(parent)
{
    setObjectName("HandBarTooltipClass");
    setWindowTitle(tr("HandBarTooltip"));
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName("verticalLayout_2");
    outer->setSpacing(6);
    auto* inner = new QVBoxLayout;
    inner->setObjectName("verticalLayout");
    inner->setSpacing(8);
    inner->setContentsMargins(10, 10, 10, 10);
    auto* label =
        new QLabel(tr("You can ask for permission to enable the microphone by raising your hand"), this);
    label->setObjectName("label");
    label->setWordWrap(true);
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    row->addStretch();
    auto* gotIt = new QToolButton(this);
    gotIt->setObjectName("toolButtonGotIt");
    gotIt->setText(tr("got it"));
    row->addWidget(gotIt);
    inner->addWidget(label);
    inner->addLayout(row);
    outer->addLayout(inner);
    connect(gotIt, &QToolButton::clicked, this, &HandBarTooltip::on_toolButtonGotIt_clicked);
    setWindowFlags(Qt::WindowStaysOnTopHint);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setOffset(0, 0);
    shadow->setColor(Qt::gray);
    shadow->setBlurRadius(8);
    setGraphicsEffect(shadow);
    // The wide right margin leaves room for the arrow of the default side 3.
    outer->setContentsMargins(8, 8, 18, 8);
    setFixedSize(320, 115);
}

void HandBarTooltip::on_toolButtonGotIt_clicked()
{
    Singleton<AppData>::instance()->handTipAcknowledged = true;
    close();
}

// Side 1 ignores startPos and centres the arrow: at 320 by 115 its tip is (160, 105). Sides 0 and
// 2 give an empty shape, so nothing is drawn.
BalloonShape HandBarTooltip::shape(int side, int startPos, QSize size)
{
    if (side == 1) {
        BalloonShape s = sideShape(1, 0, size);
        const int h = size.width() / 2;
        const int b = size.height() - 1;
        s.triangle = QPolygon() << QPoint(h - 7, b - 17) << QPoint(h, b - 9) << QPoint(h + 7, b - 17);
        return s;
    }
    if (side == 3) return sideShape(3, startPos, size);
    return BalloonShape{};
}

void HandBarTooltip::paintEvent(QPaintEvent*)
{
    paintBalloon(this, shape(arrowPos, startPos, size()), Qt::white);
}
