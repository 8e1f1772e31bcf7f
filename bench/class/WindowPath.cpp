/*
 * Builds an off-the-shelf receive path of a class window and measures it: pictures go through
 * sinks into five views, and remote sound through a timed wrapper around the engine's audio
 * transport. An event filter on the views records how long each new picture took to reach its
 * paint, while the wrapper records how long each playout block took to mix. startWindow() clears
 * these records and notes the running counters and thread times; figures() reports what has been
 * added since, so it belongs after startWindow(). Paint records stay on the main thread, and the
 * playout records, shared with the render thread, sit behind a mutex.
 */
#include "WindowPath.h"

#include "rtc/audio/audio_device/AudioDevicePulse.h"
#include "rtc/audio/audio_device/AudioTransport.h"
#include "rtc/sdk/base/AudioEngine.h"
#include "rtc/sdk/base/PeerConnectionDependencyFactory.h"
#include "rtc/sdk/base/ZuvAdmManager.h"
#include "rtc/video/view/RTCVideoView.h"
#include "sdk/component/rtcadapter/canvas/ViewFrameSink.h"

#include <QEvent>
#include <QWidget>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace zuv::bench {
namespace {

using namespace std::chrono;
namespace audio = zuv::rtc::audio;

// A 1280 x 720 meeting window: the gallery strip is 78 * w / 1280 + 20 rows high, its tiles
// 16:9; the active view below it, less the bottom bar's 56 rows.
constexpr int kWindowWidth = 1280, kWindowHeight = 720;
// At a width of 1280 the strip is 78 + 20 = 98 rows high, and 98 * 16 / 9 gives tiles 174 wide.
constexpr int kStripHeight = 98, kTileWidth = 174, kBottomBar = 56;
constexpr int kStageTiles = 4;
constexpr double kFrameBudgetMs = 1000.0 / 30;
constexpr double kBlockMs = 10;

// Steady clock, so wall clock changes don't distort the intervals. Picture stamps are subtracted
// from this value and therefore have to be on the same clock.
std::int64_t nowUs()
{
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

struct Spread {
    double median = 0, p99 = 0, max = 0;
};

// Sorts its own copy, so the caller's order stays. The median is the upper middle one for an even
// count; of 200 values, p99 is the one at index 198. No values give zeros.
Spread spread(std::vector<double> v)
{
    if (v.empty()) return {};
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v[std::min(v.size() - 1, v.size() * 99 / 100)], v.back()};
}

// The engine's transport with each playout block timed; everything else passes straight on.
class TimedPlayout final : public audio::AudioTransport {
public:
    explicit TimedPlayout(audio::AudioTransport* inner) : m_inner(inner) {}

    std::int32_t NeedMorePlayData(std::size_t nSamples, std::size_t nBytesPerSample, std::size_t nChannels,
                                  std::uint32_t samplesPerSec, void* audioSamples, std::size_t& nSamplesOut,
                                  std::int64_t* elapsedTimeMs, std::int64_t* ntpTimeMs) override
    {
        // The inner call runs outside the lock, so take() on another thread holds up the render
        // thread only for the short moment of recording, not during mixing.
        const std::int64_t start = nowUs();
        const std::int32_t result = m_inner->NeedMorePlayData(nSamples, nBytesPerSample, nChannels, samplesPerSec,
                                                              audioSamples, nSamplesOut, elapsedTimeMs, ntpTimeMs);
        const std::int64_t end = nowUs();
        std::lock_guard lock(m_mutex);
        m_mixUs.push_back(static_cast<double>(end - start));
        // The ring holds three blocks: one asked more than 30 ms after the last leaves the sink short.
        if (m_lastStartUs && start - m_lastStartUs > 3 * 1000 * kBlockMs) ++m_lateBlocks;
        // Zero means no block has come yet, so the first one can't be late. The time between
        // starts is compared: starts 31 ms apart count as late, 30 ms apart do not. take() leaves
        // this stamp alone, so a gap that spans the call is still noticed.
        m_lastStartUs = start;
        return result;
    }
    void PullRenderData(int bitsPerSample, int sampleRate, std::size_t nChannels, std::size_t nFrames, void* audioData,
                        std::int64_t* elapsedTimeMs, std::int64_t* ntpTimeMs) override
    {
        m_inner->PullRenderData(bitsPerSample, sampleRate, nChannels, nFrames, audioData, elapsedTimeMs, ntpTimeMs);
    }
    std::int32_t RecordedDataIsAvailable(const void* audioSamples, std::size_t nSamples, std::size_t nBytesPerSample,
                                         std::size_t nChannels, std::uint32_t samplesPerSec,
                                         std::uint32_t totalDelayMs, std::int32_t clockDrift,
                                         std::uint32_t currentMicLevel, bool keyPressed, std::uint32_t& newMicLevel,
                                         bool desktopAudioOnly) override
    {
        return m_inner->RecordedDataIsAvailable(audioSamples, nSamples, nBytesPerSample, nChannels, samplesPerSec,
                                                totalDelayMs, clockDrift, currentMicLevel, keyPressed, newMicLevel,
                                                desktopAudioOnly);
    }
    std::int32_t LoopbackDataIsAvailable(const void* audioSamples, std::size_t nFrames, std::size_t nBytesPerSample,
                                         std::size_t nChannels, std::uint32_t loopbackSamplesPerSec,
                                         std::uint32_t recordingSamplesPerSec, bool mixIntoMicrophone) override
    {
        return m_inner->LoopbackDataIsAvailable(audioSamples, nFrames, nBytesPerSample, nChannels,
                                                loopbackSamplesPerSec, recordingSamplesPerSec, mixIntoMicrophone);
    }
    void SetLoopbackCaptureEnabled(bool enabled) override { m_inner->SetLoopbackCaptureEnabled(enabled); }
    void SetMicDataMuted(bool muted) override { m_inner->SetMicDataMuted(muted); }
    std::int32_t SetAINRMode(int mode) override { return m_inner->SetAINRMode(mode); }
    void SetAnalogGainController(bool disable) override { m_inner->SetAnalogGainController(disable); }
    void SetStreamAnalogLevel(int level) override { m_inner->SetStreamAnalogLevel(level); }
    int RecommendedStreamAnalogLevel() const override { return m_inner->RecommendedStreamAnalogLevel(); }

