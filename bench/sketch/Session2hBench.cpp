// A two-hour drawing session compressed: the library's graphics builder over a world bound to a
// 1280 x 720 headless target on llvmpipe, fed by a script at accelerated pace. Each session
// minute draws free-hand pen strokes (smoothed quadratic curves with widths), cubic brush-core
// strokes, explicit cubic lines, arcs and discs, a text drawable laid out with the packaged font,
// a stroke in each of the four art pen modes, a smile line, a dazzling line with stars and a
// magic line with light particles, a sweep of one of the three lasers and an eraser drag (a
// clean burst every fifth minute); then the page is cleared (every effect deleted); every tenth
// minute (every minute in the smoke run) the window is rebound. Each minute the page is saved as
// a PNG, as the view saves it (off-screen layers at the view's size one minute, at 1920 x 1080
// the next), on an io worker. Goal: no frame-time growth, the median frame time
// of the first and of the last 1000 frames equal within noise; RSS, the tables' counts and the
// live entities are reported at the start and the end. --smoke: three session minutes.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <atomic>
#include <filesystem>
#include <memory>
#include <vector>

#include <unistd.h>

#include "../../tests/sketch/support/HeadlessGl.h"
#include "ResidentMemory.h"
#include "brush2/io/BrushOperationThread.h"
#include "graphics/effects/misc/IScreenShot.h"
#include "graphics/BrushGraphicsBuilder.h"
#include "graphics/engine/gfx/PartSprite.h"
#include "graphics/engine/gfx/Script.h"
#include "graphics/engine/gfx/Shape2d.h"
#include "graphics/engine/gfx/Sprite.h"
#include "graphics/engine/gfx/anim/Tween.h"
#include "graphics/engine/gfx/particle_system/ParticleSystem.h"
#include "graphics/engine/gfx/TextTable.h"
#include "graphics/engine/gfx/Transform.h"
#include "graphics/engine/gfx/particle_system/ParticleSystem.h"

using Clock = std::chrono::steady_clock;
using Brush2::RenderThread;

namespace {

constexpr int kFramesPerMinute = 50;
constexpr int kWidth = 1280, kHeight = 720;

// The session's script, stepped once per frame on the render thread.
class Session {
public:
    Session(effects::BrushGraphicsBuilder& builder, std::filesystem::path shots)
        : m_builder(builder), m_shots(std::move(shots))
    {
    }
    ~Session() { end(); }
    // What outlives the minutes: the three lasers (as the laser operation keeps them) and the
    // page's eraser particles.
    void end()
    {
        clear();
        for (effects::ILaserBase*& l : m_lasers) {
            delete l;
            l = nullptr;
        }
        delete m_eraser;
        m_eraser = nullptr;
        delete m_shot;
        m_shot = nullptr;
    }

    // Screenshots saved and failed so far (the io worker counts them).
    std::atomic<int> shotsSaved{0}, shotsFailed{0};
    int shotsTaken = 0;  // render thread

