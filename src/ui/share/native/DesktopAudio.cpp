/*
 * Routes the computer's playback through a null sink of our own, so that its monitor can be
 * captured, and undoes this afterwards. recordCurrentDefaultOutput has to save the user's sink
 * name before startCheckDefaultPlayout makes ours the default, since moving streams back, the
 * loopback and the restore read that name. startCheckDefaultPlayout needs the sink that
 * createZUVMeetingOutput makes, and from then on server events lead to checkDefaultChanged, which
 * reclaims the default. The calls share one server connection, opened on first need, and the saved
 * state in the globals below.
 */
#include "DesktopAudio.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPoint>
#include <QPointer>

#include <unistd.h>

#include <mutex>
#include <optional>

#include "ToastManager.h"
#include "platform/audio/PulseAudio.h"

#define DA_LOG(...) \
    qInfo("(%s:%d %s): %s", "DesktopAudio.cpp", __LINE__, __func__, qPrintable(QString::asprintf(__VA_ARGS__)))

namespace {

constexpr const char* kOutputName = zuv::audio::kLoopbackSinkName;
constexpr const char* kOutputMonitor = zuv::audio::kLoopbackSourceName;
constexpr const char* kOutputUid = "ZUVMeetingOutputID";
constexpr const char* kUidProperty = "zuv.uid";

// Module state: main thread only.
std::string g_savedDefaultOutput;
// Server index of our sink, 0 when it was not found or was removed; startCheckDefaultPlayout
// copies it into m_playoutId for the watch.
std::uint32_t g_outputId = 0;
// Empty while no loopback is loaded. The value also picks out the loopback's own stream, by
// comparing it with the owner module of each playback stream.
std::optional<std::uint32_t> g_loopbackModule;
std::string g_loopbackTarget;

// Sink names go into module arguments: only the characters the server itself allows in names.
bool isPlainName(const std::string& name)
{
    // This also rejects the "nothing saved" state, so callers need no separate test for it.
    if (name.empty()) return false;
    for (const char c : name) {
        // Module arguments are split at spaces, so "x rate=1" would add an argument of its own; it
        // fails here at the space, while "alsa_output.usb-1.stereo" passes.
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '-' || c == '.' || c == ':';
        if (!ok) return false;
    }
    return true;
}

}  // namespace

DesktopAudio* DesktopAudio::shareInstance()
{
    static DesktopAudio* instance = nullptr;
    static std::once_flag once;
    // The object is never deleted, so lambdas that hold its pointer stay valid for the life of the
    // process.
    std::call_once(once, [] { instance = new DesktopAudio(); });
    return instance;
}

DesktopAudio::DesktopAudio()
{
    m_playoutId = 0;
}

DesktopAudio::~DesktopAudio() = default;

zuv::audio::PulseAudio* DesktopAudio::server()
{
    // Callers must test the result for null. A lost connection is reopened on the same object, so
    // the event callback is set just once, when the object is made.
    if (m_server && m_server->connected()) return m_server;
    if (!m_server) {
        m_server = new zuv::audio::PulseAudio("ZUVMeeting computer sound");
        // The server's thread only posts; the check runs on the main thread.
        m_server->setDeviceEventCallback([this](zuv::audio::DeviceEvent event, std::uint32_t) {
            if (event != zuv::audio::DeviceEvent::ServerChanged) return;
            // Queued even when already on the main thread, so a check never runs in the middle of
            // a method here that is still changing the default.
            QMetaObject::invokeMethod(this, [this] { checkDefaultChanged(); }, Qt::QueuedConnection);
        });
    }
    if (!m_server->connect()) {
        DA_LOG("no audio server: %s", m_server->lastError().c_str());
        return nullptr;
    }
    return m_server;
}

bool DesktopAudio::containsBlackhold2()
{
    auto* pa = shareInstance()->server();
    if (!pa) return false;
    // An existing sink of that name already answers the question, so no probe is loaded beside it.
    if (pa->sinkInfo(kOutputName)) return true;
    // A probe sink, made and removed at once, tells whether null sinks can be made.
    const auto probe = pa->loadModule("module-null-sink", "sink_name=ZUVMeetingOutputProbe");
    if (!probe) return false;
    pa->unloadModule(*probe);
    return true;
}

void DesktopAudio::installBlackHole()
{
    DA_LOG("the audio server refuses null sinks; computer sound is not available");
}

bool DesktopAudio::containsZUVDesktopOutput()
{
    auto* pa = shareInstance()->server();
    // Cleared before the tests, so a false result leaves 0 and not the index of a sink that is
    // gone.
    g_outputId = 0;
    if (!pa) return false;
    const auto sink = pa->sinkInfo(kOutputName);
    // The name alone does not prove the sink is ours; the uid property set by
    // createZUVMeetingOutput has to match too.
    if (!sink || pa->sinkProperty(kOutputName, kUidProperty) != kOutputUid) return false;
    g_outputId = sink->index;
    return true;
}

