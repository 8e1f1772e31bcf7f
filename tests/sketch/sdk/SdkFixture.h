#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <filesystem>
#include <memory>
#include <vector>

#include "sdk/BrushV2View.h"
#include "sdk/SketchSdk.h"

// The library started with the project's resource root, and a shown parent widget.
class SdkFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        auto config = std::make_shared<SdkConfig>();
        config->rootResDir = ZUV_SOURCE_DIR "/resources/sketchsdk_runtime";
        SketchSdk::get()->initSdk(config);
    }
    // The resource root as a host ships it: the packaged font of the build, the shaders and
    // pictures of the source tree; text is laid out only with the font.
    static void initWithShippedResources(const char* name)
    {
        namespace fs = std::filesystem;
        const fs::path root = fs::path(ZUV_BINARY_DIR) / "test-tmp" / name;
        fs::remove_all(root);
        fs::create_directories(root);
        fs::create_directory_symlink(fs::path(ZUV_BINARY_DIR) / "Resources/sketchsdk_runtime/font", root / "font");
        for (const char* folder : {"shaders", "texture", "files", "mask"})
            fs::create_directory_symlink(fs::path(ZUV_SOURCE_DIR) / "resources/sketchsdk_runtime" / folder,
                                         root / folder);
        auto config = std::make_shared<SdkConfig>();
        config->rootResDir = root.string();
        SketchSdk::get()->initSdk(config);
    }
    void SetUp() override
    {
        parent = std::make_unique<QWidget>();
        parent->resize(800, 600);
        parent->show();
    }
    void TearDown() override
    {
        parent.reset();
        QApplication::processEvents();
    }
    static int nextBusinessId()
    {
        static int id = 100;
        return ++id;
    }
    std::unique_ptr<QWidget> parent;
};

// Records what the window posts, then lets the core have it.
class RecordingView : public BrushV2View {
public:
    static std::shared_ptr<RecordingView> make(int businessId)
    {
        std::shared_ptr<RecordingView> view(new RecordingView());
        if (!view->init("local-uuid", businessId, true, 1800, 1000)) return nullptr;
        return view;
    }
    void postMotionEvent(const BrushMotionEvent& event) override
    {
        posted.push_back(event);
        BrushV2View::postMotionEvent(event);
    }
    std::vector<BrushMotionEvent> posted;
};