    void step(int frame)
    {
        const int inMinute = frame % kFramesPerMinute;
        if (inMinute == 0) clear();
        // Each frame draws to the window, as the view does; its off-screen layers keep the view's
        // size unless a screenshot is being read.
        gfx::IWorld* world = m_builder.getWorld();
        if (!m_shot) m_shot = m_builder.newScreenShot();
        if (m_shot && !m_shot->isPickColoring()) world->requestOffscreenLayerSize(kWidth, kHeight);
        world->setOffscreenLayerProject(0, 0, kWidth, kHeight);
        world->setRenderTarget(gfx::SCREEN_WINDOW);
        const float t = static_cast<float>(inMinute);
        const float lane = static_cast<float>((frame / kFramesPerMinute) % 5) * 20;
        // A pen stroke that grows by three points a frame for the first 30 frames of the minute.
        if (inMinute == 0) m_pen = newPath(6, 8, 0xFF2020E0u), m_pen->moveTo(40, 100 + lane, 0, 6);
        if (inMinute < 30)
            for (int k = 1; k <= 3; ++k) {
                const float x = 40 + (t * 3 + k) * 13, y = 100 + lane + 40 * std::sin((t * 3 + k) * 0.2f);
                m_pen->quadTo(x, y, frame, inMinute == 29 && k == 3, 4 + 3 * std::fabs(std::sin(x)));
            }
        if (inMinute == 29) m_pen->close();
        // A brush core in the cubic mode.
        if (inMinute == 5) m_core = newPath(8, 5, 0xFF20A020u), m_core->moveTo(60, 400 + lane, 0);
        if (inMinute > 5 && inMinute < 40) m_core->cubicTo(60 + (t - 5) * 30, 400 + lane + 30 * std::cos(t), frame);
        if (inMinute == 40) m_core->close();
        if (inMinute == 10) {
            effects::IPathEffects* svg = newPath(3, 8, 0xFF202020u);
            svg->moveTo(700, 120, 0);
            for (int i = 0; i < 8; ++i)
                svg->cubicTo(720 + i * 60.0f, 60, 750 + i * 60.0f, 200, 780 + i * 60.0f, 120 + lane);
            svg->close();
        }
        if (inMinute == 15) {
            effects::IPathEffects* shapes = newPath(4, 2, 0xFFE02020u);
            shapes->arcLine(900, 450, 120, 0, 5.5f);
            shapes->circleFill(900, 450, 40, 0xFF20C0E0u, true, 2);
            shapes->rect(600, 600, 700, 600, 700, 680, 600, 680, 0xFF808080u);
            shapes->circle(1150, 600, 50, 1);
            shapes->close();
        }
        if (inMinute == 20) addText(lane);
        // A laser sweep, each minute another of the three.
        const int kind = (frame / kFramesPerMinute) % 3;
        if (inMinute >= 22 && inMinute <= 34) {
            effects::ILaserBase*& laser = m_lasers[kind];
            if (!laser)
                laser = kind == 0   ? m_builder.newIceSnow(&m_z)
                        : kind == 1 ? m_builder.newRainbow(&m_z)
                                    : m_builder.newPeachBlossom(&m_z);
            const float x = 200 + (t - 22) * 60, y = 500 + 80 * std::sin(t);
            if (!laser) {
            } else if (inMinute == 22) {
                laser->touchDown(x, y, frame * 16);
            } else if (inMinute < 34) {
                laser->touchMove(x, y, frame * 16);
            } else {
                laser->touchUp(x, y, frame * 16);
            }
        }
        // An eraser drag over the pen stroke, and every fifth minute the page's clean burst.
        if (!m_eraser) m_eraser = m_builder.newEraserEffect();
        if (m_eraser && inMinute >= 36 && inMinute < 46)
            m_eraser->eraserEffect(static_cast<int32_t>(40 + (t - 36) * 40), static_cast<int32_t>(80 + lane), 40, 40,
                                   0xFF2020E0u);
        if (m_eraser && inMinute == 47 && (frame / kFramesPerMinute) % 5 == 4)
            m_eraser->cleanEffect([] {}, 1280, 720);
        // The art pens: one stroke per mode, three points a frame.
        if (inMinute == 0)
            for (int mode = 1; mode <= 4; ++mode) {
                m_art.push_back(m_builder.newArtBrush(m_z.requestLevel(effects::LEVEL_BRUSH)));
                m_art.back()->setPenMode(static_cast<VirtualPen::ArtBrushType>(mode), 12,
                                         static_cast<int>(0xFF000000u | (0x302010u * static_cast<unsigned>(mode))));
            }
        if (inMinute < 30)
            for (int mode = 0; mode < 4; ++mode)
                for (int k = 0; k < 3; ++k) {
                    const int n = inMinute * 3 + k;
                    const float x = 40 + n * 13.0f, y = 180 + mode * 50 + lane + 20 * std::sin(n * 0.25f);
                    VirtualPen::IArtBrush* a = m_art[static_cast<size_t>(mode)];
                    if (n == 0) {
                        a->onBeforeMotion();
                        a->onMotionDown(0, x, y, 0, 0);
                    } else if (n == 89) {
                        a->onMotionUp(0, x, y, static_cast<float>(frame), 0);
                        a->onAfterMotion();
                    } else {
                        a->onMotionMove(0, x, y, static_cast<float>(frame), 0);
                    }
                    a->draw(0);
                }
        // The touch brushes, from the tenth frame of the minute for thirty frames.
        if (inMinute == 10) {
            effects::ISmileBrush* smile = m_builder.newSmileBrush(m_z.requestLevel(effects::LEVEL_BRUSH));
            smile->setSize(30);
            smile->setGap(8);
            m_brushes.push_back(smile);
            const int z = m_z.requestLevel(effects::LEVEL_BRUSH);
            m_brushes.push_back(m_builder.newDazzlingBrush(&m_z, 16, z, m_z.requestLevel(effects::LEVEL_BRUSH), true));
            effects::MagicBrushParams p;
            p.bgZOrder = m_z.requestLevel(effects::LEVEL_BRUSH);
            p.fgZOrder = m_z.requestLevel(effects::LEVEL_BRUSH);
            p.width = 10;
            p.bgColor = 0xFFD08020u;
            p.fgColor = 0xFFFFFFFFu;
            p.particles = true;
            p.particleZOrder = m_z.getLevel(effects::LEVEL_LASER);
            p.particleColor = 0xFF40E0FFu;
            m_brushes.push_back(m_builder.newMagicBrush(p));
        }
        if (inMinute >= 10 && inMinute < 40)
            for (size_t b = 0; b < m_brushes.size(); ++b) {
                const int n = inMinute - 10;
                const float x = 40 + n * 40.0f, y = 450 + static_cast<float>(b) * 70 + lane + 25 * std::cos(n * 0.3f);
                if (n == 0)
                    m_brushes[b]->onTouchDown(x, y, frame);
                else if (n == 29)
                    m_brushes[b]->onTouchUp(x, y, frame);
                else
                    m_brushes[b]->onTouchMove(x, y, frame);
            }
        // The page saved as a picture, as a class does between tasks: the view's size one
        // minute, an export size the next (off-screen layers made at that size and back).
        if (inMinute == 45 && m_shot && !m_shot->isBusy()) {
            const bool viewSized = (frame / kFramesPerMinute) % 2 == 0;
            const int w = viewSized ? kWidth : 1920, h = viewSized ? kHeight : 1080;
            world->requestOffscreenLayerSize(w, h);
            world->setOffscreenLayerProject(0, 0, w, h);
            world->setRenderTarget(gfx::SCREEN_OFFSCREEN);
            const std::string path = (m_shots / ("page-" + std::to_string(shotsTaken) + ".png")).string();
            ++shotsTaken;
            m_shot->captureScreen(path, 0, 0, w, h, gfx::LAYER_MAIN, viewSized ? 1 : 0,
                                  [this](bool ok, std::string saved) {
                                      std::error_code ignored;
                                      std::filesystem::remove(saved, ignored);
                                      ++(ok ? shotsSaved : shotsFailed);
                                  });
        }
    }

