#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "graphics/engine/gfx/RenderSystem.h"
#include "graphics/world/Geometry.h"

namespace gfx {

class Layer;
class LayerManager;
class MeshRender;
class World;

// The frame's leading run of finished objects, kept in a picture of its own (a frame buffer
// larger than the front layer by a margin on every side) and laid onto the cleared front layer
// each frame, the window's part of it. Each object's look (a CRC its feature keeps until the
// object changes) and entity are compared with the picture's, after a CRC of the layer and its
// projection, and the camera: the same, or moved by whole pixels within the margin, the picture
// stands (the window showing another part of it); objects only added after the same run, it is
// drawn on; objects changed, gone or new among the run, the rectangle they cover (as drawn and
// as they were) is cleared and drawn again from the objects that reach into it; the view moved
// by whole pixels past the margin, it is copied moved to hold the window in its middle again
// and the strips uncovered are drawn again; another scale or rotation (or a move it cannot
// copy), the objects the same or changed since, the picture is shown mapped to the camera
// (with the objects finished on top since drawn live over it) while the one for the camera is
// drawn in slices of the objects into a layer of its own, a slice a frame, and swapped in once
// whole; another layer, a move by whole pixels past the margin with changed objects, or with
// the camera as it was a reordering or a rectangle of more than half the layer, draws it anew.
class SettledInk {
public:
    SettledInk(LayerManager* layers, MeshRender* mesh, std::function<RenderFeature*(uint32_t)> feature);
    // Hands the picture's layer back; before the layer manager goes.
    void release();
    SettledInk(const SettledInk&) = delete;
    SettledInk& operator=(const SettledInk&) = delete;
    // Returns where the objects drawn live begin. The picture is not laid onto the front layer
    // yet: its view is taken, and `copyToFront` fills it once the frame shows it is needed.
    // `exact`: a read-back waits for this frame, which shows the picture for its camera whole.
    int draw(World* world, const std::vector<SortObject>& list, bool exact = false);
    // The picture this frame's front layer begins with (the exact one, or the interim one while
    // that is drawn in slices), or null; larger than the front layer by a margin on every side,
    // the front layer's top-left at its texel `shownAt`.
    Layer* picture() const { return m_copyView != 0xFFFF ? m_shown : nullptr; }
    geom::PointI shownAt() const { return m_shownAt; }
    // Texels drawn beyond the front layer on every side (held to the kit's largest texture).
    void setMargin(int texels) { m_margin = std::max(0, texels); }
    // Slices of the picture for the camera remain to be drawn.
    bool busy() const { return m_redrawing; }
    // Vertices a slice of a redraw holds at least (the last one fewer); a run of no more is
    // drawn in one frame.
    void setSliceVertices(uint32_t vertices) { m_sliceVertices = vertices > 0 ? vertices : 1; }
    // Whether nothing was drawn on the front layer before the picture's view: the layer may then
    // be cleared to transparent in that view (`copyToFront(true)`).
    bool firstOnFront() const { return m_first; }
    void copyToFront(bool clean);
    void beginFrame()
    {
        m_copyView = 0xFFFF;
        m_front = nullptr;
        m_shown = m_ink;
        m_interim = false;
    }
    void setOn(bool on)
    {
        m_on = on;
        m_count = 0;
        m_redrawing = false;
        m_parked.entries.clear();
    }
    int redraws() const { return m_redraws; }
    int appends() const { return m_appends; }
    int partials() const { return m_partials; }
    int count() const { return m_count; }
    // Frames that showed the interim picture, and slices drawn.
    int interims() const { return m_interims; }
    int slices() const { return m_slices; }

private:
    struct Entry {
        uint32_t entity = 0, look = 0;
        geom::Rect screen;
    };
    // The picture's rectangle to draw again, or false when it must be drawn anew.
    bool changedArea(const std::vector<SortObject>& list, const glm::mat4& camera, geom::Rect& area);
    // `area`: drawn again only inside it, under its scissor.
    void drawRange(const std::vector<SortObject>& objects, int begin, int end, SettledDraw mode,
                   const geom::Rect* area = nullptr);
    // Whether the camera only moves the picture's, by whole pixels (`dx`, `dy`).
    bool shiftOf(const glm::mat4& camera, int& dx, int& dy) const;
    // The picture's projection with the front layer's top-left at its texel (x, y).
    void projectAt(Layer* picture, const float* front, int x, int y) const;
    // A bound through the camera, in window pixels, taken into the picture at `m_at`; the whole
    // picture when not known.
    bool boundOf(const SortObject& object, const glm::mat4& camera, geom::Rect& out);
    // The picture moved by whole pixels into the second layer, which becomes the picture; false
    // when the uncovered strips are more than half the layer.
    bool shift(int dx, int dy);
    // The rectangle cleared and drawn again from the run's objects reaching into it (as bound
    // in `m_next`), under its scissor.
    void redrawArea(const std::vector<SortObject>& list, const geom::Rect& area);
    // The strips a move uncovered, drawn again from the objects reaching into them.
    void drawUncovered(const std::vector<SortObject>& list, int dx, int dy);
    // Objects [begin, end) of the run drawn a slice at a time, so that the batches are the same
    // whether the slices are drawn in one frame or over several.
    void drawSlices(const std::vector<SortObject>& list, int begin, int end, SettledDraw mode);
    // The picture for `camera` drawn on by a slice (all the rest when `exact`); swapped in once
    // whole, until then the picture mapped to the camera is shown.
    void redrawInSlices(const std::vector<SortObject>& list, const glm::mat4& camera, Layer* front, bool exact);
    // Where this frame's run goes past the picture's objects: after the last one it holds.
    int pastPicture();
    // Whether this frame's run begins with `entries`, unchanged.
    bool runBeginsWith(const std::vector<Entry>& entries) const;
    // Whether no object of this frame's run is among the picture's (another page shown).
    bool runApart();
    // The picture and the parked one change places, with their objects, camera and view.
    void swapParked();

