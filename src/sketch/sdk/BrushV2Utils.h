#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>
#include <cstdint>

#include "sdk/SketchExport.h"

// Conversions between Qt's strings and colours and the core's forms: text as 32-bit units (one
// per UTF-16 code unit) and colours packed 0xAABBGGRR.
class SKETCH_EXPORT BrushV2Utils {
public:
    static QString getStringFromWChar(const uint32_t* units, uint64_t size);
    static QByteArray getWCharFromString(const QString& text);
    // An invalid colour (no colour given) packs as 0, which the core reads as no colour: text drawn
    // in black, not in opaque red.
    static uint32_t serializeColorToUint(const QColor& color);
    static QColor serializeUintToColor(uint32_t packed);
};
