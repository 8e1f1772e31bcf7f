#pragma once

#include <cstdint>

#include "graphics/world/Geometry.h"

namespace gfx {
struct TextMarker;
}

namespace gfx {

// A texture the world holds; opaque to the view.
class Tex2d;

enum ScreenType : int { SCREEN_WINDOW = 0, SCREEN_OFFSCREEN = 1 };
enum LayerType : int { LAYER_BACK = 0, LAYER_FRONT = 1, LAYER_MAIN = 2 };

// The world's main camera: scissor and model transform of what is drawn next.
class Camera {
public:
    virtual ~Camera() = default;
    virtual void setScissor(float left, float top, float right, float bottom) = 0;
    virtual void resetScissor() = 0;
    virtual void translate(float x, float y) = 0;
    // Set, not added to: the turn (degrees) and the scale about a view point replace the last.
    virtual void rotate(float degrees, float px, float py) = 0;
    virtual void scale(float sx, float sy, float px, float py) = 0;
    virtual void postTranslate(float dx, float dy) = 0;
    virtual void postScale(float sx, float sy, float px, float py) = 0;
    virtual void resetModel() = 0;
};

// The graphics world of one view, made with its effects factory. Slot order is fixed.
class IWorld {
public:
    virtual ~IWorld() = default;
    virtual Camera* getMainCamera() = 0;
    virtual void updateFrame() = 0;
    virtual void requestOffscreenLayerSize(int width, int height) = 0;
    virtual void setOffscreenLayerProject(int x, int y, int width, int height) = 0;
    virtual void setRenderTarget(ScreenType target) = 0;
    virtual void setBackgroundColor(uint32_t rgba) = 0;
    virtual void setShowFPS(bool show) = 0;
    virtual bool isBind() = 0;
    virtual void unbindWindow() = 0;
    virtual Tex2d* loadTex(const char* path, int widthLimit, int heightLimit, int flags) = 0;
    virtual Tex2d* getTex(const char* path) = 0;
    virtual void unload(const char* path) = 0;
    // Lays the text out with `desc` (its maximum width and line records) and answers the laid-out
    // width and height, truncated; the line breaks are left in `desc`.
    virtual geom::SizeI metricsTextSize(const TextMarker* marker, TextLineLayoutDesc& desc) = 0;
};

}  // namespace gfx
