// The whiteboard as the meeting window drives it, through the host API only: a view made by
// SketchSdk (collaborative, a 1800 x 1000 canvas) bound to a window in a widget tree, the pen
// chosen, and strokes of ten pointer events each (down, eight moves, up) posted as the window
// posts a user's input, drawn for real on llvmpipe. Pages of 1 000 and 10 000 strokes in one run
// (a fresh board each), with:
//   - the resident memory a stroke holds on the drawn board (goal 10 kB);
//   - a page switch back to the page of strokes, from the post until the frame that shows it
//     (goal 100 ms);
//   - a screenshot of the page (1032), from the post until its callback;
//   - a late joiner: a second board given every unit the first sent, inside a history replay as
//     the meeting hands a class's batches to a late joiner (begin marker, the units through
//     SketchSdk::recvData, end marker), from the first unit until a frame shows them all (goal
//     1 s), and the memory it holds a stroke;
//   - a late joiner given the first board's project archive (6036) as the meeting's late-join
//     snapshot (begin marker, 6037, end marker once it is open), until a frame shows it (goal 1 s).
// "Shown" is the first frame drawn after the view has taken everything (checked between frames on
// the render thread). Run inside scripts/test-env (an X server). --smoke: 100 and 300 strokes;
// --strokes N: one page of N (for a heap profile).
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <functional>
#include <future>
#include <malloc.h>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ResidentMemory.h"
#include "brush2/IBrushView.h"
#include "brush2/render/RenderThread.h"
#include "sdk/BrushEvent.h"
#include "sdk/BrushV2Log.h"
#include "sdk/BrushV2NetHelper.h"
#include "sdk/BrushV2View.h"
#include "sdk/BrushV2Window.h"
#include "sdk/SketchSdk.h"

