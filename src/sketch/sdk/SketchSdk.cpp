#include "sdk/SketchSdk.h"

#include <sys/stat.h>

#include <QDir>
#include <QStandardPaths>
#include <chrono>
#include <cstdio>
#include <future>

#include "brush2/io/BrushFileManager.h"
#include "brush2/io/BrushOperationThread.h"
#include "brush2/io/FileReaderWriter.h"
#include "brush2/render/RenderThread.h"
#include "brush2/sm/DrawingStates.h"
#include "graphics/BrushGraphicsBuilder.h"
#include "graphics/engine/gfx/Engine.h"
#include "icore/AssetIO.h"
#include "icore/BrushLog.h"
#include "sdk/BrushV2Log.h"
#include "sdk/BrushV2NetHelper.h"
#include "sdk/BrushV2View.h"
#include "sdk/BrushV2Window.h"

namespace {
constexpr const char* kTag = "SketchSdk";

// Waits until the worker has run everything posted before this call (bounded: a stuck task
// must not hang the shutdown).
void drain(Brush2::BrushOperationThread* worker)
{
    if (!worker || !worker->isRunning()) return;
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> future = done->get_future();
    worker->post([done] { done->set_value(); });
    if (future.wait_for(std::chrono::seconds(30)) != std::future_status::ready)
        Brush2::BrushLog::e(kTag, "terminal: the io worker did not finish its queue");
}
}  // namespace

SketchSdk* SketchSdk::get()
{
    static SketchSdk* instance = new SketchSdk();
    return instance;
}

int SketchSdk::framesDrawn()
{
    return Brush2::RenderThread::get()->frameCount();
}

std::string SketchSdk::tempFolder()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.cache");
    return QDir(base).filePath(QStringLiteral("temp_brush")).toStdString();
}

void SketchSdk::initSdk(std::shared_ptr<SdkConfig> config)
{
    m_config = config ? std::move(config) : std::make_shared<SdkConfig>();
    if (!m_config->rootResDir) m_config->rootResDir = QDir::homePath().toStdString();
    const std::string root = *m_config->rootResDir;

    asset::setGlobalTaskHandle(Brush2::BrushThreadManager::getIoThread());
    asset::setGlobalFileReader(std::make_shared<Brush2::iOSFileReaderImpl>(root));
    asset::setGlobalFileWriter(std::make_shared<Brush2::iOSFileWriterImpl>());
    Brush2::BrushFileManager::getInstance()->setResourceRoot(root);
    BrushV2Log::shareInstance();

    // Private to the user: never a shared /tmp path.
    const std::string temp = tempFolder();
    if (!QDir().mkpath(QString::fromStdString(temp)) || ::chmod(temp.c_str(), 0700) != 0)
        std::fputs("Create Directory Failed.\n", stderr);
    Brush2::BrushFileManager::getInstance()->setTempDir(temp);

    // The core's state table is filled by the drawing states: without them no tool answers.
    Brush2::installDrawingStates();
    Brush2::RenderThread* render = Brush2::RenderThread::get();
    // The one engine of the process, with the back layer; the render thread owns it.
    if (!render->getEngine()) render->setEngine(new gfx::Engine(true));
    if (!render->isRunning()) render->start();
    // Every board draws with the library's own effects unless the host installed others.
    if (!m_builderFactory) m_builderFactory = [] { return new effects::BrushGraphicsBuilder(); };
}

void SketchSdk::terminal()
{
    Brush2::RenderThread* render = Brush2::RenderThread::get();
    if (render->isRunning()) render->quit();
    // The render thread's last tasks may have queued saves on the io worker.
    drain(Brush2::BrushThreadManager::getIoThread());
    asset::setGlobalTaskHandle(nullptr);
    Brush2::BrushThreadManager::exit();
}

void SketchSdk::recvData(const char* senderId, const char* data, int size)
{
    BrushV2NetHelper::shareInstance()->recvData(senderId, data, size);
}

std::shared_ptr<BrushV2View> SketchSdk::newBrushView(const std::string& uuid, int businessId, bool synergy,
                                                     int canvasWidth, int canvasHeight)
{
    return BrushV2View::create(uuid, businessId, synergy, canvasWidth, canvasHeight);
}

BrushV2Window* SketchSdk::newBrushWindow(const QRect& frame)
{
    return new BrushV2Window(frame);
}

bool SketchSdk::bindWindow(const std::shared_ptr<BrushV2View>& view, BrushV2Window* window)
{
    if (!window || !window->bindView(view)) return false;
    m_currentView = view;
    m_currentWindow = window;
    return true;
}

void SketchSdk::unbindWindow(BrushV2Window* window)
{
    if (window) window->unbindView();
}

void SketchSdk::clearPair()
{
    m_currentView.reset();
    m_currentWindow = nullptr;
}

bool SketchSdk::deleteBrushView(const std::shared_ptr<BrushV2View>& view)
{
    if (!view) return false;
    const bool current = view == m_currentView;
    if (current) unbindWindow(m_currentWindow.data());
    const bool destroyed = view->destroy();
    // Another pair stays current: it is still bound.
    if (current) clearPair();
    return destroyed;
}

void SketchSdk::deleteBrushWindow(BrushV2Window* window)
{
    if (!window) return;
    if (window == m_currentWindow.data()) {
        unbindWindow(window);
        clearPair();
    }
}

BrushV2Window* SketchSdk::getBindWindow() const
{
    return m_currentWindow.data();
}
