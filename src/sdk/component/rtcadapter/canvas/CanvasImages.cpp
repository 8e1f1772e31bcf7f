#include "VideoCanvas.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <functional>

namespace zuv::rtc::canvas {

namespace {
// Every image is drawn on a square of 20 units, at 4 device pixels per unit so that it stays sharp when
// a tile scales it up (the avatar is shown at up to 160 points).
constexpr int kPixelsPerUnit = 4;

QPixmap canvasOf(int units, const std::function<void(QPainter&)>& draw)
{
    QPixmap image(units * kPixelsPerUnit, units * kPixelsPerUnit);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(kPixelsPerUnit, kPixelsPerUnit);
    draw(p);
    return image;
}

void microphone(QPainter& p, const QColor& colour)
{
    QPen pen(colour, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // The capsule frames the level bar (6 wide from x 7, growing up from 8 above the bottom).
    p.drawRoundedRect(QRectF(6.3, 0.7, 7.4, 12), 3.7, 3.7);
    QPainterPath cradle;
    cradle.moveTo(4.2, 8.5);
    cradle.cubicTo(4.2, 16.5, 15.8, 16.5, 15.8, 8.5);
    p.drawPath(cradle);
    p.drawLine(QPointF(10, 14.6), QPointF(10, 18));
    p.drawLine(QPointF(7, 18.6), QPointF(13, 18.6));
}

QPixmap drawn(const QString& name)
{
    if (name == QLatin1String("images/Host"))  // a white crown on an orange disc
        return canvasOf(20, [](QPainter& p) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(255, 153, 0));
            p.drawEllipse(QRectF(1, 1, 18, 18));
            QPainterPath crown;
            crown.moveTo(5, 13.5);
            crown.lineTo(4.5, 6.5);
            crown.lineTo(7.8, 9.5);
            crown.lineTo(10, 5);
            crown.lineTo(12.2, 9.5);
            crown.lineTo(15.5, 6.5);
            crown.lineTo(15, 13.5);
            crown.closeSubpath();
            p.setBrush(Qt::white);
            p.drawPath(crown);
        });
    if (name == QLatin1String("images/Share"))  // a green screen with an arrow going up out of it
        return canvasOf(20, [](QPainter& p) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(50, 205, 51));
            p.drawRoundedRect(QRectF(1.5, 3, 17, 12), 2, 2);
            p.drawRect(QRectF(8.5, 15, 3, 2));
            p.drawRoundedRect(QRectF(5.5, 17, 9, 1.6), 0.8, 0.8);
            p.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawLine(QPointF(10, 12.5), QPointF(10, 6));
            p.drawPolyline(QPolygonF({QPointF(7, 8.8), QPointF(10, 5.8), QPointF(13, 8.8)}));
        });
    if (name == QLatin1String("images/MicOn"))
        return canvasOf(20, [](QPainter& p) { microphone(p, QColor(96, 96, 96)); });
    if (name == QLatin1String("images/MicOff"))  // the microphone in red, struck through
        return canvasOf(20, [](QPainter& p) {
            QColor red(230, 60, 50);
            microphone(p, red);
            p.setPen(QPen(red, 1.6, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(3, 2), QPointF(17, 18));
        });
    if (name == QLatin1String("images/default_avatar"))  // a light figure on a grey disc
        return canvasOf(20, [](QPainter& p) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(120, 128, 140));
            p.drawEllipse(QRectF(0, 0, 20, 20));
            QPainterPath disc;
            disc.addEllipse(QRectF(0, 0, 20, 20));
            p.setClipPath(disc);
            p.setBrush(QColor(225, 228, 232));
            p.drawEllipse(QRectF(6.5, 3.8, 7, 7));
            p.drawEllipse(QRectF(2.5, 11.8, 15, 12));
        });
    if (name == QLatin1String("images/rewards_on_video"))  // a gold star
        return canvasOf(20, [](QPainter& p) {
            QPolygonF star;
            for (int i = 0; i < 10; ++i) {
                double r = i % 2 ? 4 : 9.5;
                double a = (i * 36 - 90) * 3.14159265358979 / 180;
                star << QPointF(10 + r * std::cos(a), 10.5 + r * std::sin(a));
            }
            p.setPen(QPen(QColor(200, 130, 0), 0.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(QColor(255, 200, 40));
            p.drawPolygon(star);
        });
    if (name == QLatin1String("images/handup"))  // an open hand, palm forward, on an amber disc
        return canvasOf(20, [](QPainter& p) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(255, 176, 0, 230));
            p.drawEllipse(QRectF(0, 0, 20, 20));
            p.setBrush(Qt::white);
            const QRectF fingers[] = {{5.6, 4.6, 2, 8}, {7.9, 3.2, 2, 9}, {10.2, 3.6, 2, 9}, {12.5, 5, 2, 8}};
            for (const QRectF& f : fingers) p.drawRoundedRect(f, 1, 1);
            p.drawRoundedRect(QRectF(5.6, 9, 8.9, 7), 3, 3);
            p.save();
            p.translate(14.5, 12.5);
            p.rotate(-35);
            p.drawRoundedRect(QRectF(-1, -4.5, 2, 5.5), 1, 1);
            p.restore();
        });
    return {};
}
}  // namespace

QPixmap bundleImage(const QString& name)
{
    // A build may ship its own artwork beside the program; otherwise the drawn set is used.
    const QString file = QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources/") + name +
                         QStringLiteral(".png");
    if (QFile::exists(file)) {
        QPixmap shipped(file);
        if (!shipped.isNull()) return shipped;
    }
    static QHash<QString, QPixmap> cache;  // images are made on the main thread only
    auto it = cache.find(name);
    if (it == cache.end()) it = cache.insert(name, drawn(name));
    return *it;
}

}  // namespace zuv::rtc::canvas
