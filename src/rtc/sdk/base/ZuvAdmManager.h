/*
 * Puts one object between callers and two audio device modules: mAdm for the call itself and
 * mTestAdm for device tests, with a ModuleMaker as a source of modules. Requests arrive through
 * the numbered virtual methods or through the plain methods after them, which can be added or
 * moved without shifting a slot. Getters that need both a status and a value return the status and
 * write the value through a pointer. The selection indices, device counts and initialized flag are
 * plain fields that depend on mMutex, while the speaker silence flag is atomic and can be read
 * without it.
 */
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "AudioDeviceInfo.h"
#include "DeviceTestAudioTransport.h"
#include "rtc/audio/audio_device/AudioDeviceModule.h"

namespace zuv::rtc::base {

// Owner of the process's audio device module (the one the media engine captures and plays
// through): device lists, selection and switching during a call, volume and mute, and the
// microphone and speaker tests on a second, private module. Any thread; one lock guards
// the selection state and the sequences that use it. Slot order is fixed.
class ZuvAdmManager {
public:
    using ModuleMaker = std::function<std::shared_ptr<audio::AudioDeviceModule>()>;

    // Hands out a plain pointer that gives the caller no ownership. Once DestroyInstance() has
    // run, a pointer kept from earlier must not be used, so callers should not hold one across
    // that call.
    static ZuvAdmManager* GetInstance();
    static void DestroyInstance();
    // A manager of its own (tests): every module it needs comes from the maker.
    explicit ZuvAdmManager(ModuleMaker maker);

    // The numbering counts the destructor as two table entries, as the Itanium C++ ABI lays it
    // out, so the first ordinary method sits in slot 2. A virtual method inserted in the middle
    // renumbers all that follow: one placed after SetPlayoutDevice would push SetMicrophoneDevice
    // from 11 to 12, and a caller built against the old table would reach the wrong method. New
    // virtual methods belong after slot 60.
    virtual ~ZuvAdmManager();                                                           // 0, 1
    virtual bool IsAdmInitialized();                                                    // 2
    virtual int GetPlayoutDevicesInfo(std::vector<AudioDeviceInfo>* list);              // 3
    virtual int GetRecordingDevicesInfo(std::vector<AudioDeviceInfo>* list);            // 4
    // The index is unsigned here but a signed int in the selection calls. A negative value does
    // not survive the conversion: -2, the starting value of mPlayoutIndex, would arrive as 65534.
    virtual int GetDefaultPlayoutDevice(std::uint16_t index, AudioDeviceInfo* info);    // 5
    virtual int GetDefaultRecordingDevice(std::uint16_t index, AudioDeviceInfo* info);  // 6
    virtual int GetSelectedPlayoutDeviceInfo(AudioDeviceInfo* info);                    // 7
    virtual int GetSelectedRecordingDeviceInfo(AudioDeviceInfo* info);                  // 8
    virtual int SetAudioDeviceParam(AudioDeviceParam param);                            // 9
    // Shares its name with the non-virtual overload that takes a WindowsDeviceType, and the
    // argument's type alone decides which one runs. A plain int comes here, and a
    // WindowsDeviceType value goes to the overload, which has no slot. Casting between the two
    // types therefore changes the method called, not just the value passed.
    virtual int SetPlayoutDevice(int index);                                            // 10
    virtual int SetMicrophoneDevice(int index);                                         // 11
    virtual bool PlayoutIsInitialized();                                                // 12
    virtual bool RecordingIsInitialized();                                              // 13
    virtual bool Playing();                                                             // 14
    virtual bool Recording();                                                           // 15
    virtual bool SpeakerIsInitialized();                                                // 16
    virtual bool MicrophoneIsInitialized();                                             // 17
    virtual int MaxSpeakerVolume(std::uint32_t* maxVolume);                             // 18
    virtual int MinSpeakerVolume(std::uint32_t* minVolume);                             // 19
    virtual int SpeakerVolumeIsAvailable(bool* available);                              // 20
    virtual int SetSpeakerVolume(std::uint32_t volume);                                 // 21
    virtual int SpeakerVolume(std::uint32_t* volume);                                   // 22
    virtual int MaxMicrophoneVolume(std::uint32_t* maxVolume);                          // 23
    virtual int MinMicrophoneVolume(std::uint32_t* minVolume);                          // 24
    virtual int MicrophoneVolumeIsAvailable(bool* available);                           // 25
    virtual int SetMicrophoneVolume(std::uint32_t volume);                              // 26
    virtual int MicrophoneVolume(std::uint32_t* volume);                                // 27
    virtual int SpeakerMuteIsAvailable(bool* available);                                // 28
    virtual int SetSpeakerMute(bool mute);                                              // 29
    virtual int SpeakerMute(bool* muted);                                               // 30
    virtual int MicrophoneMuteIsAvailable(bool* available);                             // 31
    virtual int SetMicrophoneMute(bool mute);                                           // 32
    virtual int MicrophoneMute(bool* muted);                                            // 33
    // Sixteen bits hold at most 65535, so a delay of about 65 seconds is the largest this can
    // report.
    virtual int PlayoutDelay(std::uint16_t* delayMs);                                   // 34
    virtual int SwitchSpeaker(int index);                                               // 35
    virtual int SwitchMicrophone(int index);                                            // 36
    virtual int startRecordingDeviceTest(bool playBack);                                // 37
    virtual int stopRecordingDeviceTest();                                              // 38
    virtual int ReservedOperation1();                                                   // 39
    virtual int ReservedOperation2();                                                   // 40
    virtual int StartLoopbackCapture();                                                 // 41
    virtual int StopLoopbackCapture();                                                  // 42
    virtual int StartAudioDump(const std::string& dir);                                 // 43
    virtual int StopAudioDump();                                                        // 44
    virtual int PlayoutDevicesCount();                                                  // 45
    virtual int RecordingDevicesCount();                                                // 46
    virtual int StartRecording();                                                       // 47
    virtual int StopRecording();                                                        // 48
    virtual int InitRecording();                                                        // 49
    virtual int InitPlayout();                                                          // 50
    virtual int StartPlayout();                                                         // 51
    virtual int StopPlayout();                                                          // 52
    virtual bool IsUsingSameHardware();                                                 // 53
    virtual int Init();                                                                 // 54
    virtual int Terminate();                                                            // 55
    virtual int SetSpeakerUseSilentData(bool use);                                      // 56
    virtual int SetMicrophoneUseSilentData(bool use);                                   // 57
    virtual int SetAINRMode(int mode);                                                  // 58
    virtual int startSpeakerDeviceTest();                                               // 59
    virtual int stopSpeakerDeviceTest();                                                // 60

