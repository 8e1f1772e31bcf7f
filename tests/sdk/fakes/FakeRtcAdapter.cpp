/*
 * Stands in for the RTC engine in tests: interface calls are written to a text log, getters answer
 * from values the test has scripted, and events reach the handler on a serial callback queue.
 * Joining and leaving are the only calls that fire events by themselves; a test sends others
 * through fire() and then uses drain() or waitForCall() to wait for the effects. The log, the
 * scripted values and the handler pointer share m_mutex, which record() takes itself, so methods
 * record first and lock afterwards. Events run without that lock, which lets a handler call back
 * into the adapter.
 */
#include "FakeRtcAdapter.h"

#include <chrono>
#include <initializer_list>

namespace zuv::test {

namespace {

// Building a std::string from a null pointer is undefined, so null is turned into empty text. A
// null argument and an empty one therefore look the same in the log.
std::string s(const char* text) { return text ? text : ""; }
std::string b(bool v) { return v ? "true" : "false"; }
std::string i(long long v) { return std::to_string(v); }
// Encodes wide text as UTF-8 so that it can sit in the same narrow log as the other arguments.
// Null gives an empty string.
std::string w(const wchar_t* text)
{
    if (!text)
        return {};
    std::string out;
    for (const wchar_t* p = text; *p; ++p) {
        const char32_t c = static_cast<char32_t>(*p);
        // The branch picks the sequence length from the code value: one byte below 0x80, two below
        // 0x800, three below 0x10000, otherwise four. The first byte carries the length marker and
        // the top bits, and each following byte carries six more bits.
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            // For example, 0xE9 gives 0xC0 | 3 and 0x80 | 0x29, which are the bytes C3 A9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // For example, 0x20AC splits into 2, 0x02 and 0x2C, giving E2 82 AC.
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            // For example, 0x1F600 splits into 0, 0x1F, 0x18 and 0, giving F0 9F 98 80.
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}
// Goes through c_str(), so the text ends at the first embedded null character.
std::string w(const std::wstring& text) { return w(text.c_str()); }

// Builds one log entry, the form that tests compare against: call("pinVideo", {"true", "false",
// "u1"}) gives "pinVideo(true,false,u1)", and a call without arguments gives "getGroup()".
// Arguments are not quoted or escaped, so a comma inside one reads like a separator.
std::string call(const char* name, std::initializer_list<std::string> args = {})
{
    std::string out = name;
    out += '(';
    bool first = true;
    for (const auto& a : args) {
        if (!first)
            out += ',';
        out += a;
        first = false;
    }
    out += ')';
    return out;
}

// Cuts at the first parenthesis, so parentheses inside the arguments do not matter. Without one,
// find() returns npos and the whole string is the name.
std::string nameOf(const std::string& c) { return c.substr(0, c.find('(')); }

}  // namespace

FakeRtcAdapter::FakeRtcAdapter()
    : m_callbackQueue(std::make_unique<zuv::platform::SerialQueue>("webrtc.callback"))
{
    // These identities are what a successful join reports by default. setJoinScript() replaces the
    // whole script, so a test that passes its own must fill in the fields it cares about.
    zuv::rtc::copyText(m_join.channel.channelId, "fake-channel");
    zuv::rtc::copyText(m_join.channel.conferenceId, "fake-conference");
    zuv::rtc::copyText(m_join.channel.roomMode, "meeting");
    zuv::rtc::copyText(m_join.user.userId, "fake-user-1");
    zuv::rtc::copyText(m_join.user.role, "presenter");
}

FakeRtcAdapter::~FakeRtcAdapter()
{
    // Stop the queue first so no event reaches a handler after the adapter is gone.
    m_callbackQueue->shutdown();
}

void FakeRtcAdapter::setJoinScript(JoinScript script) { std::lock_guard l(m_mutex); m_join = script; }
void FakeRtcAdapter::setCameras(std::vector<FakeDevice> v) { std::lock_guard l(m_mutex); m_cameras = std::move(v); }
void FakeRtcAdapter::setMics(std::vector<FakeDevice> v) { std::lock_guard l(m_mutex); m_mics = std::move(v); }
void FakeRtcAdapter::setSpeakers(std::vector<FakeDevice> v) { std::lock_guard l(m_mutex); m_speakers = std::move(v); }
// Adds the value or overwrites an earlier one for the same user and key; the user's other keys
// stay.
void FakeRtcAdapter::setUserInfo(const std::string& userId, const std::string& key, const std::string& value)
{
    std::lock_guard l(m_mutex);
    m_userInfo[userId][key] = value;
}
void FakeRtcAdapter::setConferenceInfo(const std::string& key, const std::string& value)
{
    std::lock_guard l(m_mutex);
    m_conferenceInfo[key] = value;
}
void FakeRtcAdapter::setClientRole(const std::string& userId, int role) { std::lock_guard l(m_mutex); m_roles[userId] = role; }
// Only sets the starting point: the device volume setters later overwrite the current levels,
// while the two maximums change only here.
void FakeRtcAdapter::setVolumes(int mic, int micMax, int speaker, int speakerMax)
{
    std::lock_guard l(m_mutex);
    m_micVol = mic;
    m_micMax = micMax;
    m_spkVol = speaker;
    m_spkMax = speakerMax;
}
void FakeRtcAdapter::setLocalAudioPublishAllowed(bool allowed) { std::lock_guard l(m_mutex); m_audioPublishAllowed = allowed; }
// The flags stay as set here. Starting, stopping or resetting a recording does not touch them, so
// a test that needs the state to follow the calls must update it itself.
void FakeRtcAdapter::setRecordingState(bool local, bool cloud, std::string cloudId)
{
    std::lock_guard l(m_mutex);
    m_localRecording = local;
    m_cloudRecording = cloud;
    m_cloudRecordingId = std::move(cloudId);
}
void FakeRtcAdapter::setStartRecordingResult(int result) { std::lock_guard l(m_mutex); m_startRecordingResult = result; }

// Queues an event for the handler and returns without waiting for it. The handler is looked up
// when the event runs, not when it is posted, so one registered in between receives it, and an
// event that finds no handler is dropped.
void FakeRtcAdapter::fire(std::function<void(ZUVSDK::IRtcSDKEventHandler&)> event)
{
    m_callbackQueue->post([this, event = std::move(event)] {
        // handler() gives the lock back before the event is invoked; holding it here would block a
        // handler that calls an adapter method, since those record under the same mutex.
        ZUVSDK::IRtcSDKEventHandler* h = handler();
        if (h)
            event(*h);
    });
}

// Lets a test wait until fired events, and the events those fire in turn, have been handled. The
// limit of 50 passes keeps a handler that fires without end from hanging the test; reaching it
// returns normally, with no sign to the caller.
void FakeRtcAdapter::drain()
{
    // Events posted from inside events land behind this marker; loop until a pass finds the queue empty.
    for (int pass = 0; pass < 50; ++pass) {
        m_callbackQueue->postSync([] {});
        if (m_callbackQueue->pendingCount() == 0)
            return;
    }
}

// Returns a copy, so the caller can walk it while other threads go on recording.
std::vector<std::string> FakeRtcAdapter::calls() const { std::lock_guard l(m_mutex); return m_calls; }

// Compares the full name, not a prefix, and keeps the order of recording. Overloads logged under
// one name, such as the two sendMessage forms, come back together and differ only in their
// arguments.
std::vector<std::string> FakeRtcAdapter::callsNamed(const std::string& name) const
{
    std::lock_guard l(m_mutex);
    std::vector<std::string> out;
    for (const auto& c : m_calls)
        if (nameOf(c) == name)
            out.push_back(c);
    return out;
}

// Blocks until at least count entries with this name are in the log, or the timeout ends, and
// returns whether the count was reached. Calls recorded before the wait count too: with two
// entries already logged, a count of 2 returns at once. Call clearCalls() before the action under
// test if only new calls should matter.
bool FakeRtcAdapter::waitForCall(const std::string& name, int count, int timeoutMs) const
{
    // A unique_lock is needed because wait_for() releases the mutex while sleeping; otherwise
    // record() could not add the entry being waited for.
    std::unique_lock l(m_mutex);
    return m_callsChanged.wait_for(l, std::chrono::milliseconds(timeoutMs), [&] {
        int n = 0;
        for (const auto& c : m_calls)
            if (nameOf(c) == name)
                ++n;
        return n >= count;
    });
}

// Empties the log only. Scripted values, the handler and the details of the last join remain.
void FakeRtcAdapter::clearCalls() { std::lock_guard l(m_mutex); m_calls.clear(); }
// Reads under the lock because setEvent() may run on a different thread from the callback queue.
// The pointer is not owned here.
ZUVSDK::IRtcSDKEventHandler* FakeRtcAdapter::handler() const { std::lock_guard l(m_mutex); return m_handler; }
// This and the next two getters hold the values of the latest joinChannel() call, whether or not
// its script lets the join succeed.
std::string FakeRtcAdapter::lastJoinToken() const { std::lock_guard l(m_mutex); return m_lastToken; }
uint64_t FakeRtcAdapter::lastJoinId() const { std::lock_guard l(m_mutex); return m_lastJoinId; }
std::string FakeRtcAdapter::lastJoinNickName() const { std::lock_guard l(m_mutex); return m_lastNickName; }

// Must be called without m_mutex held, as it locks it itself.
void FakeRtcAdapter::record(std::string c)
{
    {
        std::lock_guard l(m_mutex);
        m_calls.push_back(std::move(c));
    }
    // Notifies after the inner scope has released the lock, so a woken waitForCall() can take the
    // mutex straight away.
    m_callsChanged.notify_all();
}

// --- lifecycle and channel ------------------------------------------------------------------------

void FakeRtcAdapter::setEvent(ZUVSDK::IRtcSDKEventHandler* h)
{
    {
        // The pointer is stored before the call is recorded, so a test that waits for "setEvent"
        // can fire an event right after and reach the new handler.
        std::lock_guard l(m_mutex);
        m_handler = h;
    }
    record(call("setEvent", {h ? "handler" : "null"}));
}
int FakeRtcAdapter::initialize(const ZUVSDK::RtcContext& c) { record(call("initialize", {b(c.isSinglePc)})); return -1; }
int FakeRtcAdapter::reInitialize() { record(call("reInitialize")); return 0; }
void FakeRtcAdapter::setLogConfig(const zuv::rtc::LogConfig&) { record(call("setLogConfig")); }
// The output pointer is ignored, so the caller's variable keeps the value it had before.
int FakeRtcAdapter::queryInterface(zuv::rtc::INTERFACE_ID_TYPE t, void**) { record(call("queryInterface", {i(t)})); return 0; }
void FakeRtcAdapter::release(bool sync) { record(call("release", {b(sync)})); }

// Always returns 0; the scripted outcome arrives later as events on the callback queue. A test of
// a failed join must therefore look at the events, not at the return value.
int FakeRtcAdapter::joinChannel(const char* token, ZUVSDK::JoinParams& params)
{
    // The script is copied under the lock so that recording and firing can happen without it.
    // Changing the script afterwards does not affect a join already under way.
    JoinScript script;
    {
        std::lock_guard l(m_mutex);
        m_lastToken = s(token);
        m_lastNickName = params.nickName;
        m_lastJoinId = params.joinId;
        script = m_join;
    }
    // The requested id replaces the scripted one in the local copy, so the success event matches
    // this request and the stored script stays unchanged.
    script.channel.joinId = params.joinId;
    record(call("joinChannel", {s(token), params.nickName}));
    if (script.succeed) {
        // Captures the script by value because the event may run after this method has returned
        // and its locals are gone.
        fire([script](ZUVSDK::IRtcSDKEventHandler& h) { h.onJoinChannelSuccess(script.channel, script.user, 0); });
    } else {
        // The error, when the script asks for it, is queued ahead of the connection state change,
        // and the serial queue keeps that order. Without it the handler sees only the state
        // change.
        if (script.reportJoinError)
            fire([](ZUVSDK::IRtcSDKEventHandler& h) { h.onError(17, "Join channel failed"); });
        const int reason = script.failReason;
        fire([reason](ZUVSDK::IRtcSDKEventHandler& h) { h.onConnectionStateChanged(5, reason); });
    }
    return 0;
}

// The leave event is fired even if no join came before it, and the last join details are kept.
int FakeRtcAdapter::leaveChannel(bool closeForAll)
{
    record(call("leaveChannel", {b(closeForAll)}));
    fire([](ZUVSDK::IRtcSDKEventHandler& h) { h.onLeaveChannel(); });
    return 0;
}

// --- media ----------------------------------------------------------------------------------------

int FakeRtcAdapter::enableVideo() { record(call("enableVideo")); return 0; }
int FakeRtcAdapter::disableVideo() { record(call("disableVideo")); return 0; }
int FakeRtcAdapter::setVideoEncoderConfiguration(const ZUVSDK::ZuvVideoEncoderConfiguration& c)
{
    // A 1280 by 720 setup at 15 frames and a bitrate of 1000 is logged as
    // "setVideoEncoderConfiguration(1280,720,15,1000)".
    record(call("setVideoEncoderConfiguration", {i(c.width), i(c.height), i(c.frameRate), i(c.bitrate)}));
    return 0;
}
int FakeRtcAdapter::enableLocalVideo(bool e) { record(call("enableLocalVideo", {b(e)})); return 0; }
int FakeRtcAdapter::startPreview() { record(call("startPreview")); return 0; }
int FakeRtcAdapter::stopPreview() { record(call("stopPreview")); return 0; }
// No render element is created and the output pointer is not written, so the caller should
// initialise its own pointer before the call.
int FakeRtcAdapter::createVideoRender(ZUVSDK::IVideoRenderElement**, ZUVSDK::VideoRenderElementType t, void*)
{
    record(call("createVideoRender", {i(t)}));
    return 0;
}
void FakeRtcAdapter::destroyVideoRender(ZUVSDK::IVideoRenderElement*) { record(call("destroyVideoRender")); }
int FakeRtcAdapter::enableAudio() { record(call("enableAudio")); return 0; }
// The result follows the argument, 0 for true and 1 for false, while enableAudio() and
// disableAudio() return 0.
int FakeRtcAdapter::enableLocalAudio(bool e) { record(call("enableLocalAudio", {b(e)})); return e ? 0 : 1; }
int FakeRtcAdapter::disableAudio() { record(call("disableAudio")); return 0; }
int FakeRtcAdapter::muteLocalVideoStream(const char* d, bool m) { record(call("muteLocalVideoStream", {s(d), b(m)})); return 0; }
int FakeRtcAdapter::muteLocalAudioStream(bool m) { record(call("muteLocalAudioStream", {b(m)})); return 0; }
int FakeRtcAdapter::muteRemoteAudioStream(const char* u, bool m) { record(call("muteRemoteAudioStream", {s(u), b(m)})); return 0; }
int FakeRtcAdapter::muteRemoteVideoStream(const char* u, const char* d, bool m)
{
    record(call("muteRemoteVideoStream", {s(u), s(d), b(m)}));
    return 0;
}
// Only the display id reaches the log; the capture parameters are ignored, so tests cannot check
// them here.
int FakeRtcAdapter::startScreenCaptureByDisplayId(unsigned int id, const ZUVSDK::ZuvScreenCaptureParameters&)
{
    record(call("startScreenCaptureByDisplayId", {i(id)}));
    return 0;
}
int FakeRtcAdapter::startScreenCaptureByScreenRect(int screen, const ZUVSDK::ZuvRectangle& r)
{
    record(call("startScreenCaptureByScreenRect", {i(screen), i(r.left), i(r.top), i(r.right), i(r.bottom)}));
    return 0;
}
int FakeRtcAdapter::startAppShare(void* window, const ZUVSDK::ZuvScreenCaptureParameters&)
{
    // The window handle is logged as a decimal number: a handle of 0x1A2 appears as
    // "startAppShare(418)".
    record(call("startAppShare", {i(reinterpret_cast<long long>(window))}));
    return 0;
}
int FakeRtcAdapter::stopScreenCapture() { record(call("stopScreenCapture")); return 0; }
int FakeRtcAdapter::pauseSharing() { record(call("pauseSharing")); return 0; }
int FakeRtcAdapter::resumeSharing() { record(call("resumeSharing")); return 0; }
int FakeRtcAdapter::startCustomizedShare(void*, const ZUVSDK::ZuvScreenCaptureParameters&) { record(call("startCustomizedShare")); return 0; }
int FakeRtcAdapter::stopCustomizedShare() { record(call("stopCustomizedShare")); return 0; }
int FakeRtcAdapter::pauseCustomizedShare() { record(call("pauseCustomizedShare")); return 0; }
int FakeRtcAdapter::resumeCustomizedSharing() { record(call("resumeCustomizedSharing")); return 0; }
int FakeRtcAdapter::getVersion() { record(call("getVersion")); return 0; }
int FakeRtcAdapter::muteAllRemoteAudioStreams(bool m) { record(call("muteAllRemoteAudioStreams", {b(m)})); return 0; }
int FakeRtcAdapter::muteAllRemoteVideoStreams(bool m) { record(call("muteAllRemoteVideoStreams", {b(m)})); return 0; }
int FakeRtcAdapter::setDefaultMuteAllRemoteAudioStreams(bool m) { record(call("setDefaultMuteAllRemoteAudioStreams", {b(m)})); return 0; }
int FakeRtcAdapter::setDefaultMuteAllRemoteVideoStreams(bool m) { record(call("setDefaultMuteAllRemoteVideoStreams", {b(m)})); return 0; }
int FakeRtcAdapter::enableVideoFrameObserver(bool e) { record(call("enableVideoFrameObserver", {b(e)})); return 0; }
int FakeRtcAdapter::enableLocalShareVideoFrameObserver(bool e) { record(call("enableLocalShareVideoFrameObserver", {b(e)})); return 0; }
// The numeric arguments are logged as given, after the two text arguments, in the order of the
// parameters.
int FakeRtcAdapter::setRemoteVideoStreamType(const char* u, const char* d, int t, int wd, int ht)
{
    record(call("setRemoteVideoStreamType", {s(u), s(d), i(t), i(wd), i(ht)}));
    return 0;
}
int FakeRtcAdapter::enableDualStreamMode(bool e) { record(call("enableDualStreamMode", {b(e)})); return 0; }
int FakeRtcAdapter::setRemoteDefaultVideoStreamType(int t) { record(call("setRemoteDefaultVideoStreamType", {i(t)})); return 0; }
int FakeRtcAdapter::setVideoDataFormat(ZUVSDK::VIDEO_FORMAT f) { record(call("setVideoDataFormat", {i(f)})); return 0; }
int FakeRtcAdapter::sendMessage(const char* m) { record(call("sendMessage", {s(m)})); return 0; }
int FakeRtcAdapter::sendMessage(const char* m, const char* r) { record(call("sendMessage", {s(m), s(r)})); return 0; }

// --- devices --------------------------------------------------------------------------------------

int FakeRtcAdapter::setPlaybackDeviceVolume(int v) { record(call("setPlaybackDeviceVolume", {i(v)})); std::lock_guard l(m_mutex); m_spkVol = v; return 0; }
// The call is recorded before the lock is taken because record() locks the same mutex; swapping
// the two would make the thread wait on itself. The volume, mute and recording getters keep this
// order. A null output pointer is skipped, but the call is still logged.
int FakeRtcAdapter::getPlaybackDeviceVolume(int* v) { record(call("getPlaybackDeviceVolume")); std::lock_guard l(m_mutex); if (v) *v = m_spkVol; return 0; }
int FakeRtcAdapter::getPlaybackDeviceMaxVolume(int* v) { record(call("getPlaybackDeviceMaxVolume")); std::lock_guard l(m_mutex); if (v) *v = m_spkMax; return 0; }
// Stores the level as given, without comparing it with the maximum, so the next
// getRecordingDeviceVolume() returns the same number.
int FakeRtcAdapter::setRecordingDeviceVolume(int v) { record(call("setRecordingDeviceVolume", {i(v)})); std::lock_guard l(m_mutex); m_micVol = v; return 0; }
int FakeRtcAdapter::getRecordingDeviceVolume(int* v) { record(call("getRecordingDeviceVolume")); std::lock_guard l(m_mutex); if (v) *v = m_micVol; return 0; }
int FakeRtcAdapter::getRecordingDeviceMaxVolume(int* v) { record(call("getRecordingDeviceMaxVolume")); std::lock_guard l(m_mutex); if (v) *v = m_micMax; return 0; }
int FakeRtcAdapter::setPlaybackDeviceMute(bool m) { record(call("setPlaybackDeviceMute", {b(m)})); std::lock_guard l(m_mutex); m_playbackMute = m; return 0; }
int FakeRtcAdapter::getPlaybackDeviceMute(bool* m) { record(call("getPlaybackDeviceMute")); std::lock_guard l(m_mutex); if (m) *m = m_playbackMute; return 0; }
int FakeRtcAdapter::setRecordingDeviceMute(bool m) { record(call("setRecordingDeviceMute", {b(m)})); std::lock_guard l(m_mutex); m_recordingMute = m; return 0; }
int FakeRtcAdapter::getRecordingDeviceMute(bool* m)
{
    record(call("getRecordingDeviceMute"));
    std::lock_guard l(m_mutex);
    // With no microphones scripted the answer is muted whatever was set before: after
    // setRecordingDeviceMute(false), an empty list still reads true, and one microphone makes it
    // read false.
    if (m)
        *m = m_mics.empty() ? true : m_recordingMute;
    return 0;
}
// The text parameter is left untouched here and in getRecordingDevicesList(); the chosen device
// shows only through its selected flag. getVideoDevicesList() also writes the current id.
int FakeRtcAdapter::getPlaybackDevicesList(ZUVSDK::SpeakerList& list, std::wstring&)
{
    record(call("getPlaybackDevicesList"));
    std::lock_guard l(m_mutex);
    for (const auto& d : m_speakers)
        list.add(d.id.c_str(), d.name.c_str(), L"", d.selected);
    return 0;
}
int FakeRtcAdapter::getRecordingDevicesList(ZUVSDK::MicList& list, std::wstring&)
{
    record(call("getRecordingDevicesList"));
    std::lock_guard l(m_mutex);
    for (const auto& d : m_mics)
        list.add(d.id.c_str(), d.name.c_str(), L"", d.selected);
    return 0;
}
int FakeRtcAdapter::getVideoDevicesList(ZUVSDK::CameraList& list, std::wstring& current)
{
    record(call("getVideoDevicesList"));
    std::lock_guard l(m_mutex);
    for (size_t k = 0; k < m_cameras.size(); ++k) {
        const auto& d = m_cameras[k];
        list.add(d.id.c_str(), d.name.c_str(), d.selected);
        // If several cameras are marked selected the last one wins: with A and C selected out of
        // A, B and C, current ends as C's id. With none selected it keeps the caller's value.
        if (d.selected)
            current = d.id;
    }
    return 0;
}
// Choosing a device is only recorded. The selected flags in the lists change only through
// setSpeakers(), setMics() and setCameras().
int FakeRtcAdapter::setPlaybackDevice(const char* d) { record(call("setPlaybackDevice", {s(d)})); return 0; }
int FakeRtcAdapter::setRecordingDevice(const char* d) { record(call("setRecordingDevice", {s(d)})); return 0; }
int FakeRtcAdapter::setVideoDevice(const char* d) { record(call("setVideoDevice", {s(d)})); return 0; }
int FakeRtcAdapter::startPlaybackDeviceTest(std::string f) { record(call("startPlaybackDeviceTest", {f})); return 0; }
int FakeRtcAdapter::stopPlaybackDeviceTest() { record(call("stopPlaybackDeviceTest")); return 0; }
int FakeRtcAdapter::startRecordingDeviceTest(std::wstring d) { record(call("startRecordingDeviceTest", {w(d)})); return 0; }
int FakeRtcAdapter::stopRecordingDeviceTest() { record(call("stopRecordingDeviceTest")); return 0; }
int FakeRtcAdapter::getRecordingCurVolumeLevel() { record(call("getRecordingCurVolumeLevel")); return 0; }
int FakeRtcAdapter::getPlaybackCurVolumeLevel() { record(call("getPlaybackCurVolumeLevel")); return 0; }
// Logs whether a window was given instead of its address, which would differ from run to run and
// could not be compared with fixed text.
int FakeRtcAdapter::testVideoSetPreviewWnd(void* v) { record(call("testVideoSetPreviewWnd", {b(v != nullptr)})); return 0; }
int FakeRtcAdapter::testVideoStartPreview(const wchar_t* d) { record(call("testVideoStartPreview", {w(d)})); return 0; }
int FakeRtcAdapter::testVideoStopPreview() { record(call("testVideoStopPreview")); return 0; }

// --- conference and participants ------------------------------------------------------------------

void FakeRtcAdapter::syncConferenceInfo() { record(call("syncConferenceInfo")); }
// Does not alter the scripted values, so getConferenceInfo() keeps returning what
// setConferenceInfo() stored.
int FakeRtcAdapter::updateConference(const char* j) { record(call("updateConference", {s(j)})); return 0; }
int FakeRtcAdapter::updateParticipant(const char* u, const char* j) { record(call("updateParticipant", {s(u), s(j)})); return 0; }
// Shares its log name with the two-argument form; the third argument in the entry tells them
// apart.
int FakeRtcAdapter::updateParticipant(const char* u, const char* k, const char* d)
{
    record(call("updateParticipant", {s(u), s(k), s(d)}));
    return 0;
}
// The user's scripted role and info remain, so later lookups still find them.
int FakeRtcAdapter::dropParticipant(const char* u, const char* m) { record(call("dropParticipant", {s(u), s(m)})); return 0; }
int FakeRtcAdapter::doParticipantControl(const char* u, const char* o, const char* d)
{
    record(call("doParticipantControl", {s(u), s(o), s(d)}));
    return 0;
}
// Fixed at false, unlike the audio counterpart below, which a test can script.
bool FakeRtcAdapter::isLocalCameraPublishAllowed() { record(call("isLocalCameraPublishAllowed")); return false; }
bool FakeRtcAdapter::isLocalAudioPublishAllowed() { record(call("isLocalAudioPublishAllowed")); std::lock_guard l(m_mutex); return m_audioPublishAllowed; }
bool FakeRtcAdapter::isInLocalRecording() { record(call("isInLocalRecording")); std::lock_guard l(m_mutex); return m_localRecording; }
bool FakeRtcAdapter::isInCloudRecording() { record(call("isInCloudRecording")); std::lock_guard l(m_mutex); return m_cloudRecording; }
std::string FakeRtcAdapter::getCloudRecordingId() { record(call("getCloudRecordingId")); std::lock_guard l(m_mutex); return m_cloudRecordingId; }
// Reads the same flag as isInLocalRecording(), so the two agree unless the script changes between
// the calls. A recording by someone else cannot be scripted, as isOtherLocalRecording() is fixed
// at false.
bool FakeRtcAdapter::isSelfLocalRecording() { record(call("isSelfLocalRecording")); std::lock_guard l(m_mutex); return m_localRecording; }
bool FakeRtcAdapter::isOtherLocalRecording() { record(call("isOtherLocalRecording")); return false; }
void FakeRtcAdapter::clearAllVideoRender() { record(call("clearAllVideoRender")); }
int FakeRtcAdapter::getClientRole(const char* u)
{
    record(call("getClientRole", {s(u)}));
    std::lock_guard l(m_mutex);
    auto it = m_roles.find(s(u));
    // A user without a scripted role gets 0, which cannot be told from a scripted 0. Using find()
    // rather than operator[] keeps lookups from adding users to the map.
    return it == m_roles.end() ? 0 : it->second;
}
// Returns 0 whether or not the value exists and writes out only when it does. If only "name" is
// scripted for a user, asking for "role" leaves out as the caller had it.
int FakeRtcAdapter::getUserInfo(const char* u, const char* k, std::string& out)
{
    record(call("getUserInfo", {s(u), s(k)}));
    std::lock_guard l(m_mutex);
    auto user = m_userInfo.find(s(u));
    if (user != m_userInfo.end()) {
        auto v = user->second.find(s(k));
        if (v != user->second.end())
            out = v->second;
    }
    return 0;
}
// Follows the same rule as getUserInfo(): a missing key leaves out untouched and still returns 0.
int FakeRtcAdapter::getConferenceInfo(const char* k, std::string& out)
{
    record(call("getConferenceInfo", {s(k)}));
    std::lock_guard l(m_mutex);
    auto v = m_conferenceInfo.find(s(k));
    if (v != m_conferenceInfo.end())
        out = v->second;
    return 0;
}
int FakeRtcAdapter::startExternalVideoCapture(const char* d, void*) { record(call("startExternalVideoCapture", {s(d)})); return 0; }
int FakeRtcAdapter::startExternalVideoCapture(const char* d, zuv::rtc::IVideoFrameGenerator*)
{
    // Logged under its own name because both overloads record just one text argument, so the
    // entries would otherwise be identical. The generator is not used, so no frames are requested
    // from it.
    record(call("startExternalVideoCaptureGenerator", {s(d)}));
    return 0;
}
int FakeRtcAdapter::stopExternalVideoCapture(const char* d) { record(call("stopExternalVideoCapture", {s(d)})); return 0; }
int FakeRtcAdapter::setActiveVideo(const ZUVSDK::ZuvVideoCanvas&) { record(call("setActiveVideo")); return 0; }
// A null user is logged as empty text, which leaves a trailing comma: "pinVideo(true,false,)".
int FakeRtcAdapter::pinVideo(bool p, bool f, const wchar_t* u) { record(call("pinVideo", {b(p), b(f), w(u)})); return 0; }
int FakeRtcAdapter::spotlightVideo(bool a, const wchar_t* u, const wchar_t* st)
{
    record(call("spotlightVideo", {b(a), w(u), w(st)}));
    return 0;
}

// --- recording, live, layouts ---------------------------------------------------------------------

void FakeRtcAdapter::resetRecording() { record(call("resetRecording")); }
// Returns the result set by setStartRecordingResult(), which lets a test play a failed start. The
// call is logged in either case, and isInLocalRecording() does not change.
int FakeRtcAdapter::startRecording(bool single, std::string uid, std::string folder, std::string layout)
{
    record(call("startRecording", {b(single), uid, folder, layout}));
    std::lock_guard l(m_mutex);
    return m_startRecordingResult;
}
int FakeRtcAdapter::switchRecording(std::string layout) { record(call("switchRecording", {layout})); return 0; }
int FakeRtcAdapter::stopRecording() { record(call("stopRecording")); return 0; }
// Logged only; a test that expects the local recording flag to follow must call
// setRecordingState().
int FakeRtcAdapter::beginLocalRecord() { record(call("beginLocalRecord")); return 0; }
int FakeRtcAdapter::endLocalRecord() { record(call("endLocalRecord")); return 0; }
int FakeRtcAdapter::pauseRecord() { record(call("pauseRecord")); return 0; }
int FakeRtcAdapter::resumeRecord() { record(call("resumeRecord")); return 0; }
int FakeRtcAdapter::updateMultistreamLayoutInfo(std::string layout) { record(call("updateMultistreamLayoutInfo", {layout})); return 0; }
int FakeRtcAdapter::startLiveStreaming(const ZUVSDK::ZUVLiveStreamInfo& info)
{
    // Just these six fields are logged, in this order; a change in the order breaks tests that
    // compare the full entry.
    record(call("startLiveStreaming", {info.appId, info.businessType, info.userId, info.nickName, info.name, info.bannerId}));
    return 0;
}
int FakeRtcAdapter::stopLiveStreaming() { record(call("stopLiveStreaming")); return 0; }
int FakeRtcAdapter::resizeVideoRender(std::string u, std::string st) { record(call("resizeVideoRender", {u, st})); return 0; }
// The scale is logged as its numeric enum value, not its name, so reordering the enum changes the
// expected text.
void FakeRtcAdapter::zoomSharedVideo(ZUVSDK::SharedZoomScale z) { record(call("zoomSharedVideo", {i(z)})); }
int FakeRtcAdapter::sendFreeLayout(const std::string& layout) { record(call("sendFreeLayout", {layout})); return 0; }
int FakeRtcAdapter::getFreeLayouts() { record(call("getFreeLayouts")); return 0; }
int FakeRtcAdapter::getBlackboardSnap(const char* a, const char* l) { record(call("getBlackboardSnap", {s(a), s(l)})); return 0; }
void FakeRtcAdapter::sendP2pMessage(int t, const char* a, const char* c) { record(call("sendP2pMessage", {i(t), s(a), s(c)})); }
int FakeRtcAdapter::enableShareComputerSound(bool e) { record(call("enableShareComputerSound", {b(e)})); return 0; }
int FakeRtcAdapter::setBeautyEffectOptions(bool on) { record(call("setBeautyEffectOptions", {b(on)})); return 0; }
int FakeRtcAdapter::setReplaceEffectOptions(bool on, const char* p) { record(call("setReplaceEffectOptions", {b(on), s(p)})); return 0; }
void FakeRtcAdapter::startAudioDataDump() { record(call("startAudioDataDump")); }
void FakeRtcAdapter::stopAudioDataDump() { record(call("stopAudioDataDump")); }
int FakeRtcAdapter::syncResource(const char* a) { record(call("syncResource", {s(a)})); return 0; }
// The four texts are logged in parameter order, and no record of the assignment is kept, so
// releaseResource() does not check for an earlier one.
int FakeRtcAdapter::assignResource(const char* a, const char* c, const char* d, const char* e)
{
    record(call("assignResource", {s(a), s(c), s(d), s(e)}));
    return 0;
}
int FakeRtcAdapter::exchangeResource(const char* a, const char* c, const char* d, const char* e)
{
    record(call("exchangeResource", {s(a), s(c), s(d), s(e)}));
    return 0;
}
int FakeRtcAdapter::releaseResource(const char* a, const char* c, bool f) { record(call("releaseResource", {s(a), s(c), b(f)})); return 0; }
void FakeRtcAdapter::enableAutoAdjustMic(bool e) { record(call("enableAutoAdjustMic", {b(e)})); }
int FakeRtcAdapter::enableComputerAudio(bool e) { record(call("enableComputerAudio", {b(e)})); return 0; }
int FakeRtcAdapter::enableAudioHowingDetect(bool e) { record(call("enableAudioHowingDetect", {b(e)})); return 0; }
int FakeRtcAdapter::enableAudioHowlingNotify(bool e) { record(call("enableAudioHowlingNotify", {b(e)})); return 0; }
void FakeRtcAdapter::setVideoCodecConfiguration(int a, int c) { record(call("setVideoCodecConfiguration", {i(a), i(c)})); }
void FakeRtcAdapter::enableWasapiRawAudioCapture(bool e) { record(call("enableWasapiRawAudioCapture", {b(e)})); }
void FakeRtcAdapter::enableAINR(bool e, const char* m) { record(call("enableAINR", {b(e), s(m)})); }
void FakeRtcAdapter::enableAIVAD(bool e, const char* m) { record(call("enableAIVAD", {b(e), s(m)})); }
int FakeRtcAdapter::setSuppressBackgroundNoiseLevel(int l) { record(call("setSuppressBackgroundNoiseLevel", {i(l)})); return 0; }
int FakeRtcAdapter::enableBackPressure(bool e) { record(call("enableBackPressure", {b(e)})); return 0; }

// --- groups ---------------------------------------------------------------------------------------

int FakeRtcAdapter::updateGroup(const char* g) { record(call("updateGroup", {s(g)})); return 0; }
// No event follows the group calls. A test that needs the engine's answer must send it through
// fire().
int FakeRtcAdapter::getGroup() { record(call("getGroup")); return 0; }
int FakeRtcAdapter::startGroup(const char* g) { record(call("startGroup", {s(g)})); return 0; }
int FakeRtcAdapter::finishGroup() { record(call("finishGroup")); return 0; }
int FakeRtcAdapter::delayGroup(int v) { record(call("delayGroup", {i(v)})); return 0; }
int FakeRtcAdapter::inviteGroup(const char* o) { record(call("inviteGroup", {s(o)})); return 0; }
int FakeRtcAdapter::joinGroup(int r) { record(call("joinGroup", {i(r)})); return 0; }
int FakeRtcAdapter::leaveGroup() { record(call("leaveGroup")); return 0; }
int FakeRtcAdapter::sendGroupCommand(const char* c, const char* d) { record(call("sendGroupCommand", {s(c), s(d)})); return 0; }
int FakeRtcAdapter::listParticipant(const char* r) { record(call("listParticipant", {s(r)})); return 0; }
// Log lines from the code under test share the list with real calls, so comparing the whole of
// calls() also depends on them; callsNamed() filters them out.
void FakeRtcAdapter::outputLog(ZUVSDK::LOG_LEVEL level, std::string& text) { record(call("outputLog", {i(level), text})); }

}  // namespace zuv::test
