#pragma once

#include <QColor>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "sdk/SketchExport.h"

// One styled run. Positions count UTF-16 units, end inclusive; runs handed out by the library count
// from 1, runs an overlay hands back count from 0. An invalid QColor means no colour given.
class SKETCH_EXPORT BrushV2TextStyle {
public:
    int64_t start = 0;
    int64_t end = 0;
    QString family;  // null: the run names no font
    QColor fontColor;
    double fontSize = 0;
    bool isBold = false;
    bool isItalic = false;
    bool isOverline = false;
    QColor overlineColor;
    bool isUnderline = false;
    QColor underlineColor;
    bool isStrikeThroud = false;
    QColor strikeThroudColor;
    bool isBackgroud = false;
    QColor backgroudColor;
};

// The rich text of one text shape. The runs are shared, not copied, like the array they stand for.
class SKETCH_EXPORT BrushV2TextMarker {
public:
    double scale = 0;
    double padding = 0;
    QString text;  // null until set
    std::shared_ptr<std::vector<std::shared_ptr<BrushV2TextStyle>>> styles;
};