    void clear()
    {
        for (effects::IPathEffects* p : m_paths) delete p;
        m_paths.clear();
        m_pen = m_core = nullptr;
        for (effects::IGraphicsText* t : m_texts) delete t;
        m_texts.clear();
        m_lines.clear();
        for (VirtualPen::IArtBrush* a : m_art) delete a;
        m_art.clear();
        for (effects::IBrushEffect* b : m_brushes) delete b;
        m_brushes.clear();
        m_z = effects::ZOrderManager();
    }

private:
    effects::IPathEffects* newPath(float width, float step, uint32_t colour)
    {
        effects::PathConfig c;
        c.width = width;
        c.stepLength = step;
        c.blend = 6;
        c.capFringe = c.joinFringe = true;
        c.zOrder = 1011 + static_cast<int>(m_paths.size());
        c.gradient.addItem(effects::PercentValue(0, colour));
        m_paths.push_back(m_builder.newPathEffects(c));
        return m_paths.back();
    }
    void addText(float lane)
    {
        static const std::u16string words = u"A whiteboard session, minute after minute";
        gfx::TextMarker m;
        m.text.setData(reinterpret_cast<const short*>(words.data()), static_cast<int>(words.size()));
        gfx::TextStyleField run;
        run.end = static_cast<int>(words.size()) - 1;
        run.markup.fontSizeF = 28;
        run.markup.fontColor = static_cast<int>(0xFF000000u);
        m.styles.push_back(run);
        m_lines.assign(8, TextLineDesc{});
        TextLineLayoutDesc desc;
        desc.maxWidth = 600;
        desc.lineCount = static_cast<int32_t>(m_lines.size());
        desc.lines = m_lines.data();
        m_builder.getWorld()->metricsTextSize(&m, desc);
        effects::IGraphicsText* text = m_builder.newGraphicsText();
        text->setZOrder(2000);
        text->setText(m);
        text->setLayoutDesc(desc);
        text->setBound({100, 250, 700, 350});
        text->setPosition({100, static_cast<int>(280 + lane)});
        text->setStable(gfx::STABLE_DONE);
        text->setVisible(true);
        m_texts.push_back(text);
    }

