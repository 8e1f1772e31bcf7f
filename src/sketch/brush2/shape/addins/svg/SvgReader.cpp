/*
 * Turns SVG text into a linked tree of image, shapes and paths in which every segment is a cubic
 * Bezier curve. The two entry points load the text, and pugixml parses it before a Reader walks
 * the elements once, carrying a combined transform and the inherited visibility downwards. Each
 * drawable element goes through the same steps: its points are collected in m_path, endPath()
 * turns them into a path, and finishShape() hangs the finished paths on a new shape. Depth, point
 * count and file size are bounded by the svg::kMax constants. The caller owns the returned image
 * and gives it back to nsvgDelete().
 */
#include "brush2/shape/addins/svg/SvgReader.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pugixml.hpp>
#include <string>
#include <vector>

namespace {

constexpr float kPi = 3.14159265358979f;
// Control point distance, as a fraction of the radius, at which one cubic follows a quarter of a
// circle: a radius of 10 puts the control points about 5.52 along the tangents.
constexpr float kKappa = 0.5522847493f;

// SVG's order: x' = a x + c y + e, y' = b x + d y + f.
struct Xform {
    float a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    Xform then(const Xform& o) const  // this, then o
    {
        // Argument order matters, since the point goes through this transform first. A scale by 2
        // followed by a move of 10 in x takes x = 1 to 12; the other way round it would give 22.
        return {o.a * a + o.c * b, o.b * a + o.d * b,       o.a * c + o.c * d,
                o.b * c + o.d * d, o.a * e + o.c * f + o.e, o.b * e + o.d * f + o.f};
    }
    void apply(float x, float y, float& ox, float& oy) const
    {
        ox = a * x + c * y + e;
        oy = b * x + d * y + f;
    }
};

// Commas count as white space, so "1,2", "1 2" and "1 , 2" read alike. The end of the text stops
// the loop, and callers may go on testing *s afterwards.
const char* skipSpace(const char* s)
{
    while (*s && (std::isspace(static_cast<unsigned char>(*s)) || *s == ',')) ++s;
    return s;
}

// A number at s (SVG grammar: sign, digits, fraction, exponent); false when none.
bool readNumber(const char*& s, float& out)
{
    s = skipSpace(s);
    // Remembered so that a sign or a lone point without digits gives the position back. The scan
    // stops where the number can no longer go on, so "10-5" reads as 10 and -5, and "1.5.5" as 1.5
    // and .5.
    const char* start = s;
    if (*s == '+' || *s == '-') ++s;
    bool digits = false;
    while (std::isdigit(static_cast<unsigned char>(*s))) ++s, digits = true;
    if (*s == '.') {
        ++s;
        while (std::isdigit(static_cast<unsigned char>(*s))) ++s, digits = true;
    }
    if (!digits) {
        s = start;
        return false;
    }
    // An "e" belongs to the number only when digits follow it. In "2em" it is left in place for
    // the unit, while "2e3" is consumed whole.
    if (*s == 'e' || *s == 'E') {
        const char* e = s + 1;
        if (*e == '+' || *e == '-') ++e;
        if (std::isdigit(static_cast<unsigned char>(*e))) {
            s = e;
            while (std::isdigit(static_cast<unsigned char>(*s))) ++s;
        }
    }
    // The file's decimal point, whatever the user's locale writes.
    const char* from = *start == '+' ? start + 1 : start;
    // std::from_chars takes no leading plus, which is why it was stepped over above. A value
    // outside the range of float, such as 1e99, becomes 0 but still counts as read, so the numbers
    // after it keep their places.
    if (std::from_chars(from, s, out).ec != std::errc() || !std::isfinite(out)) out = 0;
    return true;
}

// An arc flag: a single 0 or 1, which may be followed directly by the next number.
bool readFlag(const char*& s, bool& out)
{
    s = skipSpace(s);
    // Exactly one character is taken. In the arc data "5 5 0 0110 10" the flags are 0 and 1 and
    // the end point is 10 10; readNumber would have swallowed "0110" as one number.
    if (*s != '0' && *s != '1') return false;
    out = *s == '1';
    ++s;
    return true;
}

// Holds the state of one walk over one document. The point count and the list tail run on from
// element to element, so a Reader serves a single read() call.
class Reader {
public:
    // Lengths are worked out in pixels at m_dpi and turned into the requested unit once, through
    // m_outScale: with 96 dpi and "mm", 96 pixels come out as 25.4. A null or unlisted unit leaves
    // pixels, and a dpi that is not above zero becomes 96.
    Reader(const char* units, float dpi) : m_dpi(dpi > 0 ? dpi : 96)
    {
        const std::string u = units ? units : "px";
        if (u == "pt")
            m_outScale = 72.0f / m_dpi;
        else if (u == "pc")
            m_outScale = 6.0f / m_dpi;
        else if (u == "mm")
            m_outScale = 25.4f / m_dpi;
        else if (u == "cm")
            m_outScale = 2.54f / m_dpi;
        else if (u == "in")
            m_outScale = 1.0f / m_dpi;
    }

