/*
 * Turns a list of streams into the JSON text that tells the recorder where each picture goes. A
 * generate method picks regions in canvas pixels, and layoutText pairs them by index with the
 * records and writes them as fractions of the canvas. The order of the records therefore decides
 * who gets which place. The size flag feeds both the canvas and the strip tiles, so it must not
 * change while a layout is being built.
 */
#include "RecordLayoutGenerator.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>

namespace {

bool s_largeCanvas = false;
constexpr int kGap = 16;

}  // namespace

void RecordLayoutGenerator::setUseLargeCanvas(bool on)
{
    s_largeCanvas = on;
}

bool RecordLayoutGenerator::useLargeCanvas()
{
    return s_largeCanvas;
}

QRect RecordLayoutGenerator::getCanvas()
{
    // This QRect constructor counts both corner points in, so a right edge of 1279 gives a width
    // of 1280.
    return s_largeCanvas ? QRect(QPoint(0, 0), QPoint(1919, 1079)) : QRect(QPoint(0, 0), QPoint(1279, 719));
}

int RecordLayoutGenerator::getItemWidth()
{
    return s_largeCanvas ? 220 : 146;
}

int RecordLayoutGenerator::getItemHeight()
{
    return s_largeCanvas ? 165 : 110;
}

QString RecordLayoutGenerator::shortenNickname(const QString& nickname)
{
    if (nickname.isEmpty()) return QStringLiteral("null");
    int width = 0;
    for (qsizetype i = 0; i < nickname.size(); ++i) {
        const char16_t unit = nickname.at(i).unicode();
        // Widths are estimates per UTF-16 unit. Eight wide characters reach 96, and so do twelve
        // others: a name of exactly that length stays whole, one unit more is cut and gets the
        // dots.
        width += (unit >= 0x4E00 && unit <= 0x9FA5) ? 12 : 8;
        if (width >= 90) {
            if (i + 1 == nickname.size()) return nickname;
            // A lone half of a surrogate pair would be broken text in the layout.
            const qsizetype keep = QChar::isHighSurrogate(unit) ? i : i + 1;
            return nickname.left(keep) + QStringLiteral("...");
        }
    }
    return nickname;
}

void RecordLayoutGenerator::generateJsonObject(QJsonObject& object, QRect canvas, QRect region,
                                               const QString& streamId, const QString& nickname)
{
    const double w = canvas.width();
    const double h = canvas.height();
    object.insert(QStringLiteral("stream_id"), streamId);
    object.insert(QStringLiteral("nickname"), shortenNickname(nickname));
    object.insert(QStringLiteral("left"), region.left() / w);
    object.insert(QStringLiteral("top"), region.top() / h);
    object.insert(QStringLiteral("width"), region.width() / w);
    object.insert(QStringLiteral("height"), region.height() / h);
}

QString RecordLayoutGenerator::layoutText(const QList<STREAM_RECORD>& records, const QList<QRect>& regions)
{
    const QRect canvas = getCanvas();
    QJsonArray layout;
    // Records without a region, or regions without a record, are left out.
    const qsizetype placed = std::min(records.size(), regions.size());
    for (qsizetype k = 0; k < placed; ++k) {
        QJsonObject region;
        generateJsonObject(region, canvas, regions.at(k), records.at(k).streamId, records.at(k).nickname);
        layout.append(region);
    }
    QJsonObject root;
    root.insert(QStringLiteral("resolution_x"), canvas.width());
    root.insert(QStringLiteral("resolution_y"), canvas.height());
    root.insert(QStringLiteral("layout"), layout);
    return QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Compact));
}

QString RecordLayoutGenerator::generateGalleryForOne(const QString& streamId, const QString& nickname)
{
    return layoutText({{streamId, nickname}}, {getCanvas()});
}

