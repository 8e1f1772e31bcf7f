#pragma once

#include <string>

#include "brush2/shape/LineShape.h"
#include "common/VirtualWidthAlgorithm.h"

namespace Brush2 {

class BrushView;

// The pen: every point has its own width, tapering towards the end while the stroke is drawn.
class PenLineShape : public LineShape {
public:
    explicit PenLineShape(BrushContext* context);
    PenLineShape(const PenLineShape& other, BrushContext* context, bool copyPoints);

    std::shared_ptr<Shape> clone(BrushContext* context, bool copyPoints) override;
    bool serialize(BrushProto::Shape& out) override;
    bool deserialize(const BrushProto::Shape& in) override;
    void updateWidth(HandleValue<float>& width) override;
    void onDraw() override;
    void up(PointF p) override;
    void resetPoint() override;
    void setPointsWidth(std::vector<float>& widths) override;
    std::vector<float>* getPointsWidth() override { return &m_pointsWidth; }
    bool addPoint(const PointF& p) override;
    float getPointWidth(int index, bool inView) override;
    void doCalculateWidth();
    bool getCalcPointWidth() const { return m_calcPointWidth; }

private:
    std::vector<float> m_pointsWidth;
    bool m_calcPointWidth = true;
    utils::VirtualWidthAlgorithm::Segment m_widthSegment{};
    float m_restoringWidth = -1;
};

// A straight segment of two points: the start and the current end.
class StraightLineShape : public LineShape {
public:
    explicit StraightLineShape(BrushContext* context);
    StraightLineShape(const StraightLineShape& other, BrushContext* context, bool copyPoints)
        : LineShape(other, context, copyPoints)
    {
    }
    std::shared_ptr<Shape> clone(BrushContext* context, bool copyPoints) override;
    bool serialize(BrushProto::Shape& out) override;
    bool deserialize(const BrushProto::Shape& in) override;
    void onDraw() override;
    bool moveTo(PointF p) override;
    void up(PointF p) override;
    bool addPoint(const PointF& p) override;
    // Ends the line where it stands, as a release there would (a drag that left for another page).
    void finish();
};

// A stroke drawn with a repeating texture, which can close itself into a loop (the lasso).
class DottedLineShape : public LineShape {
public:
    explicit DottedLineShape(BrushContext* context);
    DottedLineShape(const DottedLineShape& other, BrushContext* context, bool copyPoints);
    ~DottedLineShape() override;

    std::shared_ptr<Shape> clone(BrushContext* context, bool copyPoints) override;
    bool serializable() const override { return m_isSerializable; }
    void onDraw() override;
    bool addPoint(const PointF& p) override;
    virtual void init(int zIndex, HandleValue<float> width, HandleValue<unsigned int> colour, int layer,
                      bool selectable);
    using LineShape::init;
    void setEnableEndToEnd(bool on) { m_endToEnd = on; }
    void setSerializable(bool on) { m_isSerializable = on; }

private:
    bool m_isSerializable = true;
    std::string m_texturePath = "texture\\dotted.png";
    bool m_closingAdded = false;
    bool m_endToEnd = false;
    int m_sceneId = 0;
    BrushView* m_brushView = nullptr;

    void attachTexture(BrushContext* context);
};

// A free line made by the fill tool; it keeps the free line's kind.
class FillLineShape : public LineShape {
public:
    FillLineShape(BrushContext* context, PointF) : LineShape(context) {}
    int getCompositeOperation() const override { return 0; }
};

}  // namespace Brush2