    NSVGimage* read(const pugi::xml_document& doc)
    {
        pugi::xml_node root = doc.child("svg");
        if (!root) return nullptr;
        m_image = new NSVGimage();
        // m_tail points at the pointer that the next shape is to be stored in, first the list head
        // and later the last shape's next. Appending needs no search and keeps document order,
        // which is the painting order.
        m_tail = &m_image->shapes;
        float vb[4] = {0, 0, 0, 0};
        bool hasViewBox = false;
        // pugixml gives an empty string, not null, for a missing attribute, so the first character
        // tells whether there is one. All four numbers and a positive size are required; otherwise
        // the view box is ignored, which also rules out a division by zero below.
        if (const char* v = root.attribute("viewBox").value(); *v) {
            const char* s = v;
            hasViewBox = readNumber(s, vb[0]) && readNumber(s, vb[1]) && readNumber(s, vb[2]) &&
                         readNumber(s, vb[3]) && vb[2] > 0 && vb[3] > 0;
        }
        float w = length(root.attribute("width").value(), hasViewBox ? vb[2] : 0);
        float h = length(root.attribute("height").value(), hasViewBox ? vb[3] : 0);
        // A missing width or height takes the view box's size. Without a view box it stays at the
        // 0 that length() gave for the empty text.
        if (!*root.attribute("width").value() && hasViewBox) w = vb[2];
        if (!*root.attribute("height").value() && hasViewBox) h = vb[3];
        Xform base;
        if (hasViewBox && w > 0 && h > 0) {
            // Moves the view box's corner to the origin, then stretches it to the image size. With
            // viewBox "10 20 100 50" and a size of 200 by 100, the point (110, 70) goes to (100,
            // 50) and then to (200, 100).
            base = Xform{1, 0, 0, 1, -vb[0], -vb[1]}.then(Xform{w / vb[2], 0, 0, h / vb[3], 0, 0});
        }
        const Xform out{m_outScale, 0, 0, m_outScale, 0, 0};
        m_image->width = w * m_outScale;
        m_image->height = h * m_outScale;
        visitChildren(root, transformOf(root).then(base).then(out), visibleOf(root, true), 1);
        return m_image;
    }

private:
    float m_dpi;
    float m_outScale = 1;
    NSVGimage* m_image = nullptr;
    NSVGshape** m_tail = nullptr;
    // Counted over the whole document and not reset between shapes, so many small shapes meet the
    // same bound as one huge path. A line or curve adds three points, plus one for the start of
    // its path.
    long m_points = 0;
    // The path being built, in user units, and its current point.
    std::vector<float> m_path;
    // Finished paths of the current element, owned here until finishShape() hands them to a shape
    // and empties the list.
    std::vector<NSVGpath*> m_paths;
    // Current point and start of the current subpath, kept untransformed. The points in m_path
    // have already gone through m_xf, so relative commands and reflected control points must be
    // worked out from these instead.
    float m_cx = 0, m_cy = 0, m_sx = 0, m_sy = 0;
    Xform m_xf;

    // Converts a length to pixels; `ref` is what a percentage refers to. At 96 dpi "1in" gives 96,
    // and "50%" with a ref of 200 gives 100. Text that does not start with a number gives 0, and a
    // number without a listed unit is taken as pixels.
    float length(const char* text, float ref) const
    {
        const char* s = text;
        float v = 0;
        if (!readNumber(s, v)) return 0;
        const std::string unit(skipSpace(s));
        if (unit.rfind("pt", 0) == 0) return v * m_dpi / 72;
        if (unit.rfind("pc", 0) == 0) return v * m_dpi / 6;
        if (unit.rfind("mm", 0) == 0) return v * m_dpi / 25.4f;
        if (unit.rfind("cm", 0) == 0) return v * m_dpi / 2.54f;
        if (unit.rfind("in", 0) == 0) return v * m_dpi;
        if (unit.rfind("%", 0) == 0) return v / 100 * ref;
        return v;
    }