bool DesktopAudio::createZUVMeetingOutput()
{
    auto* pa = shareInstance()->server();
    if (!pa) return false;
    // The single quotes keep both properties, separated by a space, inside the one sink_properties
    // argument.
    const auto module = pa->loadModule(
        "module-null-sink", std::string("sink_name=") + kOutputName + " sink_properties='device.description=" +
                                kOutputName + " " + kUidProperty + "=" + kOutputUid + "'");
    // A sink of that name that is not ours (the server then names ours otherwise) is left alone.
    std::optional<zuv::audio::AudioDeviceEntry> sink;
    // The property is read from whichever sink holds the name. If that is a foreign one, the uid
    // differs, the module just loaded is unloaded again and the result is false.
    if (module && pa->sinkProperty(kOutputName, kUidProperty) == kOutputUid) {
        sink = pa->sinkInfo(kOutputName);
    } else if (module) {
        pa->unloadModule(*module);
    }
    g_outputId = sink ? sink->index : 0;
    DA_LOG("create zuvmeeting output result:%d deviceid:%u", sink ? 0 : -1, g_outputId);
    return sink.has_value();
}

void DesktopAudio::removeLoopback()
{
    // The record is cleared whatever the unload returns, so the next loopback starts from an empty
    // state.
    if (g_loopbackModule && m_server) m_server->unloadModule(*g_loopbackModule);
    g_loopbackModule.reset();
    g_loopbackTarget.clear();
}

bool DesktopAudio::deteleteZUVMeetingOutput()
{
    DA_LOG("in");
    DesktopAudio* self = shareInstance();
    auto* pa = self->server();
    if (!pa) return false;
    // The loopback reads our sink's monitor, so it goes before the sink does.
    self->removeLoopback();
    const auto sink = pa->sinkInfo(kOutputName);
    if (sink && pa->sinkProperty(kOutputName, kUidProperty) == kOutputUid) {
        DA_LOG("fund zuvmeeting output deviceid:%u", sink->index);
        // The owner module is asked of the server, not remembered, so a sink left by an earlier
        // run can be removed as well.
        const auto module = pa->sinkOwnerModule(kOutputName);
        const bool done = module && pa->unloadModule(*module);
        DA_LOG("delete old zuvmeeting output device:%d", done ? 0 : -1);
    }
    g_outputId = 0;
    return false;
}

void DesktopAudio::checkAudioList()
{
    DesktopAudio* self = shareInstance();
    auto* pa = self->server();
    if (!pa) return;
    // server() above has connected m_server, which this call uses without a test of its own.
    self->loopIntoSavedOutput();
    // On a first share the toolbar checked the volumes before our sink and its loopback existed;
    // a sink the server restores muted would share silence.
    checkDefaultVolume();
}

void DesktopAudio::loopIntoSavedOutput()
{
    const std::string target = g_savedDefaultOutput;
    // A repeated call with the same target keeps the running loopback, so the user hears no gap.
    if (g_loopbackModule && g_loopbackTarget == target) return;
    // Removed before the new target is tested, so an unusable target does not leave sound going to
    // the old one.
    removeLoopback();
    // The saved sink may have disappeared since it was recorded, for example an unplugged headset.
    if (!isPlainName(target) || !m_server->sinkInfo(target)) {
        DA_LOG("no output to loop into; our sink plays alone");
        return;
    }
    // The two dont_move arguments pin both ends. Moved onto our own sink, the loopback would feed
    // the monitor back into itself.
    g_loopbackModule = m_server->loadModule("module-loopback", std::string("source=") + kOutputMonitor +
                                                                   " sink=" + target +
                                                                   " source_dont_move=true sink_dont_move=true"
                                                                   " latency_msec=40");
    if (g_loopbackModule) g_loopbackTarget = target;
    DA_LOG("reset zuvmeeting output list result:%d list:%s %s", g_loopbackModule ? 0 : -1, kOutputName,
           target.c_str());
}

bool DesktopAudio::checkDefaultVolume()
{
    auto* pa = shareInstance()->server();
    if (!pa) return true;
    if (pa->sinkInfo(kOutputName)) {
        pa->setSinkMute(kOutputName, false);
        pa->setSinkVolume(kOutputName, zuv::audio::PulseAudio::kMaxVolume);
    } else {
        DA_LOG("Unknown system device");
    }
    // Without a loopback there is no stream of ours to raise; the result is true on every path and
    // tells callers nothing.
    if (!g_loopbackModule) {
        DA_LOG("Unknown blackhole device");
        return true;
    }
    // The loopback's stream index is not stored, so the stream is found through its owner module
    // each time.
    for (const auto& stream : pa->playbackStreams()) {
        if (stream.ownerModule == *g_loopbackModule)
            pa->setPlaybackStreamVolume(stream.index, zuv::audio::PulseAudio::kMaxVolume);
    }
    return true;
}

