#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "brush2/shape/RectShape.h"
#include "downloader/IDownloader.h"
#include "graphics/IGraphicsShape2d.h"

namespace Brush2 {

class BrushView;
class ImageShape;

// What an image shares with its io-thread tasks; they hold it only weakly.
class ImageShapePrivate {
public:
    explicit ImageShapePrivate(BrushContext* context) : context(context) {}
    ~ImageShapePrivate();
    void init(ImageShape* owner, int z, int layer);
    // Cancels a running download and deletes the quad.
    void destroy();
    IDownloader* getDownloader() const;
    // Runs on the io thread with the downloader looked up on the page's thread.
    void doDownloader(IDownloader* d, const std::string& viewId, const std::string& url);
    void releaseUpload();

    BrushContext* context;
    BrushView* view = nullptr;
    IDownloader* downloader = nullptr;
    std::weak_ptr<Shape> shape;
    effects::IGraphicsShape2d* graphics = nullptr;
    int zIndex = 0;
    int layerType = 1;
    int sceneId = 0;
    // `view` itself, for a transfer's report: it may have ended, and a later board take its id.
    std::weak_ptr<BrushView> viewRef;
    std::atomic<unsigned long> downloadTaskId{0};  // written on the io thread
    UploadListener uploadListener;
    DownloadListener downloadListener;
    std::string shapeId;
    // Keeps the upload record alive until the downloader reports on it.
    std::shared_ptr<ImageShapePrivate> uploadKeepAlive;
};

// A picture stretched over the frame. "file://" + path is a local file, opened only for the
// local user's own pictures and for projects the user opens; other addresses are fetched
// over http(s) through the view's downloader.
class ImageShape : public RectShape {
public:
    // Regular files up to this size are shown; anything larger is refused.
    static constexpr long long kMaxLocalFileBytes = 64ll << 20;

    explicit ImageShape(BrushContext* context);
    ImageShape(const ImageShape& other, BrushContext* context, bool flag);
    ~ImageShape() override;

    std::shared_ptr<Shape> clone(BrushContext* context, bool flag) override;
    bool serialize(BrushProto::Shape& out) override;
    bool deserialize(const BrushProto::Shape& in) override;
    void destory() override;
    void rebuild() override;
    void setVisible(bool visible) override;
    bool getEnableEraser() const override { return m_shapeType != SHAPE_BACKGROUND; }
    void onDraw() override;
    void moveComp(float dx, float dy) override;
    void scaleComp(float sx, float sy, float px, float py) override;
    void resetComp() override;

    // localFiles: whether a "file://" address may open a file of this machine (the local
    // user's own picture or a project the user opens).
    void init(Point start, Point end, int zIndex, int layer, std::string url, bool upload, bool localFiles);
    void setImageURL(std::string url, bool upload);
    void setImageFile(const std::string& path);
    void updateImage(const std::string& path);
    void upload(const std::string& path);
    void download(const std::string& url);
    void loadTex();
    void unloadTex();

    const std::string& getUrl() const { return m_url; }
    const std::string& getImagePath() const { return m_imagePath; }
    bool getDownloadPending() const { return m_downloadPending; }

protected:
    std::string m_url;
    bool m_downloadPending = false;
    std::string m_imagePath;
    bool m_texLoaded = false;
    std::shared_ptr<ImageShapePrivate> m_priv;
    bool m_localFiles = false;
};

}  // namespace Brush2
