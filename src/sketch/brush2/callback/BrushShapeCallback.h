/*
 * Carries shape notifications to the host: a BrushShapeChangedInfo is filled with the kind of
 * change and the shape's geometry, then handed to BrushShapeCallback::onShapeChanged together with
 * its source. The ids are stored as strings in the info, and null ids become empty ones.
 */
#pragma once

#include <vector>

#include "brush2/state/StateManager.h"
#include "icore/BString.h"

namespace gfx {
class TextMarker;
}

namespace Brush2 {

// Shape kinds of the members of a combination.
class BrushShapeTypeVector {
public:
    BrushShapeTypeVector() = default;
    BrushShapeTypeVector(const BrushShapeTypeVector& o) : m_items(o.m_items) {}
    BrushShapeTypeVector& operator=(const BrushShapeTypeVector& o)
    {
        if (this != &o) m_items = o.m_items;
        return *this;
    }
    void push_back(int type) { m_items.push_back(type); }
    void pop_back()
    {
        // Popping an empty std::vector is undefined behaviour, so an empty list is left as it is.
        if (!m_items.empty()) m_items.pop_back();
    }
    void clear() { m_items.clear(); }
    int size() const { return static_cast<int>(m_items.size()); }
    int operator[](unsigned i) const { return m_items[i]; }
    // Does no range check, unlike std::vector::at: the index must be below size().
    int at(unsigned i) const { return m_items[i]; }

private:
    std::vector<int> m_items;
};

// One shape notification: what happened and where the shape is on screen.
struct BrushShapeChangedInfo {
    // Leaves uuid empty and the geometry zero; the sender fills in what applies before the call.
    BrushShapeChangedInfo(const char* shapeId, int shapeType, int operationType)
        : shapeType(shapeType), operationType(operationType), shapeId(shapeId ? shapeId : "")
    {
    }
    int shapeType;
    int operationType;
    bool hasAnchor = false;
    float anchorX = 0, anchorY = 0;
    float left = 0, top = 0, right = 0, bottom = 0;
    float degrees = 0;
    bool isUp = false;
    float lineWidth = 0;
    unsigned color = 0;
    // Not released by this struct, and a copy of the info shares the same marker.
    gfx::TextMarker* textMarker = nullptr;
    BrushShapeTypeVector childTypes;
    gfx::BString shapeId;
    gfx::BString uuid;

    void setShapeId(const char* id) { shapeId = id ? id : ""; }
    const char* getShapeId() const { return shapeId.c_str(); }
    void setUuid(const char* id) { uuid = id ? id : ""; }
    const char* getUuid() const { return uuid.c_str(); }
};

// The host's shape callback. Slot order is fixed.
class BrushShapeCallback {
public:
    virtual ~BrushShapeCallback() = default;
    virtual void onShapeCreate(int id, const char* shapeId) = 0;
    virtual void onShapeChanged(BrushShapeChangedInfo* info, tagEventSource source) = 0;
    virtual void onSelectNothing() = 0;
};

}  // namespace Brush2
