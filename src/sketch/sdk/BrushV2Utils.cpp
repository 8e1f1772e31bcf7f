/*
 * Converts text and colours between Qt's types and the core's 32-bit forms, one function for each
 * direction. The functions keep no state, so the order of calls does not matter.
 */
#include "sdk/BrushV2Utils.h"

#include <cstring>
#include <vector>

QString BrushV2Utils::getStringFromWChar(const uint32_t* units, uint64_t size)
{
    // size counts bytes, four to a unit: 12 gives three characters, and the remainder of 14 is
    // dropped.
    if (size == 0 || !units) return QString("");
    const uint32_t n = static_cast<uint32_t>(size / 4);
    std::vector<char16_t> text(n);
    for (uint32_t i = 0; i < n; ++i) text[i] = static_cast<char16_t>(units[i] & 0xFFFF);
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(n));
}

QByteArray BrushV2Utils::getWCharFromString(const QString& text)
{
    QByteArray out(static_cast<qsizetype>(text.size()) * 4, '\0');
    for (qsizetype i = 0; i < text.size(); ++i) {
        const uint32_t unit = text.at(i).unicode();
        std::memcpy(out.data() + i * 4, &unit, 4);
    }
    return out;
}

uint32_t BrushV2Utils::serializeColorToUint(const QColor& color)
{
    if (!color.isValid()) return 0;
    const QColor rgb = color.spec() == QColor::Rgb ? color : color.toRgb();
    // The cast cuts the fraction off: 0.5 gives 127.5, hence 127.
    auto byte = [](float component) { return static_cast<uint32_t>(component * 255.0f) & 0xFF; };
    return (byte(rgb.alphaF()) << 24) | (byte(rgb.blueF()) << 16) | (byte(rgb.greenF()) << 8) | byte(rgb.redF());
}

QColor BrushV2Utils::serializeUintToColor(uint32_t packed)
{
    // Red sits in the lowest byte, so 0xFF0000FF becomes opaque red.
    auto part = [packed](int shift) { return static_cast<float>((packed >> shift) & 0xFF) / 255.0f; };
    return QColor::fromRgbF(part(0), part(8), part(16), part(24));
}