    // Looks a property up in the style attribute first and falls back to the attribute of the same
    // name, as CSS outranks presentation attributes. A property present in the style with an empty
    // value gives an empty string, without the fallback.
    static std::string styleValue(pugi::xml_node node, const char* name)
    {
        const std::string style = node.attribute("style").value();
        const std::string key = name;
        size_t at = 0;
        while ((at = style.find(key, at)) != std::string::npos) {
            // The name has to stand alone: a separator or the start of the text before it, a colon
            // after it. Looking for "stroke" in "stroke-width:2;stroke:#000" skips the first hit,
            // where a "-" follows, and finds the second.
            const bool startOk =
                at == 0 || style[at - 1] == ';' || std::isspace(static_cast<unsigned char>(style[at - 1]));
            size_t colon = at + key.size();
            while (colon < style.size() && std::isspace(static_cast<unsigned char>(style[colon]))) ++colon;
            if (startOk && colon < style.size() && style[colon] == ':') {
                size_t end = style.find(';', colon);
                std::string v =
                    style.substr(colon + 1, end == std::string::npos ? std::string::npos : end - colon - 1);
                const size_t b = v.find_first_not_of(" \t\r\n"), e = v.find_last_not_of(" \t\r\n");
                return b == std::string::npos ? "" : v.substr(b, e - b + 1);
            }
            at += key.size();
        }
        return node.attribute(name).value();
    }

    static bool displayNone(pugi::xml_node node) { return styleValue(node, "display") == "none"; }

    static bool visibleOf(pugi::xml_node node, bool inherited)
    {
        const std::string v = styleValue(node, "visibility");
        if (v == "hidden" || v == "collapse") return false;
        if (v == "visible") return true;
        return inherited;
    }

    // Combines the functions of a transform list into one matrix, or gives the identity when there
    // are none. Text that breaks the name(numbers) form ends the scan, and the functions read
    // before it stay in effect.
    static Xform transformOf(pugi::xml_node node)
    {
        Xform out;
        const char* s = node.attribute("transform").value();
        while (*s) {
            s = skipSpace(s);
            const char* name = s;
            while (std::isalpha(static_cast<unsigned char>(*s))) ++s;
            const std::string fn(name, s);
            s = skipSpace(s);
            if (fn.empty() || *s != '(') break;
            ++s;
            float v[6] = {0, 0, 0, 0, 0, 0};
            int n = 0;
            while (n < 6 && readNumber(s, v[n])) ++n;
            s = skipSpace(s);
            if (*s != ')') break;
            ++s;
            Xform t;
            if (fn == "matrix" && n == 6) {
                t = {v[0], v[1], v[2], v[3], v[4], v[5]};
            } else if (fn == "translate" && n >= 1) {
                t = {1, 0, 0, 1, v[0], n > 1 ? v[1] : 0};
            } else if (fn == "scale" && n >= 1) {
                t = {v[0], 0, 0, n > 1 ? v[1] : v[0], 0, 0};
            } else if (fn == "rotate" && n >= 1) {
                const float r = v[0] * kPi / 180, cs = std::cos(r), sn = std::sin(r);
                t = {cs, sn, -sn, cs, 0, 0};
                // Three numbers turn about a given centre: move it to the origin, turn, move back.
                // For rotate(90 10 0) the point (10, 5) goes to (0, 5), then (-5, 0), then (5, 0).
                if (n >= 3) t = Xform{1, 0, 0, 1, -v[1], -v[2]}.then(t).then(Xform{1, 0, 0, 1, v[1], v[2]});
            } else if (fn == "skewX" && n >= 1) {
                t = {1, 0, std::tan(v[0] * kPi / 180), 1, 0, 0};
            } else if (fn == "skewY" && n >= 1) {
                t = {1, std::tan(v[0] * kPi / 180), 0, 1, 0, 0};
            } else {
                // An unknown name or too few numbers adds nothing; s is already past the bracket,
                // so the scan goes on with the next function.
                continue;
            }
            // For "translate(10 0) scale(2)" the scale ends up first, so x = 1 becomes 2 and then
            // 12.
            out = t.then(out);  // the list applies right to left
        }
        return out;
    }