void DesktopAudio::moveStreamsOnto(const std::string& from, const std::string& to, bool allSinks)
{
    // With allSinks set, "from" plays no part and may be empty. Otherwise only streams now on
    // "from" are moved: if it has index 5, a stream on sink 2 stays.
    auto* pa = server();
    if (!pa) return;
    const auto fromSink = pa->sinkInfo(from);
    const auto ourSink = pa->sinkInfo(kOutputName);
    const std::string ownPid = std::to_string(getpid());
    for (const auto& stream : pa->playbackStreams()) {
        // The loopback has to stay on the user's output, or it would play into the sink it records
        // from.
        if (g_loopbackModule && stream.ownerModule == *g_loopbackModule) continue;
        if (stream.processId == ownPid) {
            // Our own playout stays on the device the user chose, so remote voices never reach the
            // shared sound; the server moves streams that follow the default along with it.
            if (to == kOutputName && ourSink && stream.sink == ourSink->index && isPlainName(g_savedDefaultOutput))
                pa->movePlaybackStream(stream.index, g_savedDefaultOutput);
            continue;
        }
        // When "from" no longer exists, no stream of another process is moved.
        if (!allSinks && (!fromSink || stream.sink != fromSink->index)) continue;
        pa->movePlaybackStream(stream.index, to);
    }
}

void DesktopAudio::startCheckDefaultPlayout()
{
    DesktopAudio* self = shareInstance();
    // Until endCheckDefaultPlayout clears the flag, further calls do nothing.
    if (self->m_sharing) return;
    // Besides testing, this call refreshes g_outputId, which the watch takes over just below.
    if (!containsZUVDesktopOutput()) {
        DA_LOG("can not find needed output id");
        return;
    }
    self->m_playoutId = g_outputId;
    // Index and flag are set before the default changes, so the check posted by that change finds
    // a match and stops. The flag stays set if the change fails, and the next server event then
    // tries again.
    self->m_sharing = true;
    DA_LOG("needed output objectid: %u", g_outputId);
    auto* pa = self->server();
    const bool set = pa && pa->setDefaultSink(kOutputName);
    if (set) self->moveStreamsOnto(std::string(), kOutputName, true);
    if (ToastManager* toast = ToastManager::getInstance()) {
        const char* key = set ? QT_TRANSLATE_NOOP("Meeting", "Set current default playout device")
                              : QT_TRANSLATE_NOOP("Meeting", "Can not find needed playout device");
        toast->showToast(0, QCoreApplication::translate("Meeting", key), QPoint(), 0);
    }
}

void DesktopAudio::checkDefaultChanged()
{
    auto* pa = server();
    if (!pa) return;
    const std::string current = pa->defaultSinkName();
    if (current.empty()) {
        DA_LOG("get default output failed");
        return;
    }
    const auto sink = pa->sinkInfo(current);
    const std::uint32_t now = sink ? sink->index : 0;
    DA_LOG("speaker changed %u, needed playout %u", now, m_playoutId);
    // With playout 7 and a user switching to sink 3, 3 differs from 7 and ours becomes the default
    // again; the event from that finds 7 equal to 7, which ends the cycle. Only the default is set
    // here, streams are not moved.
    if (now == m_playoutId || !m_sharing) return;
    const bool set = pa->setDefaultSink(kOutputName);
    DA_LOG(set ? "set default output succeeded" : "set default output failed");
}

void DesktopAudio::endCheckDefaultPlayout()
{
    // Only the watch stops; the default output, the sink and the loopback stay as they are.
    shareInstance()->m_sharing = false;
}

void DesktopAudio::recordCurrentDefaultOutput()
{
    auto* pa = shareInstance()->server();
    const std::string current = pa ? pa->defaultSinkName() : std::string();
    // Our own sink is never the output to go back to: the earlier one stays saved.
    if (current.empty() || current == kOutputName) {
        DA_LOG("unknown default output");
        return;
    }
    // Reached only with a usable name, so a failed query keeps what was saved earlier.
    g_savedDefaultOutput = current;
    DA_LOG("default output before: %s", current.c_str());
}

void DesktopAudio::setLastDefaultOutputBack()
{
    DA_LOG("in");
    DesktopAudio* self = shareInstance();
    if (g_savedDefaultOutput.empty()) return;
    auto* pa = self->server();
    if (!pa) return;
    // An output the user chose after computer sound ended stands.
    if (pa->defaultSinkName() != kOutputName) return;
    const bool set = pa->setDefaultSink(g_savedDefaultOutput);
    // Streams leave our sink while it still exists; restoreAfterMeeting unloads it right after
    // this. The saved name is kept until resetLastDefaultOutputFlag clears it.
    if (set) self->moveStreamsOnto(kOutputName, g_savedDefaultOutput, false);
    DA_LOG("set default output back: %s result:%d", g_savedDefaultOutput.c_str(), set ? 0 : -1);
}

void DesktopAudio::resetLastDefaultOutputFlag()
{
    DA_LOG("in");
    g_savedDefaultOutput.clear();
}

void DesktopAudio::restoreAfterMeeting()
{
    endCheckDefaultPlayout();
    setLastDefaultOutputBack();
    deteleteZUVMeetingOutput();
}

QString DesktopAudio::savedDefaultOutput()
{
    return QString::fromStdString(g_savedDefaultOutput);
}

QString DesktopAudio::loopbackTarget()
{
    return QString::fromStdString(g_loopbackTarget);
}
