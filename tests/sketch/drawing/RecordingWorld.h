/*
 * Stands in for the graphics world, so a test can see which camera calls a view makes without
 * drawing. The builder hands the world to the view, the world hands out its camera, and the camera
 * notes the name of each recorded call together with the resulting state.
 */
#pragma once

#include <string>
#include <vector>

#include "../fakes/RecordingGraphics.h"

namespace test {

// A world whose camera keeps the calls made on it; draws nothing.
class RecordingCamera : public gfx::Camera {
public:
    std::vector<std::string> calls;
    float tx = 0, ty = 0, zoom = 1, angle = 0, px = 0, py = 0;
    void setScissor(float, float, float, float) override {}
    void resetScissor() override {}
    void translate(float x, float y) override
    {
        // Sets the position outright, while postTranslate below notes its name and leaves tx and
        // ty alone.
        tx = x;
        ty = y;
        calls.push_back("translate");
    }
    void rotate(float degrees, float x, float y) override
    {
        angle = degrees;
        px = x;
        py = y;
        calls.push_back("rotate");
    }
    void scale(float sx, float, float, float) override
    {
        // The horizontal factor stands for the zoom; the vertical one is not kept.
        zoom = sx;
        calls.push_back("scale");
    }
    void postTranslate(float, float) override { calls.push_back("postTranslate"); }
    void postScale(float sx, float, float, float) override
    {
        // Multiplies on top of the present zoom: scale by 2 and then postScale by 1.5 give 3.
        zoom *= sx;
        calls.push_back("postScale");
    }
    void resetModel() override
    {
        // The pivot px, py and the list of calls stay as they are, so the history survives a
        // reset.
        tx = ty = angle = 0;
        zoom = 1;
        calls.push_back("resetModel");
    }
};

class RecordingWorld : public gfx::IWorld {
public:
    RecordingCamera camera;
    // Points into the world itself, so the camera lives as long as the world.
    gfx::Camera* getMainCamera() override { return &camera; }
    void updateFrame() override {}
    void requestOffscreenLayerSize(int, int) override {}
    void setOffscreenLayerProject(int, int, int, int) override {}
    void setRenderTarget(gfx::ScreenType) override {}
    void setBackgroundColor(uint32_t) override {}
    void setShowFPS(bool) override {}
    bool isBind() override { return false; }
    void unbindWindow() override {}
    gfx::Tex2d* loadTex(const char*, int, int, int) override { return nullptr; }
    gfx::Tex2d* getTex(const char*) override { return nullptr; }
    void unload(const char*) override {}
    geom::SizeI metricsTextSize(const gfx::TextMarker*, TextLineLayoutDesc&) override { return {}; }
};

// Handed to a view, which deletes it; the world outlives it in the test.
class WorldBuilder : public NullGraphicsBuilder {
public:
    explicit WorldBuilder(RecordingWorld* world) : m_world(world) {}
    gfx::IWorld* getWorld() override { return m_world; }

private:
    // Not owned: deleting the builder leaves the world alone.
    RecordingWorld* m_world;
};

}  // namespace test
