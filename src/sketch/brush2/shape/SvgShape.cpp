/*
 * Turns parsed SVG data into a tree of cubic lines whose points are divided down to the parent's
 * unit square, so one matrix places and sizes the whole drawing. ShapeParser decides where the
 * data may come from; its parseShape has to run before parseLua, which hangs scripted anchors on
 * the shape made by the first call and returns quietly when there is none. The direct children use
 * the parent's m_matrix, so a copied or loaded shape hands it out again through shareMatrix, and
 * the destructor takes it back. Hit tests walk the same tree down to the lines.
 */
#include "brush2/shape/SvgShape.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "BrushShape.pb.h"
#include "brush2/BrushContext.h"
#include "brush2/Scene.h"
#include "brush2/io/BrushFileManager.h"
#include "brush2/shape/ShapeGroup.h"
#include "brush2/shape/SvgLineShape.h"
#include "brush2/shape/addins/svg/SvgReader.h"
#include "brush2/shape/anchor/LuaAnchor.h"
#include "icore/BrushLog.h"

namespace Brush2 {

SvgShape::SvgShape(BrushContext* context) : Shape2D(context)
{
    m_shapeType = SHAPE_SVG;
    m_metaType = -1;
    Scene* scene = context ? context->getScene() : nullptr;
    if (scene) m_zIndex = scene->getZOrderManager()->requestLevel(effects::LEVEL_BRUSH);
    if (BrushProperty* p = context ? context->getProperty() : nullptr) {
        // The update calls take non-const references, so they are given local copies and not the
        // property's own members.
        HandleValue<float> w = p->svgWidth;
        HandleValue<unsigned int> c = p->svgColor;
        updateWidth(w);
        updateColor(c);
    }
}

SvgShape::SvgShape(const SvgShape& other, BrushContext* context, bool flag) : Shape2D(other, context, flag)
{
    // Children that came with the base copy must follow this object's matrix, or moving the copy
    // would not move them.
    shareMatrix();
}

SvgShape::~SvgShape()
{
    Shape2D::destory();
    destroyAnchors();
    // Children are held by shared pointers and may outlive this shape, so they are detached from
    // its matrix.
    for (auto& child : m_children)
        if (child) child->setMatrix(nullptr);
}

std::shared_ptr<Shape> SvgShape::clone(BrushContext* context, bool flag)
{
    auto copy = std::make_shared<SvgShape>(*this, context, flag);
    // Done here and not in the copy constructor, where no shared pointer owns the new shape yet.
    copy->adoptChildren();
    return copy;
}

void SvgShape::shareMatrix()
{
    // Reaches the direct children only; toLineShape sets the matrix on the lines inside a group
    // while it builds them.
    for (auto& child : m_children)
        if (child) child->setMatrix(m_matrix);
}

void SvgShape::move(float dx, float dy)
{
    // The matrix is changed in place, so children sharing it move along without being touched.
    m_matrix->preTranslate(dx, dy);
}

bool SvgShape::serialize(BrushProto::Shape& out)
{
    return Shape2D::serialize(out);
}

bool SvgShape::deserialize(const BrushProto::Shape& in)
{
    Shape2D::deserialize(in);
    // Has to follow the base read, which restores the state that the children and then the anchors
    // are lined up with.
    shareMatrix();
    updateAnchors();
    return true;
}

void SvgShape::portFromSvgImage(NSVGimage* image)
{
    if (!image) return;
    // Each axis has its own divisor: with a width of 200 and an extent of 1, x = 50 lands at 0.25.
    // Width and height must be above zero, which parseShape checks before it calls this.
    const float sx = image->width / m_unitExtent, sy = image->height / m_unitExtent;
    for (NSVGshape* shape = image->shapes; shape; shape = shape->next)
        addShape(toLineShape(shape, sx, sy), false);
}

std::shared_ptr<Shape> SvgShape::toLineShape(NSVGshape* shape, float sx, float sy)
{
    int z = -1, layer = 1;
    BrushGlobalProperty* global = globalProperty();
    Scene* scene = m_context ? m_context->getScene() : nullptr;
    // For the background layer one z index is requested per SVG shape and shared by all its paths;
    // otherwise z stays -1.
    if (global && global->shape2dInBgLayer) {
        layer = 0;
        if (scene) z = scene->getZOrderManager()->requestLevel(effects::LEVEL_BACKGROUND);
    }
    std::vector<std::shared_ptr<Shape>> lines;
    for (NSVGpath* path = shape ? shape->paths : nullptr; path; path = path->next) {
        // A path without points has no pts[0] to start from.
        if (path->npts < 1) continue;
        LinePoint first;
        first.point = Point(path->pts[0] / sx, path->pts[1] / sy);
        // Each path becomes a line of its own, so even its first point is marked as an SVG cubic
        // point and not as a sub-path start.
        first.pointType = 3;
        auto line = std::make_shared<SvgLineShape>(m_context);
        line->init(z, m_width, m_color, layer);
        line->setMatrix(getMatrix());
        line->moveTo(first);
        // The points are one start followed by groups of three: two control points and an end.
        // With npts = 7, i takes 1 and 4, and the last group reads points 4, 5 and 6.
        for (int i = 1; i < path->npts - 1; i += 3) {
            const float* p = &path->pts[i * 2];
            LinePoint lp;
            lp.cp1 = Point(p[0] / sx, p[1] / sy);
            lp.cp2 = Point(p[2] / sx, p[3] / sy);
            lp.point = Point(p[4] / sx, p[5] / sy);
            lp.pointType = 3;
            line->moveTo(lp);
        }
        if (path->closed) line->close();
        // A drawing of many small paths would otherwise hold room for 1024 points in each.
        line->fitPoints();
        lines.push_back(line);
    }
    auto group = std::make_shared<ShapeGroup>(m_context);
    group->init(lines);
    group->setMatrix(getMatrix());
    return group;
}

void SvgShape::onCustomAnchorChanged(Shape* shape, Anchor* anchor, const char*)
{
    if (!anchor) return;
    const Point c = anchor->getCenterPoint();
    BrushLog::d("LuaCallback", "onCustomAnchorChanged called, anchor=(%f, %f)", c.x, c.y);
    // Only a LuaAnchor carries a script; a change of another kind of anchor is just logged.
    if (auto* lua = dynamic_cast<LuaAnchor*>(anchor)) lua->invokeLuaCallback(shape);
}

bool SvgShape::pathHitTest(const PointF* points, int count)
{
    // The shape must already be owned by a shared pointer, since shared_from_this throws
    // otherwise.
    return pathHitTest(points, count, std::static_pointer_cast<Shape>(shared_from_this()));
}

bool SvgShape::pathHitTest(const PointF* points, int count, const std::shared_ptr<Shape>& shape)
{
    if (!shape) return false;
    if (shape->getShapeType() == SHAPE_SVG_LINE)
        return static_cast<SvgLineShape*>(shape.get())->pathHitTest(points, count);
    // Goes depth first and stops at the first line hit; childless children that are not SVG lines
    // are passed over.
    for (auto& child : shape->getChildShapes()) {
        if (!child) continue;
        if (child->getShapeType() == SHAPE_SVG_LINE || child->getChildCount() > 0)
            if (pathHitTest(points, count, child)) return true;
    }
    return false;
}

// Parser

ShapeParser::ShapeParser(BrushContext* context, std::string& folder) : m_context(context)
{
    const std::string inside = libraryFolder(folder);
    if (inside.empty()) {
        // A folder a tool event names from elsewhere on this disk: its scripts never run.
        BrushLog::w("ShapeParser", "ShapeParser folder outside the shape library refused: %s",
                    folder.c_str());
        m_refused = true;
        return;
    }
    m_svgPath = inside + "/shape.svg";
    m_extensionPath = inside + "/extension.xml";
}

// Keeps the pointer and not a copy, so the text must stay alive until parseShape has read it. Null
// counts as empty text, and parseLua does nothing because no extension path is set.
ShapeParser::ShapeParser(BrushContext* context, const char* svgText)
    : m_svgText(svgText ? svgText : ""), m_context(context)
{
}

namespace {
std::string canonical(const std::string& path)
{
    // realpath resolves links and ".." and allocates the result, which must be freed; a path that
    // does not exist gives "".
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return "";
    std::string out = real;
    std::free(real);
    return out;
}

bool within(const std::string& path, const std::string& folder)
{
    // The slash test keeps "/a/shape2/x" from passing as part of "/a/shape", and the folder itself
    // does not count as within.
    return !path.empty() && !folder.empty() && path.size() > folder.size() &&
           path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

// The number a value begins with, or 0, with the file's decimal point whatever the user's locale
// writes (pugixml's as_float follows the locale).
float leadingNumber(const char* text)
{
    while (*text && std::isspace(static_cast<unsigned char>(*text))) ++text;
    if (*text == '+') ++text;
    float v = 0;
    // Reading stops at the first character that does not fit, so "2500px" gives 2500. The finite
    // test is needed because from_chars also accepts "inf" and "nan".
    if (std::from_chars(text, text + std::strlen(text), v).ec != std::errc() || !std::isfinite(v)) return 0;
    return v;
}
}  // namespace

std::string ShapeParser::libraryFolder(const std::string& folder)
{
    const std::string root = BrushFileManager::getInstance()->getResourceRoot();
    if (root.empty() || folder.empty()) return "";
    const std::string library = canonical(root + "shape");
    std::string candidate = folder;
    // A relative folder starts at the resource root, so it has to name "shape/" itself. No
    // separator is added, so the root is expected to end in a slash.
    if (candidate.front() != '/') candidate = root + candidate;
    const std::string real = canonical(candidate);
    return within(real, library) ? real : "";
}

ShapeParser& ShapeParser::parseShape(Point p)
{
    // A refused folder leaves m_svgPath empty, which below would mean SVG text, so the flag has to
    // be tested first.
    if (m_refused) return *this;
    NSVGimage* image = nullptr;
    if (!m_svgPath.empty()) {
        // The file itself may be a link out of the library.
        const std::string real = canonical(m_svgPath);
        // The 10 characters cut off are "/shape.svg"; the folder is checked again at the time of
        // reading.
        if (within(real, libraryFolder(m_svgPath.substr(0, m_svgPath.size() - 10))))
            image = nsvgParseFromFile(real.c_str(), "px", 96);
    } else {
        // nsvgParse writes into its input, so it works on a copy.
        std::string copy = m_svgText;
        image = nsvgParse(copy.data(), "px", 96);
    }
    if (!image) {
        BrushLog::e("", "ShapeParser::parseShape Could not open SVG image.\n");
        return *this;
    }
    // Written as !(x > 0) so that NaN is turned down too; these sizes become divisors in
    // portFromSvgImage.
    if (!(image->width > 0) || !(image->height > 0) || !std::isfinite(image->width) ||
        !std::isfinite(image->height)) {
        BrushLog::e("ShapeParser", "ShapeParser::parseShape drawing without a size");
        nsvgDelete(image);
        return *this;
    }
    m_shape = std::make_shared<SvgShape>(m_context);
    // The box runs from p to one unit beyond it, (3, 4) to (4, 5) for p = (3, 4), whatever the
    // drawing's proportions.
    m_shape->moveAnchorTo(ANCHOR_BOTTOM_RIGHT, Point(p.x + 1.0f, p.y + 1.0f));
    m_shape->moveAnchorTo(ANCHOR_TOP_LEFT, p);
    m_shape->portFromSvgImage(image);
    m_shape->initAnchors();
    nsvgDelete(image);
    return *this;
}

ShapeParser& ShapeParser::parseLua()
{
    if (m_extensionPath.empty() || !m_shape) return *this;
    const std::string real = canonical(m_extensionPath);
    if (!within(real, libraryFolder(m_extensionPath.substr(0, m_extensionPath.size() - 14)))) return *this;
    pugi::xml_document doc;
    if (!doc.load_file(real.c_str(), pugi::parse_default, pugi::encoding_auto)) return *this;
    pugi::xml_node anchors = doc.child("extension").child("anchors");
    int type = ANCHOR_CUSTOM;
    for (pugi::xml_node node : anchors.children()) {
        if (node.type() == pugi::node_comment || node.type() == pugi::node_pi ||
            node.type() == pugi::node_declaration)
            continue;
        // Positions are written in ten-thousandths, so 5000 means 0.5; a missing attribute reads
        // as 0.
        const float x = leadingNumber(node.attribute("x").value()) / 10000,
                    y = leadingNumber(node.attribute("y").value()) / 10000;
        const std::string script = node.child("callback").text().get();
        // Anchor types count up from ANCHOR_CUSTOM in file order, so reordering the nodes
        // renumbers the anchors.
        m_shape->addAnchor(new LuaAnchor(m_context, m_shape.get(), type++, Point(x, y), script,
                                         SvgShape::onCustomAnchorChanged));
    }
    return *this;
}

}  // namespace Brush2
