/*
 * Joins a conference as one participant, publishes generated sound and, for a teacher or stage
 * role, pictures, then counts what arrives from the others after decoding. A source thread pushes
 * media, a second thread turns stdin lines into flags, and a step run about every 20 ms
 * subscribes, attaches counters and answers those flags on stdout. The order is fixed: join,
 * publish, subscribe, report ready, measure between "m" and "e", and leave when stdin closes.
 * Figures are differences between the counters at the two marks, so arrivals before "m" stay out
 * of them.
 */
#include "Participant.h"

#include "TestService.h"
#include "WindowPath.h"
#include "platform/media/TestPattern.h"
#include "rtc/sdk/base/PeerConnectionDependencyFactory.h"
#include "rtc/sdk/conference/ConferenceClient.h"

#include <json/json.h>

#include <QApplication>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <sys/resource.h>
#include <time.h>

namespace zuv::bench {
namespace {

using namespace std::chrono;
using namespace zuv::rtc;
using zuv::media::AudioFrame;
using zuv::media::TestPattern;
using zuv::media::VideoFrame;

// Raising the nice value needs no privilege, and a higher value means a lower priority.
constexpr int kParticipantNice = 5;
// Subscriptions one participant makes at most, however many streams the room announces.
constexpr std::size_t kMaxSubscriptions = 400;

// Microseconds on the steady clock. Join time, arrivals and picture timestamps all use it, so they
// can be subtracted from each other, and a change of the system's date cannot disturb them.
std::int64_t nowUs()
{
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// Processor time of the whole process, all threads together, in milliseconds: 2 s and 500000000 ns
// give 2500. Only the difference between two calls is reported.
double ownCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

// The second number in statm is the resident size in pages, hence the multiplication by the page
// size. If the file cannot be opened or parsed the result is 0.
double ownResidentMb()
{
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    long pages = 0, resident = 0;
    if (f) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Counts what arrives on one received track, after decoding, as a window would draw or play it.
struct Counter : media::VideoSinkInterface, media::AudioSinkInterface {
    // Atomic because arrivals may come on other threads than the one that reads the figures. In
    // firstUs and lastUs, 0 means nothing has arrived yet.
    std::atomic<long> frames{0};
    std::atomic<long> gaps{0};  // audio pauses over 60 ms
    std::atomic<std::int64_t> firstUs{0};
    std::atomic<std::int64_t> lastUs{0};
    void arrived()
    {
        const std::int64_t now = nowUs();
        std::int64_t none = 0;
        // The exchange succeeds only while firstUs is still 0, so later arrivals leave the first
        // time untouched.
        firstUs.compare_exchange_strong(none, now);
        const std::int64_t last = lastUs.exchange(now);
        // A pause is counted once, when the next frame ends it: arrivals at 1000000 and 1065000 us
        // are 65000 apart and add one gap, as would a pause of ten seconds. The first arrival
        // finds last at 0 and adds none.
        if (last && now - last > 60000) ++gaps;
        ++frames;
    }
    void onFrame(const VideoFrame&) override { arrived(); }
    void onAudioFrame(const AudioFrame&) override { arrived(); }
};

// One subscribed stream with its counters. The tracks hold raw pointers to sound and picture, so
// the object must stay at one address until the sinks are removed; the map therefore keeps it
// behind a unique_ptr.
struct Received {
    std::shared_ptr<base::RemoteStream> stream;
    std::string role;
    bool video = false;
    bool attached = false;
    Counter sound, picture;
    zuv::media::VideoSinkInterface* tile = nullptr;  // the window's, when it shows this picture
};

// Hands newly announced streams over to the step: the callback only queues them under the lock,
// and the step takes the whole batch and subscribes outside it.
class Watcher : public conference::ConferenceClientObserver {
public:
    void OnStreamAdded(std::shared_ptr<base::RemoteStream> s) override
    {
        std::lock_guard lock(mutex);
        added.push_back(s);
    }
    std::vector<std::shared_ptr<base::RemoteStream>> take()
    {
        std::lock_guard lock(mutex);
        return std::exchange(added, {});
    }

private:
    std::mutex mutex;
    std::vector<std::shared_ptr<base::RemoteStream>> added;
};

// Asks the control service for the token that Join needs, naming the room and the user in a JSON
// body.
std::string tokenFor(const ParticipantRole& who)
{
    Json::Value body;
    body["roomId"] = who.room;
    body["uid"] = who.uid;
    const auto reply = zuv::test::httpRequest("POST", who.controlBase + "/control/conference/token",
                                              Json::writeString(Json::StreamWriterBuilder(), body),
                                              {"Content-Type: application/json"});
    Json::Value v;
    Json::Reader().parse(reply.body, v);
    return v["token"].asString();
}

// One line of the protocol with the parent process. std::endl flushes, without which a line could
// sit in the buffer of a pipe while the parent waits for it.
void say(const std::string& line)
{
    std::cout << line << std::endl;
}

}  // namespace

// Runs the participant until stdin closes and returns the exit code: 0 after leaving, 1 when
// joining or publishing failed or took over 60 s. The priority and the certificate variable are
// set first, before any thread starts or connection opens.
int runParticipant(const ParticipantRole& who)
{
    // The participants stand for machines of their own: on this one they yield to the service
    // they measure (threads made from here on inherit it).
    ::setpriority(PRIO_PROCESS, 0, kParticipantNice);
    ::setenv("SSL_CERT_FILE", who.caFile.c_str(), 1);
    const bool teacher = who.role == "teacher";
    const bool withVideo = teacher || who.role == "stage";
    const int width = teacher ? 1280 : 320, height = teacher ? 720 : 180;

    // The window's widgets need the application first; headless participants have none.
    static int argc = 1;
    // QApplication keeps references to argc and argv, so both must outlive it.
    static char name[] = "zuv_class_bench";
    static char* argv[] = {name, nullptr};
    std::unique_ptr<QApplication> app;
    if (who.window) {
        // Without an X server (outside the test environment) the views still draw, off screen.
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        app = std::make_unique<QApplication>(argc, argv);
    }

    auto factory = base::PeerConnectionDependencyFactory::GetInstance();
    std::unique_ptr<WindowPath> window;
    if (who.window) window = std::make_unique<WindowPath>();
    auto audioSource = zuv::webrtc::AudioSource::create();
    auto videoSource = withVideo ? factory->CreateVideoSource(false) : nullptr;
    auto media = factory->CreateLocalMediaStream(who.uid);
    media->addTrack(factory->CreateLocalAudioTrack(who.uid + "-audio", audioSource));
    if (videoSource) media->addTrack(factory->CreateLocalVideoTrack(who.uid + "-video", videoSource));
    auto local = std::make_shared<base::LocalStream>(
        media, base::StreamSourceInfo{base::AudioSourceInfo::kMic,
                                      withVideo ? base::VideoSourceInfo::kCamera : base::VideoSourceInfo::kUnknown});
    // The other participants read this attribute in subscribe to decide whether they also take the
    // pictures.
    local->SetAttributes({{"classRole", who.role}});

    // The sources run on one clock grid from the start: a camera's moving bar and a tone.
    std::atomic<bool> stop{false};
    // Each tick sleeps until a time counted from the fixed start, so a late wake-up does not shift
    // the later ones. A tick carries 480 samples, 10 ms at 48 kHz. Pictures go out on ticks 0, 3
    // and 6 of each ten, three per 100 ms or 30 a second; tick 9 is excluded because 9 % 3 is also
    // 0. The pictures are drawn beforehand, so a tick only copies one and stamps it.
    std::thread sources([&] {
        std::vector<VideoFrame> pictures;
        if (withVideo)
            for (int i = 0; i < 30; ++i) pictures.push_back(TestPattern::movingBar(width, height, i, 0));
        const auto start = steady_clock::now();
        std::int64_t samples = 0;
        std::size_t picture = 0;
        for (long tick = 0; !stop; ++tick) {  // 10 ms ticks, a picture on three of each ten
            std::this_thread::sleep_until(start + milliseconds(10) * tick);
            audioSource->pushFrame(TestPattern::tone(48000, 1, 440, 0.3, samples, nowUs()));
            samples += 480;
            if (videoSource && tick % 10 % 3 == 0 && tick % 10 != 9) {
                VideoFrame f = pictures[picture++ % pictures.size()];
                f.timestampUs = nowUs();
                videoSource->pushFrame(f);
            }
        }
    });

    auto client = conference::ConferenceClient::Create({});
    Watcher watcher;
    // Registered before Join, so that streams announced while joining are queued and not missed.
    client->AddObserver(watcher);
    const std::int64_t joinUs = nowUs();
    std::mutex mutex;
    std::shared_ptr<conference::ConferenceInfo> info;
    std::string failure;
    bool answered = false;
    auto failed = [&](std::unique_ptr<base::Exception> e) {
        std::lock_guard lock(mutex);
        failure = e->Message();
        answered = true;
    };
    // Polls every 5 ms until a callback sets answered; false means the limit passed. Success and
    // failure both set the flag, so callers also check info or published.
    auto waitAnswer = [&](seconds limit) {
        const auto end = steady_clock::now() + limit;
        while (steady_clock::now() < end) {
            {
                std::lock_guard lock(mutex);
                if (answered) return true;
            }
            std::this_thread::sleep_for(milliseconds(5));
        }
        return false;
    };
    client->Join(tokenFor(who), "{}",
                 [&](std::shared_ptr<conference::ConferenceInfo> i) {
                     std::lock_guard lock(mutex);
                     info = i;
                     answered = true;
                 },
                 failed);
    if (!waitAnswer(seconds(60)) || !info) {
        say("failed join " + failure);
        stop = true;
        sources.join();
        return 1;
    }
    // The flag is shared by Join, Publish and Leave and must be cleared before each new request,
    // or the wait would return at once on the old answer.
    answered = false;
    bool published = false;
    client->Publish({local}, {base::PublishOptions{}},
                    [&](std::shared_ptr<conference::ConferencePublication>) {
                        std::lock_guard lock(mutex);
                        published = answered = true;
                    },
                    failed);
    if (!waitAnswer(seconds(60)) || !published) {
        say("failed publish " + failure);
        stop = true;
        sources.join();
        return 1;
    }
    if (withVideo) say("published");

    // The class window's subscriptions: the teacher and those on stage with their pictures,
    // everybody else's sound.
    std::map<std::string, std::unique_ptr<Received>> received;
    auto subscribe = [&](const std::shared_ptr<base::RemoteStream>& s) {
        // A stream can be both in the join answer and in the watcher's queue; the check on its id
        // keeps it from being subscribed twice.
        if (!who.listens || !s || received.count(s->Id()) || received.size() >= kMaxSubscriptions) return;
        auto attributes = s->Attributes();
        auto r = std::make_unique<Received>();
        r->stream = s;
        // A stream without the attribute counts as a student's, so only its sound is requested.
        r->role = attributes.count("classRole") ? attributes["classRole"] : "student";
        r->video = r->role != "student";
        base::SubscribeOptions options;
        options.video.disabled = !r->video;
        client->Subscribe({s}, {options}, [](std::shared_ptr<conference::ConferenceSubscription>) {},
                          [id = s->Id()](std::unique_ptr<base::Exception> e) {
                              std::cerr << "subscription " << id << " failed: " << e->Message() << std::endl;
                          });
        received[s->Id()] = std::move(r);
    };
    for (const auto& s : info->RemoteStreams()) subscribe(s);

    std::atomic<bool> measure{false}, report{false}, leave{false};
    std::thread commands([&] {
        std::string line;
        while (std::getline(std::cin, line)) {
            if (line == "m") measure = true;
            if (line == "e") report = true;
        }
        // getline fails once the parent closes the pipe, and that ends the participant.
        leave = true;
    });

    bool toldReady = false;
    double cpuAtStart = 0;
    std::int64_t windowStartUs = 0;
    std::map<std::string, long> framesAtStart, gapsAtStart;
    // Runs on one thread only, the main one, so received and the start values need no lock.
    auto step = [&] {
        for (const auto& s : watcher.take()) subscribe(s);
        for (auto& [id, r] : received) {
            auto* m = r->stream->MediaStream();
            if (r->attached || !m) continue;
            const auto audio = m->audioTracks();
            const auto video = m->videoTracks();
            // Tracks may appear some time after the subscription. A stream that still lacks one it
            // needs is tried again on the next step, so its sinks are attached together and once.
            if (audio.empty() || (r->video && video.empty())) continue;
            audio.front()->addSink(&r->sound);
            if (r->video) {
                video.front()->addOrUpdateSink(&r->picture, {});
                r->tile = window ? window->tile(r->role == "teacher") : nullptr;
                if (r->tile) video.front()->addOrUpdateSink(r->tile, {});
            }
            r->attached = true;
        }
        if (!toldReady && !teacher) {
            for (auto& [id, r] : received)
                if (r->role == "teacher" && r->picture.firstUs) {
                    // Time from just before the token request to the teacher's first decoded
                    // picture: 1250000 us is reported as "ready 1250".
                    say("ready " + std::to_string((r->picture.firstUs - joinUs) / 1000));
                    toldReady = true;
                }
        }
        // The teacher and those who only publish have no picture to wait for; they are ready on
        // the first step, with 0 as the join time.
        if ((teacher || !who.listens) && !toldReady) {
            say("ready 0");
            toldReady = true;
        }
        if (measure.exchange(false)) {
            cpuAtStart = ownCpuMs();
            windowStartUs = nowUs();
            // Snapshot of the counters under the stream's id plus "v" or "a". A stream subscribed
            // after this has no entry, reads as 0 later and so counts in full.
            for (auto& [id, r] : received) {
                framesAtStart[id + "v"] = r->picture.frames;
                framesAtStart[id + "a"] = r->sound.frames;
                gapsAtStart[id] = r->sound.gaps;
            }
            if (window) window->startWindow();
        }
        if (report.exchange(false)) {
            const double windowS = (nowUs() - windowStartUs) / 1e6;
            // teacherFrames stays -1 when no teacher stream was subscribed, which sets that case
            // apart from a teacher whose pictures did not arrive, reported as 0.
            long teacherFrames = -1, soundFrames = 0, soundGaps = 0, sounds = 0, stageFrames = 0;
            for (auto& [id, r] : received) {
                const long pictures = r->picture.frames - framesAtStart[id + "v"];
                if (r->role == "teacher") teacherFrames = pictures;
                if (r->role == "stage") stageFrames += pictures;
                soundFrames += r->sound.frames - framesAtStart[id + "a"];
                soundGaps += r->sound.gaps - gapsAtStart[id];
                ++sounds;
            }
            char text[256];
            std::snprintf(text, sizeof text,
                          "figures window=%.3f teacher=%ld stage=%ld sounds=%ld sound=%ld gaps=%ld cpu=%.0f rss=%.1f",
                          windowS, teacherFrames, stageFrames, sounds, soundFrames, soundGaps,
                          ownCpuMs() - cpuAtStart, ownResidentMb());
            say(window ? std::string(text) + " " + window->figures() : std::string(text));
        }
    };
    if (app) {
        // The views draw on the application's thread: its loop runs the class's steps too.
        QTimer steps;
        QObject::connect(&steps, &QTimer::timeout, [&] {
            step();
            if (leave) app->quit();
        });
        steps.start(20);
        app->exec();
    } else {
        while (!leave) {
            step();
            std::this_thread::sleep_for(milliseconds(20));
        }
    }
    // Returns promptly, since the loop above ends only after this thread has set leave as its last
    // act.
    commands.join();
    answered = false;
    client->Leave([&] {
        std::lock_guard lock(mutex);
        answered = true;
    }, [&](std::unique_ptr<base::Exception>) {
        std::lock_guard lock(mutex);
        answered = true;
    });
    waitAnswer(seconds(5));
    // The sinks come off before received is destroyed, as the tracks would otherwise keep pointers
    // to freed counters.
    for (auto& [id, r] : received) {
        if (!r->attached || !r->stream->MediaStream()) continue;
        for (const auto& t : r->stream->MediaStream()->audioTracks()) t->removeSink(&r->sound);
        for (const auto& t : r->stream->MediaStream()->videoTracks()) {
            t->removeSink(&r->picture);
            if (r->tile) t->removeSink(r->tile);
        }
    }
    client->RemoveObserver(watcher);
    client->ClearEventQueueTask();
    stop = true;
    sources.join();
    return 0;
}

}  // namespace zuv::bench