    static unsigned int colourOf(const std::string& v)
    {
        if (v.size() == 7 && v[0] == '#') {
            const unsigned long rgb = std::strtoul(v.c_str() + 1, nullptr, 16);
            // The result has red in the lowest byte and full alpha in the highest, so red and blue
            // change places: #ff8000 becomes 0xFF0080FF.
            return 0xFF000000u | ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
        }
        if (v.size() == 4 && v[0] == '#') {
            auto nib = [&](int i) {
                // Multiplying by 17 doubles a hex digit: 8 becomes 0x88 and f becomes 0xff, so
                // #f80 means #ff8800.
                return static_cast<unsigned>(std::strtoul(std::string(1, v[i]).c_str(), nullptr, 16)) * 17;
            };
            return 0xFF000000u | nib(1) | (nib(2) << 8) | (nib(3) << 16);
        }
        if (v == "black") return 0xFF000000u;
        if (v == "white") return 0xFFFFFFFFu;
        return 0;
    }

    void visitChildren(pugi::xml_node node, const Xform& xf, bool visible, int depth)
    {
        if (depth > svg::kMaxDepth) return;
        for (pugi::xml_node child : node.children()) {
            if (child.type() != pugi::node_element) continue;
            visit(child, xf, visible, depth + 1);
        }
    }

    void visit(pugi::xml_node node, const Xform& parent, bool visibleIn, int depth)
    {
        // Depth bounds the recursion between visit() and visitChildren(). Once the point limit is
        // passed, the remaining elements are passed over, and shapes finished earlier stay in the
        // image.
        if (depth > svg::kMaxDepth || m_points > svg::kMaxPoints) return;
        const std::string name = node.name();
        static const char* skipped[] = {"defs",           "symbol",         "clipPath", "mask", "pattern",
                                        "marker",         "style",          "title",    "desc", "metadata",
                                        "linearGradient", "radialGradient", "filter"};
        for (const char* s : skipped)
            if (name == s) return;
        // The element's own transform acts on its coordinates first, then those of its ancestors.
        const Xform xf = transformOf(node).then(parent);
        const bool visible = !displayNone(node) && visibleOf(node, visibleIn);
        // display="none" hides the whole subtree; visibility may be turned on again below.
        const bool subtreeShown = !displayNone(node);
        // Has to be set before any shape code runs, because addPoint() applies it to each point as
        // it is stored.
        m_xf = xf;
        if (name == "path")
            pathData(node.attribute("d").value());
        else if (name == "rect")
            rect(node);
        else if (name == "circle")
            ellipse(num(node, "cx"), num(node, "cy"), num(node, "r"), num(node, "r"));
        else if (name == "ellipse")
            ellipse(num(node, "cx"), num(node, "cy"), num(node, "rx"), num(node, "ry"));
        else if (name == "line")
            line(node);
        else if (name == "polyline" || name == "polygon")
            poly(node, name == "polygon");
        else {
            visitChildren(node, xf, subtreeShown ? visible : false, depth);
            return;
        }
        finishShape(node, visible);
    }

    float num(pugi::xml_node node, const char* attr) const { return length(node.attribute(attr).value(), 0); }

