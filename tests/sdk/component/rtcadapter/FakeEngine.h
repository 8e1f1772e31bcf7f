/*
 * Stands in for the real engine behind the engine interface, so a test can compare what was asked
 * of it as plain strings. Commands end in note(), which appends one line under a mutex, and
 * calls() hands the list back. Most queries leave no line and return a public field or a constant.
 * Joining completes nothing by itself: the callbacks are stored until the test fires them.
 * FakeEngineClass is the factory side: it builds these engines and keeps the latest one, which is
 * how a test reaches the instance it must script and inspect.
 */
#pragma once

// An RTC engine for the adapter's tests: notes every call as a line of text and answers from fields
// the test sets.

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "rtcadapter/engineapi/ZUVRTCEngineManager.h"

namespace zuv::test {

using namespace zuv::rtc::engine;

// The mutex guards the recorded lines and nothing else. The answer fields are plain members, so
// set them before another thread can use the engine.
class FakeEngine : public ZuvRtcEngine {
public:
    explicit FakeEngine(bool singlePc) : m_singlePc(singlePc) {}

    // Returns a copy made under the lock, so the caller can walk it while other threads go on
    // noting.
    std::vector<std::string> calls() const
    {
        std::lock_guard l(m_mutex);
        return m_calls;
    }
    // Const, so that const members can record too; that is why the list and the mutex are mutable.
    // The mutex is not recursive, so never call this with it held.
    void note(std::string call) const
    {
        std::lock_guard l(m_mutex);
        m_calls.push_back(std::move(call));
    }

    // Answers.
    bool split = true;
    bool sharingDesktopAudio = false;
    // Not just a preset: setShouldMuteAudio() overwrites it, so shouldMuteAudio() reports the
    // latest of the two.
    bool muteAudio = false;
    bool videoEntities = false;
    // Answers hasConferenceInfo() independently of info below. A test that wants a meeting with
    // details has to set both.
    bool inMeeting = false;
    std::string camera;
    std::optional<ConferenceInfo> info;
    // Both callbacks are empty until joinWithToken() has run, and a second join replaces them.
    // Calling an empty std::function throws, so join first.
    JoinSuccess joinSuccess;
    JoinFailure joinFailure;
    // This pointer and canvas are borrowed, not owned. Whoever set them must keep the objects
    // alive for as long as the test uses them.
    ZUVSDK::IRtcSDKEventHandler* adapter = nullptr;
    IMainVideoCanvas* canvas = nullptr;
    // The key is the user, a slash and the device: findVideoStream("u1", "cam") looks up "u1/cam".
    std::map<std::string, std::shared_ptr<IRtcStream>> streams;  // "user/device"

