#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "TwoBoards.h"
#include "brush2/Scene.h"
#include "brush2/biz/ResourceCacheManager.h"
#include "../fakes/RecordingGraphics.h"

using namespace Brush2;
using test::Boards;
using test::onRender;

namespace {

// A world that draws nothing and records which files it was asked to load and unload.
class RecordingWorld : public gfx::IWorld {
public:
    gfx::Camera* getMainCamera() override { return nullptr; }
    void updateFrame() override {}
    void requestOffscreenLayerSize(int, int) override {}
    void setOffscreenLayerProject(int, int, int, int) override {}
    void setRenderTarget(gfx::ScreenType) override {}
    void setBackgroundColor(uint32_t) override {}
    void setShowFPS(bool) override {}
    bool isBind() override { return true; }
    void unbindWindow() override {}
    gfx::Tex2d* loadTex(const char* path, int w, int h, int flags) override
    {
        loads.push_back(path);
        params[path] = {w, h, flags};
        ++held[path];
        return reinterpret_cast<gfx::Tex2d*>(0x1000 + held.size());
    }
    gfx::Tex2d* getTex(const char* path) override
    {
        return held.count(path) ? reinterpret_cast<gfx::Tex2d*>(0x2000) : nullptr;
    }
    void unload(const char* path) override
    {
        unloads.push_back(path);
        // One reference given back, as the engine's texture manager does.
        auto it = held.find(path);
        if (it != held.end() && --it->second == 0) held.erase(it);
    }
    geom::SizeI metricsTextSize(const gfx::TextMarker*, TextLineLayoutDesc&) override { return {}; }
    std::vector<std::string> loads, unloads;
    std::map<std::string, int> held;  // references by path
    std::map<std::string, std::vector<int>> params;
};

class Builder : public test::NullGraphicsBuilder {
public:
    gfx::IWorld* getWorld() override { return &world; }
    RecordingWorld world;
};

// Board 1 with ten pages, drawing through a recording world (the builder goes with the board).
struct TenPages {
    TenPages()
    {
        onRender([&] {
            v.setGraphicsBuilder(builder);
            for (int i = 2; i <= 10; ++i) v.addPage(i, EVENT_SOURCE_LOCAL);
        });
    }
    Boards boards{false};
    BrushView& v = *boards.a;
    Builder* builder = new Builder();
    RecordingWorld& world = builder->world;
};

std::string pageFile(int n)
{
    std::string s = "p";
    s += std::to_string(n);
    return s;
}

}  // namespace

TEST(TextureCache, LazyLoadsRefCountsAndFirstParameters)
{
    RecordingWorld world;
    ResourceCacheManager cache(&world);
    cache.loadTex(1, "a.png", 64, 32, 2);
    cache.loadTex(1, "a.png", 8, 8, 0);
    cache.loadTex(2, "a.png", 9, 9, 9);
    cache.updateCachePage({0, 1});
    EXPECT_TRUE(world.loads.empty());              // never drawn: nothing loads
    EXPECT_EQ(cache.getTex(3, "a.png"), nullptr);  // not registered on that page
    EXPECT_NE(cache.getTex(1, "a.png"), nullptr);
    ASSERT_EQ(world.loads.size(), 1u);
    EXPECT_EQ(world.params["a.png"], (std::vector<int>{64, 32, 2}));
    EXPECT_NE(cache.getTex(1, "a.png"), nullptr);
    EXPECT_EQ(world.loads.size(), 1u);  // held: no second load
    EXPECT_EQ(cache.find("a.png")->refCount, 3);
    cache.unloadTex(1, "a.png");
    cache.unloadTex(1, "a.png");
    EXPECT_TRUE(world.unloads.empty());
    cache.unloadTex(2, "a.png");
    EXPECT_EQ(world.unloads, (std::vector<std::string>{"a.png"}));
    EXPECT_EQ(cache.find("a.png"), nullptr);
}

// Page ids are never used again: a page whose shapes gave back their textures (a deleted page's)
// keeps no list, and pages the window passes without textures get none.
TEST(TextureCache, PagesThatHoldNothingKeepNoList)
{
    RecordingWorld world;
    ResourceCacheManager cache(&world);
    cache.loadTex(1, "a.png", 0, 0, 0);
    cache.loadTex(1, "b.png", 0, 0, 0);
    cache.loadTex(2, "a.png", 0, 0, 0);
    for (int first = 3; first < 300; first += 3) cache.updateCachePage({-1, first, first + 1, first + 2});
    cache.updateCachePage({5}, {6});
    EXPECT_EQ(cache.pagesHolding(), 2u);
    cache.unloadTex(1, "a.png");
    EXPECT_EQ(cache.pagesHolding(), 2u);  // b.png is still there
    cache.unloadTex(1, "b.png");
    cache.unloadTex(2, "a.png");
    EXPECT_EQ(cache.pagesHolding(), 0u);
    cache.loadTex(2, "a.png", 0, 0, 0);  // a page's texture again
    EXPECT_NE(cache.getTex(2, "a.png"), nullptr);
}

