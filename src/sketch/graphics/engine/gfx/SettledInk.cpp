#include "graphics/engine/gfx/SettledInk.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include <glm/gtc/type_ptr.hpp>

#include "graphics/engine/gfx/BatchHelper.h"
#include "graphics/engine/gfx/Layer.h"
#include "graphics/engine/gfx/MainCamera.h"
#include "graphics/engine/gfx/Mesh.h"
#include "graphics/engine/gfx/World.h"

namespace gfx {

SettledInk::SettledInk(LayerManager* layers, MeshRender* mesh, std::function<RenderFeature*(uint32_t)> feature)
    : m_layers(layers), m_mesh(mesh), m_feature(std::move(feature))
{
}

void SettledInk::release()
{
    m_layers->releaseLayer(m_ink);
    m_layers->releaseLayer(m_spare);
    m_layers->releaseLayer(m_redrawLayer);
    m_layers->releaseLayer(m_parked.layer);
    m_ink = m_spare = m_redrawLayer = m_parked.layer = nullptr;
    m_parked.entries.clear();
    m_count = 0;
    m_redrawing = false;
    beginFrame();
}

void SettledInk::copyToFront(bool clean)
{
    if (m_copyView == 0xFFFF) return;
    m_layers->copyLayerAt(m_copyView, m_shown, m_front, clean && m_first, m_shownAt.x, m_shownAt.y);
    m_copyView = 0xFFFF;
}

void SettledInk::drawRange(const std::vector<SortObject>& objects, int begin, int end, SettledDraw mode,
                           const geom::Rect* area)
{
    while (begin < end) {
        const uint32_t feature = objects[static_cast<size_t>(begin)].feature();
        int stop = begin + 1;
        while (stop < end && objects[static_cast<size_t>(stop)].feature() == feature) ++stop;
        if (RenderFeature* f = m_feature(feature)) f->drawSettled(objects, begin, stop, mode, area);
        begin = stop;
    }
}

void SettledInk::newMarks()
{
    if (++m_stamp == 0) {
        m_marks.clear();
        m_stamp = 1;
    }
}

void SettledInk::mark(uint32_t entity, bool next)
{
    const uint32_t index = entity & EntityManager::kMaxEntities;
    if (index >= m_marks.size()) m_marks.resize(static_cast<size_t>(index) + 1);
    Mark& m = m_marks[index];
    (next ? m.next : m.before) = {entity, m_stamp};
}

bool SettledInk::marked(uint32_t entity, bool next) const
{
    const uint32_t index = entity & EntityManager::kMaxEntities;
    if (index >= m_marks.size()) return false;
    const Mark::Of& m = next ? m_marks[index].next : m_marks[index].before;
    return m.stamp == m_stamp && m.entity == entity;
}

bool SettledInk::changedArea(const std::vector<SortObject>& list, const glm::mat4& camera, geom::Rect& area)
{
    // Where each entity stands in either run, by entity index (a flat table kept between frames:
    // maps of the whole run cost more than the rest of the frame on a large page).
    newMarks();
    for (const Entry& e : m_next) mark(e.entity, true);
    for (const Entry& e : m_entries) mark(e.entity, false);
    area = {};
    auto add = [&](const geom::Rect& r) { unionOf(area, r.left, r.top, r.right, r.bottom); };
    auto bound = [&](size_t j) { return boundOf(list[j], camera, m_next[j].screen); };
    size_t i = 0, j = 0;
    while (i < m_entries.size() || j < m_next.size()) {
        if (i < m_entries.size() && j < m_next.size() && m_entries[i].entity == m_next[j].entity) {
            if (m_entries[i].look == m_next[j].look) {
                m_next[j].screen = m_entries[i].screen;
            } else {
                if (!bound(j)) return false;
                add(m_entries[i].screen);
                add(m_next[j].screen);
            }
            ++i, ++j;
        } else if (i < m_entries.size() && !marked(m_entries[i].entity, true)) {
            add(m_entries[i++].screen);  // gone
        } else if (j < m_next.size() && !marked(m_next[j].entity, false)) {
            if (!bound(j)) return false;  // new
            add(m_next[j++].screen);
        } else {
            return false;  // the order changed
        }
    }
    return true;
}

bool SettledInk::shiftOf(const glm::mat4& camera, int& dx, int& dy) const
{
    // The same scale and rotation: every object lies where it lay, moved by the same amount.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if ((c != 3 || r > 1) && camera[c][r] != m_camera[c][r]) return false;
    const float mx = camera[3][0] - m_camera[3][0], my = camera[3][1] - m_camera[3][1];
    // Whole pixels only: a picture moved by a part of one would not be what drawing it there
    // gives (the rasterizer's snapping is far finer than this tolerance).
    constexpr float kWhole = 1.0f / 1024;
    if (!(std::fabs(mx - std::round(mx)) <= kWhole && std::fabs(my - std::round(my)) <= kWhole)) return false;
    if (!(std::fabs(mx) < 32768 && std::fabs(my) < 32768)) return false;
    dx = static_cast<int>(std::lround(mx));
    dy = static_cast<int>(std::lround(my));
    return true;
}

void SettledInk::projectAt(Layer* picture, const float* front, int x, int y) const
{
    const geom::SizeI size = picture->getFrameSize();
    if (size.width == m_window.width && size.height == m_window.height && x == 0 && y == 0) {
        picture->setViewProject(nullptr, front);
        return;
    }
    // The front layer's clip space taken onto its part of the picture: window pixel (u, v) is
    // texel (u + x, v + y).
    const float w = static_cast<float>(m_window.width), h = static_cast<float>(m_window.height);
    const float pw = static_cast<float>(size.width), ph = static_cast<float>(size.height);
    glm::mat4 onto(1.0f);
    onto[0][0] = w / pw;
    onto[1][1] = h / ph;
    onto[3][0] = (w + 2.0f * static_cast<float>(x)) / pw - 1.0f;
    onto[3][1] = 1.0f - (h + 2.0f * static_cast<float>(y)) / ph;
    const glm::mat4 projection = onto * glm::make_mat4(front);
    picture->setViewProject(nullptr, glm::value_ptr(projection));
}

bool SettledInk::boundOf(const SortObject& object, const glm::mat4& camera, geom::Rect& out)
{
    RenderFeature* f = m_feature(object.feature());
    if (f && f->settledBound(object, camera, out)) {
        out = {out.left + m_at.x, out.top + m_at.y, out.right + m_at.x, out.bottom + m_at.y};
        return true;
    }
    const geom::SizeI size = m_ink->getFrameSize();
    out = {0, 0, size.width, size.height};
    return false;
}

bool SettledInk::shift(int dx, int dy)
{
    const geom::SizeI size = m_ink->getFrameSize();
    const int64_t w = size.width, h = size.height;
    const int64_t ax = std::abs(dx), ay = std::abs(dy);
    // The strips the move uncovers, drawn again from their objects: no more than half the layer.
    if (ax >= w || ay >= h || (ax * h + ay * (w - ax)) * 2 > w * h) return false;
    if (!m_spare)
        m_spare = m_layers->newLayer(Layer::OFFSCREEN, nullptr, static_cast<uint16_t>(size.width),
                                     static_cast<uint16_t>(size.height), "SettledInkLayer");
    // Read and written at once a frame buffer is undefined: moved into the second one, which
    // then holds the picture.
    m_layers->shiftLayer(m_ink, m_spare, dx, dy);
    std::swap(m_ink, m_spare);
    return true;
}

void SettledInk::drawUncovered(const std::vector<SortObject>& list, int dx, int dy)
{
    const geom::SizeI size = m_ink->getFrameSize();
    const int w = size.width, h = size.height;
    ++m_partials;
    // Bounds moved with the picture; one not known (the whole layer) stays the whole layer.
    for (size_t j = 0; j < m_next.size(); ++j) {
        const geom::Rect& r = m_entries[j].screen;
        const bool unknown = r.left == 0 && r.top == 0 && r.right == w && r.bottom == h;
        m_next[j].screen = unknown ? r : geom::Rect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
    }
    // Columns over the whole height, then rows between them; each a pixel into the moved
    // picture, for the rounding of the moved vertices.
    geom::Rect strips[2];
    int n = 0;
    if (dx != 0) strips[n++] = dx > 0 ? geom::Rect{0, 0, dx + 1, h} : geom::Rect{w + dx - 1, 0, w, h};
    const int left = std::max(0, dx), right = std::min(w, w + dx);
    if (dy != 0) strips[n++] = dy > 0 ? geom::Rect{left, 0, right, dy + 1} : geom::Rect{left, h + dy - 1, right, h};
    for (int k = 0; k < n; ++k) {
        const geom::Rect area{std::max(0, strips[k].left), std::max(0, strips[k].top), std::min(w, strips[k].right),
                              std::min(h, strips[k].bottom)};
        if (area.right > area.left && area.bottom > area.top) redrawArea(list, area);
    }
}

void SettledInk::drawSlices(const std::vector<SortObject>& list, int begin, int end, SettledDraw mode)
{
    for (size_t k = 0; k + 1 < m_cuts.size(); ++k) {
        const int from = std::max(begin, m_cuts[k]), to = std::min(end, m_cuts[k + 1]);
        if (from < to) drawRange(list, from, to, mode);
    }
}

void SettledInk::redrawInSlices(const std::vector<SortObject>& list, const glm::mat4& camera, Layer* front, bool exact)
{
    const geom::SizeI size = m_ink->getFrameSize();
    auto layer = [&](Layer*& l) {
        if (!l)
            l = m_layers->newLayer(Layer::OFFSCREEN, nullptr, static_cast<uint16_t>(size.width),
                                   static_cast<uint16_t>(size.height), "SettledInkLayer");
    };
    layer(m_redrawLayer);
    const size_t slices = m_cuts.size() - 1;
    // The slices drawn stand while this frame's run begins with the objects they drew, which then
    // cut the same way: only what follows them changed, and their successors draw it. Another
    // camera, or a change among them, starts again.
    const size_t done = m_redrawDone;
    bool keep = m_redrawing && std::memcmp(&camera, &m_redrawCamera, sizeof(camera)) == 0 && m_redrawAt < slices &&
                static_cast<size_t>(m_cuts[m_redrawAt]) == done && done <= m_next.size() && done <= m_redrawRun.size();
    for (size_t j = 0; keep && j < done; ++j)
        keep = m_redrawRun[j].entity == m_next[j].entity && m_redrawRun[j].look == m_next[j].look;
    if (!keep) {
        m_redrawing = true;
        m_redrawCamera = camera;
        m_redrawAt = 0;
        m_redrawDone = 0;
        m_layers->cleanLayer(m_redrawLayer, 0, 1.0f, 0);
    }
    // The objects drawn keep the bounds their slices found; the rest are this frame's.
    m_redrawRun.resize(m_redrawDone);
    for (size_t j = m_redrawDone; j < m_next.size(); ++j)
        m_redrawRun.push_back({m_next[j].entity, m_next[j].look, geom::Rect{0, 0, size.width, size.height}});
    projectAt(m_redrawLayer, front->projection(), m_edge, m_edge);
    m_mesh->setFrontTarget(m_redrawLayer);
    do {
        const int begin = m_cuts[m_redrawAt], end = m_cuts[m_redrawAt + 1];
        for (int j = begin; j < end; ++j)
            boundOf(list[static_cast<size_t>(j)], camera, m_redrawRun[static_cast<size_t>(j)].screen);
        // The slices drawn in earlier frames keep their batches; the last one drops the rest.
        drawRange(list, begin, end,
                  m_redrawAt == 0           ? SETTLED_SLICE_FIRST
                  : m_redrawAt + 1 == slices ? SETTLED_SLICE_LAST
                                             : SETTLED_SLICE);
        ++m_slices;
        ++m_redrawAt;
        m_redrawDone = static_cast<size_t>(end);
    } while (exact && m_redrawAt < slices);
    m_mesh->setFrontTarget(m_ink);
    if (m_redrawAt == slices) {
        ++m_redraws;
        m_redrawing = false;
        std::swap(m_ink, m_redrawLayer);
        for (size_t j = 0; j < m_next.size(); ++j) m_next[j].screen = m_redrawRun[j].screen;
        return;
    }
    // Meanwhile the picture seen through the camera: a point shown at p lay at old * new^-1 * p,
    // both pictures holding the window at the margin's texel.
    ++m_interims;
    const glm::mat4 map = m_camera * glm::inverse(camera);
    const float e = static_cast<float>(m_edge);
    const float x[3] = {map[0][0], map[1][0], map[3][0] + e - (map[0][0] + map[1][0]) * e},
                y[3] = {map[0][1], map[1][1], map[3][1] + e - (map[0][1] + map[1][1]) * e};
    layer(m_spare);
    m_layers->mapLayer(m_ink, m_spare, x, y);
    m_interim = true;
}

int SettledInk::pastPicture()
{
    newMarks();
    for (const Entry& e : m_entries) mark(e.entity, false);
    int j = static_cast<int>(m_next.size());
    while (j > 0 && !marked(m_next[static_cast<size_t>(j - 1)].entity, false)) --j;
    return j;
}

bool SettledInk::runBeginsWith(const std::vector<Entry>& entries) const
{
    if (entries.size() > m_next.size()) return false;
    for (size_t j = 0; j < entries.size(); ++j)
        if (entries[j].entity != m_next[j].entity || entries[j].look != m_next[j].look) return false;
    return true;
}

bool SettledInk::runApart()
{
    newMarks();
    for (const Entry& e : m_entries) mark(e.entity, false);
    for (const Entry& e : m_next)
        if (marked(e.entity, false)) return false;
    return true;
}

void SettledInk::swapParked()
{
    std::swap(m_ink, m_parked.layer);
    m_entries.swap(m_parked.entries);
    std::swap(m_camera, m_parked.camera);
    std::swap(m_viewCrc, m_parked.viewCrc);
    m_count = static_cast<int>(m_entries.size());
}

void SettledInk::redrawArea(const std::vector<SortObject>& list, const geom::Rect& area)
{
    std::vector<SortObject> reaching;
    for (size_t j = 0; j < m_next.size(); ++j) {
        const geom::Rect& r = m_next[j].screen;
        if (r.right > area.left && r.left < area.right && r.bottom > area.top && r.top < area.bottom)
            reaching.push_back(list[j]);
    }
    m_ink->setViewScissor(static_cast<uint16_t>(area.left), static_cast<uint16_t>(area.top),
                          static_cast<uint16_t>(area.right - area.left), static_cast<uint16_t>(area.bottom - area.top));
    m_layers->cleanLayer(m_ink, 0, 1.0f, 0);
    // The quads are culled against the rectangle where the camera places them: in the window.
    const geom::Rect inWindow{area.left - m_at.x, area.top - m_at.y, area.right - m_at.x, area.bottom - m_at.y};
    drawRange(reaching, 0, static_cast<int>(reaching.size()), SETTLED_PART, &inWindow);
    m_ink->setViewScissor(0, 0, 0, 0);
}

int SettledInk::draw(World* world, const std::vector<SortObject>& list, bool exact)
{
    beginFrame();
    Layer* front = m_on && world ? world->getFrontLayer() : nullptr;
    if (!front || front->getType() != Layer::OFFSCREEN) {
        m_count = 0;
        m_redrawing = false;
        return 0;
    }
    m_window = front->getFrameSize();
    // A margin drawn on every side, so that a pan within it only shows another part of the
    // picture; held to the kit's largest texture.
    const rkit::Caps* caps = rkit::getCaps();
    const int largest = std::min(65535, caps && caps->maxTextureSize ? static_cast<int>(caps->maxTextureSize) : 16384);
    const int edge = std::clamp((largest - std::max(m_window.width, m_window.height)) / 2, 0, m_margin);
    const geom::SizeI size{m_window.width + 2 * edge, m_window.height + 2 * edge};
    auto sized = [&](const Layer* l) {
        return l && l->getFrameSize().width == size.width && l->getFrameSize().height == size.height;
    };
    if ((m_ink && !sized(m_ink)) || (m_parked.layer && !sized(m_parked.layer))) {
        m_layers->releaseLayer(m_ink);
        m_layers->releaseLayer(m_spare);
        m_layers->releaseLayer(m_redrawLayer);
        m_layers->releaseLayer(m_parked.layer);
        m_ink = m_spare = m_redrawLayer = m_parked.layer = nullptr;
        m_parked.entries.clear();
        m_redrawing = false;
        m_count = 0;
    }
    m_edge = edge;
    // What every object is seen through: the layer and its projection, then the camera.
    struct {
        const void* layer;
        float projection[16];
    } view{front, {}};
    std::memcpy(view.projection, front->projection(), sizeof(view.projection));
    glm::mat4 camera(1.0f);
    if (MainCamera* c = world->getCamera()) camera = c->getModelMat();
    const uint32_t viewCrc = crc32(0, &view, sizeof(view));
    // The run, a feature's stretch at a time; each feature keeps its objects' looks between frames.
    const int n = static_cast<int>(list.size());
    m_looks.clear();
    for (int begin = 0; begin < n;) {
        RenderFeature* f = m_feature(list[static_cast<size_t>(begin)].feature());
        const int taken = f ? f->settledRun(list, begin, n, m_looks) : 0;
        begin += taken;
        if (taken == 0 || (begin < n && list[static_cast<size_t>(begin)].feature() ==
                                            list[static_cast<size_t>(begin - 1)].feature()))
            break;
    }
    const int count = static_cast<int>(m_looks.size());
    m_next.resize(m_looks.size());
    for (size_t j = 0; j < m_looks.size(); ++j) m_next[j] = {m_looks[j].entity, m_looks[j].look, {}};
    // The picture leads this frame's run: drawn as usual. Otherwise the page left may be the one
    // parked, or the picture the page being left.
    const bool leads = m_count > 0 && viewCrc == m_viewCrc && static_cast<int>(m_entries.size()) == m_count &&
                       runBeginsWith(m_entries);
    if (!leads && count > 0 && !m_parked.entries.empty() && viewCrc == m_parked.viewCrc &&
        std::memcmp(&camera, &m_parked.camera, sizeof(camera)) == 0 && runBeginsWith(m_parked.entries)) {
        swapParked();
        m_redrawing = false;
    } else if (!leads && m_count > 0 && static_cast<int>(m_entries.size()) == m_count && runApart()) {
        swapParked();
        m_entries.clear();
        m_count = 0;
        m_redrawing = false;
    }
    if (count == 0) {
        m_count = 0;
        m_entries.clear();
        m_redrawing = false;
        return 0;
    }
    if (!m_ink) {
        m_ink = m_layers->newLayer(Layer::OFFSCREEN, nullptr, static_cast<uint16_t>(size.width),
                                   static_cast<uint16_t>(size.height), "SettledInkLayer");
        m_count = 0;
    }
    const bool sameLayer = m_count > 0 && viewCrc == m_viewCrc;
    // The camera moved by whole pixels within the margin still sees the picture, at another part.
    int dx = 0, dy = 0;
    const bool sameCamera = sameLayer && std::memcmp(&camera, &m_camera, sizeof(camera)) == 0;
    const bool whole = sameLayer && !sameCamera && shiftOf(camera, dx, dy);
    const bool inside = whole && std::abs(dx) <= m_edge && std::abs(dy) <= m_edge;
    const bool sameView = sameCamera || inside;
    m_at = inside ? geom::PointI{m_edge - dx, m_edge - dy} : geom::PointI{m_edge, m_edge};
    // The run's slices, by vertices: the same run cuts the same way every time.
    m_cuts.assign(1, 0);
    uint64_t inSlice = 0;
    for (int j = 0; j < count; ++j) {
        inSlice += m_looks[static_cast<size_t>(j)].vertices;
        if (inSlice >= m_sliceVertices && j + 1 < count) {
            m_cuts.push_back(j + 1);
            inSlice = 0;
        }
    }
    m_cuts.push_back(count);
    // The picture's objects lead the run unchanged: the same entities with the same looks.
    bool sameRun = sameLayer && m_count <= count && static_cast<int>(m_entries.size()) == m_count;
    for (int j = 0; sameRun && j < m_count; ++j)
        sameRun = m_entries[static_cast<size_t>(j)].entity == m_next[static_cast<size_t>(j)].entity &&
                  m_entries[static_cast<size_t>(j)].look == m_next[static_cast<size_t>(j)].look;
    const bool same = sameView && sameRun;
    // Only the view moved, past the margin: the picture moved to hold the window in its middle
    // again (into the other layer, before it is drawn on).
    const bool panned = whole && !inside;
    const bool moved = sameRun && panned && count == m_count && shift(dx, dy);
    // The camera changed otherwise, over more than a slice: the picture for it in slices, with
    // the run as the picture holds it or changed since (but for a move by whole pixels, which
    // draws it anew as the move cannot copy the picture). The interim shows the run as the
    // picture holds it, and draws live the objects on top that it lacks, so they show at once.
    int live = count;
    bool sliced = !moved && sameLayer && !sameView && m_cuts.size() > 2;
    if (sliced && !(sameRun && count == m_count)) {
        live = sameRun ? m_count : pastPicture();
        uint64_t vertices = 0;
        for (int j = live; j < count; ++j) vertices += m_looks[static_cast<size_t>(j)].vertices;
        // Drawn live each frame: no more than a slice, or it costs what drawing it anew does.
        sliced = !panned && vertices <= m_sliceVertices;
    }
    if (!sliced) m_redrawing = false;
    projectAt(m_ink, front->projection(), m_at.x, m_at.y);
    m_mesh->setFrontTarget(m_ink);
    geom::Rect area;
    if (moved) {
        drawUncovered(list, dx, dy);
    } else if (same && count > m_count) {
        ++m_appends;
        for (int j = m_count; j < count; ++j)
            boundOf(list[static_cast<size_t>(j)], camera, m_next[static_cast<size_t>(j)].screen);
        for (int j = 0; j < m_count; ++j) m_next[static_cast<size_t>(j)].screen = m_entries[static_cast<size_t>(j)].screen;
        drawRange(list, m_count, count, SETTLED_ON);
    } else if (!same && sameView && changedArea(list, camera, area)) {
        // Held to the layer, one pixel around for the rasterizer's rounding.
        area = {std::max(0, area.left - 1), std::max(0, area.top - 1), std::min(size.width, area.right + 1),
                std::min(size.height, area.bottom + 1)};
        const bool small = static_cast<int64_t>(area.right - area.left) * (area.bottom - area.top) * 2 <=
                           static_cast<int64_t>(size.width) * size.height;
        if (area.right > area.left && area.bottom > area.top && small) {
            ++m_partials;
            redrawArea(list, area);
        } else if (area.right > area.left && area.bottom > area.top) {
            ++m_redraws;
            m_layers->cleanLayer(m_ink, 0, 1.0f, 0);
            drawSlices(list, 0, count, SETTLED_ANEW);
        }
    } else if (sliced) {
        redrawInSlices(list, camera, front, exact);
    } else if (!same) {
        ++m_redraws;
        // Bounds for the next change; unknown ones cover the layer.
        for (int j = 0; j < count; ++j)
            boundOf(list[static_cast<size_t>(j)], camera, m_next[static_cast<size_t>(j)].screen);
        m_layers->cleanLayer(m_ink, 0, 1.0f, 0);
        drawSlices(list, 0, count, SETTLED_ANEW);
    } else {
        for (int j = 0; j < count; ++j) m_next[static_cast<size_t>(j)].screen = m_entries[static_cast<size_t>(j)].screen;
    }
    m_mesh->setFrontTarget(nullptr);
    m_shown = m_interim ? m_spare : m_ink;
    m_shownAt = m_interim ? geom::PointI{m_edge, m_edge} : m_at;
    // Under the interim the picture stays the exact one for its camera, with its objects; moved
    // within the margin, it stays the one for the camera it was drawn at.
    if (!m_interim) {
        m_entries.swap(m_next);
        m_count = count;
        if (!inside) m_camera = camera;
    }
    m_viewCrc = viewCrc;
    m_front = front;
    m_first = !LayerManager::drawnThisFrame(front);
    m_copyView = m_layers->reserveView();
    if (m_copyView == 0xFFFF) m_layers->copyLayer(m_shown, front, m_shownAt.x, m_shownAt.y);  // ids used up
    return m_interim ? live : count;
}

}  // namespace gfx