    // The blocks' mixing times (us) and the late blocks since the last call.
    std::pair<std::vector<double>, long> take()
    {
        // Both values are taken and reset under one lock, so the late count belongs to the same
        // blocks as the times.
        std::lock_guard lock(m_mutex);
        return {std::exchange(m_mixUs, {}), std::exchange(m_lateBlocks, 0)};
    }

private:
    // Not owned: the engine's transport has to outlive this wrapper.
    audio::AudioTransport* m_inner;
    std::mutex m_mutex;
    std::vector<double> m_mixUs;
    long m_lateBlocks = 0;
    std::int64_t m_lastStartUs = 0;
};

// Processor time of each of this process's threads so far (clock ticks), how often it went to
// sleep and woke, and its name.
struct ThreadTime {
    std::string name;
    long long ticks = 0;
    long long wakeups = 0;
};

// Matches the key at the start of the line, so "nonvoluntary_ctxt_switches:" isn't taken for it.
// The key is 24 characters long and atoll skips the blank after it. A task that has ended gives 0.
long long voluntarySwitches(const std::string& task)
{
    std::ifstream in("/proc/self/task/" + task + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::atoll(line.c_str() + 24);
    return 0;
}

// Keyed by thread id, so that two snapshots can be matched thread by thread.
std::map<int, ThreadTime> threadTimes()
{
    std::map<int, ThreadTime> out;
    DIR* dir = opendir("/proc/self/task");
    if (!dir) return out;
    while (dirent* entry = readdir(dir)) {
        const int tid = std::atoi(entry->d_name);
        // The entries "." and ".." turn into 0 and are passed over.
        if (tid <= 0) continue;
        std::ifstream in("/proc/self/task/" + std::string(entry->d_name) + "/stat");
        std::string line;
        // A thread may end between the listing and this read; it is then left out of the snapshot.
        if (!std::getline(in, line)) continue;
        // A thread's name can contain brackets, so it runs from the first '(' to the last ')', and
        // the fields after it start with number 3.
        const auto open = line.find('('), close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 2));
        std::string field;
        long long utime = 0, stime = 0;
        for (int i = 3; i <= 15 && rest >> field; ++i) {
            if (i == 14) utime = std::atoll(field.c_str());
            if (i == 15) stime = std::atoll(field.c_str());
        }
        out[tid] = {line.substr(open + 1, close - open - 1), utime + stime, voluntarySwitches(entry->d_name)};
    }
    closedir(dir);
    return out;
}

// Threads of one kind share a name but for their numbers ("nicesrc12:src" is a "nicesrc#:src").
std::string threadKind(const std::string& name)
{
    std::string kind;
    for (char c : name) {
        // The cast matters: isdigit is undefined for negative char values, which bytes of a
        // non-ASCII name can be.
        const bool digit = std::isdigit(static_cast<unsigned char>(c));
        if (!digit) kind += c;
        else if (kind.empty() || kind.back() != '#') kind += '#';
    }
    return kind;
}

