#pragma once

#include <string>

#include "brush2/shape/ImageShape.h"
#include "icore/Event.h"

namespace Brush2 {

// The page background picture: never selected, erased or cleared; written as background.
class BackgroundImageShape : public ImageShape {
public:
    explicit BackgroundImageShape(BrushContext* context);
    BackgroundImageShape(const BackgroundImageShape& other, BrushContext* context, bool flag)
        : ImageShape(other, context, flag)
    {
    }
    std::shared_ptr<Shape> clone(BrushContext* context, bool flag) override;
    bool selectable() const override { return false; }
    bool serialize(BrushProto::Shape& out) override;
    bool getEnableEraser() const override { return false; }
};

// A picture laid over a region of a page, chosen by name among the built-in mask pictures or
// in the user's mask folder; stretched or tiled. Never hit, selected or cleared.
class ImageMaskLayerShape : public RectShape {
public:
    explicit ImageMaskLayerShape(BrushContext* context);
    // A copied page's layer: the same picture settings, its textures held for the new page.
    ImageMaskLayerShape(const ImageMaskLayerShape& other, BrushContext* context, bool flag);
    ~ImageMaskLayerShape() override;
    std::shared_ptr<Shape> clone(BrushContext* context, bool flag) override;

    void beforeDraw() override;
    bool hitTest(float, float) override { return false; }
    void initAnchors() override {}
    bool serialize(BrushProto::Shape& out) override;
    bool deserialize(const BrushProto::Shape& in) override;
    void destory() override;
    void rebuild() override;
    void setVisible(bool visible) override;
    void onDraw() override;
    virtual void init(Point start, Point end, int zIndex, float rotation, bool reportShown);

    void setImage(std::string path, std::string name, int alignType, bool userDefined, float baseWidth,
                  float baseHeight);
    void updateImage();
    std::string getImageName() const { return m_name; }
    const std::string& getImagePath() const { return m_imagePath; }
    int getShowState() const { return m_showState; }
    void loadTex();
    void unloadTex();
    effects::IGraphicsShape2d* getGraphicsShape2d();

private:
    // Kind and flags, and the default picture registered for the context's page.
    void attach(BrushContext* context);

    std::string m_path;
    std::string m_name;
    std::string m_defaultTexPath = "texture\\default_mask_layer.png";
    int m_alignType = IMAGE_ALIGN_STRETCH;
    bool m_userDefined = false;
    float m_baseWidth = 0, m_baseHeight = 0;
    int m_showState = 0;
    std::string m_imagePath;
    int m_texMissCount = 1;
    bool m_imageUpdated = false;
    int m_sceneId = 0;
    effects::IGraphicsShape2d* m_graphics = nullptr;
    bool m_texLoaded = false;
    BrushView* m_view = nullptr;
};

}  // namespace Brush2
