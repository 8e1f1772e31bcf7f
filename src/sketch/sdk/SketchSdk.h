#pragma once

#include <QPointer>
#include <QRect>
#include <functional>
#include <memory>
#include <string>

#include "sdk/SdkConfig.h"
#include "sdk/SketchExport.h"

class BrushV2View;
class BrushV2Window;
namespace effects {
class IBrushGraphicsBuilder;
}

// The host's entry into the whiteboard library; one per process. Main thread, except recvData.
class SKETCH_EXPORT SketchSdk {
public:
    static SketchSdk* get();

    // Installs the workers, file access, logging and the temporary folder, and starts the render
    // thread when it does not run. May be called again (also after terminal).
    void initSdk(std::shared_ptr<SdkConfig> config);
    std::shared_ptr<SdkConfig> getConfig() const { return m_config; }
    // Stops the render thread after its queued work, then lets the io worker finish what is
    // queued (saves included) and stops both workers.
    void terminal();
    // One received whiteboard message. senderId must be the sender as the host's transport
    // authenticated it.
    void recvData(const char* senderId, const char* data, int size);

    std::shared_ptr<BrushV2View> newBrushView(const std::string& uuid, int businessId, bool synergy,
                                              int canvasWidth, int canvasHeight);
    BrushV2Window* newBrushWindow(const QRect& frame);
    // False when the window refused (see BrushV2Window::bindView); the current pair stays then.
    bool bindWindow(const std::shared_ptr<BrushV2View>& view, BrushV2Window* window);
    void unbindWindow(BrushV2Window* window);
    BrushV2Window* getBindWindow() const;
    std::shared_ptr<BrushV2View> getBindView() const { return m_currentView; }
    // False when the view is still bound to a window other than the current one.
    bool deleteBrushView(const std::shared_ptr<BrushV2View>& view);
    void deleteBrushWindow(BrushV2Window* window);

    // The folder for temporary files: "temp_brush" under the user's cache folder, mode 0700.
    static std::string tempFolder();
    // Frames the render thread has drawn so far; any thread, and reading it wakes no drawing.
    static int framesDrawn();

    // Where each new view gets its effects factory (with its graphics world): initSdk installs
    // the library's own when none is set; each call makes a new builder that the view's core
    // takes over. Set to null, new views draw nothing.
    using GraphicsBuilderFactory = std::function<effects::IBrushGraphicsBuilder*()>;
    void setGraphicsBuilderFactory(GraphicsBuilderFactory factory) { m_builderFactory = std::move(factory); }
    const GraphicsBuilderFactory& getGraphicsBuilderFactory() const { return m_builderFactory; }

private:
    SketchSdk() = default;
    void clearPair();

    std::shared_ptr<SdkConfig> m_config;
    std::shared_ptr<BrushV2View> m_currentView;
    QPointer<BrushV2Window> m_currentWindow;
    GraphicsBuilderFactory m_builderFactory;
};
