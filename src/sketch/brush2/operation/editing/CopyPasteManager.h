/*
 * Holds the list of copied or cut shapes and remembers which of the two put them there, which a
 * paste uses to decide whether to shift its clones.
 */
#pragma once

#include <memory>
#include <vector>

namespace Brush2 {

class BrushContext;
class Shape;

// One participant's clipboard on one page: the shapes themselves, cloned when pasted.
class CopyPasteManager {
public:
    using Shapes = std::vector<std::shared_ptr<Shape>>;
    explicit CopyPasteManager(BrushContext* context) : m_context(context) {}

    void copy(const Shapes& shapes)
    {
        m_copies = shapes;
        m_cutted = false;
    }
    void cut(const Shapes& shapes)
    {
        m_copies = shapes;
        m_cutted = true;
    }
    // Appends to out without clearing it, so the caller must pass an empty list to get the
    // clipboard alone.
    void saveTo(Shapes& out) const { out.insert(out.end(), m_copies.begin(), m_copies.end()); }
    void clearCopies() { m_copies.clear(); }
    bool isCutted() const { return m_cutted; }
    BrushContext* getContext() const { return m_context; }

private:
    BrushContext* m_context;
    Shapes m_copies;
    bool m_cutted = false;
};

}  // namespace Brush2
