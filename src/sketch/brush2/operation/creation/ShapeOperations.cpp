/*
 * Builds rectangles, SVG shapes, text boxes, pictures and mask pictures and puts them on the page
 * as operations. Each creation constructor makes its shape at once and keeps it in m_shape, so
 * undo and redo take away and return the same object rather than a new one. Rectangles and mask
 * pictures extend the base reExec, which adds and rebuilds the shape, while SVG and text shapes
 * override exec to become the sole selection on their first run. The image update makes no shape
 * and only changes the one it was given.
 */
#include "brush2/operation/creation/ShapeOperations.h"

#include "brush2/BrushContext.h"
#include "brush2/shape/DragShapes.h"
#include "brush2/shape/ImageShape.h"
#include "brush2/shape/PageImages.h"
#include "brush2/shape/RectShape.h"
#include "brush2/shape/SvgShape.h"
#include "brush2/shape/TextShape.h"

namespace Brush2 {

DrawRectOperation::DrawRectOperation(BrushContext* context, Point p1, Point p2) : ShapeCreationOperation(context)
{
    m_shape = createShape(context, p1, p2);
    if (m_shape) m_shape->initAnchors();
}

std::shared_ptr<Shape> DrawRectOperation::createShape(BrushContext* context, Point p1, Point p2)
{
    auto rect = std::make_shared<RectShape>(context);
    rect->init(p1, p2);
    return rect;
}

// The base adds and draws the shape on every run, but the selection is replaced on the first run
// alone. A redo therefore brings the rectangle back without clearing what has been selected in the
// meantime.
void DrawRectOperation::reExec()
{
    ShapeCreationOperation::reExec();
    if (m_firstRunDone) return;
    SelectionManager* selection = m_context->getSelectionManager();
    selection->clearSelection(true);
    selection->addSelectedShapes({m_shape});
    m_firstRunDone = true;
}

DrawDragRectOperation::DrawDragRectOperation(BrushContext* context, Point p1, Point p2, float degrees,
                                             bool selected, bool enableSelect, bool enableRotate, bool enableResize)
    : ShapeCreationOperation(context), m_selectOnFirstRun(selected)
{
    auto rect = std::make_shared<DragRectShape>(context);
    rect->init(p1, p2, degrees, enableSelect, enableRotate, enableResize);
    m_shape = rect;
}

void DrawDragRectOperation::reExec()
{
    ShapeCreationOperation::reExec();
    if (m_firstRunDone) return;
    // Adds to the current selection without clearing it first, unlike DrawRectOperation, so shapes
    // that were already selected are not dropped here.
    if (m_selectOnFirstRun) m_context->getSelectionManager()->addSelectedShapes({m_shape});
    m_firstRunDone = true;
}

// The Folder wrapper lets overload resolution tell a path from the SVG text taken by the other
// constructor; both would otherwise be plain strings.
DrawSvgOperation::DrawSvgOperation(BrushContext* context, Point at, const Folder& folder)
    : ShapeCreationOperation(context)
{
    std::string path = folder.path;
    ShapeParser parser(context, path);
    parser.parseShape(at).parseLua();
    m_shape = parser.getShape();
}

DrawSvgOperation::DrawSvgOperation(BrushContext* context, Point at, const std::string& svgText)
    : ShapeCreationOperation(context)
{
    ShapeParser parser(context, svgText.c_str());
    parser.parseShape(at).parseLua();
    m_shape = parser.getShape();
}

namespace {
// First run of the tools that open a new shape for editing: it alone is selected.
void showSelected(BrushContext* context, const std::shared_ptr<Shape>& shape)
{
    SelectionManager* selection = context->getSelectionManager();
    selection->clearSelection(true);
    // The selection has been cleared by now, so a null shape, as left by an SVG that gave none,
    // ends with nothing selected and nothing added.
    if (!shape) return;
    selection->addSelectedShapes({shape});
    context->addShape(shape, false);
}
}  // namespace

void DrawSvgOperation::exec()
{
    showSelected(m_context, m_shape);
}

DrawTextOperation::DrawTextOperation(BrushContext* context, Point at, unsigned short zIndex, int layer,
                                     bool wordWrap)
    : ShapeCreationOperation(context)
{
    auto text = std::make_shared<TextShape>(context);
    text->setZIndex(zIndex);
    text->setLayerType(layer);
    text->init(at);
    text->setWordWarp(wordWrap);
    text->initAnchors();
    m_shape = text;
}

void DrawTextOperation::exec()
{
    showSelected(m_context, m_shape);
}

// The text leaves the selection while it is still on the page; only then does the base remove it
// and release its effects.
void DrawTextOperation::unExec()
{
    if (m_shape)
        m_context->getSelectionManager()->unselectedShapes(m_shape, m_context->getContextId().c_str(), false);
    ShapeCreationOperation::unExec();
}

DrawImageOperation::DrawImageOperation(BrushContext* context, Point p1, Point p2, const char* shapeId, int zIndex,
                                       bool background, int layer, const std::string& url, bool upload,
                                       bool localFiles)
    : ShapeCreationOperation(context), m_background(background)
{
    // Declared as the base type so that both branches convert to one pointer type; the background
    // flag also decides whether the operation is undoable.
    std::shared_ptr<ImageShape> image =
        background ? std::make_shared<BackgroundImageShape>(context) : std::make_shared<ImageShape>(context);
    // A null id leaves the shape with the id it already has; a given id is in place before init
    // runs.
    if (shapeId) image->setShapeId(shapeId);
    image->init(p1, p2, zIndex, layer, url, upload, localFiles);
    image->initAnchors();
    m_shape = image;
}

// Sets the same address on each run. The former address is not kept, which is why unExec has
// nothing to put back.
void UpdateImageOperation::reExec()
{
    if (m_shape) m_shape->setImageURL(m_url, false);
}

DrawImageMaskLayerOperation::DrawImageMaskLayerOperation(BrushContext* context, Point start, Point end, int zIndex,
                                                         Shape2dInfo& info, bool first)
    : ShapeCreationOperation(context)
{
    auto mask = std::make_shared<ImageMaskLayerShape>(context);
    mask->init(start, end, zIndex, info.getDegrees(), first);
    mask->setImage(info.getPath(), info.getName(), info.getImageAlignType(), info.getUserDefined(),
                   info.getBaseWidth(), info.getBaseHeight());
    m_shape = mask;
}

void DrawImageMaskLayerOperation::reExec()
{
    ShapeCreationOperation::reExec();
    m_context->addShape(m_shape, false);
}

void DrawImageMaskLayerOperation::unExec()
{
    ShapeCreationOperation::unExec();
    m_context->removeShape(m_shape);
}

}  // namespace Brush2