    // Path building (user units, transformed as points are added).
    void addPoint(float x, float y)
    {
        float ox, oy;
        m_xf.apply(x, y, ox, oy);
        m_path.push_back(ox);
        m_path.push_back(oy);
        ++m_points;
    }
    void moveTo(float x, float y)
    {
        // A move starts a new subpath, so the one in progress is stored as an open path first.
        endPath(false);
        m_cx = m_sx = x;
        m_cy = m_sy = y;
        addPoint(x, y);
    }
    void cubicTo(float x1, float y1, float x2, float y2, float x, float y)
    {
        // Drawing may go on after a close without a move: the current point is still known but
        // m_path is empty. In "M0 0L9 0L9 9ZL5 5" the last line starts a second path at (0, 0).
        if (m_path.empty()) addPoint(m_cx, m_cy);
        addPoint(x1, y1);
        addPoint(x2, y2);
        addPoint(x, y);
        m_cx = x;
        m_cy = y;
    }
    void lineTo(float x, float y)
    {
        const float dx = x - m_cx, dy = y - m_cy;
        // Control points at one and two thirds make the cubic a straight line: from 0 to 9 they
        // lie at 3 and 6. Readers of the result then need to handle a single kind of segment.
        cubicTo(m_cx + dx / 3, m_cy + dy / 3, x - dx / 3, y - dy / 3, x, y);
    }
    void quadTo(float qx, float qy, float x, float y)
    {
        // The exact cubic form of a quadratic curve: each control point lies two thirds of the way
        // from an end point to the quadratic's control point. With ends at 0 and a control at 3,
        // both land at 2.
        cubicTo(m_cx + 2.0f / 3 * (qx - m_cx), m_cy + 2.0f / 3 * (qy - m_cy), x + 2.0f / 3 * (qx - x),
                y + 2.0f / 3 * (qy - y), x, y);
    }
    void endPath(bool closed)
    {
        // Eight floats are four points, the least that holds a start and one cubic; a lone move
        // leaves no path. A path during which the point limit was passed is dropped as well.
        // Stored paths have 1 + 3n points for n segments.
        if (m_path.size() >= 8 && m_points <= svg::kMaxPoints) {
            auto* p = new NSVGpath();
            p->npts = static_cast<int>(m_path.size() / 2);
            p->pts = static_cast<float*>(std::malloc(m_path.size() * sizeof(float)));
            std::memcpy(p->pts, m_path.data(), m_path.size() * sizeof(float));
            p->closed = closed ? 1 : 0;
            // The bounds cover the control points too, so they enclose the curve but may be larger
            // than it.
            p->bounds[0] = p->bounds[2] = p->pts[0];
            p->bounds[1] = p->bounds[3] = p->pts[1];
            for (int i = 1; i < p->npts; ++i) {
                p->bounds[0] = std::fmin(p->bounds[0], p->pts[2 * i]);
                p->bounds[1] = std::fmin(p->bounds[1], p->pts[2 * i + 1]);
                p->bounds[2] = std::fmax(p->bounds[2], p->pts[2 * i]);
                p->bounds[3] = std::fmax(p->bounds[3], p->pts[2 * i + 1]);
            }
            m_paths.push_back(p);
        }
        m_path.clear();
    }
    void closePath()
    {
        if (m_path.empty()) return;
        // The closing edge is stored as a segment of its own, so the points come back to the start
        // without regard to the closed flag. No edge is added when the last segment already ended
        // there.
        if (m_cx != m_sx || m_cy != m_sy) lineTo(m_sx, m_sy);
        endPath(true);
        m_cx = m_sx;
        m_cy = m_sy;
    }

    // Called after each drawable element, also when nothing was drawn: an element without a usable
    // path gets no shape. The endPath() call here stores what is still open, such as a line or a
    // polyline.
    void finishShape(pugi::xml_node node, bool visible)
    {
        endPath(false);
        if (m_paths.empty()) return;
        auto* shape = new NSVGshape();
        std::snprintf(shape->id, sizeof shape->id, "%s", node.attribute("id").value());
        shape->flags = visible ? NSVG_FLAGS_VISIBLE : 0;
        const std::string fill = styleValue(node, "fill");
        // A missing fill means black, as in SVG, whereas a missing stroke reaches colourOf() as an
        // empty string and gives 0.
        shape->fillColor = fill.empty() ? 0xFF000000u : colourOf(fill);
        shape->strokeColor = colourOf(styleValue(node, "stroke"));
        shape->strokeWidth = length(styleValue(node, "stroke-width").c_str(), 0);
        NSVGpath** tail = &shape->paths;
        for (NSVGpath* p : m_paths) {
            *tail = p;
            tail = &p->next;
            // The first path seeds the box; starting from zeros would pull the origin into every
            // shape's bounds.
            if (p == m_paths.front()) std::memcpy(shape->bounds, p->bounds, sizeof shape->bounds);
            shape->bounds[0] = std::fmin(shape->bounds[0], p->bounds[0]);
            shape->bounds[1] = std::fmin(shape->bounds[1], p->bounds[1]);
            shape->bounds[2] = std::fmax(shape->bounds[2], p->bounds[2]);
            shape->bounds[3] = std::fmax(shape->bounds[3], p->bounds[3]);
        }
        m_paths.clear();
        *m_tail = shape;
        m_tail = &shape->next;
    }

