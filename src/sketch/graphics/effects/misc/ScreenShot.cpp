/*
 * Turns a read-back of a layer rectangle into a PNG in two hops. captureScreen asks the world for
 * pixels, then onPixels copies them into a heap buffer and posts a task, which encodes the copy
 * through doSavePng and frees it. The capture and saving counters are each raised before their hop
 * is handed over and lowered when it ends or is refused, and the busy queries just read them.
 * mergePng stands apart: it runs in the caller's thread and touches neither the counters nor the
 * world.
 */
#include "graphics/effects/misc/ScreenShot.h"

#include <cstdlib>
#include <cstring>
#include <exception>
#include <vector>

#include "graphics/engine/gfx/World.h"
#include "graphics/engine/util/Png.h"
#include "icore/AssetIO.h"
#include "icore/BrushLog.h"

namespace {
constexpr const char* kTag = "ScreenShot";
}

ScreenShot::ScreenShot(gfx::World* world) : m_world(world), m_counters(std::make_shared<Counters>()) {}

ScreenShot::~ScreenShot() = default;

bool ScreenShot::isPickColoring() { return m_counters->capture.load() != 0; }

bool ScreenShot::isSaving() { return m_counters->saving.load() != 0; }

bool ScreenShot::isBusy() { return isPickColoring() || isSaving(); }

void ScreenShot::captureScreen(std::string path, int32_t x, int32_t y, int32_t width, int32_t height,
                               gfx::LayerType layer, int32_t level, std::function<void(bool, std::string)> callback)
{
    // The level is cast without a range check, so a number outside the four named ones reaches
    // writePng as it is.
    doCaptureScreen(path, x, y, width, height, layer, static_cast<CompressionLevel>(level), callback);
}

void ScreenShot::doCaptureScreen(const std::string& path, int32_t x, int32_t y, int32_t width, int32_t height,
                                 gfx::LayerType layer, CompressionLevel level,
                                 const std::function<void(bool, std::string)>& callback)
{
    Brush2::BrushLog::w(kTag, "screenshot pickColorCallback start");
    m_counters->capture.fetch_add(1);
    std::weak_ptr<Counters> weak = m_counters;
    // The handler may be copied along with its std::function; the shared record makes the drop
    // check in ~Pending run once, when the last copy goes.
    auto pending = std::make_shared<Pending>(weak, callback);
    m_world->shotscreen(
        x, y, width, height,
        [weak, pending, path, width, height, level, callback](gfx::PickColorResult result) {
            // Set before the lock, so a handler that was called but found the counters gone is not
            // reported as dropped.
            pending->answered = true;
            if (std::shared_ptr<Counters> counters = weak.lock())
                onPixels(counters, result, path, width, height, level, callback);
        },
        layer);
}

ScreenShot::Pending::~Pending()
{
    // A read-back dropped unanswered (the window unbound first) would keep the capture counted
    // for good: the view would wait on isBusy for ever and the caller never hear back.
    if (answered) return;
    std::shared_ptr<Counters> counters = weak.lock();
    if (!counters) return;
    counters->capture.fetch_sub(1);
    Brush2::BrushLog::e(kTag, "screenshot read-back dropped");
    // A destructor is noexcept by default: an exception leaving the callback here would end the
    // process.
    try {
        if (callback) callback(false, "pick color dropped");
    } catch (const std::exception& ex) {
        Brush2::BrushLog::e(kTag, "screenshot callback threw: %s", ex.what());
    }
}

void ScreenShot::onPixels(const std::shared_ptr<Counters>& counters, const gfx::PickColorResult& result,
                          const std::string& path, int32_t width, int32_t height, CompressionLevel level,
                          const std::function<void(bool, std::string)>& callback)
{
    Brush2::BrushLog::w(kTag, "screenshot pickColorCallback end");
    // Lowered before the checks, so the early returns below need not settle the capture
    // themselves.
    counters->capture.fetch_sub(1);
    if (result.status != 0 || !result.pixels) {
        if (callback) callback(false, "pick color failure");
        return;
    }
    // The rectangle asked for is what was read; the copy is sized by what arrived.
    const size_t rowBytes = static_cast<size_t>(result.getRowBytes());
    const size_t rows = static_cast<size_t>(result.getRowCount());
    // Zero rows or zero bytes a row skip malloc and end in the same failure answer as a failed
    // allocation.
    auto* buffer = static_cast<uint8_t*>(rowBytes && rows ? std::malloc(rowBytes * rows) : nullptr);
    if (!buffer) {
        if (callback) callback(false, "pick color failure malloc error");
        return;
    }
    // The task runs after this handler and does not capture the result, so it needs its own copy.
    // Rows are fetched one by one and packed at a stride of rowBytes.
    for (size_t r = 0; r < rows; ++r) std::memcpy(buffer + r * rowBytes, result.getRowBase(static_cast<int>(r)), rowBytes);
    if (result.width != width || result.height != height)
        Brush2::BrushLog::w(kTag, "read back %dx%d for %dx%d", result.width, result.height, width, height);
    SavePngDesc desc;
    desc.path = path;
    desc.width = static_cast<uint32_t>(result.width);
    desc.height = static_cast<uint32_t>(result.height);
    desc.stride = static_cast<uint32_t>(rowBytes);
    desc.flip = true;
    desc.data = buffer;
    // Raised before the post: the worker could finish the task first and bring the count to -1.
    counters->saving.fetch_add(1);
    // Found and handed over under one lock: the shutdown may delete the worker between the two.
    const bool posted = asset::post([counters, desc, level, callback] {
        Brush2::BrushLog::w(kTag, "screenshot save file");
        doSavePng(desc, level, callback);
        // The buffer is freed here if the task ran and below if the post was refused, never in
        // both places.
        std::free(desc.data);
        // Lowered after doSavePng has called back, so isSaving still answers true inside the
        // callback.
        counters->saving.fetch_sub(1);
    });
    // Without a worker the task is dropped: the view would wait on isBusy for ever.
    if (!posted) {
        counters->saving.fetch_sub(1);
        Brush2::BrushLog::e(kTag, "no io worker, %s not saved", path.c_str());
        std::free(buffer);
        if (callback) callback(false, "no io worker");
    }
}

void ScreenShot::doSavePng(const SavePngDesc& desc, CompressionLevel level,
                           const std::function<void(bool, std::string)>& callback)
{
    Brush2::BrushLog::w(kTag, "start write png file");
    const int code = util::writePng(desc.path, desc.width, desc.height, desc.stride, desc.data, desc.flip,
                                    static_cast<util::CompressionLevel>(level));
    Brush2::BrushLog::w(kTag, "end write png file, result code:%d", code);
    if (callback) callback(code == 0, desc.path);
}

int32_t ScreenShot::mergePng(std::string* paths, int32_t rows, int32_t columns, const char* outPath, int32_t level)
{
    if (!paths || !outPath || rows <= 0 || columns <= 0) return util::PngEmpty;
    // Widened before multiplying: 50000 by 50000 tiles would overflow a 32-bit product. The
    // caller's array must hold that many paths.
    std::vector<util::PngElement> tiles(static_cast<size_t>(rows) * static_cast<size_t>(columns));
    for (size_t i = 0; i < tiles.size(); ++i) tiles[i].path = paths[i];
    return util::mergePng(tiles.data(), rows, columns, outPath, static_cast<util::CompressionLevel>(level));
}