    effects::BrushGraphicsBuilder& m_builder;
    std::vector<effects::IPathEffects*> m_paths;
    std::vector<effects::IGraphicsText*> m_texts;
    std::vector<TextLineDesc> m_lines;
    effects::IPathEffects* m_pen = nullptr;
    effects::IPathEffects* m_core = nullptr;
    std::vector<VirtualPen::IArtBrush*> m_art;
    std::vector<effects::IBrushEffect*> m_brushes;
    effects::ZOrderManager m_z;
    effects::ILaserBase* m_lasers[3] = {};
    effects::IEraserEffect* m_eraser = nullptr;
    IScreenShot* m_shot = nullptr;
    std::filesystem::path m_shots;
};

struct Counts {
    long rss = 0;
    uint32_t shapes = 0, transforms = 0, texts = 0, effects = 0, scripts = 0, sprites = 0, particles = 0, tweens = 0,
             entities = 0, parts = 0;
};

Counts counts(gfx::World* world)
{
    Counts c;
    test::onRender([&] {
        gfx::DB* db = world->getDB();
        c.shapes = db->getShape2dTable()->count();
        c.transforms = db->getTransformTable()->count();
        c.texts = db->getTextTable()->count();
        c.effects = db->getVideoEffectTable()->count();
        c.scripts = db->getScriptTable()->count();
        c.sprites = db->getSpriteTable()->count();
        c.particles = db->getParticleSystemTable()->count();
        c.tweens = db->getTweenTable()->count();
        c.entities = db->getEntityManager()->count();
        c.parts = db->getPartSpriteTable()->count();
        c.particles = db->getParticleSystemTable()->count();
    });
    c.rss = bench::residentKiB();
    return c;
}

// What the program holds of the allocator's memory (every arena, and the blocks it maps apart).
long heapInUseKiB()
{
    const struct mallinfo2 m = mallinfo2();
    return static_cast<long>((m.uordblks + m.hblkhd) / 1024);
}

double median(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// The font of the build's resources, the shaders and pictures of the source tree, under one root.
std::string resourceRoot()
{
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("sketch-session-2h-resources-" + std::to_string(::getpid()));
    std::error_code ignored;
    fs::remove_all(root, ignored);
    fs::create_directories(root);
    fs::create_directory_symlink(fs::path(ZUV_BINARY_DIR) / "Resources/sketchsdk_runtime/font", root / "font", ignored);
    for (const char* folder : {"shaders", "texture"})
        fs::create_directory_symlink(fs::path(ZUV_SOURCE_DIR) / "resources/sketchsdk_runtime" / folder, root / folder,
                                     ignored);
    return root.string();
}

}  // namespace

int main(int argc, char** argv)
{
    const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    const int minutes = smoke ? 3 : 120, rebindEvery = smoke ? 1 : 10;
    test::installEngine();
    const std::string resources = resourceRoot();
    asset::setFileReader(std::make_shared<Brush2::iOSFileReaderImpl>(resources));
    auto* builder = new effects::BrushGraphicsBuilder();
    auto* world = static_cast<gfx::World*>(builder->getWorld());
    test::FakeBrushView view(world);
    test::HeadlessWindow window(kWidth, kHeight);
    RenderThread* rt = RenderThread::get();
    // Screenshots are saved on an io worker, as the library's own.
    Brush2::BrushOperationThread io(nullptr, nullptr);
    io.start();
    asset::setGlobalTaskHandle(&io);
    // A folder of this run's own: a run beside (the smoke run of the tests) removes its own.
    const std::filesystem::path shots =
        std::filesystem::temp_directory_path() / ("sketch-session-2h-shots-" + std::to_string(::getpid()));
    std::filesystem::create_directories(shots);
    Session session(*builder, shots);
    int frame = 0;
    view.onUpdate = [&](gfx::IWorld*) {
        session.step(frame++);
        world->updateFrame();
    };
    rt->postCreateEngine(&view, &window);
    rt->waitUntilReady();
    const Counts start = counts(world);

    std::vector<double> times;
    times.reserve(static_cast<size_t>(minutes * kFramesPerMinute));
    int rebinds = 0;
    std::vector<long> rss, trimmed, inUse;
    for (int minute = 0; minute < minutes; ++minute) {
        if (minute % 10 == 0) {
            rss.push_back(bench::residentKiB());
            // What the allocator holds of freed memory, handed back: the rest is held for real.
            test::onRender([] { malloc_trim(0); });
            trimmed.push_back(bench::residentKiB());
            inUse.push_back(heapInUseKiB());
        }
        if (minute > 0 && minute % rebindEvery == 0) {
            rt->postDestroyEngine(false);
            rt->waitUntilDestroy();
            rt->postCreateEngine(&view, &window);
            rt->waitUntilReady();
            ++rebinds;
        }
        for (int i = 0; i < kFramesPerMinute; ++i) {
            const int before = view.updates.load();
            const auto t0 = Clock::now();
            test::eventually([&] {
                rt->wakeUp();
                rt->requestRender();
                test::onRender([] {});
                return view.updates.load() > before;
            });
            times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        }
    }
    test::readBack(world, 0, 0, 1, 1);  // waits for the GPU
    int shotsTaken = 0;
    test::onRender([&] { shotsTaken = session.shotsTaken; });
    test::eventually([&] { return session.shotsSaved + session.shotsFailed >= shotsTaken; }, std::chrono::seconds(60));
    test::onRender([&] {
        session.end();
        view.onUpdate = [&](gfx::IWorld*) { world->updateFrame(); };
    });
    // Frames without the script: what the deleted effects left would still be stepped.
    for (int i = 0; i < 3; ++i) {
        const int before = view.updates.load();
        test::eventually([&] {
            rt->wakeUp();
            rt->requestRender();
            test::onRender([] {});
            return view.updates.load() > before;
        });
    }
    const Counts end = counts(world);
    // The board comes to rest (nothing changes): drawing stops and the render thread hands the
    // allocator's free memory back.
    test::onRender([&] { view.quiet = true; });
    test::eventually([&] {
        const int before = view.updates.load();
        for (int i = 0; i < 5; ++i) {
            const int handled = rt->handledCount();
            test::eventually([&] {
                if (rt->handledCount() > handled) return true;
                rt->requestRender();
                return false;
            });
        }
        return view.updates.load() == before;
    });
    const long atRest = bench::residentKiB();

    const size_t window1000 = std::min<size_t>(1000, times.size());
    const double first = median(std::vector<double>(times.begin(), times.begin() + static_cast<long>(window1000)));
    const double last = median(std::vector<double>(times.end() - static_cast<long>(window1000), times.end()));
    std::printf("session_2h: %d session minutes, %zu frames, %d rebinds (pen, cubic core, explicit cubic, "
                "arcs and discs, text, art pens, smile, dazzling and magic brushes, the three lasers, eraser "
                "drags and clean bursts, %d screenshots saved of %d, at the view's size and at 1920 x 1080)\n",
                minutes, times.size(), rebinds, session.shotsSaved.load(), shotsTaken);
    std::printf("  median frame: first %zu %.2f ms, last %zu %.2f ms\n", window1000, first, window1000, last);
    std::printf("  median frame per 10 session minutes (ms):");
    const size_t block = static_cast<size_t>(10 * kFramesPerMinute);
    for (size_t b = 0; b < times.size(); b += block)
        std::printf(" %.2f", median(std::vector<double>(times.begin() + static_cast<long>(b),
                                                          times.begin() + static_cast<long>(std::min(b + block, times.size())))));
    std::printf("\n  RSS every 10 session minutes (MiB):");
    for (long kib : rss) std::printf(" %.1f", static_cast<double>(kib) / 1024);
    std::printf("\n  the same once the allocator gave back its free memory (MiB):");
    for (long kib : trimmed) std::printf(" %.1f", static_cast<double>(kib) / 1024);
    std::printf("\n  of which the allocator's blocks in use (MiB):");
    for (long kib : inUse) std::printf(" %.1f", static_cast<double>(kib) / 1024);
    std::printf("\n  at rest after the session: RSS %.1f MiB\n", static_cast<double>(atRest) / 1024);
    auto line = [](const char* name, const Counts& c) {
        std::printf("  %s: RSS %ld KiB, shapes %u, transforms %u, texts %u, blurs %u, scripts %u, sprites %u, part "
                    "sprites %u, particle systems %u, tweens %u, entities %u\n",
                    name, c.rss, c.shapes, c.transforms, c.texts, c.effects, c.scripts, c.sprites, c.parts, c.particles,
                    c.tweens,
                    c.entities);
    };
    line("start", start);
    line("end  ", end);

    test::onRender([&] { view.onUpdate = nullptr; });
    rt->postDestroyEngine(false);
    rt->waitUntilDestroy();
    test::onRender([&] { delete builder; });
    rt->setEngine(nullptr);
    asset::setGlobalTaskHandle(nullptr);
    io.stop();
    std::error_code ignored;
    std::filesystem::remove_all(shots, ignored);
    std::filesystem::remove_all(resources, ignored);
    // Everything the session made was given back.
    const bool ok = end.shapes == start.shapes && end.transforms == start.transforms && end.texts == start.texts &&
                    end.effects == start.effects && end.sprites == start.sprites && end.parts == start.parts &&
                    end.particles == start.particles && end.tweens == start.tweens && end.scripts == start.scripts &&
                    end.entities == start.entities;
    if (!ok) std::printf("  the session left components or entities behind\n");
    if (session.shotsSaved != shotsTaken) std::printf("  screenshots failed or were not saved\n");
    return ok && session.shotsSaved == shotsTaken ? 0 : 1;
}
