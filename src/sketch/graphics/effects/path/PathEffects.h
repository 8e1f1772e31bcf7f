#pragma once

#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "graphics/effects/path/IPathEffects.h"
#include "graphics/IGraphicsShape2d.h"

namespace gfx {
class World;
class Shape2dComp;
class Shape2dTable;
}  // namespace gfx

namespace effects {

// A stroke as quads of one mesh (and, with an overlay texture, of a second mesh with the same
// geometry), one path at a time. Every operation looks its meshes up again first: the tables
// move components when they grow or shrink.
class PathEffects : public IPathEffects {
public:
    PathEffects(gfx::World* world, PathConfig& config);
    ~PathEffects() override;
    PathEffects(const PathEffects&) = delete;
    PathEffects& operator=(const PathEffects&) = delete;

    void setVisible(bool visible) override;
    void moveTo(float x, float y, int tag) override;
    void moveTo(float x, float y, int tag, float width) override;
    void lineTo(float x, float y, int tag) override;
    void lineTo2(float x, float y, int tag) override;
    void line(float x1, float y1, float x2, float y2, float width, unsigned int color) override;
    void arcLine(float cx, float cy, float radius, float startAngle, float sweepAngle) override;
    void rect(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
              unsigned int colour) override;
    void rect2(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4) override;
    void quadTo(float x, float y, int tag, bool end, float width) override;
    void quadTo(float x, float y, int tag, bool end) override;
    void cubicTo(float x, float y, int tag) override;
    void cubicTo2(float x, float y, int tag) override;
    void cubicTo(float c1x, float c1y, float c2x, float c2y, float x, float y) override;
    void circle(int cx, int cy, int radius, float width) override;
    void point(float x, float y, float size) override;
    void close() override;
    void clear() override;
    void circleFill(float cx, float cy, float radius, unsigned int colour, bool fringe, float fringeWidth) override;
    void setCurrentVertexCount(int count) override;
    void setResult(Result& result) override;
    void moveComp(float x, float y) override;
    void scaleComp(float sx, float sy, float px, float py) override;
    void resetComp() override;
    void holdEndCaps(bool hold) override;
    void expectPoints(int points) override;

    // The tessellating steps the operations above are made of.
    void init();
    bool reloadComp();
    void addVertex(gfx::PosTexColorVertex vertex);
    void saveResult();
    void lessThen4Point(float width);
    // Draws the join at p1 and the segment to p2 (and on a stroke's first join its start cap and
    // first segment); answers the main mesh's vertex count before the end cap, -1 when p0 = p2.
    int joinPoint(glm::vec2 p0, glm::vec2 p1, glm::vec2 p2, bool endCap);
    int joinPoint(glm::vec2 p0, glm::vec2 p1, glm::vec2 p2, float w0, float w1, float w2, bool endCap);
    // A half disc round `center` bulging towards `direction`; answers its length along the path.
    float roundCap(glm::vec2 center, glm::vec2 direction, bool isStart, float width);
    void removeEndCap();
    // One straight piece of a sampled curve; a bend above 10 degrees gets a sector.
    void lineTo(glm::vec2& from, glm::vec2& to, bool endCap);
    void sector(glm::vec2& center, float radius, float startAngle, float sweep);
    // Parallel lines have no crossing: the first line's first point.
    static glm::vec2 intersectPoint(glm::vec2 a1, glm::vec2 a2, glm::vec2 b1, glm::vec2 b2);
    static glm::vec3 getcubicA(glm::vec3& a, glm::vec3& b, glm::vec3& c);
    static glm::vec3 getcubicB(glm::vec3& a, glm::vec3& b, glm::vec3& c);

    uint32_t getEntity() const { return m_entity; }
    uint32_t getOverlayEntity() const { return m_overlayEntity; }
    int endCapVertexCount() const { return m_endCapVertexCount + (m_heldCount > 0 ? m_heldCaps[m_heldCount - 1].vertices : 0); }
    double distance() const { return m_distance; }

private:
    gfx::PosTexColorVertex vert(glm::vec2 p, float u, float v, uint32_t colour) const;
    void quad(const gfx::PosTexColorVertex& a, const gfx::PosTexColorVertex& b, const gfx::PosTexColorVertex& c,
              const gfx::PosTexColorVertex& d);
    // Grows the bounds of both meshes by the rectangle.
    void growBounds(double left, double top, double right, double bottom);
    void growBoundsAround(float x, float y, float width);
    void unionOf(gfx::Shape2dComp* comp, int left, int top, int right, int bottom);
    bool isRepeat(float x, float y) const;
    float step() const;
    void appendSmoothed(glm::vec2 p, float width);
    void appendSmoothed(glm::vec2 p);
    // Turns the smoothed points not drawn yet into joins; the last gets the end cap.
    void joinSmoothed(bool widths);
    // Draws a tail from the last smoothed point to the pen that the next point replaces.
    void provisionalTail(float x, float y);
    // The vertices of one cap as `roundCap` draws it now.
    int capVertexCount() const { return m_config.capFringe ? 96 : 32; }
    // A cap as `roundCap` draws it once past its checks, at the path distance given.
    float drawCap(glm::vec2 center, glm::vec2 direction, bool isStart, float width, double distance,
                  float capTexScale);
    // An end cap drawn now, or held while holding and the mesh has room for it.
    void endCap(glm::vec2 center, glm::vec2 direction, float width);
    // Draws the held caps as they would stand: called before anything reads or adds to the mesh.
    void drawHeldCaps();
    float U(float s) const { return m_config.getU(s); }
    uint32_t K(float s) const { return m_config.getColor(s); }

    gfx::World* m_world;
    gfx::Shape2dTable* m_shapeTable = nullptr;
    uint32_t m_entity;
    uint32_t m_overlayEntity;
    gfx::Shape2dComp* m_comp = nullptr;
    gfx::Shape2dComp* m_overlayComp = nullptr;
    bool m_full;
    double m_distance = 0;
    int32_t m_bezierIndex = 0;
    std::vector<glm::vec2> m_bezierPoint;
    std::vector<float> m_bezierWidth;
    float m_midWidth = 0;
    glm::vec3 m_lastMid{0}, m_control{0}, m_nextMid{0};
    glm::vec2 m_lastEdgePos{0}, m_lastEdgeNeg{0}, m_lastFringePos{0}, m_lastFringeNeg{0}, m_lastDirection{0};
    float m_lastAngle = 0;
    glm::vec3 m_points[4] = {};
    float m_widths[4] = {0, 0, 0, 0};
    int32_t m_pointCount = 0;
    int32_t m_inputCount = 0;
    bool m_capStarted = false;
    int32_t m_endCapVertexCount;
    glm::vec3 m_circleTable[17];
    glm::vec3 m_capTexTable[17];
    float m_joinStep = 0;
    // Caps not drawn while holding, in drawing order: at most a point's dot (start and end).
    struct HeldCap {
        glm::vec2 center{0}, direction{0};
        bool isStart = false;
        float width = 0;
        double distance = 0;
        float capTexScale = 1;
        int vertices = 0;
    };
    HeldCap m_heldCaps[2];
    int m_heldCount = 0;
    bool m_holding = false;   // set by holdEndCaps
    bool m_holdHere = false;  // only the dot of moveTo and the joins of quadTo are held
};

}  // namespace effects