    void rect(pugi::xml_node node)
    {
        const float x = num(node, "x"), y = num(node, "y"), w = num(node, "width"), h = num(node, "height");
        // Written as a negated comparison so that NaN is refused along with zero and negative
        // sizes.
        if (!(w > 0) || !(h > 0)) return;
        float rx = num(node, "rx"), ry = num(node, "ry");
        const bool hasRx = *node.attribute("rx").value(), hasRy = *node.attribute("ry").value();
        // A single given radius counts for both directions. Both are then limited to half the
        // side, so opposite corners meet at most in the middle.
        if (hasRx && !hasRy) ry = rx;
        if (hasRy && !hasRx) rx = ry;
        rx = std::fmin(std::fmax(rx, 0.0f), w / 2);
        ry = std::fmin(std::fmax(ry, 0.0f), h / 2);
        if (rx < 0.00001f || ry < 0.00001f) {
            moveTo(x, y);
            lineTo(x + w, y);
            lineTo(x + w, y + h);
            lineTo(x, y + h);
            closePath();
            return;
        }
        // Distance of a control point from the sharp corner, not from the end of the arc: a radius
        // of 10 gives about 4.48.
        const float kx = rx * (1 - kKappa), ky = ry * (1 - kKappa);
        moveTo(x + rx, y);
        lineTo(x + w - rx, y);
        cubicTo(x + w - kx, y, x + w, y + ky, x + w, y + ry);
        lineTo(x + w, y + h - ry);
        cubicTo(x + w, y + h - ky, x + w - kx, y + h, x + w - rx, y + h);
        lineTo(x + rx, y + h);
        cubicTo(x + kx, y + h, x, y + h - ky, x, y + h - ry);
        lineTo(x, y + ry);
        cubicTo(x, y + ky, x + kx, y, x + rx, y);
        closePath();
    }

    void ellipse(float cx, float cy, float rx, float ry)
    {
        if (!(rx > 0) || !(ry > 0)) return;
        // Four quarter arcs starting at the right-hand point and passing through cy + ry first.
        // The last one ends on the starting coordinates, so closePath() adds no edge.
        moveTo(cx + rx, cy);
        cubicTo(cx + rx, cy + ry * kKappa, cx + rx * kKappa, cy + ry, cx, cy + ry);
        cubicTo(cx - rx * kKappa, cy + ry, cx - rx, cy + ry * kKappa, cx - rx, cy);
        cubicTo(cx - rx, cy - ry * kKappa, cx - rx * kKappa, cy - ry, cx, cy - ry);
        cubicTo(cx + rx * kKappa, cy - ry, cx + rx, cy - ry * kKappa, cx + rx, cy);
        closePath();
    }

    void line(pugi::xml_node node)
    {
        moveTo(num(node, "x1"), num(node, "y1"));
        lineTo(num(node, "x2"), num(node, "y2"));
    }

    void poly(pugi::xml_node node, bool closed)
    {
        const char* s = node.attribute("points").value();
        float x, y;
        bool first = true;
        // Coordinates are taken in pairs; an odd one at the end is left out, and the points before
        // it still count.
        while (readNumber(s, x) && readNumber(s, y)) {
            if (first)
                moveTo(x, y);
            else
                lineTo(x, y);
            first = false;
            if (m_points > svg::kMaxPoints) return;
        }
        if (closed) closePath();
    }

