/*
 * Exports a page as a PNG by queueing capture requests and serving them from the render loop.
 * savePng queues either one request or, for content that doesn't fit the view, up to nine tiles of
 * a 3x3 grid. hookRenderOffscreen takes one request at a time, aims the camera, draws the page and
 * starts the capture. The callback of the last tile merges the files into the final picture.
 * failCaptures answers whatever is still queued with a failure.
 */
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

#include <unistd.h>

#include "brush2/BrushView.h"
#include "brush2/Scene.h"
#include "brush2/biz/ResourceCacheManager.h"
#include "brush2/io/BrushFileManager.h"
#include "brush2/render/RenderThread.h"
#include "common/HitTest.h"
#include "graphics/effects/misc/IScreenShot.h"
#include "icore/BrushLog.h"

namespace Brush2 {

namespace {
const char* kTag = "BrushView";
// Upper limit for a tile's full path. savePng checks it before it creates the folder, so a refused
// export leaves nothing on disk.
constexpr size_t kMaxTileName = 259;

// The tiles of one export, in a folder of their own: every client of the user shares the temporary
// folder, and fixed tile names there let two exports join each other's tiles. The folder goes with
// its files once the last request, capture or merge of the export lets go of it.
class TileFolder {
public:
    // mkdtemp replaces the X characters in place, so afterwards pattern holds the real folder
    // name. No separator is added after temp, so temp must end with a slash for the folder to lie
    // inside it. Returns null if the folder can't be made.
    static std::shared_ptr<TileFolder> make(const std::string& temp)
    {
        std::string pattern = temp + kPattern;
        if (!::mkdtemp(pattern.data())) return nullptr;
        return std::shared_ptr<TileFolder>(new TileFolder(pattern + "/"));
    }
    ~TileFolder()
    {
        // Tries all nine names, since removing one that was never written does no harm. The files
        // must go first because rmdir only removes an empty folder.
        for (int i = 1; i <= 9; ++i) std::remove(tile(i).c_str());
        ::rmdir(m_dir.c_str());
    }
    std::string tile(int cell) const { return m_dir + tileName(cell); }
    // The longest tile name of a folder made in temp.
    static size_t longestName(const std::string& temp)
    {
        // sizeof counts the pattern's terminating zero, and that extra one stands for the "/".
        // With a temp of 20 characters this is 20 + 11 + 11 = 42.
        return temp.size() + sizeof kPattern + tileName(9).size();  // the pattern, "/" and the tile
    }

private:
    static constexpr char kPattern[] = "png_XXXXXX";
    static std::string tileName(int cell) { return "brush_" + std::to_string(cell) + ".png"; }
    explicit TileFolder(std::string dir) : m_dir(std::move(dir)) {}
    std::string m_dir;
};
}  // namespace

// Once a request is queued, its outcome arrives later through the callback. A request that can't
// be queued is answered with false before this returns. The callback may be empty, so each use
// tests it first.
void BrushView::savePng(int pageNo, int type, std::string path, int width, int height,
                        std::function<void(bool, std::string)> callback)
{
    BrushLog::w(kTag, "BrushView::savePng pageNo = %d screenshotType = %d path = %s", pageNo, type,
                path.c_str());
    std::lock_guard lock(m_mutex);
    Scene* page = getPage(pageNo);
    if (!page) {
        if (callback) callback(false, "can't find page");
        return;
    }
    if (!m_screenShot) {
        // Nothing could ever capture the request: say so now instead of never.
        BrushLog::e(kTag, "BrushView::savePng no screenshot object");
        if (callback) callback(false, path);
        return;
    }
    // An unbound world draws no frame that would take the request (the engine went down, or no
    // window holds the view): it would wait for one until the view goes.
    if (gfx::IWorld* world = getWorld(); world && !world->isBind()) {
        BrushLog::e(kTag, "BrushView::savePng the world is not bound");
        if (callback) callback(false, path);
        return;
    }
    // Types other than 2 need a single capture. Type 1 has level 1; the rest get level 1 only when
    // the requested size equals the view's. On a 1280x720 view, a 1280x720 request gets 1 and a
    // 640x360 request gets 0.
    if (type != 2) {
        const int level = type == 1 ? 1
                                    : (static_cast<float>(width) == m_viewWidth &&
                                               static_cast<float>(height) == m_viewHeight
                                           ? 1
                                           : 0);
        m_offScreenBeans.push_back({page->getSceneId(), path, 0, 0, width, height, level, type, callback, 0});
        return;
    }
    // The screen bounds are converted to canvas coordinates, because the grid below is laid out on
    // the canvas.
    Region bounds;
    page->getScreenBounds(bounds);
    float x0, y0, x1, y1;
    page->getCanvas()->viewToCanvas(bounds.p1.x, bounds.p1.y, &x0, &y0);
    page->getCanvas()->viewToCanvas(bounds.p2.x, bounds.p2.y, &x1, &y1);
    const RectF content{x0, y0, x1 - x0, y1 - y0};
    // Content smaller than the view both ways needs no tiles. It is queued as type 1 at view size,
    // which cameraScale centres on the picture.
    if (content.width < m_viewWidth && content.height < m_viewHeight) {
        m_offScreenBeans.push_back({page->getSceneId(), path, 0, 0, static_cast<int>(m_viewWidth),
                                    static_cast<int>(m_viewHeight), 1, 1, callback, 0});
        return;
    }
    const float W = m_viewWidth, H = m_viewHeight;
    struct Tile {
        int cell, x, y, width, height;
    };
    std::vector<Tile> tiles;
    // Cells are numbered 1 to 9 row by row, and cell 5 has its corner at the canvas origin. Each
    // tile keeps the part of the content inside its cell, with x and y relative to the cell. With
    // W = 1000 and H = 800, content at (-200, 100) sized 1500x500 gives cells 4, 5 and 6 with
    // widths 200, 1000 and 300, and x offsets 800, 0 and 0.
    for (int i = 1; i <= 9; ++i) {
        const int r = (i - 1) / 3, c = (i - 1) % 3;
        const RectF cell{(c - 1) * W, (r - 1) * H, W, H};
        if (!HitTest::RectCollisionWithoutEdge(content, cell)) continue;
        const float left = std::max(content.x, cell.x), top = std::max(content.y, cell.y);
        const float right = std::min(cell.x + W, content.x + content.width);
        const float bottom = std::min(cell.y + H, content.y + content.height);
        const int tw = static_cast<int>(right - left), th = static_cast<int>(bottom - top);
        // An overlap thinner than one pixel is cut to zero and would be an empty capture.
        if (tw <= 0 || th <= 0) continue;
        tiles.push_back({i, static_cast<int>(left - cell.x), static_cast<int>(top - cell.y), tw, th});
    }
    if (tiles.empty()) {
        if (callback) callback(false, path);
        BrushLog::e(kTag, "BrushView::savePng error1");
        return;
    }
    const std::string& temp = BrushFileManager::getInstance()->getTempDir();
    if (TileFolder::longestName(temp) > kMaxTileName) {
        BrushLog::e(kTag, "BrushView::savePng error1");
        if (callback) callback(false, path);
        return;
    }
    std::shared_ptr<TileFolder> folder = TileFolder::make(temp);
    if (!folder) {
        BrushLog::e(kTag, "BrushView::savePng no tile folder in %s", temp.c_str());
        if (callback) callback(false, path);
        return;
    }
    // Indexed by cell - 1. Cells without content keep an empty name, which the merge skips.
    std::vector<std::string> names(9);
    // A tile that failed leaves its file missing: the merge would join what is there and report
    // the page as saved.
    auto tileFailed = std::make_shared<std::atomic<bool>>(false);
    // Each tile callback holds the folder, so it can't be deleted while a capture is still due to
    // write into it.
    for (const Tile& t : tiles) {
        names[t.cell - 1] = folder->tile(t.cell);
        m_offScreenBeans.push_back({page->getSceneId(), names[t.cell - 1], t.x, t.y, t.width, t.height, 1, 2,
                                    [tileFailed, folder](bool ok, std::string text) {
                                        if (ok) return;
                                        *tileFailed = true;
                                        BrushLog::e(kTag, "BrushView::savePng error errorCode = %s",
                                                    text.c_str());
                                    },
                                    t.cell});
    }
    // Runs on the io thread: it reaches the screenshot object through the slot, never the view's
    // pointer, since the view may replace the object meanwhile.
    std::shared_ptr<ScreenShotSlot> slot = m_screenShotSlot;
    // hookRenderOffscreen takes requests from the front, so the last one queued is the one that
    // can start the merge. Its own callback is replaced here; an earlier tile's failure reaches it
    // through tileFailed.
    m_offScreenBeans.back().callback = [slot, callback, path, names, tileFailed, folder](bool ok,
                                                                                         std::string text) {
        if (!ok || *tileFailed) {
            BrushLog::e(kTag, "BrushView::savePng %s not merged: a tile failed", path.c_str());
            if (callback) callback(false, ok ? path : text);
            return;
        }
        BrushLog::w(kTag, "mergePng start");
        std::vector<std::string> files;
        int firstRowCount = 0;
        for (int k = 0; k < 3; ++k) {
            int inRow = 0;
            for (int l = 0; l < 3; ++l) {
                const std::string& n = names[k * 3 + l];
                BrushLog::w(kTag, "pngElement[%d][%d].path = %s", k, l, n.c_str());
                if (n.empty()) continue;
                files.push_back(n);
                ++inRow;
            }
            // The first row that has tiles sets the column count. The tiles form a full rectangle,
            // so every other used row has as many. Cells 2, 3, 5 and 6 give 4 files, 2 columns and
            // 2 rows.
            if (firstRowCount == 0) firstRowCount = inRow;
        }
        const int columns = firstRowCount > 0 ? firstRowCount : 1;
        const int rows = static_cast<int>(files.size()) / columns;
        // Stays -1 when the slot holds no screenshot object, so that case is reported as a failure
        // too.
        int code = -1;
        if (std::shared_ptr<IScreenShot> shot = slot->get())
            code = shot->mergePng(files.data(), rows, columns, path.c_str(), 1);
        if (code != 0) BrushLog::e(kTag, "mergePng error code = %d", code);
        BrushLog::w(kTag, "mergePng end");
        if (callback) callback(code == 0, text);
    };
}

// Takes the whole queue under the lock but runs the callbacks after releasing it, so a callback
// that calls savePng doesn't meet a mutex this thread still holds.
void BrushView::failCaptures()
{
    std::vector<OffScreenBean> owed;
    {
        std::lock_guard lock(m_mutex);
        owed = std::exchange(m_offScreenBeans, {});
    }
    for (OffScreenBean& bean : owed)
        if (bean.callback) bean.callback(false, bean.path);
}

// Returns false when there was nothing to capture, and true when a request was handled or the
// screenshot object is still busy. One capture at most is started per call.
bool BrushView::hookRenderOffscreen()
{
    if (m_offScreenBeans.empty()) return false;
    gfx::IWorld* world = getWorld();
    if (m_screenShot && m_screenShot->isBusy()) {
        // The request stays queued; asking for another frame gives it a new try.
        if (world) world->updateFrame();
        return true;
    }
    // Copied before the erase, which would invalidate a reference to the front element.
    OffScreenBean bean = m_offScreenBeans.front();
    m_offScreenBeans.erase(m_offScreenBeans.begin());
    Scene* page = nullptr;
    for (Scene* p : m_pages)
        if (p->getSceneId() == bean.sceneId) page = p;
    // The page may have been removed since the request was queued. Its callback gets a failure and
    // the next request is tried; each round drops one, so the recursion ends.
    if (!page) {
        if (bean.callback) bean.callback(false, bean.path);
        return hookRenderOffscreen();
    }
    const int vw = static_cast<int>(m_viewWidth), vh = static_cast<int>(m_viewHeight);
    // A tile is drawn on a layer the size of the whole view, and captureScreen then cuts out the
    // tile's rectangle. Other types get a layer of exactly the requested size.
    if (bean.screenshotType == 2) {
        if (world) {
            world->requestOffscreenLayerSize(vw, vh);
            world->setOffscreenLayerProject(0, 0, vw, vh);
            world->setRenderTarget(gfx::SCREEN_OFFSCREEN);
        }
        cameraShowScreenByIdx(page, bean.screenshotType, bean.tileIndex);
    } else {
        if (world) {
            world->requestOffscreenLayerSize(bean.width, bean.height);
            world->setOffscreenLayerProject(0, 0, bean.width, bean.height);
            world->setRenderTarget(gfx::SCREEN_OFFSCREEN);
        }
        cameraScale(page, bean.screenshotType, static_cast<float>(bean.width),
                    static_cast<float>(bean.height));
    }
    BrushLog::w("", "BrushView::hookRenderOffscreen screenshot start  level = %d sceneId = %d", bean.level,
                bean.sceneId);
    auto callback = bean.callback;
    // Waking the render thread after the answer lets it come back for requests still in the queue.
    auto wrapped = [callback](bool ok, std::string text) {
        if (callback) callback(ok, text);
        RenderThread::get()->wakeUp();
    };
    const bool current = page == m_curScene;
    // A page that isn't the current one is swapped in just for this draw. The visibility of both
    // is put back after the capture call.
    if (!current) {
        if (m_curScene) m_curScene->setVisible(false);
        page->setVisible(true);
        if (m_resourceCacheManager)
            m_resourceCacheManager->updateCachePageWithOffscreen(
                {m_bgPage->getSceneId(), page->getSceneId()});
    }
    page->draw(0);
    if (world) world->updateFrame();
    if (m_screenShot)
        m_screenShot->captureScreen(bean.path, bean.x, bean.y, bean.width, bean.height, gfx::LAYER_MAIN,
                                    bean.level, wrapped);
    if (!current) {
        if (m_curScene) m_curScene->setVisible(true);
        page->setVisible(false);
    }
    // The camera functions add to the current transform, so without this reset the next frame or
    // capture would start from this one's shift and scale.
    if (world && world->getMainCamera()) world->getMainCamera()->resetModel();
    return true;
}

// Moves the corner of cell i to the view's origin and cancels the canvas zoom. The numbering must
// match the grid in savePng. An index outside 1 to 9, or another type, leaves the camera as it is.
void BrushView::cameraShowScreenByIdx(Scene* page, int type, int i)
{
    if (type != 2 || i < 1 || i > 9) return;
    gfx::IWorld* world = getWorld();
    gfx::Camera* camera = world ? world->getMainCamera() : nullptr;
    if (!camera) return;
    BrushCanvas* canvas = page->getCanvas();
    const float W = canvas->getCanvasWidth(), H = canvas->getCanvasHeight();
    // Cell 6 with W = 1000 gives cx = 1000 and cy = 0. At a zoom of 2, s is 0.5, and if the view's
    // origin shows canvas x = 100, the shift is (100 - 1000) * k.
    const float cx = ((i - 1) % 3 - 1) * W, cy = ((i - 1) / 3 - 1) * H;
    const float s = 1 / canvas->getScaleX();
    float ox, oy;
    canvas->viewToCanvas(0, 0, &ox, &oy);
    // Converts canvas units to view units for the shift.
    const float k = canvas->getViewWidth() / W;
    camera->postTranslate((ox - cx) * k, (oy - cy) * k);
    camera->postScale(s, s, 0, 0);
}

// Fits a region into a W by H picture and centres it. Type 0 uses the whole view, other types the
// page's screen bounds. A region that already fits is only moved, never enlarged.
void BrushView::cameraScale(Scene* page, int type, float W, float H)
{
    gfx::IWorld* world = getWorld();
    gfx::Camera* camera = world ? world->getMainCamera() : nullptr;
    if (!camera) return;
    float x = 0, y = 0, w = m_viewWidth, h = m_viewHeight;
    if (type != 0) {
        Region b;
        page->getScreenBounds(b);
        x = b.p1.x;
        y = b.p1.y;
        w = b.p2.x - b.p1.x;
        h = b.p2.y - b.p1.y;
    }
    if (w > W || h > H) {
        // The smaller ratio keeps the proportions and makes both sides fit. The centring shift is
        // in units before scaling, hence W / s and H / s. A 2000x1000 region in a 500x500 picture
        // gives s = 0.25 and a vertical shift of (2000 - 1000) / 2 = 500, which is 125 pixels in
        // the result.
        const float s = std::min(W / w, H / h);
        camera->postTranslate(-x, -y);
        camera->postScale(s, s, x, y);
        camera->postTranslate((W / s - w) / 2, (H / s - h) / 2);
    } else {
        camera->translate(W / 2 - (x + w / 2), H / 2 - (y + h / 2));
    }
}

}  // namespace Brush2
