#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "common/HitTest.h"

namespace Brush2 {

class BrushCanvas;
class BrushGlobalProperty;
class Shape;

// The canvas bounds of a page's strokes, kept beside its list of shapes so a box test over the
// page reads one compact array instead of every stroke. Kept in step with adds and removes;
// strokes whose points, width or matrix changed (the change journal) and every stroke when the
// page's canvas or width switch changed are measured again before the next test; a list changed
// some other way is matched again. Shapes other than strokes are always handed out.
class ShapeBoundsIndex {
public:
    ShapeBoundsIndex();

    void added(const std::vector<std::shared_ptr<Shape>>& shapes, const Shape* shape);
    void removed(const std::vector<std::shared_ptr<Shape>>& shapes, const Shape* shape);
    // The shapes, in list order, a stroke of which meets the box only if its bounds do.
    void collect(const std::vector<std::shared_ptr<Shape>>& shapes, BrushCanvas* canvas,
                 const BrushGlobalProperty* global, const HitTest::FastRegion& box,
                 std::vector<std::shared_ptr<Shape>>& out);

private:
    struct Entry {
        const Shape* shape = nullptr;
        const void* matrix = nullptr;
        HitTest::FastRegion bounds{};
        bool stroke = false;
        bool stale = true;
    };
    struct PageKey {
        float canvasWidth = -1, viewWidth = -1, scaleX = 0;
        bool perCreation = false;
        bool operator==(const PageKey&) const = default;
    };

    void match(const std::vector<std::shared_ptr<Shape>>& shapes);
    void readJournal();
    static void measure(Entry& entry, Shape& shape);

    std::vector<Entry> m_entries;
    uint64_t m_journal;
    std::vector<const void*> m_changed;
    PageKey m_key;
};

}  // namespace Brush2
