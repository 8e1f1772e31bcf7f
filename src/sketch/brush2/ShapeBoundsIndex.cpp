/*
 * Filters a page's shapes against a box by testing stored bounds instead of the strokes
 * themselves. Measuring happens only in collect(): it lines the entries up with the list, marks
 * them stale from the change journal or a changed page key, measures the stale ones again and then
 * tests. The add and remove notices merely spare it a full rematch.
 */
#include "brush2/ShapeBoundsIndex.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "brush2/draw2d/BrushCanvas.h"
#include "brush2/property/BrushProperty.h"
#include "brush2/shape/LineShape.h"
#include "icore/ChangeJournal.h"

namespace Brush2 {

ShapeBoundsIndex::ShapeBoundsIndex() : m_journal(Draw2d::ChangeJournal::position()) {}

// Called once the shape is in the list. Entry i must describe shapes[i], so the new entry goes in
// at the shape's own index; it starts stale and is measured by the next collect().
void ShapeBoundsIndex::added(const std::vector<std::shared_ptr<Shape>>& shapes, const Shape* shape)
{
    if (!shape || m_entries.size() + 1 != shapes.size()) return;  // out of step: matched at the next test
    // New shapes usually go on top: searched from there.
    for (size_t i = shapes.size(); i-- > 0;)
        if (shapes[i].get() == shape) {
            Entry entry;
            entry.shape = shape;
            m_entries.insert(m_entries.begin() + static_cast<std::ptrdiff_t>(i), entry);
            return;
        }
}

// Called once the shape has left the list, so it is looked up among the entries, which are then
// one longer.
void ShapeBoundsIndex::removed(const std::vector<std::shared_ptr<Shape>>& shapes, const Shape* shape)
{
    if (!shape || m_entries.size() != shapes.size() + 1) return;
    for (size_t i = m_entries.size(); i-- > 0;)
        if (m_entries[i].shape == shape) {
            m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

void ShapeBoundsIndex::match(const std::vector<std::shared_ptr<Shape>>& shapes)
{
    bool same = m_entries.size() == shapes.size();
    for (size_t i = 0; same && i < shapes.size(); ++i) same = m_entries[i].shape == shapes[i].get();
    if (same) return;
    // Entries are carried over by shape pointer, so a mere reorder keeps the measured bounds;
    // shapes not seen before start stale.
    std::unordered_map<const Shape*, Entry> old;
    old.reserve(m_entries.size());
    for (const Entry& e : m_entries) old.emplace(e.shape, e);
    m_entries.assign(shapes.size(), Entry{});
    for (size_t i = 0; i < shapes.size(); ++i) {
        auto it = old.find(shapes[i].get());
        if (it != old.end())
            m_entries[i] = it->second;
        else
            m_entries[i].shape = shapes[i].get();
    }
}

void ShapeBoundsIndex::readJournal()
{
    m_changed.clear();
    // On false there is no usable list of changes, so no stored bounds can be relied on.
    if (!Draw2d::ChangeJournal::readSince(m_journal, m_changed)) {
        for (Entry& e : m_entries) e.stale = true;
        return;
    }
    if (m_changed.empty()) return;
    // A few changes are scanned directly to spare building a hash set; both ways mark the same
    // entries, by shape or by matrix address.
    if (m_changed.size() <= 8) {
        for (Entry& e : m_entries)
            if (std::find_if(m_changed.begin(), m_changed.end(),
                             [&](const void* p) { return p == e.shape || p == e.matrix; }) != m_changed.end())
                e.stale = true;
        return;
    }
    const std::unordered_set<const void*> changed(m_changed.begin(), m_changed.end());
    for (Entry& e : m_entries)
        if (changed.count(e.shape) || changed.count(e.matrix)) e.stale = true;
}

void ShapeBoundsIndex::measure(Entry& entry, Shape& shape)
{
    entry.stale = false;
    entry.matrix = shape.getMatrix().get();
    auto* line = dynamic_cast<LineShape*>(&shape);
    entry.stroke = line != nullptr;
    if (!line) return;
    Point low, high;
    line->getUprightBounds(&low, &high);
    HitTest::getMaxBox(low.x, low.y, high.x, high.y, entry.bounds);
}

void ShapeBoundsIndex::collect(const std::vector<std::shared_ptr<Shape>>& shapes, BrushCanvas* canvas,
                               const BrushGlobalProperty* global, const HitTest::FastRegion& box,
                               std::vector<std::shared_ptr<Shape>>& out)
{
    match(shapes);
    readJournal();
    // Stroke widths follow the canvas and the view-wide width switch.
    PageKey key;
    if (canvas) {
        key.canvasWidth = canvas->getCanvasWidth();
        key.viewWidth = canvas->getViewWidth();
        key.scaleX = canvas->getScaleX();
    }
    key.perCreation = global ? global->widthRelativeToCreateScale : true;
    if (!(key == m_key)) {
        m_key = key;
        for (Entry& e : m_entries) e.stale = true;
    }
    for (size_t i = 0; i < m_entries.size(); ++i) {
        Entry& e = m_entries[i];
        // A null slot has to be skipped before measure() is given a reference to it.
        if (!shapes[i]) continue;
        if (e.stale) measure(e, *shapes[i]);
        // Shapes other than strokes have no bounds here and pass untested. Results are appended;
        // out is not cleared first.
        if (!e.stroke || HitTest::RectCollision(e.bounds, box)) out.push_back(shapes[i]);
    }
}

}  // namespace Brush2
