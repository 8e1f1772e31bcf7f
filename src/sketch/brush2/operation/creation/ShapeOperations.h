#pragma once

#include <memory>
#include <string>

#include "brush2/BrushGeometry.h"
#include "brush2/operation/creation/StrokeOperations.h"
#include "icore/Event.h"

namespace Brush2 {

class ImageShape;

// A rectangle spanned by two corners; its first run makes it the only selected shape.
class DrawRectOperation : public ShapeCreationOperation {
public:
    DrawRectOperation(BrushContext* context, Point p1, Point p2);
    void reExec() override;
    bool undoable() override { return true; }
    virtual std::shared_ptr<Shape> createShape(BrushContext* context, Point p1, Point p2);

private:
    bool m_firstRunDone = false;
};

// A drag rectangle the host places; its first run may add it to the selection.
class DrawDragRectOperation : public ShapeCreationOperation {
public:
    DrawDragRectOperation(BrushContext* context, Point p1, Point p2, float degrees, bool selected,
                          bool enableSelect, bool enableRotate, bool enableResize);
    void reExec() override;
    bool undoable() override { return true; }

private:
    bool m_firstRunDone = false;
    bool m_selectOnFirstRun;
};

// An SVG shape from a shape folder or from an SVG text; empty when it cannot be read.
class DrawSvgOperation : public ShapeCreationOperation {
public:
    struct Folder {
        std::string path;
    };
    DrawSvgOperation(BrushContext* context, Point at, const Folder& folder);
    DrawSvgOperation(BrushContext* context, Point at, const std::string& svgText);
    void exec() override;
    bool undoable() override { return true; }
};

// An empty text box at a point.
class DrawTextOperation : public ShapeCreationOperation {
public:
    DrawTextOperation(BrushContext* context, Point at, unsigned short zIndex, int layer, bool wordWrap);
    void exec() override;
    void unExec() override;
    bool undoable() override { return true; }
};

// A picture (undoable) or a page background (not recorded).
class DrawImageOperation : public ShapeCreationOperation {
public:
    DrawImageOperation(BrushContext* context, Point p1, Point p2, const char* shapeId, int zIndex, bool background,
                       int layer, const std::string& url, bool upload, bool localFiles);
    bool undoable() override { return !m_background; }

private:
    bool m_background;
};

// Gives an image a new address; never recorded.
class UpdateImageOperation : public Operation {
public:
    UpdateImageOperation(BrushContext* context, std::shared_ptr<ImageShape> shape, std::string url)
        : Operation(context), m_shape(std::move(shape)), m_url(std::move(url))
    {
    }
    void reExec() override;
    void unExec() override {}

private:
    std::shared_ptr<ImageShape> m_shape;
    std::string m_url;
};

// One picture of a page's mask layer; never recorded, only the mask tool takes it back.
class DrawImageMaskLayerOperation : public ShapeCreationOperation {
public:
    DrawImageMaskLayerOperation(BrushContext* context, Point start, Point end, int zIndex, Shape2dInfo& info,
                                bool first);
    void reExec() override;
    void unExec() override;
};

}  // namespace Brush2