    LayerManager* m_layers;
    MeshRender* m_mesh;
    std::function<RenderFeature*(uint32_t)> m_feature;
    Layer* m_ink = nullptr;
    Layer* m_spare = nullptr;  // where a moved picture goes, then the picture
    Layer* m_front = nullptr;
    int m_margin = 128;  // asked for
    int m_edge = 0;  // this picture's, on every side
    geom::SizeI m_window;  // the front layer's size
    geom::PointI m_at;  // the front layer's top-left in the picture, for this frame's camera
    geom::PointI m_shownAt;  // and in the picture shown
    Layer* m_shown = nullptr;   // the picture this frame shows: m_ink, or m_spare mapped from it
    Layer* m_redrawLayer = nullptr;  // the picture for another camera, drawn in slices
    bool m_redrawing = false;
    bool m_interim = false;  // this frame shows the interim picture
    glm::mat4 m_redrawCamera{1.0f};
    size_t m_redrawAt = 0;  // the next slice
    size_t m_redrawDone = 0;  // objects the slices drew
    std::vector<Entry> m_redrawRun;  // the run they draw, with the bounds they found
    std::vector<int> m_cuts;  // where the run's slices begin, then its end
    uint32_t m_sliceVertices = 49152;
    int m_interims = 0, m_slices = 0;
    uint16_t m_copyView = 0xFFFF;
    bool m_first = false;
    bool m_on = true;
    int m_count = 0;
    uint32_t m_viewCrc = 0;
    glm::mat4 m_camera{1.0f};
    int m_redraws = 0, m_appends = 0, m_partials = 0;
    std::vector<Entry> m_entries;      // the picture's objects, in order
    // The picture of a run that another run with none of its objects took the place of (the page
    // left), kept as it stands while the other is shown: a switch back finds it the same, for
    // the same camera and view, and lays it on again instead of drawing it anew.
    struct Parked {
        Layer* layer = nullptr;
        std::vector<Entry> entries;
        glm::mat4 camera{1.0f};
        uint32_t viewCrc = 0;
    } m_parked;
    std::vector<Entry> m_next;         // this frame's run
    std::vector<SettledLook> m_looks;  // this frame's run as the features answered it
    // By entity index: the entity last seen there in this frame's run and in the picture's.
    struct Mark {
        struct Of {
            uint32_t entity = 0, stamp = 0;
        } next, before;
    };
    std::vector<Mark> m_marks;
    uint32_t m_stamp = 0;
    // A new round of marks (the last one's are forgotten), an entity marked in this frame's run
    // (`next`) or the picture's, and whether it was.
    void newMarks();
    void mark(uint32_t entity, bool next);
    bool marked(uint32_t entity, bool next) const;
};

}  // namespace gfx
