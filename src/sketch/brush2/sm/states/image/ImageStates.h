#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "brush2/sm/core/State.h"

namespace Brush2 {

class DrawImageMaskLayerOperation;
class SceneCallback;

// Pictures and page backgrounds placed by the host (7101, 6044), image addresses set (1044,
// 6025) or remembered (1043); hands control back at once.
class ImageState : public State {
public:
    static constexpr const char* NAME = "ImageState";
    explicit ImageState(StatePool* pool) : State(pool) {}
    State* triggerEvent(BrushContext* context, State* current, Event* event) override;
    std::string getName() override { return NAME; }
    // An address a peer may hand to this machine: http or https only.
    static bool isNetworkUrl(const std::string& url);
    // For log lines: without query and fragment, which may carry tokens.
    static std::string loggable(const std::string& url);

private:
    void place(BrushContext* context, Event* event, bool onBackgroundPage);
    std::string m_imageUrl;
};

struct SceneMaskLayerInfo {
    std::vector<std::shared_ptr<DrawImageMaskLayerOperation>> operations;
};

// A page's mask pictures (7100, replacing the previous set) and the reload of one image (6016).
class ImageMaskLayerState : public State {
public:
    static constexpr const char* NAME = "ImageMaskLayerState";
    explicit ImageMaskLayerState(StatePool* pool) : State(pool) {}
    ~ImageMaskLayerState() override;
    State* triggerEvent(BrushContext* context, State* current, Event* event) override;
    std::string getName() override { return NAME; }
    SceneMaskLayerInfo* getSceneMaskLayerInfo(int pageId);

private:
    // Forgets the pictures of pages the view no longer has: their shapes point to the page's
    // freed contexts, and the page took them off with itself.
    void dropDeletedPages(SceneCallback* view);
    std::unordered_map<int, SceneMaskLayerInfo*> m_sceneMaskLayerInfos;
};

}  // namespace Brush2
