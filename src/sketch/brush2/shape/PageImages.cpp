/*
 * Provides two pictures that belong to a page: a background, which is an image shape with its own
 * type and record flag, and a mask layer, which draws a textured quad itself. The mask turns a
 * picture name into a path, has the view load that texture, and fills the quad in onDraw, with a
 * default texture standing in while the picture has none. Loads and unloads go to the view under
 * the scene id taken when the shape was made, and they have to stay paired. A requested report
 * that the mask is shown waits until a draw has passed.
 */
#include "brush2/shape/PageImages.h"

#include <cstdio>

#include "BrushShape.pb.h"
#include "brush2/BrushContext.h"
#include "brush2/BrushView.h"
#include "brush2/Scene.h"
#include "brush2/callback/BrushMaskLayerEventCallback.h"
#include "brush2/io/BrushFileManager.h"
#include "graphics/world/Tex2d.h"
#include "icore/BrushLog.h"

namespace Brush2 {

namespace {
const char* kMaskTag = "ImageMaskLayerShape";
}

BackgroundImageShape::BackgroundImageShape(BrushContext* context) : ImageShape(context)
{
    // This type also turns the eraser off, through getEnableEraser of ImageShape.
    setShapeType(SHAPE_BACKGROUND);
    setEnableClean(false);
}

std::shared_ptr<Shape> BackgroundImageShape::clone(BrushContext* context, bool flag)
{
    auto copy = std::make_shared<BackgroundImageShape>(*this, context, flag);
    // The address is set again on the finished copy, with upload off, so copying a page asks for
    // no new upload.
    copy->setImageURL(m_url, false);
    return copy;
}

bool BackgroundImageShape::serialize(BrushProto::Shape& out)
{
    ImageShape::serialize(out);
    // Set after the base has written its part, on the same extension, to mark the picture as a
    // background.
    out.MutableExtension(BrushProto::imageShape)->set_background(true);
    return true;
}

ImageMaskLayerShape::ImageMaskLayerShape(BrushContext* context) : RectShape(context)
{
    attach(context);
}

void ImageMaskLayerShape::attach(BrushContext* context)
{
    m_shapeType = SHAPE_MASK_LAYER;
    setEnableClean(false);
    m_enableSelect = false;
    // Scene id and view are kept because each later unload must name the same scene as its load.
    // With no scene, or a scene callback that is not a BrushView, m_view is null and no texture is
    // loaded or drawn.
    Scene* scene = context ? context->getScene() : nullptr;
    m_sceneId = scene ? scene->getSceneId() : 0;
    m_view = scene ? dynamic_cast<BrushView*>(scene->getSceneCallback()) : nullptr;
    // Loaded once for the life of the shape; the destructor holds the matching unload.
    if (m_view) m_view->load(m_sceneId, m_defaultTexPath, 0, 0, 0);
}

ImageMaskLayerShape::ImageMaskLayerShape(const ImageMaskLayerShape& other, BrushContext* context, bool flag)
    : RectShape(other, context, flag)
{
    // Has to come before setImage, which may rebuild and load the texture, and that needs m_view
    // and m_sceneId.
    attach(context);
    setImage(other.m_path, other.m_name, other.m_alignType, other.m_userDefined, other.m_baseWidth,
             other.m_baseHeight);
}

std::shared_ptr<Shape> ImageMaskLayerShape::clone(BrushContext* context, bool flag)
{
    return std::make_shared<ImageMaskLayerShape>(*this, context, flag);
}

ImageMaskLayerShape::~ImageMaskLayerShape()
{
    // The quad was given a texture pointer by onDraw, so it goes before the textures are unloaded.
    delete m_graphics;
    unloadTex();
    if (m_view) m_view->unload(m_sceneId, m_defaultTexPath);
}

void ImageMaskLayerShape::init(Point start, Point end, int zIndex, float rotation, bool reportShown)
{
    RectShape::init(start, end);
    setZIndex(zIndex);
    // 1 asks for one report, 0 for none; onDraw and beforeDraw carry it on from here.
    m_showState = reportShown ? 1 : 0;
    rotate(rotation);
}

void ImageMaskLayerShape::setImage(std::string path, std::string name, int alignType, bool userDefined,
                                   float baseWidth, float baseHeight)
{
    m_path = std::move(path);
    m_name = std::move(name);
    m_alignType = alignType;
    m_userDefined = userDefined;
    m_baseWidth = baseWidth;
    m_baseHeight = baseHeight;
    // With an empty name the fields change but the picture already resolved stays in place.
    if (!m_name.empty()) updateImage();
}

void ImageMaskLayerShape::updateImage()
{
    // Names come from peers: only plain file names, only in the two mask folders; with no
    // user folder set a user picture resolves to nothing.
    BrushFileManager* files = BrushFileManager::getInstance();
    const std::string candidate = files->maskLayerImagePath(m_name, m_userDefined);
    if (m_userDefined) {
        // The result goes into the log and nowhere else: the path is kept even if the file can't
        // be opened, and onDraw falls back on the default texture.
        bool exists = false;
        if (!candidate.empty())
            if (FILE* f = std::fopen(candidate.substr(5).c_str(), "r")) {
                exists = true;
                std::fclose(f);
            }
        BrushLog::w(kMaskTag, "ImageMaskLayerShape::updateImage sdcard path path = %s, exist = %s",
                    candidate.c_str(), exists ? "true" : "false");
    } else {
        BrushLog::w(kMaskTag, "ImageMaskLayerShape::updateImage assets path = %s", candidate.c_str());
    }
    m_imageUpdated = true;
    // unloadTex works on m_imagePath, so the old texture has to go before the new path is stored.
    if (!m_imagePath.empty()) unloadTex();
    m_imagePath = candidate;
    // A hidden or destroyed shape just remembers the path; setVisible(true) rebuilds and loads it
    // then.
    if (!getIsDestory() && getVisible()) rebuild();
}

void ImageMaskLayerShape::loadTex()
{
    if (m_imagePath.empty()) return;
    // rebuild and onDraw both come here; the flag keeps that to one load for each unload.
    if (!m_texLoaded && m_view)
        m_view->load(m_sceneId, m_imagePath, 1920, 1920, m_alignType == IMAGE_ALIGN_REPEAT ? 5 : 0);
    m_texLoaded = true;
}

void ImageMaskLayerShape::unloadTex()
{
    if (!m_imagePath.empty() && m_texLoaded && m_view) m_view->unload(m_sceneId, m_imagePath);
    m_texLoaded = false;
}

effects::IGraphicsShape2d* ImageMaskLayerShape::getGraphicsShape2d()
{
    // Made on first use and kept. It starts hidden, and onDraw shows it. Callers must expect null
    // while there is no builder.
    if (m_graphics) return m_graphics;
    effects::IBrushGraphicsBuilder* b = builder();
    if (!b) return nullptr;
    m_graphics = b->newGraphicsShape2d();
    if (m_graphics) {
        m_graphics->setColor(0);
        m_graphics->setVisible(false);
        m_graphics->setZOrder(getZIndex());
        m_graphics->setBlend(2);
        m_graphics->setType(5);
    }
    return m_graphics;
}

void ImageMaskLayerShape::setVisible(bool visible)
{
    Shape2D::setVisible(visible);
    if (m_graphics) m_graphics->setVisible(visible);
    // Needed because a picture changed while the shape was hidden has not been loaded yet.
    if (visible) rebuild();
}

void ImageMaskLayerShape::rebuild()
{
    Shape2D::rebuild();
    if (effects::IGraphicsShape2d* g = getGraphicsShape2d()) g->clear();
    loadTex();
}

void ImageMaskLayerShape::destory()
{
    Shape2D::destory();
    if (effects::IGraphicsShape2d* g = getGraphicsShape2d()) g->clear();
    // Only the picture goes here; the default texture stays loaded until the destructor.
    unloadTex();
}

void ImageMaskLayerShape::beforeDraw()
{
    // Reports once: init sets state 1, the next onDraw that does any work makes it 2, and the
    // beforeDraw after that calls back and sets 0. The state also ends at 0 when no callback is
    // registered, so one added later hears nothing of this showing.
    if (!m_imageUpdated || m_showState != 2) return;
    Scene* scene = m_context ? m_context->getScene() : nullptr;
    const int pageNo = m_view && scene ? m_view->getPageNo(scene) : 0;
    if (m_view && m_view->getMaskLayerCallback()) m_view->getMaskLayerCallback()->onShowMaskLayer(pageNo);
    m_showState = 0;
    BrushLog::e(kMaskTag, "ImageMaskLayerShape::beforeDraw file exist callback onShowMaskLayer pageNo = %d",
                pageNo);
}

void ImageMaskLayerShape::onDraw()
{
    if (!m_needsRebuild) return;
    // Cleared ahead of the early returns below, so a draw that finds no texture is followed by
    // another attempt only after a new rebuild request.
    m_needsRebuild = false;
    if (m_showState == 1) m_showState = 2;
    effects::IGraphicsShape2d* q = getGraphicsShape2d();
    if (!q) return;
    q->setVisible(true);
    if (!m_matrix) return;
    loadTex();
    gfx::Tex2d* tex = m_view ? m_view->getTex(m_sceneId, m_imagePath) : nullptr;
    if (!tex) {
        if (m_texMissCount == 1) {
            m_texMissCount = 2;
            BrushLog::e(kMaskTag, "ImageMaskLayerShape::onDraw tex2d == nullptr path:%s",
                        m_imagePath.c_str());
        }
        tex = m_view ? m_view->getTex(m_sceneId, m_defaultTexPath) : nullptr;
        if (!tex) return;
    }
    q->setBatchId(static_cast<unsigned short>(tex->id));
    q->setTex2d(tex);
    float uMax = 1.0f, vMax = 1.0f;
    // Coordinates above 1 repeat the picture: a base width of 1000 over a texture 250 wide gives
    // uMax 4, four copies side by side. Other alignments stretch one copy over the frame.
    if (m_alignType == IMAGE_ALIGN_REPEAT) {
        uMax = m_baseWidth / static_cast<float>(tex->width);
        vMax = m_baseHeight / static_cast<float>(tex->height);
    }
    // The frame is a unit square in local coordinates, so each pair serves both as the anchor and,
    // times uMax and vMax, as the texture coordinate.
    const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    q->clear();
    for (const auto& c : corners) {
        float x = 0, y = 0;
        toView(getAnchorPoint(c[0], c[1]), x, y);
        gfx::PosTexColorVertex v;
        v.init(x, y, c[0] * uMax, c[1] * vMax, 0xFFFFFFFFu);
        q->addVertex(v);
    }
    if (!m_pathEffects) {
        m_pathConfig.roundCap = false;
        m_pathConfig.capFringe = false;
        m_pathConfig.joinFringe = false;
        m_pathConfig.zOrder = 1010;
        if (effects::IBrushGraphicsBuilder* b = builder()) m_pathEffects = b->newPathEffects(m_pathConfig);
    } else {
        m_pathEffects->clear();
        m_pathEffects->line(-100, 0, -110, 0, 1.0f, 0xFF0000FFu);
    }
}

bool ImageMaskLayerShape::serialize(BrushProto::Shape& out)
{
    Shape2D::serialize(out);
    BrushProto::ImageMaskLayerShape* ext = out.MutableExtension(BrushProto::imageMaskLayerShape);
    // Path and name are written as they were given. The resolved m_imagePath is left out, so
    // whoever reads the record resolves the name against its own folders.
    ext->set_path(m_path);
    ext->set_name(m_name);
    ext->set_aligntype(m_alignType);
    ext->set_userdefined(m_userDefined);
    ext->set_basewidth(m_baseWidth);
    ext->set_baseheight(m_baseHeight);
    return true;
}

bool ImageMaskLayerShape::deserialize(const BrushProto::Shape& in)
{
    Shape2D::deserialize(in);
    if (in.HasExtension(BrushProto::imageMaskLayerShape)) {
        const auto& e = in.GetExtension(BrushProto::imageMaskLayerShape);
        // Going through setImage resolves the name again and replaces the loaded texture. A record
        // without this extension leaves the picture as it was.
        setImage(e.path(), e.name(), e.aligntype(), e.userdefined(), e.basewidth(), e.baseheight());
    }
    return true;
}

}  // namespace Brush2
