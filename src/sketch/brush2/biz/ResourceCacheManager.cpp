/*
 * Tracks which pages use which image paths and decides when the world loads or unloads each
 * texture. loadTex only records a use, getTex does the real load on the first draw, and the
 * updateCachePage calls move the resident window of pages. pagePaths holds one entry per use,
 * while textures holds one record per path with a count over all pages. The loaded flag pairs each
 * successful load with one unload, so it must change together with those calls.
 */
#include "brush2/biz/ResourceCacheManager.h"

#include <algorithm>

#include "icore/BrushLog.h"

namespace Brush2 {

namespace {
const char* kTag = "ResourseCacheManager.cpp";
bool contains(const std::vector<int>& list, int id)
{
    return std::find(list.begin(), list.end(), id) != list.end();
}
}  // namespace

// The world is not owned but is still asked here, so it must outlive the cache. Each record gives
// back one reference however high its refCount is.
ResourceCacheManager::~ResourceCacheManager()
{
    if (!world || !world->isBind()) return;
    for (auto& [path, desc] : textures)
        if (desc.loaded) world->unload(path.c_str());
}

const ResourceCacheManager::TexResDesc* ResourceCacheManager::find(const std::string& path) const
{
    auto it = textures.find(path);
    return it == textures.end() ? nullptr : &it->second;
}

void ResourceCacheManager::loadTex(int pageId, const std::string& path, int maxWidth, int maxHeight,
                                   int flags)
{
    // Duplicates are kept on purpose: two shapes of page 3 with the same image give two entries
    // and a refCount of 2, so removing one shape leaves the page still holding the path.
    pagePaths[pageId].push_back(path);
    auto it = textures.find(path);
    // A path that is already known keeps the size limits and flags of its first registration; the
    // new ones are ignored.
    if (it != textures.end()) {
        ++it->second.refCount;
        return;
    }
    textures.emplace(path, TexResDesc{path, 1, false, false, maxWidth, maxHeight, flags});
}

// Undoes one loadTex of the same page and path. The count falls whether or not the page lists the
// path, so calls must be paired.
void ResourceCacheManager::unloadTex(int pageId, const std::string& path)
{
    auto list = pagePaths.find(pageId);
    if (list != pagePaths.end()) {
        auto at = std::find(list->second.begin(), list->second.end(), path);
        if (at != list->second.end()) list->second.erase(at);
        // The list of a page whose last shape went goes too: a board reset hands its id out again.
        if (list->second.empty()) pagePaths.erase(list);
    }
    auto it = textures.find(path);
    if (it == textures.end()) return;
    // Other uses remain, perhaps on other pages, so both the record and the texture stay.
    if (--it->second.refCount > 0) return;
    if (it->second.loaded && world) world->unload(path.c_str());
    textures.erase(it);
    BrushLog::d(kTag, "unloadTex pageId:%d, path:%s", pageId, path.c_str());
}

gfx::Tex2d* ResourceCacheManager::getTex(int pageId, const std::string& path)
{
    auto list = pagePaths.find(pageId);
    // Only a page that registered the path may draw it, even if another page has the texture
    // loaded.
    if (list == pagePaths.end() ||
        std::find(list->second.begin(), list->second.end(), path) == list->second.end()) {
        BrushLog::e(kTag, "get tex failure, page:%d, path:%s", pageId, path.c_str());
        return nullptr;
    }
    auto it = textures.find(path);
    if (it == textures.end()) {
        BrushLog::e(kTag, "get tex failure 2, page:%d, path:%s", pageId, path.c_str());
        return nullptr;
    }
    TexResDesc& desc = it->second;
    if (desc.loaded) return world ? world->getTex(path.c_str()) : nullptr;
    BrushLog::d(kTag, "get tex cache missed, page:%d, path:%s", pageId, path.c_str());
    gfx::Tex2d* tex = RealLoadTex(path, desc.maxWidth, desc.maxHeight, desc.flags);
    // A failed load leaves both flags false, so the next draw tries again. The used flag outlives
    // an unload and lets doUpdateCachePage bring the texture back before it is drawn.
    if (tex) desc.used = desc.loaded = true;
    return tex;
}

gfx::Tex2d* ResourceCacheManager::RealLoadTex(const std::string& path, int maxWidth, int maxHeight, int flags)
{
    if (!world) return nullptr;
    // Also when the world holds the texture already: the load hands that one out with a
    // reference of the cache's own, which its unload gives back (it must not give back another
    // holder's).
    gfx::Tex2d* tex = world->loadTex(path.c_str(), maxWidth, maxHeight, flags);
    BrushLog::d(kTag, "RealLoadTex path:%s tex2d %s null", path.c_str(), tex ? "!=" : "==");
    return tex;
}

const std::vector<std::string>& ResourceCacheManager::pathsOf(int pageId) const
{
    // Lets an unknown page yield a reference without inserting an empty list, which pagesHolding
    // would count.
    static const std::vector<std::string> none;
    auto list = pagePaths.find(pageId);
    return list == pagePaths.end() ? none : list->second;
}

bool ResourceCacheManager::heldByAny(const std::vector<int>& pages, const std::string& path) const
{
    for (int page : pages) {
        auto list = pagePaths.find(page);
        if (list != pagePaths.end() && std::find(list->second.begin(), list->second.end(), path) != list->second.end())
            return true;
    }
    return false;
}

// Releases first, then reloads. Going from pages {1, 2, 3} to {2, 3, 4} unloads what only page 1
// holds, then loads those textures of page 4 that were drawn before; the others wait for getTex.
void ResourceCacheManager::doUpdateCachePage(const std::vector<int>& pages)
{
    std::vector<int> old = currentPages;
    if (!offscreenPages.empty()) {
        old.insert(old.end(), offscreenPages.begin(), offscreenPages.end());
        std::sort(old.begin(), old.end());
        old.erase(std::unique(old.begin(), old.end()), old.end());
    }
    for (int page : old) {
        if (contains(pages, page)) continue;
        for (const std::string& path : pathsOf(page)) {
            auto it = textures.find(path);
            // Clearing the loaded flag below makes a second entry of the same path stop here, so
            // it is not unloaded twice.
            if (it == textures.end() || !it->second.loaded || !world || heldByAny(pages, path)) continue;
            world->unload(path.c_str());
            it->second.loaded = false;
        }
    }
    for (int page : pages)
        for (const std::string& path : pathsOf(page)) {
            auto it = textures.find(path);
            if (it == textures.end() || it->second.loaded || !it->second.used) continue;
            TexResDesc& d = it->second;
            if (RealLoadTex(path, d.maxWidth, d.maxHeight, d.flags)) d.loaded = true;
        }
}

void ResourceCacheManager::updateCachePage(const std::vector<int>& pages)
{
    doUpdateCachePage(pages);
    currentPages = pages;
    offscreenPages.clear();
}

// Leaves currentPages as it was. With current {1} and offscreen {5}, a following
// updateCachePage({1}) sees both as old, so it releases page 5 and reloads page 1.
void ResourceCacheManager::updateCachePageWithOffscreen(const std::vector<int>& pages)
{
    doUpdateCachePage(pages);
    offscreenPages = pages;
}

// Works on explicit lists and leaves the recorded window alone. Unlike doUpdateCachePage it also
// loads textures that were never drawn, and a path held by a page in `load` survives the
// unloading.
void ResourceCacheManager::updateCachePage(const std::vector<int>& load, const std::vector<int>& unload)
{
    for (int page : load)
        for (const std::string& path : pathsOf(page)) {
            auto it = textures.find(path);
            if (it == textures.end() || it->second.loaded) continue;
            if (RealLoadTex(path, it->second.maxWidth, it->second.maxHeight, 0)) it->second.loaded = true;
        }
    for (int page : unload)
        for (const std::string& path : pathsOf(page)) {
            auto it = textures.find(path);
            if (it == textures.end() || !it->second.loaded || !world || heldByAny(load, path)) continue;
            world->unload(path.c_str());
            it->second.loaded = false;
        }
}

}  // namespace Brush2
