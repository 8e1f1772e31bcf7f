/*
 * Turns requests for layer pixels into read-backs and hands the results to callbacks. pickColor
 * joins requests into batches on m_pending, update gives each batch a buffer and moves it to
 * m_waiting, and endFrame answers it once its ready frame has come. The batch owns the memory the
 * kit writes into, so it must live until it is answered or cancelled.
 */
#include <algorithm>
#include <new>

#include "graphics/engine/gfx/Layer.h"
#include "graphics/engine/gfx/RenderSystem.h"
#include "graphics/engine/gfx/World.h"
#include "graphics/rkit/rkit.h"
#include "icore/BrushLog.h"

namespace gfx {

bool PickColorSystem::s_failNextBuffer = false;

PickColorSystem::~PickColorSystem()
{
    cancel();
}

void PickColorSystem::answer(Batch& batch, int status)
{
    const int bw = batch.maxX - batch.minX, bh = batch.maxY - batch.minY;
    for (Request& r : batch.requests) {
        PickColorResult result;
        result.status = status;
        result.width = r.width;
        result.height = r.height;
        if (status == 0) {
            result.pixels = batch.buffer.data();
            result.bufferWidth = bw;
            result.bufferHeight = bh;
            // In a batch spanning x 10 to 60 and y 10 to 50, a request at x 30, y 20, 10 high gets
            // xOffset 20 and yOffset 50 - 30 = 20.
            result.xOffset = r.x - batch.minX;
            // Rows come lowest first: a request's first row lies above the batch's bottom by the
            // rows below it.
            result.yOffset = batch.maxY - (r.y + r.height);
        }
        if (r.callback) r.callback(result);
    }
}

void PickColorSystem::pickColor(World* world, int x, int y, int width, int height, PickColorCallback callback,
                                int layerType, bool shot)
{
    Layer* layer = world ? world->getLayerFromType(static_cast<LayerType>(layerType)) : nullptr;
    const geom::SizeI frame = layer ? layer->getFrameSize() : geom::SizeI{};
    // Subtracting from the frame size keeps a huge width or height from overflowing, as x + width
    // could.
    if (!layer || x < 0 || y < 0 || width < 1 || height < 1 || width > frame.width - x ||
        height > frame.height - y) {
        PickColorResult rejected;
        rejected.status = 1;
        if (callback) callback(rejected);
        return;
    }
    const uint16_t fb = layer->getFrameBuffer().idx;
    Batch* last = m_pending.empty() ? nullptr : m_pending.back();
    // Only the newest batch may be joined, which keeps requests in order: layers A, B, A make
    // three batches.
    if (!last || shot || last->shot || last->frameBuffer != fb) {
        last = new Batch();
        last->requests.reserve(8);
        m_pending.push_back(last);
    }
    last->frameBuffer = fb;
    last->shot = shot;
    last->minX = std::min(last->minX, x);
    last->minY = std::min(last->minY, y);
    last->maxX = std::max(last->maxX, x + width);
    last->maxY = std::max(last->maxY, y + height);
    last->requests.push_back({x, y, width, height, std::move(callback)});
    // This issues the batches pending before the screenshot too, in their order.
    if (shot && !m_holdShots) update();
}

bool PickColorSystem::reads(const Layer* layer) const
{
    if (!layer) return false;
    const rkit::FrameBufferHandle fb = layer->getFrameBuffer();
    for (const Batch* b : m_pending)
        if (b->frameBuffer == fb.idx) return true;
    return rkit::readBackPending(fb);
}

void PickColorSystem::update()
{
    std::vector<Batch*> issue;
    // Swapped out first, because a refused batch calls back below and that callback may add new
    // requests to m_pending.
    issue.swap(m_pending);
    for (Batch* b : issue) {
        if (b->requests.empty()) {
            delete b;
            continue;
        }
        const int w = b->maxX - b->minX, h = b->maxY - b->minY;
        bool ok = !s_failNextBuffer;
        s_failNextBuffer = false;
        if (ok) {
            try {
                b->buffer.assign(static_cast<size_t>(w) * h * 4, 0);
            } catch (const std::bad_alloc&) {
                ok = false;
            }
        }
        if (ok) {
            const rkit::FrameBufferHandle handle{b->frameBuffer};
            b->readyFrame = b->shot ? rkit::requestScreenShot(handle, b->minX, b->minY, w, h, b->buffer.data())
                                    : rkit::requestPickColor(handle, b->minX, b->minY, w, h, b->buffer.data());
            // A ready frame of 0 means the kit did not take the read-back.
            ok = b->readyFrame != 0;
        }
        if (!ok) {
            Brush2::BrushLog::e("Engine", "read-back of %d x %d refused", w, h);
            answer(*b, 1);
            delete b;
            continue;
        }
        m_waiting.push_back(b);
    }
}

void PickColorSystem::endFrame(uint32_t frameNumber)
{
    // Only the front is tested, so a batch that is ready early still waits for those before it.
    while (!m_waiting.empty() && m_waiting.front()->readyFrame <= frameNumber) {
        Batch* b = m_waiting.front();
        // Off the queue before its callbacks run, so a cancel from inside one does not delete it a
        // second time.
        m_waiting.pop_front();
        answer(*b, 0);
        delete b;
    }
}

void PickColorSystem::cancel()
{
    for (Batch* b : m_waiting) {
        // The kit must forget this memory before the delete frees it; pending batches have no
        // buffer yet.
        if (!b->buffer.empty()) rkit::cancelReadBacks(b->buffer.data(), b->buffer.data() + b->buffer.size());
        delete b;
    }
    m_waiting.clear();
    for (Batch* b : m_pending) delete b;
    m_pending.clear();
}

}  // namespace gfx
