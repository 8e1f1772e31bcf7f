/*
 * Turns the bytes of a Windows cursor file into a QCursor. readCursorFile loads the file and
 * passes its bytes to readCursorData, which checks the header, takes the hot spot and image range
 * from the first directory entry and decodes that range with Qt. On failure both return nullopt
 * and fill the error text if the caller passed a pointer for it.
 */
#include "sdk/CursorFile.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <cstdint>

namespace {

uint16_t u16(const QByteArray& d, qsizetype at)
{
    // Little-endian. The uint8_t casts keep a byte such as 0x80 from being sign-extended. The
    // caller has to make sure that at + 1 is in range.
    return static_cast<uint16_t>(static_cast<uint8_t>(d[at]) | (static_cast<uint8_t>(d[at + 1]) << 8));
}

uint32_t u32(const QByteArray& d, qsizetype at)
{
    return static_cast<uint32_t>(u16(d, at)) | (static_cast<uint32_t>(u16(d, at + 2)) << 16);
}

void put16(QByteArray& d, qsizetype at, uint16_t v)
{
    d[at] = static_cast<char>(v & 0xFF);
    d[at + 1] = static_cast<char>(v >> 8);
}

void put32(QByteArray& d, qsizetype at, uint32_t v)
{
    put16(d, at, static_cast<uint16_t>(v & 0xFFFF));
    put16(d, at + 2, static_cast<uint16_t>(v >> 16));
}

}  // namespace

std::optional<QCursor> readCursorData(const QByteArray& data, QString* error)
{
    auto fail = [error](const char* why) -> std::optional<QCursor> {
        if (error) *error = QString::fromUtf8(why);
        return std::nullopt;
    };
    if (data.size() < 6 + 16) return fail("cursor file too short");
    if (u16(data, 0) != 0 || u16(data, 2) != 2 || u16(data, 4) < 1) return fail("not a cursor file");
    const int hotX = u16(data, 6 + 4);
    const int hotY = u16(data, 6 + 6);
    const uint32_t size = u32(data, 6 + 8);
    const uint32_t offset = u32(data, 6 + 12);
    // The image must start after the 6-byte header and one 16-byte entry. Testing offset first
    // keeps the subtraction from wrapping below zero.
    if (size == 0 || offset < 22 || offset > static_cast<uint32_t>(data.size()) ||
        size > static_cast<uint32_t>(data.size()) - offset)
        return fail("cursor image outside the file");
    const QByteArray payload = data.mid(offset, size);
    QImage image;
    if (payload.startsWith("\x89PNG")) {
        image.loadFromData(payload, "PNG");
    } else {
        // A bitmap entry: the same bytes as a one-image icon file, which Qt's icon reader decodes.
        QByteArray icon(22, '\0');
        put16(icon, 2, 1);
        put16(icon, 4, 1);
        icon[6] = data[6];
        icon[7] = data[7];
        // A cursor entry holds the hot spot here, so these two fields are written anew rather than
        // copied.
        put16(icon, 6 + 4, 1);
        put16(icon, 6 + 6, 32);
        put32(icon, 6 + 8, size);
        put32(icon, 6 + 12, 22);
        icon.append(payload);
        image.loadFromData(icon, "ICO");
    }
    if (image.isNull()) return fail("Image not created from image source.");
    // A hot spot outside the image falls back to 0 on that axis: with a width of 32, 31 stays and
    // 40 becomes 0.
    const int x = hotX < image.width() ? hotX : 0;
    const int y = hotY < image.height() ? hotY : 0;
    return QCursor(QPixmap::fromImage(image), x, y);
}

std::optional<QCursor> readCursorFile(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("Image source is NULL.");
        return std::nullopt;
    }
    return readCursorData(file.readAll(), error);
}