namespace {

using Clock = std::chrono::steady_clock;
using Brush2::RenderThread;

double msSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Keeps every unit the boards send (the bench's own strokes: a bounded count), in order, in a file
// of its own: the meeting hands them to the network, so their copies are not counted in the
// board's resident memory.
class Capture : public BrushV2NetDelegate {
public:
    Capture() : m_file(std::tmpfile()) {}
    ~Capture() override
    {
        if (m_file) std::fclose(m_file);
    }
    void send(const char*, const char* data, int size, int) override
    {
        std::lock_guard lock(mutex);
        const auto n = static_cast<uint32_t>(size);
        if (!m_file || std::fwrite(&n, sizeof n, 1, m_file) != 1 || std::fwrite(data, 1, n, m_file) != n) {
            std::fprintf(stderr, "could not keep a sent unit\n");
            std::exit(1);
        }
        ++m_count;
    }
    size_t count()
    {
        std::lock_guard lock(mutex);
        return m_count;
    }
    std::vector<std::string> take()
    {
        std::lock_guard lock(mutex);
        std::vector<std::string> units;
        units.reserve(m_count);
        std::rewind(m_file);
        uint32_t n = 0;
        while (units.size() < m_count && std::fread(&n, sizeof n, 1, m_file) == 1) {
            std::string unit(n, '\0');
            if (std::fread(unit.data(), 1, n, m_file) != n) break;
            units.push_back(std::move(unit));
        }
        if (units.size() != m_count) {
            std::fprintf(stderr, "could not read the sent units back\n");
            std::exit(1);
        }
        clearLocked();
        return units;
    }
    void clear()
    {
        std::lock_guard lock(mutex);
        clearLocked();
    }
    std::mutex mutex;

private:
    void clearLocked()
    {
        if (m_file) std::fclose(m_file);
        m_file = std::tmpfile();
        m_count = 0;
    }
    FILE* m_file;
    size_t m_count = 0;
};

// The library's log lines written to a file, as the meeting window's log delegate formats them
// into its own log (the built-in one writes to syslog, which this test environment lacks).
class FileLog : public BrushV2LogDelegate {
public:
    explicit FileLog(const QString& path) : m_file(std::fopen(path.toLocal8Bit().constData(), "w")) {}
    ~FileLog() override
    {
        if (m_file) std::fclose(m_file);
    }
    void print(int, const char* tag, const char* fmt, va_list args) override
    {
        char line[512];
        std::vsnprintf(line, sizeof line, fmt ? fmt : "", args);
        std::lock_guard lock(m_mutex);
        if (m_file) std::fprintf(m_file, "Brush log: %s %s\n", tag ? tag : "", line);
    }

private:
    std::mutex m_mutex;
    FILE* m_file;
};

void processEvents(int ms)
{
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < until) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Whether the view has taken everything posted to it, and the frames drawn so far, as the render
// thread sees them between frames.
struct Probe {
    bool quiet = false;
    int frames = 0;
};
Probe probe(BrushV2View& view)
{
    Probe p;
    RenderThread::get()->runAndWait([&] {
        Brush2::IBrushView* core = view.nativeView();
        p.quiet = core && core->isQuiet();
        p.frames = RenderThread::get()->frameCount();
    });
    return p;
}

// The render thread's processor time so far, in ms: what it did, whatever the machine's load
// left it of a processor.
double renderBusyMs()
{
    double ms = 0;
    RenderThread::get()->runAndWait([&] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        ms = static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
    });
    return ms;
}

// From t0 until the first frame drawn after the view has taken everything; -1 after 60 s.
// takenMs: from t0 until the view was first seen to have taken everything.
double untilShown(BrushV2View& view, Clock::time_point t0, double* takenMs = nullptr)
{
    int busyAt = -1;
    bool wasQuiet = false;
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < deadline) {
        const Probe p = probe(view);
        if (p.quiet && !wasQuiet && takenMs) *takenMs = msSince(t0);
        wasQuiet = p.quiet;
        if (!p.quiet) busyAt = p.frames;
        else if (busyAt < 0) busyAt = p.frames;  // quiet at the first look: the next frame shows it
        else if (p.frames > busyAt) return msSince(t0);
        QApplication::processEvents(QEventLoop::AllEvents, 1);
        std::this_thread::sleep_for(std::chrono::microseconds(250));
    }
    return -1;
}

// Resident memory once the board rests (the render thread gives the allocator's free memory
// back at rest; the bench does the same so both figures start alike).
long restingKiB(BrushV2View& view)
{
    untilShown(view, Clock::now());
    processEvents(200);
    malloc_trim(0);
    return bench::residentKiB();
}

void stroke(BrushV2View& view, int n)
{
    const float x0 = 30.0f + static_cast<float>((n * 37) % 1100), y0 = 30.0f + static_cast<float>((n * 53) % 600);
    for (int i = 0; i < 10; ++i) {
        BrushMotionEvent e(i == 0 ? 2001 : i == 9 ? 2003 : 2002);
        e.pointId = 0;
        e.x = x0 + static_cast<float>(i) * 6.0f;
        e.y = y0 + static_cast<float>(i % 3) * 4.0f;
        e.pressure = 1;
        e.dt = i * 8;
        view.postMotionEvent(e);
    }
}

struct Board {
    std::shared_ptr<BrushV2View> view;
    BrushV2Window* window = nullptr;
};

Board makeBoard(QWidget& parent, const std::string& uuid, int businessId)
{
    SketchSdk* sdk = SketchSdk::get();
    Board b;
    b.view = sdk->newBrushView(uuid, businessId, true, 1800, 1000);
    b.window = sdk->newBrushWindow(QRect(2, 10, 1220, 678));
    b.window->setParent(&parent);
    b.window->setGeometry(2, 10, 1220, 678);
    b.window->show();
    if (!b.view || !sdk->bindWindow(b.view, b.window)) {
        std::fprintf(stderr, "could not bind a board\n");
        std::exit(1);
    }
    b.view->postToolEvent(BrushToolEvent(1045, 6004, static_cast<int>(0xFFFFFFFFu), -1.0f, 0, ""));
    b.view->postToolEvent(BrushToolEvent(1002, 5));  // the pen, as enabling the board chooses it
    processEvents(300);
    untilShown(*b.view, Clock::now());
    return b;
}