    // Endpoint arc to cubics (the SVG implementation notes' centre form), in pieces of at
    // most 90 degrees.
    void arcTo(float rx, float ry, float rotation, bool large, bool sweep, float x, float y)
    {
        const float x1 = m_cx, y1 = m_cy;
        if (x1 == x && y1 == y) return;
        rx = std::fabs(rx);
        ry = std::fabs(ry);
        // With a radius of practically zero there is no ellipse to follow, and SVG asks for a
        // straight line. This also keeps the divisions by rx and ry below away from zero.
        if (rx < 1e-6f || ry < 1e-6f) {
            lineTo(x, y);
            return;
        }
        const float phi = rotation * kPi / 180, cs = std::cos(phi), sn = std::sin(phi);
        const float dx = (x1 - x) / 2, dy = (y1 - y) / 2;
        const float x1p = cs * dx + sn * dy, y1p = -sn * dx + cs * dy;
        float lambda = (x1p * x1p) / (rx * rx) + (y1p * y1p) / (ry * ry);
        // The radii are too small to reach both end points, so both grow by the same factor until
        // they just do. Radii of 5 between (0, 0) and (20, 0) give lambda 4 and a factor of 2,
        // hence a radius of 10.
        if (lambda > 1) {
            const float k = std::sqrt(lambda);
            rx *= k;
            ry *= k;
        }
        const float num = rx * rx * ry * ry - rx * rx * y1p * y1p - ry * ry * x1p * x1p;
        const float den = rx * rx * y1p * y1p + ry * ry * x1p * x1p;
        // Rounding can push the numerator just below zero when the ellipse barely fits, as after
        // the scaling above; the clamp keeps the root from giving NaN.
        float coef = den > 0 ? std::sqrt(std::fmax(0.0f, num / den)) : 0;
        // Two ellipses pass through both end points, and the flags pick one by the sign. From (10,
        // 0) to (0, 10) with radius 10, large off and sweep on, coef stays 1 and the centre is (0,
        // 0).
        if (large == sweep) coef = -coef;
        const float cxp = coef * rx * y1p / ry, cyp = -coef * ry * x1p / rx;
        const float cx = cs * cxp - sn * cyp + (x1 + x) / 2, cy = sn * cxp + cs * cyp + (y1 + y) / 2;
        auto angle = [](float ux, float uy, float vx, float vy) {
            const float a = std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
            return a;
        };
        const float ux = (x1p - cxp) / rx, uy = (y1p - cyp) / ry, vx = (-x1p - cxp) / rx,
                    vy = (-y1p - cyp) / ry;
        const float theta = angle(1, 0, ux, uy);
        float delta = angle(ux, uy, vx, vy);
        // atan2 gives the shorter way round; the sweep flag fixes the direction, so a delta of the
        // wrong sign is replaced by the rest of the full turn.
        if (!sweep && delta > 0) delta -= 2 * kPi;
        if (sweep && delta < 0) delta += 2 * kPi;
        // The small allowance absorbs rounding: a half circle that comes out a hair over 2 quarter
        // turns still gives 2 pieces, not 3.
        const int pieces = std::max(1, static_cast<int>(std::ceil(std::fabs(delta) / (kPi / 2) - 0.001f)));
        const float step = delta / pieces;
        // The general form of kKappa, which it equals for a 90 degree step. A negative step makes
        // it negative, so the same formulas serve both directions.
        const float t = 4.0f / 3 * std::tan(step / 4);
        float a0 = theta;
        for (int i = 0; i < pieces; ++i) {
            const float a1 = a0 + step;
            const float c0 = std::cos(a0), s0 = std::sin(a0), c1 = std::cos(a1), s1 = std::sin(a1);
            auto pt = [&](float px, float py, float& ox, float& oy) {
                ox = cs * rx * px - sn * ry * py + cx;
                oy = sn * rx * px + cs * ry * py + cy;
            };
            float p1x, p1y, p2x, p2y, ex, ey;
            pt(c0 - t * s0, s0 + t * c0, p1x, p1y);
            pt(c1 + t * s1, s1 - t * c1, p2x, p2y);
            // The last piece ends on the requested point itself rather than a computed one, so
            // rounding does not shift the commands that follow or the test in closePath().
            if (i == pieces - 1) {
                ex = x;
                ey = y;
            } else {
                pt(c1, s1, ex, ey);
            }
            cubicTo(p1x, p1y, p2x, p2y, ex, ey);
            a0 = a1;
        }
    }