    void setEngineAdapter(ZUVSDK::IRtcSDKEventHandler* a) override { adapter = a; }
    bool isSinglePC() const override { return m_singlePc; }
    void setMainCanvas(IMainVideoCanvas* c) override { canvas = c; }
    IMainVideoCanvas* mainCanvas() const override { return canvas; }
    // Only stores the callbacks, so the join stays pending until the test invokes joinSuccess or
    // joinFailure. This lets a test check the state between request and answer.
    void joinWithToken(const std::string& token, const std::string& nick, JoinSuccess ok,
                       JoinFailure fail) override
    {
        note("join " + token + " " + nick);
        joinSuccess = std::move(ok);
        joinFailure = std::move(fail);
    }
    void leaveChannel(bool all) override { note("leave " + b(all)); }
    bool isSplitStreamMode() const override { return split; }
    void setShouldMuteVideo(bool m) override { note("setShouldMuteVideo " + b(m)); }
    // Changes the answer of shouldMuteAudio() as well as leaving a line, unlike
    // setShouldMuteVideo(), which only leaves the line.
    void setShouldMuteAudio(bool m) override
    {
        muteAudio = m;
        note("setShouldMuteAudio " + b(m));
    }
    bool shouldMuteAudio() const override { return muteAudio; }
    bool isSharingDesktopAudio() const override { return sharingDesktopAudio; }
    bool hasVideoEntities() const override { return videoEntities; }
    std::string cameraDeviceId() const override { return camera; }
    // Leaves the camera field alone, so cameraDeviceId() goes on returning what the test put
    // there.
    void setCameraDeviceId(const std::string& id) override { note("setCameraDeviceId " + id); }
    void setMicDiviceId(const std::string& id) override { note("setMicDiviceId " + id); }
    void setShouldReportRecordingNoDataError(bool r) override { note("reportNoData " + b(r)); }
    bool hasConferenceInfo() const override { return inMeeting; }
    void changeVideoDevice(const std::string& id) override { note("changeVideoDevice " + id); }
    void publishLocalVideoStream(const std::string& id) override { note("publishLocalVideoStream " + id); }
    void unpublishLocalVideoStream(const std::string& id, bool except) override
    {
        note("unpublishLocalVideoStream " + id + " " + b(except));
    }
    void muteMixedStreamVideo(bool m) override { note("muteMixedStreamVideo " + b(m)); }
    void publishLocalAudioStream() override { note("publishLocalAudioStream"); }
    void unpublishLocalAudioStream() override { note("unpublishLocalAudioStream"); }
    void muteMixedStreamAudio(bool m) override { note("muteMixedStreamAudio " + b(m)); }
    void muteAudioWhileSharingDesktopAudio() override { note("muteAudioWhileSharingDesktopAudio"); }
    void startDesktopAudio() override { note("startDesktopAudio"); }
    void endDesktopAudio() override { note("endDesktopAudio"); }
    void subscribeRemoteVideoStream(const std::string& u, const std::string& d) override
    {
        note("subscribe " + u + " " + d);
    }
    void unsubscribeRemoteVideoStream(const std::string& u, const std::string& d) override
    {
        note("unsubscribe " + u + " " + d);
    }
    void muteRemoteVideoStream(const std::string& u) override { note("muteRemoteVideo " + u); }
    void unmuteRemoteVideoStream(const std::string& u) override { note("unmuteRemoteVideo " + u); }
    void switchStreamResolution(const std::string& u, const std::string& d, bool h) override
    {
        note("switchStreamResolution " + u + " " + d + " " + b(h));
    }
    // A lookup that does leave a line, so expected call lists must include it. An unknown key
    // gives a null pointer, and find() adds no entry to the map.
    std::shared_ptr<IRtcStream> findVideoStream(const std::string& u, const std::string& d) override
    {
        note("findVideoStream " + u + " " + d);
        auto it = streams.find(u + "/" + d);
        return it == streams.end() ? nullptr : it->second;
    }
    void setPlaybackDeviceMute(bool m) override { note("setPlaybackDeviceMute " + b(m)); }
    // The view pointer is left out of the line, as an address would differ from run to run.
    void attachCameraTestView(void*) override { note("attachCameraTestView"); }
    void detachCameraTestView() override { note("detachCameraTestView"); }
    void switchHDMode(bool on) override { note("switchHDMode " + b(on)); }
    void switchBeautyMode(bool on) override { note("switchBeautyMode " + b(on)); }
    void switchReplaceMode(bool on, const std::string& i) override
    {
        note("switchReplaceMode " + b(on) + " " + i);
    }
    void startAudioDump() override { note("startAudioDump"); }
    void stopAudioDump() override { note("stopAudioDump"); }
    void publishScreen(int d) override { note("publishScreen " + std::to_string(d)); }
    void publishApp(int w) override { note("publishApp " + std::to_string(w)); }
    int stopPublishScreen() override
    {
        note("stopPublishScreen");
        return 0;
    }
    void pausePublishScreen() override { note("pausePublishScreen"); }
    void resumePublishScreen() override { note("resumePublishScreen"); }
    void startWhiteboardStream(int w) override { note("startWhiteboardStream " + std::to_string(w)); }
    void stopWhiteboardStream() override { note("stopWhiteboardStream"); }
    void pauseWhiteboardStream() override { note("pauseWhiteboardStream"); }
    void resumeWhiteboardStream() override { note("resumeWhiteboardStream"); }
    void setMainSpeakerCanvasActive(bool a, const std::string& u, const std::string& s) override
    {
        note("setMainSpeakerCanvasActive " + b(a) + " " + u + " " + s);
    }
    // Flags are written as 1 or 0, so startRecording(true, "u", "f", "t") is noted as
    // "startRecording 1 u f t". The fixed 7 can be told from a default 0 when a test checks that
    // the result is passed on.
    int startRecording(bool s, const std::string& u, const std::string& f, const std::string& t) override
    {
        note("startRecording " + b(s) + " " + u + " " + f + " " + t);
        return 7;
    }
    // note() returns nothing, so the comma operator records the line first and then yields 7. The
    // one-line methods below use the same form.
    int switchRecording(const std::string& u) override { return note("switchRecording " + u), 7; }
    int stopRecordind() override { return note("stopRecordind"), 7; }
    int notifyLocalRecordBegin() override { return note("notifyLocalRecordBegin"), 7; }
    void notifyLocalRecordEnd() override { note("notifyLocalRecordEnd"); }
    int pauseRecord() override { return note("pauseRecord"), 7; }
    int resumeRecord() override { return note("resumeRecord"), 7; }
    int updateMultistreamLayoutInfo(const std::string& l) override { return note("layoutInfo " + l), 7; }
    void startLiveStream(const std::string& j) override { note("startLiveStream " + j); }
    void stopLiveStream(const std::string& j) override { note("stopLiveStream " + j); }
    void sendFreeLayout(const std::string& l) override { note("sendFreeLayout " + l); }
    void getFreeLayout() override { note("getFreeLayout"); }
    void getBlackboardSnap(const std::string& s, const std::string& l) override
    {
        note("getBlackboardSnap " + s + " " + l);
    }
    void sendMessage(const std::string& r, const std::string& m) override
    {
        note("sendMessage " + r + " " + m);
    }
    void syncConferenceInfo() override { note("syncConferenceInfo"); }
    // toStyledString() spreads an object over several lines and ends with a newline, so this
    // single entry contains line breaks that an expected string must match.
    void updateConference(const Json::Value& d) override { note("updateConference " + d.toStyledString()); }
    // Notes the user alone. The JSON value is dropped, so a test cannot check it through calls();
    // the overload below writes out all its arguments.
    void updateParticipant(const std::string& u, Json::Value) override { note("updateParticipant " + u); }
    void updateParticipant(const std::string& u, const std::string& k, const std::string& d) override
    {
        note("updateParticipant " + u + " " + k + " " + d);
    }
    void dropparticipant(const std::string& u, const std::string& m) override
    {
        note("dropparticipant " + u + " " + m);
    }
    void doParticipantControl(const std::string& u, const std::string& o, const std::string& d) override
    {
        note("doParticipantControl " + u + " " + o + " " + d);
    }
    // From here to getClientRole() the answers are constants that leave no line and cannot be
    // changed by a test. The role is 1 for any user.
    bool isLocalAudioPublishAllowed() override { return false; }
    bool getIsBeingLocalRecorded() override { return true; }
    bool getIsBeingCloudRecorded() override { return true; }
    std::string getCloundRecordingId() override { return "rec-1"; }
    bool isSelfLocalRecording() override { return true; }
    bool isOtherLocalRecording() override { return true; }
    int getClientRole(const std::string&) override { return 1; }
    std::optional<ConferenceInfo> conferenceInfo() const override { return info; }
    void updateGroup(const std::string& g) override { note("updateGroup " + g); }
    void getGroup() override { note("getGroup"); }
    void startGroup(const std::string& g) override { note("startGroup " + g); }
    void finishGroup() override { note("finishGroup"); }
    void delayGroup(int v) override { note("delayGroup " + std::to_string(v)); }
    void inviteGroup(const std::string& o) override { note("inviteGroup " + o); }
    void joinGroup(int r) override { note("joinGroup " + std::to_string(r)); }
    void leaveGroup() override { note("leaveGroup"); }
    // An empty argument still keeps its separator: sendGroupCommand("c", "") is noted as
    // "sendGroupCommand c " with a trailing space.
    void sendGroupCommand(const std::string& c, const std::string& d) override
    {
        note("sendGroupCommand " + c + " " + d);
    }
    void listParticipant(const std::string& r) override { note("listParticipant " + r); }

private:
    static std::string b(bool v) { return v ? "1" : "0"; }
    bool m_singlePc;
    mutable std::mutex m_mutex;
    mutable std::vector<std::string> m_calls;
};

// The counters and the speaker are unguarded, so read them once the calls under test have
// finished.
class FakeEngineClass : public ZuvRtcEngineClass {
public:
    // The caller and last share ownership. The engine therefore stays readable after the caller
    // lets go of it, until the next makeEngine() replaces last; copy the pointer to compare two
    // engines.
    std::shared_ptr<ZuvRtcEngine> makeEngine(bool singlePc) override
    {
        ++made;
        last = std::make_shared<FakeEngine>(singlePc);
        return last;
    }
    void resetRecording() override { ++resets; }
    void switchSpeaker(const std::string& id) override { speaker = id; }
    int currentPlayoutIndex() override { return playoutIndex; }
    int currentMicIndex() override { return micIndex; }
    // Returns an id that differs from the one asked for, and gives the engine the same one: "mic1"
    // becomes "mic1-in-use" in both places. A test can thus tell whether the picked id or the
    // requested one was used afterwards.
    std::string pickMicrophone(ZuvRtcEngine& engine, const std::string& id) override
    {
        engine.setMicDiviceId(id + "-in-use");
        return id + "-in-use";
    }

    int made = 0;
    int resets = 0;
    int playoutIndex = 0;
    int micIndex = 0;
    std::string speaker;
    std::shared_ptr<FakeEngine> last;
};

}  // namespace zuv::test