// The view belongs to the window as its child widget; the sink is owned here. Once taken, a tile
// isn't handed out again.
struct Tile {
    rtc::RTCVideoView* view = nullptr;
    std::unique_ptr<rtc::canvas::ViewFrameSink> sink;
    bool taken = false;
    std::int64_t lastStamp = 0;
    std::vector<double> latencyMs;  // arrival to first paint, per picture shown
};

// Notes each new picture's first paint: the paint starts once the converted picture is in.
class PaintWatch final : public QObject {
public:
    explicit PaintWatch(std::vector<Tile>& tiles) : m_tiles(tiles) {}

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() != QEvent::Paint) return false;
        for (auto& tile : m_tiles) {
            if (tile.view != object) continue;
            const std::int64_t stamp = tile.view->pictureTimestampUs();
            // Zero means there is no picture yet, and an unchanged stamp is a repaint of one
            // already counted. A picture stamped at 5,000,000 us and painted at 5,012,500 us is
            // recorded as 12.5 ms.
            if (stamp && stamp != tile.lastStamp) {
                tile.lastStamp = stamp;
                tile.latencyMs.push_back((nowUs() - stamp) / 1000.0);
            }
        }
        // Returning false lets the view still handle the paint event.
        return false;
    }

private:
    std::vector<Tile>& m_tiles;
};

}  // namespace

// The order of members matters at destruction, which runs backwards: the filter goes first, then
// the tiles with their sinks, and last the window, which deletes the views that the tiles point
// to. The filter keeps a reference to the vector, so tiles must also be constructed before it.
struct WindowPath::State {
    QWidget window;
    std::vector<Tile> tiles;  // the active view, then the strip
    PaintWatch watch{tiles};
    TimedPlayout* playout = nullptr;
    audio::AudioDevicePulse* device = nullptr;
    audio::AudioMixer* mixer = nullptr;
    std::uint64_t underrunsAtStart = 0, starvedAtStart = 0;
    std::int64_t windowStartUs = 0;
    std::map<int, ThreadTime> threadsAtStart;
};

WindowPath::WindowPath() : m(std::make_unique<State>())
{
    m->window.setObjectName(QStringLiteral("classWindow"));
    m->window.resize(kWindowWidth, kWindowHeight);
    // All five tiles exist before the first filter is installed, so the vector doesn't grow later
    // while paints walk through it.
    m->tiles.resize(1 + kStageTiles);
    for (int i = 0; i <= kStageTiles; ++i) {
        auto* view = new rtc::RTCVideoView(&m->window);
        // The active view starts below the strip and is 720 - 98 - 56 = 566 rows high. Strip tiles
        // stand side by side from the left, so the fourth starts at x = 522.
        if (i == 0)
            view->setGeometry(0, kStripHeight, kWindowWidth, kWindowHeight - kStripHeight - kBottomBar);
        else
            view->setGeometry((i - 1) * kTileWidth, 0, kTileWidth, kStripHeight);
        view->installEventFilter(&m->watch);
        m->tiles[i].view = view;
        m->tiles[i].sink = std::make_unique<rtc::canvas::ViewFrameSink>(view);
    }
    m->window.show();

    // The engine's playout, timed: made before the first remote sound starts the device.
    auto& engine = rtc::base::PeerConnectionDependencyFactory::GetInstance()->Audio();
    m->mixer = &engine.mixer();
    if (auto* adm = rtc::base::ZuvAdmManager::GetInstance()->GetAdm()) {
        // Left to the process: the render thread may ask it until the device goes at exit.
        m->playout = new TimedPlayout(engine.transport());
        if (adm->RegisterAudioCallback(m->playout) != 0) std::fprintf(stderr, "window: playout not timed\n");
        // Null when the engine uses another kind of audio device; the underruns are then reported
        // as 0.
        m->device = dynamic_cast<audio::AudioDevicePulse*>(adm);
    }
}

WindowPath::~WindowPath()
{
    // Done here, before State is destroyed, while the views behind the sinks still exist.
    for (auto& tile : m->tiles) tile.sink->clear();
}

zuv::media::VideoSinkInterface* WindowPath::tile(bool teacher)
{
    // The teacher's search covers index 0 alone, so a second request for the teacher gets null;
    // the others search 1 to 4 and never fall back to the active view.
    for (std::size_t i = teacher ? 0 : 1; i < (teacher ? 1 : m->tiles.size()); ++i) {
        if (m->tiles[i].taken) continue;
        m->tiles[i].taken = true;
        return m->tiles[i].sink.get();
    }
    return nullptr;
}