    void pathData(const char* s)
    {
        char cmd = 0;
        // Last control point in absolute coordinates. It is meaningful only together with lastCmd:
        // S uses it after C or S, T after Q or T, and otherwise both start from the current point.
        float lastCx = 0, lastCy = 0;  // reflected control point for S/T
        char lastCmd = 0;
        while (true) {
            s = skipSpace(s);
            if (!*s || m_points > svg::kMaxPoints) break;
            if (std::isalpha(static_cast<unsigned char>(*s))) {
                cmd = *s++;
            } else if (!cmd) {
                break;  // numbers before any command
            }
            const bool rel = std::islower(static_cast<unsigned char>(cmd));
            // Relative coordinates are offsets from the point where the command starts, so all
            // pairs of one curve use the same origin.
            const float ox = rel ? m_cx : 0, oy = rel ? m_cy : 0;
            float v[7];
            auto need = [&](int n) {
                for (int i = 0; i < n; ++i)
                    if (!readNumber(s, v[i])) return false;
                return true;
            };
            const char up = static_cast<char>(std::toupper(static_cast<unsigned char>(cmd)));
            bool ok = true;
            switch (up) {
                case 'M':
                    if ((ok = need(2))) {
                        moveTo(ox + v[0], oy + v[1]);
                        // In "M0 0 10 0 10 10" the second and third pairs therefore draw lines.
                        cmd = rel ? 'l' : 'L';  // further pairs are lines
                    }
                    break;
                case 'L':
                    if ((ok = need(2))) lineTo(ox + v[0], oy + v[1]);
                    break;
                case 'H':
                    if ((ok = need(1))) lineTo(ox + v[0], m_cy);
                    break;
                case 'V':
                    if ((ok = need(1))) lineTo(m_cx, oy + v[0]);
                    break;
                case 'C':
                    if ((ok = need(6))) {
                        cubicTo(ox + v[0], oy + v[1], ox + v[2], oy + v[3], ox + v[4], oy + v[5]);
                        lastCx = ox + v[2];
                        lastCy = oy + v[3];
                    }
                    break;
                case 'S':
                    if ((ok = need(4))) {
                        float c1x = m_cx, c1y = m_cy;
                        if (lastCmd == 'C' || lastCmd == 'S') {
                            // Mirrors the previous control point in the current point to keep the
                            // joint smooth: control (5, 10) and current point (10, 10) give (15,
                            // 10).
                            c1x = 2 * m_cx - lastCx;
                            c1y = 2 * m_cy - lastCy;
                        }
                        cubicTo(c1x, c1y, ox + v[0], oy + v[1], ox + v[2], oy + v[3]);
                        lastCx = ox + v[0];
                        lastCy = oy + v[1];
                    }
                    break;
                case 'Q':
                    if ((ok = need(4))) {
                        quadTo(ox + v[0], oy + v[1], ox + v[2], oy + v[3]);
                        lastCx = ox + v[0];
                        lastCy = oy + v[1];
                    }
                    break;
                case 'T':
                    if ((ok = need(2))) {
                        float qx = m_cx, qy = m_cy;
                        if (lastCmd == 'Q' || lastCmd == 'T') {
                            qx = 2 * m_cx - lastCx;
                            qy = 2 * m_cy - lastCy;
                        }
                        quadTo(qx, qy, ox + v[0], oy + v[1]);
                        // The mirrored point is stored, not one from the text, so a chain of T
                        // commands goes on mirroring. After "Q5 10 10 0" a T uses (15, -10).
                        lastCx = qx;
                        lastCy = qy;
                    }
                    break;
                case 'A': {
                    bool large = false, sweep = false;
                    ok = readNumber(s, v[0]) && readNumber(s, v[1]) && readNumber(s, v[2]) &&
                         readFlag(s, large) && readFlag(s, sweep) && readNumber(s, v[3]) &&
                         readNumber(s, v[4]);
                    if (ok) arcTo(v[0], v[1], v[2], large, sweep, ox + v[3], oy + v[4]);
                    break;
                }
                case 'Z':
                    closePath();
                    lastCmd = 'Z';
                    // Z takes no numbers, so one that follows it finds no command and ends the
                    // data. It also means that each pass of the loop consumes something.
                    cmd = 0;
                    continue;
                default:
                    ok = false;
                    break;
            }
            if (!ok) break;  // a broken command ends the data, as the grammar's error rule says
            lastCmd = up == 'M' ? 'L' : up;
        }
        // Whatever was drawn before the end or an error is kept as an open path.
        endPath(false);
    }
};

NSVGimage* parseDocument(const pugi::xml_document& doc, const char* units, float dpi)
{
    Reader reader(units, dpi);
    return reader.read(doc);
}

}  // namespace

// Null for null input, for text that is not well-formed XML and for a document whose root is not
// "svg". The input has to end with a zero byte.
NSVGimage* nsvgParse(char* input, const char* units, float dpi)
{
    if (!input) return nullptr;
    pugi::xml_document doc;
    if (!doc.load_string(input)) return nullptr;
    return parseDocument(doc, units, dpi);
}

NSVGimage* nsvgParseFromFile(const char* filename, const char* units, float dpi)
{
    if (!filename) return nullptr;
    FILE* f = std::fopen(filename, "rb");
    if (!f) return nullptr;
    std::string text;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        text.append(buf, n);
        // Checked after each block, so an oversized file is given up early instead of being read
        // whole.
        if (static_cast<long>(text.size()) > svg::kMaxFileBytes) {
            std::fclose(f);
            return nullptr;
        }
    }
    std::fclose(f);
    return nsvgParse(text.data(), units, dpi);
}

// Frees the image with all its shapes and paths; null is accepted. The point arrays came from
// malloc and go to free, while the nodes came from new. Each next pointer is read before its node
// is deleted.
void nsvgDelete(NSVGimage* image)
{
    if (!image) return;
    NSVGshape* shape = image->shapes;
    while (shape) {
        NSVGpath* path = shape->paths;
        while (path) {
            NSVGpath* next = path->next;
            std::free(path->pts);
            delete path;
            path = next;
        }
        NSVGshape* next = shape->next;
        delete shape;
        shape = next;
    }
    delete image;
}
