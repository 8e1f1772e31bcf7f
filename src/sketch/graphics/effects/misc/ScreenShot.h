#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "graphics/effects/misc/IScreenShot.h"
#include "graphics/engine/gfx/PickColor.h"

namespace gfx {
class World;
}

// Saves a rectangle of a layer as a PNG: the pixels are read back and copied on the render
// thread, encoded and written on the input/output worker. The two counters are shared with
// the worker, and read-back handlers hold only a weak reference to them, so the object may go
// while captures are still pending: a handler that finds it gone does nothing, and a save
// already posted still finishes.
class ScreenShot : public IScreenShot {
public:
    struct SavePngDesc {
        std::string path;
        uint32_t width = 0;
        uint32_t height = 0;
        uint32_t stride = 0;
        bool flip = false;
        uint8_t* data = nullptr;  // not owned by the record
    };

    explicit ScreenShot(gfx::World* world);
    ~ScreenShot() override;

    bool isBusy() override;
    bool isPickColoring() override;
    bool isSaving() override;
    void captureScreen(std::string path, int32_t x, int32_t y, int32_t width, int32_t height, gfx::LayerType layer,
                       int32_t level, std::function<void(bool, std::string)> callback) override;
    // Reads rows x columns paths, not a fixed nine.
    int32_t mergePng(std::string* paths, int32_t rows, int32_t columns, const char* outPath, int32_t level) override;

    static void doSavePng(const SavePngDesc& desc, CompressionLevel level,
                          const std::function<void(bool, std::string)>& callback);

private:
    struct Counters {
        std::atomic<int32_t> saving{0};
        std::atomic<int32_t> capture{0};
    };
    // Shared by the copies of one read-back handler: answers the capture as failed when the
    // handler goes without having been called.
    struct Pending {
        Pending(std::weak_ptr<Counters> weak, std::function<void(bool, std::string)> callback)
            : weak(std::move(weak)), callback(std::move(callback)) {}
        ~Pending();
        std::weak_ptr<Counters> weak;
        std::function<void(bool, std::string)> callback;
        bool answered = false;
    };
    void doCaptureScreen(const std::string& path, int32_t x, int32_t y, int32_t width, int32_t height,
                         gfx::LayerType layer, CompressionLevel level,
                         const std::function<void(bool, std::string)>& callback);
    static void onPixels(const std::shared_ptr<Counters>& counters, const gfx::PickColorResult& result,
                         const std::string& path, int32_t width, int32_t height, CompressionLevel level,
                         const std::function<void(bool, std::string)>& callback);

    gfx::World* m_world;
    std::shared_ptr<Counters> m_counters;
};