    // Outside the table.
    int SetPlayoutDevice(audio::AudioDeviceModule::WindowsDeviceType device);
    int SetRecordingDevice(audio::AudioDeviceModule::WindowsDeviceType device);
    bool Initialized();
    int InitSpeaker();
    int InitMicrophone();
    int StereoPlayoutIsAvailable(bool* available);
    int SetStereoPlayout(bool enable);
    int StereoPlayout(bool* enabled);
    int StereoRecordingIsAvailable(bool* available);
    int SetStereoRecording(bool enable);
    int StereoRecording(bool* enabled);
    int PlayoutIsAvailable(bool* available);
    int RecordingIsAvailable(bool* available);
    bool BuiltInAECIsAvailable();
    bool BuiltInAGCIsAvailable();
    bool BuiltInNSIsAvailable();
    int EnableBuiltInAEC(bool enable);
    int EnableBuiltInAGC(bool enable);
    int EnableBuiltInNS(bool enable);
    int CheckSpeakerMute(bool* muted);
    // Reads the shared pointer without taking mMutex and adds no reference. The result is null
    // while mAdm is empty, must not be deleted by the caller, and is good only as long as
    // something still owns the module.
    audio::AudioDeviceModule* GetAdm() const { return mAdm.get(); }
    // True while the speaker plays silence in place of the meeting (SetSpeakerUseSilentData).
    const std::atomic<bool>& SpeakerSilence() const { return mSpeakerSilence; }

    // Read-only views for diagnostics and tests.
    int PlayoutIndex() const;
    int RecordingIndex() const;
    int StoredPlayoutDeviceCount() const;
    int StoredRecordingDeviceCount() const;

private:
    bool admReady() const;
    int applyPlayoutSelection(int index);
    int applyRecordingSelection(int index);
    // Returns a shared pointer by value, so the caller's copy keeps the test module alive through
    // a whole sequence even if mTestAdm is reset meanwhile.
    std::shared_ptr<audio::AudioDeviceModule> testModule();
    // The flag picks the direction, so a change made here touches the playout and the recording
    // lists alike.
    int listDevices(std::vector<AudioDeviceInfo>* list, bool playout);

    // Declared ahead of mAdm and so constructed before it, which lets a constructor's initializer
    // list call the maker to fill mAdm. Calling an empty std::function throws
    // std::bad_function_call.
    ModuleMaker mMaker;
    std::shared_ptr<audio::AudioDeviceModule> mAdm;
    // Not atomic, so reads and writes from several threads need mMutex.
    bool mInitialized = false;
    // Starts at -2, which can't be a position in a device list, since those count from 0. Code
    // that indexes a list with this value has to rule out negatives first.
    int mPlayoutIndex = -2;
    int mRecordingIndex = -2;
    std::shared_ptr<audio::AudioDeviceModule> mTestAdm;
    // Held by value, so its address stays the same for the manager's whole life. Members are
    // destroyed in reverse order, which means this one goes before mTestAdm lets go of its module;
    // a module still using the transport has to be stopped or detached by then.
    DeviceTestAudioTransport mTestTransport;
    // Zero is also the starting value, so it can't tell a machine without devices from a count
    // that was never stored.
    int mPlayoutDeviceCount = 0;
    int mRecordingDeviceCount = 0;
    // Recursive, so a method that holds the lock can call another that takes it without blocking
    // itself; a plain mutex would break such nesting. It is mutable so that const methods such as
    // PlayoutIndex() can lock it too. Together with the atomic below, it also makes the class
    // impossible to copy.
    mutable std::recursive_mutex mMutex;
    // SpeakerSilence() returns a reference to this flag, not a copy, so a reader can keep the
    // reference and see each change without the lock. That reference is valid only while the
    // manager exists.
    std::atomic<bool> mSpeakerSilence{false};
};

}  // namespace zuv::rtc::base