void dropBoard(Board& b)
{
    SketchSdk* sdk = SketchSdk::get();
    sdk->unbindWindow(b.window);
    sdk->deleteBrushWindow(b.window);
    sdk->deleteBrushView(b.view);
    b.window->destory();
    delete b.window;
    b = Board{};
    processEvents(100);
}

// A tool event with a result, waited for on the main thread's events.
BrushResultValue postAndWait(BrushV2View& view, const BrushToolEvent& event, double* ms = nullptr)
{
    auto done = std::make_shared<std::promise<BrushResultValue>>();
    std::future<BrushResultValue> result = done->get_future();
    const auto t0 = Clock::now();
    view.postToolEvent(event, {}, [done](const BrushResultValue& r) { done->set_value(r); });
    while (result.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
        QApplication::processEvents(QEventLoop::AllEvents, 1);
    if (ms) *ms = msSince(t0);
    return result.get();
}

const char* verdict(double value, double goal)
{
    return value >= 0 && value <= goal ? "met" : "missed";
}

void runPage(QWidget& parent, Capture& capture, int strokes, const QString& work)
{
    std::printf("\n%d strokes of ten events, posted through the host API:\n", strokes);
    capture.clear();
    Board one = makeBoard(parent, "teacher", 1);
    const long before = restingKiB(*one.view);
    const size_t unitsBefore = capture.count();
    for (int s = 0; s < strokes; ++s) {
        stroke(*one.view, s);
        if (s % 100 == 99) QApplication::processEvents();
    }
    // Every stroke applied, drawn and sent.
    while (capture.count() < unitsBefore + static_cast<size_t>(strokes) * 10) processEvents(5);
    const long after = restingKiB(*one.view);
    const double perStroke = static_cast<double>(after - before) / strokes;
    std::printf("  memory of the drawn board: %.1f kB a stroke (%ld -> %ld MB resident), goal 10 kB: %s\n", perStroke,
                before / 1024, after / 1024, verdict(perStroke, 10));

    // A page switch away and back, without the page animation.
    postAndWait(*one.view, BrushToolEvent(1027, 2));
    postAndWait(*one.view, BrushToolEvent(1029, 2, 0, 0, 0, ""));
    untilShown(*one.view, Clock::now());
    const auto tSwitch = Clock::now();
    one.view->postToolEvent(BrushToolEvent(1029, 1, 0, 0, 0, ""));
    const double switchMs = untilShown(*one.view, tSwitch);
    std::printf("  page switch to it: shown after %.1f ms, goal 100 ms: %s\n", switchMs, verdict(switchMs, 100));

    // A screenshot of the page as the view's size.
    const QString png = work + QStringLiteral("/page.png");
    double shotMs = 0;
    const BrushResultValue shot =
        postAndWait(*one.view, BrushToolEvent(1032, 1, 0, 1220, 678, png.toStdString()), &shotMs);
    std::printf("  screenshot (1032): %.1f ms (%s)\n", shotMs, shot.intData1 ? "written" : "FAILED");

    // The project archive a late joiner is handed.
    const QString zip = work + QStringLiteral("/class.zip");
    QFile::remove(zip);
    const BrushResultValue saved = postAndWait(*one.view, BrushToolEvent(6036, 0, 0, 0, 0, zip.toStdString()));
    std::vector<std::string> units = capture.take();
    dropBoard(one);

    // A late joiner given every unit, as the meeting replays a class's batches to it.
    {
        Board two = makeBoard(parent, "student", 1);
        const long base = restingKiB(*two.view);
        const double busy0 = renderBusyMs();
        const auto t0 = Clock::now();
        two.view->postToolEvent(BrushToolEvent(5003));
        // The meeting's history replay hands the units over on a thread of its own.
        std::thread replay([&units] {
            for (const std::string& unit : units)
                SketchSdk::get()->recvData("teacher-client", unit.data(), static_cast<int>(unit.size()));
        });
        replay.join();
        const double handedMs = msSince(t0);
        two.view->postToolEvent(BrushToolEvent(5004));
        double takenMs = 0;
        const double ms = untilShown(*two.view, t0, &takenMs);
        const double busyMs = renderBusyMs() - busy0;
        const long held = restingKiB(*two.view);
        std::printf("  late joiner given its %zu units: shown after %.1f ms, goal 1000 ms: %s; %.1f kB a stroke\n"
                    "    (units handed over after %.1f ms, taken after %.1f ms; the render thread busy %.1f ms)\n",
                    units.size(), ms, verdict(ms, 1000), static_cast<double>(held - base) / strokes, handedMs,
                    takenMs, busyMs);
        dropBoard(two);
    }

    // A late joiner given the late-join snapshot.
    if (saved.intData1 == 1) {
        Board three = makeBoard(parent, "student", 1);
        const double busy0 = renderBusyMs();
        const auto t0 = Clock::now();
        three.view->postToolEvent(BrushToolEvent(5003));
        const BrushResultValue opened = postAndWait(*three.view, BrushToolEvent(6037, 0, 0, 0, 0, zip.toStdString()));
        const double openMs = msSince(t0);
        three.view->postToolEvent(BrushToolEvent(5004));
        const double ms = untilShown(*three.view, t0);
        const double busyMs = renderBusyMs() - busy0;
        std::printf("  late joiner given the snapshot: shown after %.1f ms, goal 1000 ms: %s%s (opened after %.1f ms;"
                    " the render thread busy %.1f ms)\n",
                    ms, verdict(ms, 1000), opened.intData1 == 1 ? "" : " (the open FAILED)", openMs, busyMs);
        dropBoard(three);
    } else {
        std::printf("  late joiner given the snapshot: the archive could not be saved (%d)\n", saved.intData1);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    QApplication app(argc, argv);
    SketchSdk* sdk = SketchSdk::get();
    // The pens' resources, where the meeting window finds them.
    auto config = std::make_shared<SdkConfig>();
    config->rootResDir =
        (QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources/sketchsdk_runtime")).toStdString();
    sdk->initSdk(config);
    auto capture = std::make_shared<Capture>();
    const QString work = QDir::tempPath() + QStringLiteral("/sketch_host_strokes_bench");
    QDir().mkpath(work);
    // As the meeting window sets it up.
    BrushV2Log::shareInstance()->setLevel(1);
    auto log = std::make_shared<FileLog>(work + QStringLiteral("/brush.log"));
    BrushV2Log::shareInstance()->setDelegate(log);
    BrushV2NetHelper::shareInstance()->setDelegate(capture);

    QWidget parent;
    parent.resize(1280, 720);
    parent.show();
    processEvents(200);
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        double l1 = 0, l5 = 0, l15 = 0;
        if (std::fscanf(f, "%lf %lf %lf", &l1, &l5, &l15) == 3) std::printf("load %.1f %.1f %.1f\n", l1, l5, l15);
        std::fclose(f);
    }
    std::vector<int> pages = smoke ? std::vector<int>{100, 300} : std::vector<int>{1000, 10000};
    if (argc > 2 && std::strcmp(argv[1], "--strokes") == 0) pages = {std::max(1, std::atoi(argv[2]))};
    for (int strokes : pages)
        runPage(parent, *capture, strokes, work);

    BrushV2NetHelper::shareInstance()->setDelegate(nullptr);
    sdk->terminal();
    BrushV2Log::shareInstance()->setDelegate(nullptr);
    QDir(work).removeRecursively();
    return 0;
}