QList<QRect> RecordLayoutGenerator::getRectsForGallearyTwo(QRect area)
{
    // d is one less than the width. On the small canvas d is 1279, half is 632 and second is 648:
    // the tiles cover 0 to 631 and 648 to 1279, with 16 pixels between them.
    const int d = area.right() - area.left();
    const int half = static_cast<int>((d - 15) * 0.5);
    const int second = static_cast<int>((d + 17) * 0.5);
    return {QRect(QPoint(area.left(), area.top()), QPoint(area.left() + half - 1, area.bottom())),
            QRect(QPoint(second, area.top()), QPoint(second + half - 1, area.bottom()))};
}

QString RecordLayoutGenerator::generateGalleryForTwo(const QList<STREAM_RECORD>& records)
{
    return layoutText(records, getRectsForGallearyTwo(getCanvas()));
}

QList<QRect> RecordLayoutGenerator::getRectsForGalleary(QRect area, int n)
{
    QList<QRect> cells;
    if (n <= 0) return cells;
    // n cells need n + 1 gaps, since the outer sides get one too. For n = 2 on 1280x720 a cell is
    // 616x336 and the columns start at 16 and 648.
    const float cw = static_cast<float>((area.width() - kGap * (n + 1)) / static_cast<double>(n));
    const float ch = static_cast<float>((area.height() - kGap * (n + 1)) / static_cast<double>(n));
    for (int r = 0; r < n; ++r) {
        const int top = static_cast<int>(static_cast<float>(r) * ch + static_cast<float>(kGap * (r + 1)));
        for (int c = 0; c < n; ++c) {
            // Truncated only after the sum, so lost fractions don't add up from column to column.
            const int left =
                static_cast<int>(static_cast<float>(c) * cw + static_cast<float>(kGap * (c + 1)));
            cells.append(QRect(QPoint(left, top),
                               QPoint(left + static_cast<int>(cw) - 1, top + static_cast<int>(ch) - 1)));
        }
    }
    return cells;
}

QString RecordLayoutGenerator::generateGallery(const QList<STREAM_RECORD>& records)
{
    const qsizetype c = records.size();
    // Takes the smallest of these grids that holds the streams; 17 already need the 6x6 one.
    // Streams after the 36th get no cell and are dropped by layoutText.
    const int n = c <= 4 ? 2 : c <= 9 ? 3 : c <= 16 ? 4 : 6;
    return layoutText(records, getRectsForGalleary(getCanvas(), n));
}

QList<QRect> RecordLayoutGenerator::getRectsForSpeakerList(int count, QRect strip)
{
    QList<QRect> tiles;
    const int w = getItemWidth();
    const int h = getItemHeight();
    const int x1 = strip.left(), y1 = strip.top(), x2 = strip.right();
    if (count <= 0) return tiles;
    if (count <= 8) {
        // Centres the row. Three small tiles give an offset of 389, so they start at 405 and end
        // 405 pixels before the right edge.
        const int off = static_cast<int>(((x2 - x1) - (w + kGap) * count - 15) * 0.5);
        for (int i = 0; i < count; ++i)
            tiles.append(QRect(x1 + kGap + off + i * (w + kGap), y1 + kGap, w, h));
        return tiles;
    }
    for (int i = 0; i < count; ++i)
        tiles.append(QRect(x1 + kGap + (i % 8) * (w + kGap), i < 8 ? y1 + kGap : y1 + h + 2 * kGap, w, h));
    return tiles;
}

QString RecordLayoutGenerator::generateSpeaker(const QList<STREAM_RECORD>& records)
{
    if (records.isEmpty()) return layoutText({}, {});
    if (records.size() == 1) return generateGalleryForOne(records.first().streamId, records.first().nickname);
    const QRect canvas = getCanvas();
    const int top = kGap + getItemHeight() + kGap;
    QList<QRect> regions{QRect(QPoint(0, top), QPoint(canvas.right(), canvas.bottom()))};
    const QList<QRect> tiles =
        getRectsForSpeakerList(records.size() - 1, QRect(QPoint(0, 0), QPoint(canvas.right(), top - 1)));
    // Only the first row goes in: a second one would start at the height where the main picture
    // begins and lie over it.
    regions.append(tiles.mid(0, 8));
    return layoutText(records, regions);
}