void WindowPath::startWindow()
{
    // Only the latencies are dropped. lastStamp stays, so a picture already painted before the
    // window isn't counted when it is repainted inside it.
    for (auto& tile : m->tiles) tile.latencyMs.clear();
    // Called for its side effect: blocks mixed before the window are thrown away.
    if (m->playout) m->playout->take();
    // Underruns and starved blocks are running totals that can't be reset from here, so their
    // present values are kept and subtracted in figures().
    m->underrunsAtStart = m->device ? m->device->RenderUnderruns() : 0;
    m->starvedAtStart = m->mixer->Starved();
    m->threadsAtStart = threadTimes();
    m->windowStartUs = nowUs();
}

std::string WindowPath::figures() const
{
    std::vector<double> teacher = m->tiles[0].latencyMs, stage;
    for (std::size_t i = 1; i < m->tiles.size(); ++i)
        stage.insert(stage.end(), m->tiles[i].latencyMs.begin(), m->tiles[i].latencyMs.end());
    long late = 0;
    for (const auto& tile : m->tiles)
        late += std::count_if(tile.latencyMs.begin(), tile.latencyMs.end(), [](double ms) { return ms > kFrameBudgetMs; });
    // This empties the playout record although the method is const, so a second call for the same
    // window would report no blocks; the picture figures would still be there.
    auto [mixUs, lateBlocks] = m->playout ? m->playout->take() : std::pair<std::vector<double>, long>{};
    // A block holds 10 ms of sound, so mixing that takes more than 10,000 us is slower than
    // playing it.
    const long overBudget =
        std::count_if(mixUs.begin(), mixUs.end(), [](double us) { return us > 1000 * kBlockMs; });
    const Spread t = spread(teacher), s = spread(stage), mix = spread(mixUs);
    char text[512];
    std::snprintf(text, sizeof text,
                  "wteacher=%zu wteacher50=%.1f wteacher99=%.1f wteacherMax=%.1f wstage=%zu wstage50=%.1f "
                  "wstage99=%.1f wstageMax=%.1f wlate=%ld wblocks=%zu wmix50=%.0f wmix99=%.0f wmixMax=%.0f "
                  "wmixOver=%ld wlateBlocks=%ld wunderruns=%llu wstarved=%llu",
                  teacher.size(), t.median, t.p99, t.max, stage.size(), s.median, s.p99, s.max, late, mixUs.size(),
                  mix.median, mix.p99, mix.max, overBudget, lateBlocks,
                  static_cast<unsigned long long>((m->device ? m->device->RenderUnderruns() : 0) - m->underrunsAtStart),
                  static_cast<unsigned long long>(m->mixer->Starved() - m->starvedAtStart));
    // threadFigures() begins with a space, which keeps its first pair apart from the last one
    // here.
    return text + threadFigures();
}

std::string WindowPath::threadFigures() const
{
    // Millicores of each kind of thread over the window, how many of that kind ran and how often
    // a second they woke.
    const double seconds = (nowUs() - m->windowStartUs) / 1e6;
    const double tick = 1.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
    struct Kind {
        double mcores = 0, wakeups = 0;
        int threads = 0;
    };
    std::map<std::string, Kind> kinds;
    const auto now = threadTimes();
    double wakeups = 0;
    // Goes through the threads alive now: one that ended during the window adds nothing, and one
    // started during it counts from zero.
    for (const auto& [tid, t] : now) {
        const auto before = m->threadsAtStart.find(tid);
        const bool old = before != m->threadsAtStart.end();
        auto& kind = kinds[threadKind(t.name)];
        if (seconds > 0) {
            // With 100 ticks a second, 50 more ticks over 10 s are 0.5 s of processor time, that
            // is 50 millicores.
            kind.mcores += 1000 * (t.ticks - (old ? before->second.ticks : 0)) * tick / seconds;
            kind.wakeups += (t.wakeups - (old ? before->second.wakeups : 0)) / seconds;
        }
        ++kind.threads;
    }
    std::string out = " wthreads=" + std::to_string(now.size());
    for (const auto& [name, kind] : kinds) {
        std::string key = name;
        // Pairs are separated by spaces, so a space within a thread's name would break its key in
        // two.
        std::replace(key.begin(), key.end(), ' ', '_');
        char pair[160];
        std::snprintf(pair, sizeof pair, " t.%s=%.1f/%d/%.0f", key.c_str(), kind.mcores, kind.threads, kind.wakeups);
        out += pair;
        // Adds the rates of all kinds for the total, which is therefore also per second.
        wakeups += kind.wakeups;
    }
    char total[48];
    std::snprintf(total, sizeof total, " wwakeups=%.0f", wakeups);
    return out + total;
}

}  // namespace zuv::bench
