#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "graphics/world/World.h"

namespace Brush2 {

// Which image textures of a whiteboard the world holds: a window of pages (background, current
// and its neighbours) stays resident; textures load lazily on their first draw.
class ResourceCacheManager {
public:
    struct TexResDesc {
        std::string path;
        int refCount = 0;
        bool loaded = false;
        bool used = false;
        int maxWidth = 0;
        int maxHeight = 0;
        int flags = 0;
    };

    explicit ResourceCacheManager(gfx::IWorld* world) : world(world) {}
    ~ResourceCacheManager();
    ResourceCacheManager(const ResourceCacheManager&) = delete;
    ResourceCacheManager& operator=(const ResourceCacheManager&) = delete;

    void loadTex(int pageId, const std::string& path, int maxWidth, int maxHeight, int flags);
    void unloadTex(int pageId, const std::string& path);
    gfx::Tex2d* getTex(int pageId, const std::string& path);
    void updateCachePage(const std::vector<int>& pages);
    void updateCachePageWithOffscreen(const std::vector<int>& pages);
    void updateCachePage(const std::vector<int>& load, const std::vector<int>& unload);
    std::vector<int> getLoadedPage() const { return currentPages; }
    const TexResDesc* find(const std::string& path) const;
    // How many pages hold a path.
    size_t pagesHolding() const { return pagePaths.size(); }

private:
    void doUpdateCachePage(const std::vector<int>& pages);
    const std::vector<std::string>& pathsOf(int pageId) const;
    // Whether one of these pages holds the path: a texture such a page shows (the background
    // page's, shared with a page that leaves the window) stays loaded, as its shapes keep its id.
    bool heldByAny(const std::vector<int>& pages, const std::string& path) const;
    gfx::Tex2d* RealLoadTex(const std::string& path, int maxWidth, int maxHeight, int flags);

    std::unordered_map<int, std::vector<std::string>> pagePaths;
    std::unordered_map<std::string, TexResDesc> textures;
    std::vector<int> currentPages;
    std::vector<int> offscreenPages;
    gfx::IWorld* world;
};

}  // namespace Brush2
