/*
 * Wraps an audio device module behind one lock, adding device listing, switching, device tests and
 * audio dumps to plain forwarding. The constructor makes the module through the maker and
 * initializes it; most calls then go through ADM_FORWARD, which refuses them until the module
 * reports itself ready. Selected indexes and device counts are remembered here and shared by the
 * selection, switching and test methods. Public methods call one another while holding mMutex, so
 * that mutex has to be recursive. Device tests run on a second module from the same maker, apart
 * from the main one, and either stop method releases it.
 */
#include "ZuvAdmManager.h"

#include <sys/stat.h>

#include <atomic>
#include <cstring>

#include "platform/webrtc/WebRtcLog.h"
#include "rtc/audio/common_config/ApmDataDumper.h"

namespace zuv::rtc::base {

using audio::AudioDeviceModule;

// The two macros differ only in the separator: this one puts a colon and a space after the name,
// the next joins directly, for messages that bring their own punctuation.
#define ADM_LOG(sev, name, piece) ZUV_RTC_LOG(sev, name << ": " << piece)
#define ADM_LOG_DIRECT(sev, name, piece) ZUV_RTC_LOG(sev, name << piece)

// The forwarding family: entry line, then the module's answer when it is ready.
#define ADM_FORWARD(name, failValue, call)                             \
    do {                                                               \
        std::lock_guard lock(mMutex);                                  \
        ADM_LOG(Info, #name, "");                                      \
        if (!admReady()) {                                             \
            ADM_LOG(Error, #name, " publish adm is not initialized."); \
            return failValue;                                          \
        }                                                              \
        return mAdm->call;                                             \
    } while (0)

namespace {
// Owns the instance through a raw pointer; callers borrow it and must not delete it.
std::atomic<ZuvAdmManager*> g_instance{nullptr};
std::mutex g_instanceMutex;
}  // namespace

ZuvAdmManager* ZuvAdmManager::GetInstance()
{
    // The common path takes no lock. The pointer is stored only after construction has finished,
    // so a non-null value refers to a complete manager.
    ZuvAdmManager* manager = g_instance.load();
    if (manager) return manager;
    std::lock_guard lock(g_instanceMutex);
    // Looked up again under the lock: another thread may have created the manager while this one
    // waited, and a second one would then leak.
    manager = g_instance.load();
    if (!manager) {
        manager = new ZuvAdmManager(
            [] { return AudioDeviceModule::Create(AudioDeviceModule::kPlatformDefaultAudio); });
        g_instance.store(manager);
    }
    return manager;
}

void ZuvAdmManager::DestroyInstance()
{
    // The exchange hands the pointer to a single caller, so repeated calls delete once and then
    // delete null, which does nothing. Pointers obtained earlier dangle afterwards, and the next
    // GetInstance builds a new manager.
    delete g_instance.exchange(nullptr);
}

ZuvAdmManager::ZuvAdmManager(ModuleMaker maker) : mMaker(std::move(maker))
{
    ADM_LOG(Info, "ZuvAdmManager", " in.");
    // An empty maker, or one that returns null, leaves the manager without a module; Init then
    // fails and the forwarding calls give their failure value.
    if (mMaker) mAdm = mMaker();
    Init();
}

ZuvAdmManager::~ZuvAdmManager()
{
    ADM_LOG(Info, "~ZuvAdmManager", " in.");
    // A test that was never stopped is ended here, with its callback removed before the members,
    // mTestTransport among them, are destroyed.
    if (mTestAdm) {
        mTestAdm->StopPlayout();
        mTestAdm->StopRecording();
        mTestAdm->RegisterAudioCallback(nullptr);
        mTestAdm->Terminate();
    }
    if (mAdm) {
        // A running device refuses to terminate.
        mAdm->StopRecording();
        mAdm->StopPlayout();
    }
    // Does nothing if initialization never succeeded, because it goes by mInitialized.
    Terminate();
    mTestAdm.reset();
    mAdm.reset();
}

// Asks the module itself rather than mInitialized. It takes no lock, so callers must already hold
// mMutex.
bool ZuvAdmManager::admReady() const
{
    return mAdm && mAdm->Initialized();
}

bool ZuvAdmManager::IsAdmInitialized()
{
    std::lock_guard lock(mMutex);
    if (admReady()) return true;
    ADM_LOG(Error, "IsAdmInitialized", "adm is not initialized.");
    return false;
}

// Serves both directions so that their checks and results stay the same. It returns -1 for a
// missing module, a manager that is not initialized or a null list; finding no device is not an
// error and returns 0.
int ZuvAdmManager::listDevices(std::vector<AudioDeviceInfo>* list, bool playout)
{
    const char* name = playout ? "GetPlayoutDevicesInfo" : "GetRecordingDevicesInfo";
    std::lock_guard lock(mMutex);
    if (!mAdm) {
        ADM_LOG_DIRECT(Error, name, ",mAdm is null.");
        return -1;
    }
    if (!mInitialized) {
        ADM_LOG(Info, name, ". mInitialized is false.");
        return -1;
    }
    if (!list) return -1;
    const int n = playout ? mAdm->PlayoutDevices() : mAdm->RecordingDevices();
    if (n <= 0) {
        ADM_LOG_DIRECT(Error, name,
                       (playout ? ",there is not playout device." : ",there is not recording device."));
        return 0;
    }
    // A fresh list each time: appending to the caller's old records would double them.
    list->clear();
    for (int i = 0; i < n; ++i) {
        AudioDeviceInfo info;
        // Records the module's own position, not the place in the list. If the second of three
        // devices cannot be named, the list holds indexes 0 and 2, and both still select the right
        // device.
        info.index = i;
        const auto index = static_cast<std::uint16_t>(i);
        const int rc = playout ? mAdm->PlayoutDeviceName(index, info.name, info.guid)
                               : mAdm->RecordingDeviceName(index, info.name, info.guid);
        if (rc != -1) list->push_back(info);
    }
    // The stored count is what SwitchSpeaker and SwitchMicrophone check their index against.
    const int count = static_cast<int>(list->size());
    (playout ? mPlayoutDeviceCount : mRecordingDeviceCount) = count;
    ADM_LOG(Info, name,
            (playout ? " success out. playout dev num is " : " success out. recording dev num is ") << count);
    return 0;
}

int ZuvAdmManager::GetPlayoutDevicesInfo(std::vector<AudioDeviceInfo>* list)
{
    return listDevices(list, true);
}
int ZuvAdmManager::GetRecordingDevicesInfo(std::vector<AudioDeviceInfo>* list)
{
    return listDevices(list, false);
}

// Describes the device at the index the caller passes; the index field of the record is not filled
// in. Unlike the listing, it treats having no device as a failure.
int ZuvAdmManager::GetDefaultPlayoutDevice(std::uint16_t index, AudioDeviceInfo* info)
{
    std::lock_guard lock(mMutex);
    if (!mAdm) {
        ADM_LOG_DIRECT(Error, "GetDefaultPlayoutDevice", ",mAdm is null.");
        return -1;
    }
    if (!mInitialized) {
        ADM_LOG(Error, "GetDefaultPlayoutDevice", ". mInitialized is false.");
        return -1;
    }
    if (mAdm->PlayoutDevices() <= 0) {
        ADM_LOG_DIRECT(Error, "GetDefaultPlayoutDevice", ",there is not playout device.");
        return -1;
    }
    if (!info) return -1;
    // The module's result is returned unchanged, so a caller should test it before using the name
    // and guid.
    const int rc = mAdm->PlayoutDeviceName(index, info->name, info->guid);
    ADM_LOG(Info, "GetDefaultPlayoutDevice",
            "GetDefaultPlayoutDevice. default playback device name=" << info->name << ",guid=" << info->guid);
    return rc;
}

// The recording counterpart, with the same checks and the same treatment of the index.
int ZuvAdmManager::GetDefaultRecordingDevice(std::uint16_t index, AudioDeviceInfo* info)
{
    std::lock_guard lock(mMutex);
    if (!mAdm) {
        ADM_LOG_DIRECT(Error, "GetDefaultRecordingDevice", ",mAdm is null.");
        return -1;
    }
    if (!mInitialized) {
        ADM_LOG(Error, "GetDefaultRecordingDevice", ". mInitialized is false.");
        return -1;
    }
    if (mAdm->RecordingDevices() <= 0) {
        ADM_LOG_DIRECT(Error, "GetDefaultRecordingDevice", ",there is not recording device.");
        return -1;
    }
    if (!info) return -1;
    const int rc = mAdm->RecordingDeviceName(index, info->name, info->guid);
    ADM_LOG(
        Info, "GetDefaultRecordingDevice",
        "GetDefaultRecordingDevice. default recording device name=" << info->name << ",guid=" << info->guid);
    return rc;
}

int ZuvAdmManager::GetSelectedPlayoutDeviceInfo(AudioDeviceInfo* info)
{
    std::lock_guard lock(mMutex);
    // The order of the tests matters: the module is asked for its devices only once it is known to
    // exist and to be initialized.
    const char* failure = !mAdm                         ? "mAdm is null."
                          : !mInitialized               ? "mInitialized is false."
                          : mAdm->PlayoutDevices() <= 0 ? "there is not playout device."
                                                        : nullptr;
    // A null record also gives -1, but without a log line, since only the device conditions have a
    // message.
    if (failure || !info) {
        if (failure) ADM_LOG(Error, "GetSelectedPlayoutDeviceInfo", failure);
        return -1;
    }
    return mAdm->GetSelectedPlayoutDeviceInfo(&info->index, info->name, info->guid);
}

int ZuvAdmManager::GetSelectedRecordingDeviceInfo(AudioDeviceInfo* info)
{
    std::lock_guard lock(mMutex);
    const char* failure = !mAdm                           ? "mAdm is null."
                          : !mInitialized                 ? "mInitialized is false."
                          : mAdm->RecordingDevices() <= 0 ? "there is not recording device."
                                                          : nullptr;
    if (failure || !info) {
        if (failure) ADM_LOG(Error, "GetSelectedRecordingDeviceInfo", failure);
        return -1;
    }
    return mAdm->GetSelectedRecordingDeviceInfo(&info->index, info->name, info->guid);
}

// Only remembers the two indexes. The module is not told, so a running device does not change; the
// values are used later by CheckSpeakerMute and the device tests.
int ZuvAdmManager::SetAudioDeviceParam(AudioDeviceParam param)
{
    std::lock_guard lock(mMutex);
    ADM_LOG(
        Info, "SetAudioDeviceParam",
        " in. playout index is " << param.playoutIndex << ",  recording index is " << param.recordingIndex);
    mPlayoutIndex = param.playoutIndex;
    mRecordingIndex = param.recordingIndex;
    return 0;
}

// Translates one signed index into the module's two overloads; the cast picks which one is called.
// Index 2 selects the third listed device, while a negative value is passed on as a
// WindowsDeviceType. It does not lock, so callers hold mMutex.
int ZuvAdmManager::applyPlayoutSelection(int index)
{
    ADM_LOG(Info, "SetPlayoutDevice", "");
    if (!admReady()) {
        ADM_LOG(Error, "SetPlayoutDevice", " publish adm is not initialized.");
        return -1;
    }
    if (index >= 0) return mAdm->SetPlayoutDevice(static_cast<std::uint16_t>(index));
    ADM_LOG(Info, "SetPlayoutDevice", "");
    return mAdm->SetPlayoutDevice(static_cast<AudioDeviceModule::WindowsDeviceType>(index));
}

// The recording twin of applyPlayoutSelection, with the same sign rule and the same need for the
// lock.
int ZuvAdmManager::applyRecordingSelection(int index)
{
    ADM_LOG(Info, "SetRecordingDevice", "");
    if (!admReady()) {
        ADM_LOG(Error, "SetRecordingDevice", " publish adm is not initialized.");
        return -1;
    }
    if (index >= 0) return mAdm->SetRecordingDevice(static_cast<std::uint16_t>(index));
    ADM_LOG(Info, "SetRecordingDevice", "");
    return mAdm->SetRecordingDevice(static_cast<AudioDeviceModule::WindowsDeviceType>(index));
}

// Leaves playout stopped. The caller has to run InitPlayout and StartPlayout afterwards, or use
// SwitchSpeaker, which does the whole sequence.
int ZuvAdmManager::SetPlayoutDevice(int index)
{
    std::lock_guard lock(mMutex);
    ADM_LOG(Info, "SetPlayoutDevice", " in. playout index is " << index);
    StopPlayout();
    // Remembered before the module answers, so PlayoutIndex reports the requested device even when
    // the selection is refused.
    mPlayoutIndex = index;
    // A refused selection is reported, not passed off as success.
    return applyPlayoutSelection(index) < 0 ? -1 : 0;
}

// Works like SetPlayoutDevice for the input side: recording stays stopped until the caller
// initializes and starts it again.
int ZuvAdmManager::SetMicrophoneDevice(int index)
{
    std::lock_guard lock(mMutex);
    ADM_LOG(Info, "SetMicrophoneDevice", ",  recording index is " << index);
    StopRecording();
    mRecordingIndex = index;
    return applyRecordingSelection(index) < 0 ? -1 : 0;
}

// This overload goes straight to the module and leaves mPlayoutIndex as it was, so the remembered
// index does not reflect the choice.
int ZuvAdmManager::SetPlayoutDevice(AudioDeviceModule::WindowsDeviceType device)
{
    ADM_FORWARD(SetPlayoutDevice, -1, SetPlayoutDevice(device));
}

// Likewise, mRecordingIndex is not updated here.
int ZuvAdmManager::SetRecordingDevice(AudioDeviceModule::WindowsDeviceType device)
{
    ADM_FORWARD(SetRecordingDevice, -1, SetRecordingDevice(device));
}

// For the yes-or-no queries, false can also mean that the module is not ready; IsAdmInitialized
// tells the two apart.
bool ZuvAdmManager::PlayoutIsInitialized()
{
    ADM_FORWARD(PlayoutIsInitialized, false, PlayoutIsInitialized());
}
bool ZuvAdmManager::RecordingIsInitialized()
{
    ADM_FORWARD(RecordingIsInitialized, false, RecordingIsInitialized());
}
bool ZuvAdmManager::Playing()
{
    ADM_FORWARD(Playing, false, Playing());
}
bool ZuvAdmManager::Recording()
{
    ADM_FORWARD(Recording, false, Recording());
}
bool ZuvAdmManager::SpeakerIsInitialized()
{
    ADM_FORWARD(SpeakerIsInitialized, false, SpeakerIsInitialized());
}
bool ZuvAdmManager::MicrophoneIsInitialized()
{
    ADM_FORWARD(MicrophoneIsInitialized, false, MicrophoneIsInitialized());
}
// In the calls that fill a pointer, the pointer goes to the module unchecked, and it is left
// unwritten when the module is not ready. Callers should look at the result before reading the
// value.
int ZuvAdmManager::MaxSpeakerVolume(std::uint32_t* v)
{
    ADM_FORWARD(MaxSpeakerVolume, -1, MaxSpeakerVolume(v));
}
int ZuvAdmManager::MinSpeakerVolume(std::uint32_t* v)
{
    ADM_FORWARD(MinSpeakerVolume, -1, MinSpeakerVolume(v));
}
int ZuvAdmManager::SpeakerVolumeIsAvailable(bool* a)
{
    ADM_FORWARD(SpeakerVolumeIsAvailable, -1, SpeakerVolumeIsAvailable(a));
}
int ZuvAdmManager::SetSpeakerVolume(std::uint32_t v)
{
    ADM_FORWARD(SetSpeakerVolume, -1, SetSpeakerVolume(v));
}
int ZuvAdmManager::SpeakerVolume(std::uint32_t* v)
{
    ADM_FORWARD(SpeakerVolume, -1, SpeakerVolume(v));
}
int ZuvAdmManager::MaxMicrophoneVolume(std::uint32_t* v)
{
    ADM_FORWARD(MaxMicrophoneVolume, -1, MaxMicrophoneVolume(v));
}
int ZuvAdmManager::MinMicrophoneVolume(std::uint32_t* v)
{
    ADM_FORWARD(MinMicrophoneVolume, -1, MinMicrophoneVolume(v));
}
int ZuvAdmManager::MicrophoneVolumeIsAvailable(bool* a)
{
    ADM_FORWARD(MicrophoneVolumeIsAvailable, -1, MicrophoneVolumeIsAvailable(a));
}
int ZuvAdmManager::SetMicrophoneVolume(std::uint32_t v)
{
    ADM_FORWARD(SetMicrophoneVolume, -1, SetMicrophoneVolume(v));
}
int ZuvAdmManager::MicrophoneVolume(std::uint32_t* v)
{
    ADM_FORWARD(MicrophoneVolume, -1, MicrophoneVolume(v));
}
int ZuvAdmManager::SpeakerMuteIsAvailable(bool* a)
{
    ADM_FORWARD(SpeakerMuteIsAvailable, -1, SpeakerMuteIsAvailable(a));
}
int ZuvAdmManager::SetSpeakerMute(bool m)
{
    ADM_FORWARD(SetSpeakerMute, -1, SetSpeakerMute(m));
}

int ZuvAdmManager::SpeakerMute(bool* muted)
{
    {
        std::lock_guard lock(mMutex);
        // Without a module this answers "not muted" with success, where plain forwarding would
        // give -1. The nested call locks mMutex again.
        if (!mAdm) return CheckSpeakerMute(muted);
    }
    ADM_FORWARD(SpeakerMute, -1, SpeakerMute(muted));
}

// More than a query when a module exists: it selects the remembered playout device and initializes
// playout before reading the mute state.
int ZuvAdmManager::CheckSpeakerMute(bool* muted)
{
    std::lock_guard lock(mMutex);
    ZUV_RTC_LOG(Info, " [ZuvAdmManager::CheckSpeakerMute].in ");
    if (!mAdm) {
        // The pointer is optional on this path only; with a module it is passed on as it is.
        if (muted) *muted = false;
        return 0;
    }
    if (mPlayoutIndex >= 0)
        mAdm->SetPlayoutDevice(static_cast<std::uint16_t>(mPlayoutIndex));
    else
        mAdm->SetPlayoutDevice(static_cast<AudioDeviceModule::WindowsDeviceType>(mPlayoutIndex));
    mAdm->InitPlayout();
    return mAdm->SpeakerMute(muted);
}

int ZuvAdmManager::MicrophoneMuteIsAvailable(bool* a)
{
    ADM_FORWARD(MicrophoneMuteIsAvailable, -1, MicrophoneMuteIsAvailable(a));
}
int ZuvAdmManager::SetMicrophoneMute(bool m)
{
    ADM_FORWARD(SetMicrophoneMute, -1, SetMicrophoneMute(m));
}
int ZuvAdmManager::MicrophoneMute(bool* m)
{
    ADM_FORWARD(MicrophoneMute, -1, MicrophoneMute(m));
}
int ZuvAdmManager::PlayoutDelay(std::uint16_t* d)
{
    ADM_FORWARD(PlayoutDelay, -1, PlayoutDelay(d));
}

// Moves playout to another device and starts it: stop, select, initialize, start. Initialization
// has to follow the selection so that it prepares the new device. The lock is held throughout, so
// no other locked call can come between the steps.
int ZuvAdmManager::SwitchSpeaker(int index)
{
    std::lock_guard lock(mMutex);
    ADM_LOG(Info, "SwitchSpeaker", "");
    if (!admReady()) {
        ADM_LOG(Error, "SwitchSpeaker", " publish adm is not initialized.");
        return -1;
    }
    ADM_LOG(Info, "SwitchSpeaker", " playoutIndex=" << index);
    // The limit is the count stored by the device listing, not a fresh query, so list the devices
    // first. With a count of 2, indexes 0 and 1 pass and 2 is refused; negative values pass and
    // select by device type.
    if (index >= mPlayoutDeviceCount) {
        ADM_LOG(Error, "SwitchSpeaker", ", playoutIndex(=" << index << ") is invalid.");
        return -1;
    }
    // Choosing the same device is only logged. The full sequence still runs, which restarts
    // playout on it.
    if (index == mPlayoutIndex) ADM_LOG(Info, "SwitchSpeaker", " playoutIndex is not changed.");
    // Stays set even if a later step fails, so after an error the remembered index names the
    // device that was asked for.
    mPlayoutIndex = index;
    if (!PlayoutIsInitialized()) ADM_LOG(Info, "SwitchSpeaker", " playout not initialized.");
    // A failed stop does not end the switch; the selection that follows decides whether it can go
    // on.
    if (StopPlayout() < 0) ADM_LOG(Error, "SwitchSpeaker", ". fail to stop playout.");
    if (applyPlayoutSelection(index) < 0) {
        ADM_LOG(Error, "SwitchSpeaker", ". fail to set playout device.");
        return -1;
    }
    if (InitPlayout() < 0) {
        ADM_LOG(Error, "SwitchSpeaker", ". fail to init playout.");
        return -1;
    }
    if (StartPlayout() < 0) {
        ADM_LOG(Error, "SwitchSpeaker", ". fail to start playout.");
        return -1;
    }
    ADM_LOG(Info, "SwitchSpeaker", " success out.");
    return 0;
}

// Follows the same pattern as SwitchSpeaker, with one step more: the microphone is initialized
// before recording is. A failure after the stop leaves recording stopped on return.
int ZuvAdmManager::SwitchMicrophone(int index)
{
    std::lock_guard lock(mMutex);
    ADM_LOG(Info, "SwitchMicrophone", "");
    if (!admReady()) {
        ADM_LOG(Error, "SwitchMicrophone", " publish adm is not initialized.");
        return -1;
    }
    ADM_LOG(Info, "SwitchMicrophone", " recordingIndex=" << index);
    // Checked against the count from GetRecordingDevicesInfo, with negative values again let
    // through as device types.
    if (index >= mRecordingDeviceCount) {
        ADM_LOG(Error, "SwitchMicrophone", ", recordingIndex(=" << index << ") is invalid.");
        return -1;
    }
    if (index == mRecordingIndex) ADM_LOG(Info, "SwitchMicrophone", " recordingIndex is not changed.");
    mRecordingIndex = index;
    if (StopRecording() < 0) ADM_LOG(Error, "SwitchMicrophone", ". fail to stop recording.");
    if (applyRecordingSelection(index) < 0) {
        ADM_LOG(Error, "SwitchMicrophone", ". fail to set recording device.");
        return -1;
    }
    if (InitMicrophone() < 0) {
        ADM_LOG(Error, "SwitchMicrophone", ". fail to init microphone.");
        return -1;
    }
    if (InitRecording() < 0) {
        ADM_LOG(Error, "SwitchMicrophone", ". fail to init recording.");
        return -1;
    }
    if (StartRecording() < 0) {
        ADM_LOG(Error, "SwitchMicrophone", ". fail to start recording.");
        return -1;
    }
    ADM_LOG(Info, "SwitchMicrophone", " success out.");
    return 0;
}

// Creates the test module on first use and hands the same one to both tests until a stop method
// releases it. Callers hold mMutex. The result is null when there is no maker or the maker yields
// nothing.
std::shared_ptr<AudioDeviceModule> ZuvAdmManager::testModule()
{
    if (!mTestAdm && mMaker) {
        mTestAdm = mMaker();
        if (mTestAdm) mTestAdm->Init();
    }
    return mTestAdm;
}

// Records from the remembered microphone into mTestTransport and, if asked, plays out as well. An
// output device is required even without playback, because the speaker is selected in either case.
int ZuvAdmManager::startRecordingDeviceTest(bool playBack)
{
    std::lock_guard lock(mMutex);
    ADM_LOG(Info, "startRecordingDeviceTest", ". in.");
    const auto adm = testModule();
    if (!adm) {
        ADM_LOG(Error, "startRecordingDeviceTest", ". audio device is null.");
        return -1;
    }
    const int inputs = adm->RecordingDevices();
    ADM_LOG(Info, "startRecordingDeviceTest", "Input devices:" << inputs);
    // The test module stays allocated on these early returns; the next test reuses it, and a stop
    // method or the destructor releases it.
    if (inputs <= 0) return -1;
    const int outputs = adm->PlayoutDevices();
    ADM_LOG(Info, "startRecordingDeviceTest", "Output devices:" << outputs);
    if (outputs <= 0) return -1;
    ADM_LOG(Info, "startRecordingDeviceTest", ". playoutIndex=" << mPlayoutIndex);
    if (mPlayoutIndex >= 0)
        adm->SetPlayoutDevice(static_cast<std::uint16_t>(mPlayoutIndex));
    else
        adm->SetPlayoutDevice(static_cast<AudioDeviceModule::WindowsDeviceType>(mPlayoutIndex));
    ADM_LOG(Info, "startRecordingDeviceTest", ". recordingIndex=" << mRecordingIndex);
    if (mRecordingIndex >= 0)
        adm->SetRecordingDevice(static_cast<std::uint16_t>(mRecordingIndex));
    else
        adm->SetRecordingDevice(static_cast<AudioDeviceModule::WindowsDeviceType>(mRecordingIndex));
    adm->InitRecording();
    // Registered before recording starts so that the first captured audio already has a receiver.
    adm->RegisterAudioCallback(&mTestTransport);
    adm->StartRecording();
    if (playBack) {
        adm->InitPlayout();
        adm->StartPlayout();
    }
    return 0;
}

// Ends a speaker test too, since both use this module. Calling it with no test running does
// nothing and returns 0.
int ZuvAdmManager::stopRecordingDeviceTest()
{
    std::lock_guard lock(mMutex);
    ADM_LOG(Info, "stopRecordingDeviceTest", ". in.");
    if (mTestAdm) {
        mTestAdm->StopPlayout();
        mTestAdm->StopRecording();
        // Detached after both directions have stopped and before the module is terminated and
        // released.
        mTestAdm->RegisterAudioCallback(nullptr);
        mTestAdm->Terminate();
        mTestAdm.reset();
    }
    return 0;
}

int ZuvAdmManager::startSpeakerDeviceTest()
{
    std::lock_guard lock(mMutex);
    ADM_LOG(Info, "startSpeakerDeviceTest", ". in.");
    const auto adm = testModule();
    if (!adm) {
        ADM_LOG(Error, "startSpeakerDeviceTest", ". audio device is null.");
        return -1;
    }
    const int outputs = adm->PlayoutDevices();
    ADM_LOG(Info, "startSpeakerDeviceTest", "Output devices:" << outputs);
    if (outputs <= 0) return -1;
    ADM_LOG(Info, "startSpeakerDeviceTest", ". playoutIndex=" << mPlayoutIndex);
    // A negative index is not treated as a device type here: it becomes device 0. So -1 tests the
    // first output, while 3 tests the fourth.
    adm->SetPlayoutDevice(static_cast<std::uint16_t>(mPlayoutIndex < 0 ? 0 : mPlayoutIndex));
    adm->InitPlayout();
    // Unlike the recording test, the result of starting is passed back to the caller.
    return adm->StartPlayout();
}

int ZuvAdmManager::stopSpeakerDeviceTest()
{
    std::lock_guard lock(mMutex);
    ADM_LOG(Info, "stopSpeakerDeviceTest", ". in.");
    if (mTestAdm) {
        mTestAdm->StopPlayout();
        mTestAdm->StopRecording();  // a microphone test on the same module ends too
        mTestAdm->RegisterAudioCallback(nullptr);
        mTestAdm->Terminate();
        mTestAdm.reset();
    }
    return 0;
}

int ZuvAdmManager::ReservedOperation1()
{
    return 0;
}
int ZuvAdmManager::ReservedOperation2()
{
    return 0;
}

int ZuvAdmManager::StartLoopbackCapture()
{
    ADM_FORWARD(StartLoopbackCapture, -1, StartLoopbackCapture());
}
int ZuvAdmManager::StopLoopbackCapture()
{
    ADM_FORWARD(StopLoopbackCapture, -1, StopLoopbackCapture());
}

// The directory is set before dumping is activated, so a refused path leaves the activation state
// unchanged. The dumper's functions are static, so the setting does not belong to this manager
// alone.
int ZuvAdmManager::StartAudioDump(const std::string& dir)
{
    std::lock_guard lock(mMutex);
    struct stat st {};
    // The dumper takes folders shorter than 1024 characters that exist.
    if (dir.empty() || dir.size() >= 1024 || stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return -1;
    // The processing's own dumper writes the files.
    if (!audio::ApmDataDumper::SetOutputDirectory(dir)) return -1;
    audio::ApmDataDumper::SetActivated(true);
    return 0;
}

// Only turns dumping off. The directory is not reset here, and StartAudioDump sets it anew each
// time.
int ZuvAdmManager::StopAudioDump()
{
    std::lock_guard lock(mMutex);
    audio::ApmDataDumper::SetActivated(false);
    return 0;
}


// Callers get -1 whether or not a module exists; a missing module only adds a log line.
#define ADM_STUB(name)                                             \
    do {                                                           \
        std::lock_guard lock(mMutex);                              \
        if (!mAdm) ADM_LOG_DIRECT(Error, #name, ",mAdm is null."); \
        return -1;                                                 \
    } while (0)

int ZuvAdmManager::PlayoutDevicesCount()
{
    ADM_STUB(PlayoutDevicesCount);
}
int ZuvAdmManager::RecordingDevicesCount()
{
    ADM_STUB(RecordingDevicesCount);
}
int ZuvAdmManager::SetSpeakerUseSilentData(bool use)
{
    // Computer audio disconnected: the meeting is no longer heard; the device keeps running, so
    // reconnecting needs no restart.
    ADM_LOG(Info, "SetSpeakerUseSilentData", " use:" << use);
    // Only a flag is set: neither mMutex nor the module is involved, so the call succeeds even
    // when there is no module.
    mSpeakerSilence.store(use);
    return 0;
}
int ZuvAdmManager::SetMicrophoneUseSilentData(bool)
{
    ADM_STUB(SetMicrophoneUseSilentData);
}
int ZuvAdmManager::SetAINRMode(int)
{
    ADM_STUB(SetAINRMode);
}

int ZuvAdmManager::StartRecording()
{
    ADM_FORWARD(StartRecording, -1, StartRecording());
}
// Also called with mMutex already held, by SetMicrophoneDevice and SwitchMicrophone. When the
// module is not ready it returns -1, which the first ignores and the second only logs.
int ZuvAdmManager::StopRecording()
{
    ADM_FORWARD(StopRecording, -1, StopRecording());
}
int ZuvAdmManager::InitRecording()
{
    ADM_FORWARD(InitRecording, -1, InitRecording());
}
int ZuvAdmManager::InitPlayout()
{
    ADM_FORWARD(InitPlayout, -1, InitPlayout());
}
int ZuvAdmManager::StartPlayout()
{
    ADM_FORWARD(StartPlayout, -1, StartPlayout());
}
int ZuvAdmManager::StopPlayout()
{
    ADM_FORWARD(StopPlayout, -1, StopPlayout());
}

// Without a ready module the answer is true, the opposite of the false that the forwarding queries
// fall back to.
bool ZuvAdmManager::IsUsingSameHardware()
{
    std::lock_guard lock(mMutex);
    if (!admReady()) return true;
    return mAdm->IsUsingSameHardware();
}

// May be called repeatedly; once it has succeeded it returns 0 without touching the module. It
// does not create a module, so it keeps failing if the constructor got none.
int ZuvAdmManager::Init()
{
    std::lock_guard lock(mMutex);
    if (mInitialized) return 0;
    if (!mAdm || mAdm->Init() == -1) {
        ADM_LOG_DIRECT(Error, "Init", " mAdm init failed.");
        return -1;
    }
    mInitialized = true;
    // The indexes are only logged. No device is selected here, so a remembered choice still has to
    // be applied through a selection or switch call.
    ADM_LOG(Info, "InitAdmPlayout", " in playout index is " << mPlayoutIndex);
    ADM_LOG(Info, "InitAdmRecording", " in recording index is " << mRecordingIndex);
    return 0;
}

// Having nothing to terminate counts as success. The module object is kept, so Init can bring it
// up again.
int ZuvAdmManager::Terminate()
{
    std::lock_guard lock(mMutex);
    ADM_LOG(Info, "Terminate", "");
    if (!mInitialized) {
        ADM_LOG(Info, "Terminate", ". mInitialized is false.");
        return 0;
    }
    // On failure mInitialized stays true, so the call can be repeated, for example after stopping
    // a device that was still running.
    if (!mAdm || mAdm->Terminate() == -1) return -1;
    mInitialized = false;
    return 0;
}

// Needs both this manager's flag and the module's own answer, which is stricter than admReady.
bool ZuvAdmManager::Initialized()
{
    std::lock_guard lock(mMutex);
    return mInitialized && mAdm && mAdm->Initialized();
}

int ZuvAdmManager::InitSpeaker()
{
    ADM_FORWARD(InitSpeaker, -1, InitSpeaker());
}
int ZuvAdmManager::InitMicrophone()
{
    ADM_FORWARD(InitMicrophone, -1, InitMicrophone());
}
int ZuvAdmManager::StereoPlayoutIsAvailable(bool* a)
{
    ADM_FORWARD(StereoPlayoutIsAvailable, -1, StereoPlayoutIsAvailable(a));
}
int ZuvAdmManager::SetStereoPlayout(bool e)
{
    ADM_FORWARD(SetStereoPlayout, -1, SetStereoPlayout(e));
}
int ZuvAdmManager::StereoPlayout(bool* e)
{
    ADM_FORWARD(StereoPlayout, -1, StereoPlayout(e));
}
int ZuvAdmManager::StereoRecordingIsAvailable(bool* a)
{
    ADM_FORWARD(StereoRecordingIsAvailable, -1, StereoRecordingIsAvailable(a));
}

int ZuvAdmManager::SetStereoRecording(bool enable)
{
    std::lock_guard lock(mMutex);
    ADM_LOG(Info, "SetStereoRecording", "");
    if (!admReady()) {
        ADM_LOG(Error, "SetStereoRecording", " publish adm is not initialized.");
        return -1;
    }
    // The channel layout can be changed only before InitRecording; once recording is initialized
    // the request is refused without reaching the module.
    if (mAdm->RecordingIsInitialized()) return -1;
    // Reduces the module's result to -1 or 0, so other values it might return do not reach the
    // caller.
    return mAdm->SetStereoRecording(enable) == -1 ? -1 : 0;
}

int ZuvAdmManager::StereoRecording(bool* e)
{
    ADM_FORWARD(StereoRecording, -1, StereoRecording(e));
}
int ZuvAdmManager::PlayoutIsAvailable(bool* a)
{
    ADM_FORWARD(PlayoutIsAvailable, -1, PlayoutIsAvailable(a));
}
int ZuvAdmManager::RecordingIsAvailable(bool* a)
{
    ADM_FORWARD(RecordingIsAvailable, -1, RecordingIsAvailable(a));
}
// For the built-in effects, false covers both an effect the device lacks and a module that is not
// ready.
bool ZuvAdmManager::BuiltInAECIsAvailable()
{
    ADM_FORWARD(BuiltInAECIsAvailable, false, BuiltInAECIsAvailable());
}
bool ZuvAdmManager::BuiltInAGCIsAvailable()
{
    ADM_FORWARD(BuiltInAGCIsAvailable, false, BuiltInAGCIsAvailable());
}
bool ZuvAdmManager::BuiltInNSIsAvailable()
{
    ADM_FORWARD(BuiltInNSIsAvailable, false, BuiltInNSIsAvailable());
}
int ZuvAdmManager::EnableBuiltInAEC(bool e)
{
    ADM_FORWARD(EnableBuiltInAEC, -1, EnableBuiltInAEC(e));
}
int ZuvAdmManager::EnableBuiltInAGC(bool e)
{
    ADM_FORWARD(EnableBuiltInAGC, -1, EnableBuiltInAGC(e));
}
int ZuvAdmManager::EnableBuiltInNS(bool e)
{
    ADM_FORWARD(EnableBuiltInNS, -1, EnableBuiltInNS(e));
}

// The index last requested through this manager, which may be negative for a device type.
// GetSelectedPlayoutDeviceInfo asks the module instead.
int ZuvAdmManager::PlayoutIndex() const
{
    std::lock_guard lock(mMutex);
    return mPlayoutIndex;
}
int ZuvAdmManager::RecordingIndex() const
{
    std::lock_guard lock(mMutex);
    return mRecordingIndex;
}
// The number of devices in the last non-empty listing; reading it does not query the module, so
// devices plugged in since then are not counted.
int ZuvAdmManager::StoredPlayoutDeviceCount() const
{
    std::lock_guard lock(mMutex);
    return mPlayoutDeviceCount;
}
int ZuvAdmManager::StoredRecordingDeviceCount() const
{
    std::lock_guard lock(mMutex);
    return mRecordingDeviceCount;
}

}  // namespace zuv::rtc::base