// A texture the world already holds for someone else (another world's cache, an effect): the
// cache takes a reference of its own, so its unload leaves the other holder's.
TEST(TextureCache, TextureHeldElsewhereKeepsItsHoldersReference)
{
    struct Case {
        const char* name;
        bool throughWindow;  // reloaded by a window change rather than by a draw
    };
    for (const Case& c : {Case{"on draw", false}, Case{"window change", true}}) {
        RecordingWorld world;
        ResourceCacheManager cache(&world);
        cache.loadTex(1, "a.png", 0, 0, 0);
        cache.loadTex(2, "b.png", 0, 0, 0);
        if (c.throughWindow) {
            // Drawn once, then out of the window and so given back.
            cache.updateCachePage({1});
            ASSERT_NE(cache.getTex(1, "a.png"), nullptr);
            cache.updateCachePage({2});
            ASSERT_EQ(world.held.count("a.png"), 0u);
        }
        world.loadTex("a.png", 0, 0, 0);  // the other holder
        if (c.throughWindow) {
            cache.updateCachePage({1});
            cache.updateCachePage({2});
        } else {
            ASSERT_NE(cache.getTex(1, "a.png"), nullptr);
            cache.unloadTex(1, "a.png");
        }
        EXPECT_EQ(world.held["a.png"], 1) << c.name;
    }
}

// Going from page 3 to page 7 of ten pages swaps the drawn textures of pages 2-4 for those of
// 6-8; the background page's stay.
TEST(TextureCache, WindowOfFourPagesFollowsTheView)
{
    TenPages t;
    BrushView& v = t.v;
    RecordingWorld& world = t.world;
    onRender([&] {
        const int bg = v.getBgPage()->getSceneId();
        v.load(bg, "bg.png", 0, 0, 0);
        for (int n = 1; n <= 10; ++n) v.load(v.getPage(n)->getSceneId(), pageFile(n), 0, 0, 0);
        v.getTex(bg, "bg.png");
        v.gotoPage(3, false, EVENT_SOURCE_LOCAL);
        for (int n : {2, 3, 4}) v.getTex(v.getPage(n)->getSceneId(), pageFile(n));
        v.gotoPage(6, false, EVENT_SOURCE_LOCAL);  // draws pages 5-7 once
        for (int n : {5, 6, 7}) v.getTex(v.getPage(n)->getSceneId(), pageFile(n));
        v.gotoPage(3, false, EVENT_SOURCE_LOCAL);
        world.loads.clear();
        world.unloads.clear();
        v.gotoPage(7, false, EVENT_SOURCE_LOCAL);
        std::set<std::string> unloaded(world.unloads.begin(), world.unloads.end());
        std::set<std::string> loaded(world.loads.begin(), world.loads.end());
        EXPECT_EQ(unloaded, (std::set<std::string>{"p2", "p3", "p4"}));
        EXPECT_EQ(loaded, (std::set<std::string>{"p6", "p7"}));  // p8 was never drawn
        EXPECT_TRUE(world.held.count("bg.png"));
        EXPECT_EQ(v.getResourceCacheManager()->getLoadedPage().size(), 4u);
    });
}

// A picture on the background page and on a page that leaves the window stays loaded: the
// background page's shapes keep its texture's id, and a reload would hand out another one.
TEST(TextureCache, ATextureTheBackgroundPageSharesStaysLoaded)
{
    TenPages t;
    BrushView& v = t.v;
    RecordingWorld& world = t.world;
    onRender([&] {
        const int bg = v.getBgPage()->getSceneId();
        v.load(bg, "shared.png", 0, 0, 0);
        v.load(v.getPage(3)->getSceneId(), "shared.png", 0, 0, 0);
        v.gotoPage(3, false, EVENT_SOURCE_LOCAL);
        ASSERT_NE(v.getTex(bg, "shared.png"), nullptr);
        ASSERT_NE(v.getTex(v.getPage(3)->getSceneId(), "shared.png"), nullptr);
        world.loads.clear();
        world.unloads.clear();
        v.gotoPage(7, false, EVENT_SOURCE_LOCAL);
        EXPECT_TRUE(world.unloads.empty());
        EXPECT_TRUE(world.loads.empty());
        EXPECT_EQ(world.held["shared.png"], 1);
        v.gotoPage(3, false, EVENT_SOURCE_LOCAL);
        EXPECT_TRUE(world.unloads.empty());
        EXPECT_TRUE(world.loads.empty());
    });
}

// A board emptied (a catch-up beginning, a snapshot opened) hands its page ids out again: the
// resident window is the new first page's, so a picture the new page shows goes once the user
// turns away from it, while the old window's ids name nothing.
TEST(TextureCache, AnEmptiedBoardStartsItsResidentWindowAgain)
{
    TenPages t;
    BrushView& v = t.v;
    RecordingWorld& world = t.world;
    onRender([&] {
        v.gotoPage(7, false, EVENT_SOURCE_LOCAL);
        ASSERT_EQ(v.getResourceCacheManager()->getLoadedPage().size(), 4u);
        v.reset(EVENT_SOURCE_LOCAL);
        std::vector<int> resident = v.getResourceCacheManager()->getLoadedPage();
        std::sort(resident.begin(), resident.end());
        EXPECT_EQ(resident, (std::vector<int>{v.getBgPage()->getSceneId(), v.getPage(1)->getSceneId()}));
        for (int i = 2; i <= 10; ++i) v.addPage(i, EVENT_SOURCE_LOCAL);
        const int first = v.getPage(1)->getSceneId();
        v.load(first, "new1", 0, 0, 0);
        v.getTex(first, "new1");
        world.unloads.clear();
        v.gotoPage(5, false, EVENT_SOURCE_LOCAL);
        EXPECT_EQ(world.unloads, (std::vector<std::string>{"new1"}));
    });
}
