#include "brush2/shape/ImageShape.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>

#include "BrushShape.pb.h"
#include "brush2/BrushContext.h"
#include "brush2/BrushView.h"
#include "brush2/Scene.h"
#include "brush2/SceneManager.h"
#include "brush2/io/BrushFileManager.h"
#include "brush2/render/RenderThread.h"
#include "graphics/world/Tex2d.h"
#include "icore/BrushLog.h"
#include "icore/Event.h"

namespace Brush2 {

namespace {
const char* kTag = "ImageShape";

bool isRemoteFetchable(const std::string& url)
{
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

// A transfer's report may come after the board ended (the record outlives it while an upload
// runs): it goes to the render thread, where the posted work finds the view through its weak
// reference. Not locked here: the transfer's thread would then end a board let go meanwhile.
void postToRender(std::function<void()> fn)
{
    RenderThread::get()->post(std::move(fn));
}
}  // namespace

ImageShapePrivate::~ImageShapePrivate()
{
    // An io task may have registered a download after the shape went: the downloader must
    // not keep a pointer to this record.
    if (downloader && downloadTaskId != 0) downloader->cancel_download(downloadTaskId);
    delete graphics;
}

IDownloader* ImageShapePrivate::getDownloader() const
{
    Scene* scene = context ? context->getScene() : nullptr;
    SceneCallback* cb = scene ? scene->getSceneCallback() : nullptr;
    return cb ? cb->getDownloader() : downloader;
}

void ImageShapePrivate::init(ImageShape* owner, int z, int layer)
{
    Scene* scene = context ? context->getScene() : nullptr;
    view = scene ? dynamic_cast<BrushView*>(scene->getSceneCallback()) : nullptr;
    sceneId = scene ? scene->getSceneId() : 0;
    viewRef = view ? view->getWeakSelf() : std::weak_ptr<BrushView>();
    zIndex = z;
    layerType = layer;
    downloadTaskId = 0;
    downloader = scene && scene->getSceneCallback() ? scene->getSceneCallback()->getDownloader() : nullptr;
    shapeId = owner ? owner->getShapeId() : std::string();
    if (effects::IBrushGraphicsBuilder* b = scene ? scene->getGraphicsBuilder() : nullptr) {
        graphics = b->newGraphicsShape2d();
        if (graphics) {
            graphics->setVisible(false);
            graphics->setZOrder(z);
            graphics->setLayer(layer);
            graphics->setBlend(2);
            graphics->setType(5);
        }
    }
    uploadListener.onFail = [this](int code, const char* message) {
        BrushLog::w(kTag, "uploadlistener.onFail error_code = %d, error_msg = %s", code,
                    message ? message : "");
        releaseUpload();
    };
    uploadListener.onSuccess = [this](const char* remoteUrl) {
        // Called on the transfer's thread: the page and the view's history are the render
        // thread's, where the page is found again (it may be gone by then).
        if (view)
            postToRender([ref = viewRef, page = sceneId, shape = shapeId,
                          url = std::string(remoteUrl ? remoteUrl : "")] {
                // Not the board that now has the business id: the next meeting's is not this one.
                std::shared_ptr<BrushView> v = ref.lock();
                Scene* s = v ? v->getPageWithId(page) : nullptr;
                if (!s) return;
                ToolEvent event(TOOL_IMAGE_REPLACE, -1, -1, 0, 0, url.c_str(), shape.c_str());
                s->syncEvent(&event);
            });
        releaseUpload();
    };
    downloadListener.onFail = [](int code, const char* message) {
        BrushLog::e(kTag, "downListener.onFail error_code = %d, error_msg = %s", code,
                    message ? message : "");
    };
    downloadListener.onSuccess = [this](const char* path) {
        BrushLog::w(kTag, "downListener.onSuccess msg = %s", path ? path : "");
        std::weak_ptr<Shape> target = shape;  // never the plain pointer: the shape may be gone
        if (!view) return;
        postToRender([target, file = std::string(path ? path : "")] {
            if (auto s = std::dynamic_pointer_cast<ImageShape>(target.lock())) s->updateImage(file);
        });
    };
}

void ImageShapePrivate::releaseUpload()
{
    // Released on the render thread, after this record's call has returned.
    std::shared_ptr<ImageShapePrivate> keep = std::move(uploadKeepAlive);
    if (keep && view) postToRender([keep] {});
}

void ImageShapePrivate::destroy()
{
    // The downloader the request went to: the shape may outlive its page (a task still holds it).
    if (downloader && downloadTaskId != 0) downloader->cancel_download(downloadTaskId);
    downloadTaskId = 0;
    delete graphics;
    graphics = nullptr;
}

void ImageShapePrivate::doDownloader(IDownloader* d, const std::string& viewId, const std::string& url)
{
    if (!d) return;
    if (downloadTaskId != 0) d->cancel_download(downloadTaskId);
    const std::string name = url + ".png";
    const char* dir = d->get_download_dir(viewId.c_str());
    const std::string folder = dir ? dir : "";
    downloadTaskId =
        d->download(viewId.c_str(), url.c_str(), folder.c_str(), name.c_str(), &downloadListener);
}

ImageShape::ImageShape(BrushContext* context)
    : RectShape(context), m_priv(std::make_shared<ImageShapePrivate>(context))
{
    setEnableClean(true);
    setShapeType(SHAPE_IMAGE);
}

ImageShape::ImageShape(const ImageShape& other, BrushContext* context, bool flag)
    : RectShape(other, context, flag),
      m_imagePath(other.m_imagePath),
      m_priv(std::make_shared<ImageShapePrivate>(context)),
      m_localFiles(other.m_localFiles)
{
    m_priv->init(this, other.m_priv->zIndex, other.m_priv->layerType);
    loadTex();
}

ImageShape::~ImageShape()
{
    m_priv->destroy();
    unloadTex();
}

std::shared_ptr<Shape> ImageShape::clone(BrushContext* context, bool flag)
{
    auto copy = std::make_shared<ImageShape>(*this, context, flag);
    copy->setImageURL(m_url, false);
    return copy;
}

void ImageShape::init(Point start, Point end, int zIndex, int layer, std::string url, bool upload,
                      bool localFiles)
{
    RectShape::init(start, end);
    setZIndex(zIndex);
    m_texLoaded = false;
    m_localFiles = localFiles;
    m_priv->init(this, zIndex, layer);
    setImageURL(std::move(url), upload);
}

void ImageShape::setImageURL(std::string url, bool upload)
{
    m_url = std::move(url);
    m_priv->shapeId = m_shapeId;
    if (m_url.rfind("file://", 0) == 0) {
        m_downloadPending = false;
        const std::string path = m_url.substr(7);
        if (!m_localFiles) {
            // Someone else's picture naming a file of this machine: never opened, never uploaded.
            BrushLog::w(kTag, "ImageShape::setImageURL local file of a received picture refused");
            return;
        }
        setImageFile(path);
        if (upload) this->upload(path);
        return;
    }
    m_downloadPending = true;
    // The download is asked for in a drawing pass, and a pass draws only a shape marked for it:
    // an address that comes after the first pass (a peer's upload report) waited forever.
    m_needsRebuild = true;
}

void ImageShape::setImageFile(const std::string& path)
{
    if (path.empty()) return;
    // Non-blocking open: a FIFO or a device must not stop the render thread.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        BrushLog::e(kTag, "fopen failure, error code:%d:%s path:%s", err, std::strerror(err), path.c_str());
        return;
    }
    struct stat st {};
    const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxLocalFileBytes;
    ::close(fd);
    if (!ok) {
        BrushLog::e(kTag, "ImageShape::setImageFile not a regular file of at most %lld bytes: %s",
                    kMaxLocalFileBytes, path.c_str());
        return;
    }
    updateImage(BrushFileManager::getInstance()->createSdcardFilePath(path));
}

void ImageShape::updateImage(const std::string& path)
{
    BrushLog::w(kTag, "ImageShape::updateImage = %s", path.c_str());
    if (!m_imagePath.empty() && m_imagePath != path) unloadTex();
    m_imagePath = path;
    if (!getIsDestory() && getVisible()) rebuild();
}

void ImageShape::loadTex()
{
    if (m_imagePath.empty()) return;
    if (!m_texLoaded && m_priv->view) m_priv->view->load(m_priv->sceneId, m_imagePath, 0, 0, 0);
    m_texLoaded = true;
}

void ImageShape::unloadTex()
{
    if (!m_imagePath.empty() && m_texLoaded && m_priv->view)
        m_priv->view->unload(m_priv->sceneId, m_imagePath);
    m_texLoaded = false;
}

void ImageShape::download(const std::string& url)
{
    m_downloadPending = false;
    if (url.empty() || !m_priv->getDownloader() || !m_priv->view) return;
    if (!isRemoteFetchable(url)) {
        BrushLog::w(kTag, "ImageShape::download only http(s) addresses are fetched");
        return;
    }
    m_priv->shape = weak_from_this();
    std::weak_ptr<ImageShapePrivate> weak = m_priv;
    const std::string viewId = m_priv->view->getUuid();
    // The downloader is looked up here, on the page's thread: the page (and the context the
    // lookup walks) may be deleted before the io task runs.
    IDownloader* d = m_priv->downloader = m_priv->getDownloader();
    m_priv->view->postIo([weak, d, url, viewId] {
        if (auto priv = weak.lock()) priv->doDownloader(d, viewId, url);
    });
}

void ImageShape::upload(const std::string& path)
{
    IDownloader* downloader = m_priv->getDownloader();
    if (!downloader || !m_priv->view) return;
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string viewId = m_priv->view->getUuid();
    std::weak_ptr<ImageShapePrivate> weak = m_priv;
    // Looked up on this thread, as for a download.
    m_priv->view->postIo([weak, d = downloader, path, name, viewId] {
        auto priv = weak.lock();
        if (!priv) return;
        priv->uploadKeepAlive = priv;
        // No transfer started (0): no report will come, nothing to keep alive for.
        if (d->upload(viewId.c_str(), path.c_str(), "", name.c_str(), &priv->uploadListener) == 0)
            priv->uploadKeepAlive.reset();
    });
}

void ImageShape::setVisible(bool visible)
{
    Shape2D::setVisible(visible);
    if (m_priv->graphics) m_priv->graphics->setVisible(visible);
    if (visible) rebuild();
}

void ImageShape::rebuild()
{
    Shape2D::rebuild();
    if (m_priv->graphics) m_priv->graphics->clear();
    loadTex();
}

void ImageShape::destory()
{
    Shape2D::destory();
    if (m_priv->graphics) m_priv->graphics->clear();
    unloadTex();
}

void ImageShape::moveComp(float dx, float dy)
{
    Shape2D::moveComp(dx, dy);
    if (m_priv->graphics) m_priv->graphics->moveComp(dx, dy);
}

void ImageShape::scaleComp(float sx, float sy, float px, float py)
{
    Shape2D::scaleComp(sx, sy, px, py);
    if (m_priv->graphics) m_priv->graphics->scaleComp(sx, sy, px, py);
}

void ImageShape::resetComp()
{
    Shape2D::resetComp();
    if (m_priv->graphics) m_priv->graphics->resetComp();
}

void ImageShape::onDraw()
{
    if (!m_needsRebuild) return;
    Shape2D::onDraw();
    m_needsRebuild = false;
    if (m_downloadPending) download(m_url);
    effects::IGraphicsShape2d* g = m_priv->graphics;
    if (!g || !m_matrix) return;
    g->setVisible(true);
    loadTex();
    gfx::Tex2d* tex = m_priv->view ? m_priv->view->getTex(m_priv->sceneId, m_imagePath) : nullptr;
    if (!tex) return;
    g->setTex2d(tex);
    const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    gfx::PosTexColorVertex v[4];
    for (int i = 0; i < 4; ++i) {
        float x = 0, y = 0;
        toView(getAnchorPoint(corners[i][0], corners[i][1]), x, y);
        v[i].init(x, y, corners[i][0], corners[i][1], 0xFFFFFFFFu);
    }
    g->clear();
    for (auto& vertex : v) g->addVertex(vertex);
}

bool ImageShape::serialize(BrushProto::Shape& out)
{
    Shape2D::serialize(out);
    out.set_layertype(m_priv->layerType);
    out.MutableExtension(BrushProto::imageShape)->set_url(m_url);
    return true;
}

bool ImageShape::deserialize(const BrushProto::Shape& in)
{
    Shape2D::deserialize(in);
    if (!in.HasExtension(BrushProto::imageShape)) return true;
    // Only a project the user opens may name files of this machine; synchronised and received
    // pages may not.
    Scene* scene = m_context ? m_context->getScene() : nullptr;
    SceneCallback* cb = scene ? scene->getSceneCallback() : nullptr;
    const bool localFiles = cb && cb->isOpeningPorject();
    // The corners alone lose a turned picture whose diagonal runs (nearly) straight down or
    // across: the rectangle's one-unit minimum side stretches it. The written matrix keeps it.
    float written[9];
    bool whole = in.matrix_size() >= 9;
    for (int i = 0; whole && i < 9; ++i) whole = std::isfinite(written[i] = in.matrix(i));
    init(Point(in.startpoint().x(), in.startpoint().y()), Point(in.endpoint().x(), in.endpoint().y()),
         in.zindex(), in.layertype(), in.GetExtension(BrushProto::imageShape).url(),
         false, localFiles);
    if (whole) m_matrix->setMatrix(written);
    return true;
}

}  // namespace Brush2
