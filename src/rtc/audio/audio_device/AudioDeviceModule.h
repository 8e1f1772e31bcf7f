/*
 * Declares the abstract interface through which callers drive the audio devices, with Create as
 * the way to obtain an implementation. The numbers at the line ends follow the declaration order
 * of the virtual methods, so inserting, removing or moving one shifts those after it; Create is
 * static and takes no number. Operations that can fail return a status and hand any further result
 * back through pointers. Queries that return a plain bool have no way to report an error.
 */
#pragma once

#include <cstdint>
#include <memory>

#include "AudioTransport.h"

namespace zuv::rtc::audio {

// The sizes in the parameter lists are not enforced: name and guid arrive as plain char pointers,
// so the caller has to provide buffers of 128 bytes.
constexpr std::size_t kAdmMaxDeviceNameSize = 128;
constexpr std::size_t kAdmMaxGuidSize = 128;

// The audio device module of the media engine: device lists and selection, playout and
// recording, volume and mute. Slot order is fixed (callers reach operations by position).
// Index 0 of each device list is the default-device entry. Results: 0 success, -1 failure.
class AudioDeviceModule {
public:
    // Create accepts only kPlatformDefaultAudio.
    enum AudioLayer : int { kPlatformDefaultAudio = 0, kDummyAudio = 10 };
    // Both values are negative and so lie outside the unsigned device indexes; they have setter
    // overloads of their own.
    enum WindowsDeviceType : int { kDefaultCommunicationDevice = -1, kDefaultDevice = -2 };

    // The platform's device module for the layer; null when the layer has none here.
    static std::shared_ptr<AudioDeviceModule> Create(AudioLayer layer);

    virtual std::int32_t ActiveAudioLayer(AudioLayer* layer) const = 0;  // 0
    virtual std::int32_t Init() = 0;                                     // 1
    virtual std::int32_t Terminate() = 0;                                // 2
    virtual bool Initialized() const = 0;                                // 3
    // The signed result leaves room for -1, while device indexes are unsigned. Check it before
    // converting, as -1 would turn into index 65535.
    virtual std::int16_t PlayoutDevices() = 0;                           // 4
    virtual std::int16_t RecordingDevices() = 0;                         // 5
    virtual std::int32_t PlayoutDeviceName(std::uint16_t index, char name[kAdmMaxDeviceNameSize],
                                           char guid[kAdmMaxGuidSize]) = 0;  // 6
    virtual std::int32_t RecordingDeviceName(std::uint16_t index, char name[kAdmMaxDeviceNameSize],
                                             char guid[kAdmMaxGuidSize]) = 0;      // 7
    virtual std::int32_t SetPlayoutDevice(std::uint16_t index) = 0;                // 8
    // The argument's type chooses the overload: kDefaultDevice lands here, but a plain int -2
    // converts to the index overload and asks for device 65534.
    virtual std::int32_t SetPlayoutDevice(WindowsDeviceType device) = 0;           // 9
    virtual std::int32_t SetRecordingDevice(std::uint16_t index) = 0;              // 10
    virtual std::int32_t SetRecordingDevice(WindowsDeviceType device) = 0;         // 11
    // Here and in the later queries of this form, the return value says whether the question could
    // be answered and the pointer receives the answer. A result of 0 with false written is a
    // successful "no", not a failure.
    virtual std::int32_t PlayoutIsAvailable(bool* available) = 0;                  // 12
    virtual std::int32_t InitPlayout() = 0;                                        // 13
    virtual bool PlayoutIsInitialized() const = 0;                                 // 14
    virtual std::int32_t RecordingIsAvailable(bool* available) = 0;                // 15
    virtual std::int32_t InitRecording() = 0;                                      // 16
    virtual bool RecordingIsInitialized() const = 0;                               // 17
    virtual std::int32_t StartPlayout() = 0;                                       // 18
    virtual std::int32_t StopPlayout() = 0;                                        // 19
    virtual bool Playing() const = 0;                                              // 20
    virtual std::int32_t StartRecording() = 0;                                     // 21
    virtual std::int32_t StopRecording() = 0;                                      // 22
    virtual bool Recording() const = 0;                                            // 23
    virtual std::int32_t InitSpeaker() = 0;                                        // 24
    virtual bool SpeakerIsInitialized() const = 0;                                 // 25
    virtual std::int32_t InitMicrophone() = 0;                                     // 26
    virtual bool MicrophoneIsInitialized() const = 0;                              // 27
    virtual std::int32_t SpeakerVolumeIsAvailable(bool* available) = 0;            // 28
    virtual std::int32_t SetSpeakerVolume(std::uint32_t volume) = 0;               // 29
    // The level comes back through the pointer, so the return value stays free for the status.
    virtual std::int32_t SpeakerVolume(std::uint32_t* volume) const = 0;           // 30
    // The interface fixes no volume range of its own; the limits come from this call and the next.
    virtual std::int32_t MaxSpeakerVolume(std::uint32_t* maxVolume) const = 0;     // 31
    virtual std::int32_t MinSpeakerVolume(std::uint32_t* minVolume) const = 0;     // 32
    virtual std::int32_t MicrophoneVolumeIsAvailable(bool* available) = 0;         // 33
    virtual std::int32_t SetMicrophoneVolume(std::uint32_t volume) = 0;            // 34
    virtual std::int32_t MicrophoneVolume(std::uint32_t* volume) const = 0;        // 35
    virtual std::int32_t MaxMicrophoneVolume(std::uint32_t* maxVolume) const = 0;  // 36
    virtual std::int32_t MinMicrophoneVolume(std::uint32_t* minVolume) const = 0;  // 37
    virtual std::int32_t SpeakerMuteIsAvailable(bool* available) = 0;              // 38
    virtual std::int32_t SetSpeakerMute(bool enable) = 0;                          // 39
    virtual std::int32_t SpeakerMute(bool* enabled) const = 0;                     // 40
    virtual std::int32_t MicrophoneMuteIsAvailable(bool* available) = 0;           // 41
    // The microphone is muted in software: the samples turn silent, the device stays live.
    virtual std::int32_t SetMicrophoneMute(bool enable) = 0;                     // 42
    virtual std::int32_t MicrophoneMute(bool* enabled) const = 0;                // 43
    virtual std::int32_t StereoPlayoutIsAvailable(bool* available) const = 0;    // 44
    virtual std::int32_t SetStereoPlayout(bool enable) = 0;                      // 45
    virtual std::int32_t StereoPlayout(bool* enabled) const = 0;                 // 46
    virtual std::int32_t StereoRecordingIsAvailable(bool* available) const = 0;  // 47
    virtual std::int32_t SetStereoRecording(bool enable) = 0;                    // 48
    virtual std::int32_t StereoRecording(bool* enabled) const = 0;               // 49
    // The delay is written as 16 bits, so 65535 is the largest value it can report.
    virtual std::int32_t PlayoutDelay(std::uint16_t* delayMs) const = 0;         // 50
    // Additions of this system (51-58) answer -1 while the module is not initialised.
    virtual std::int32_t StartLoopbackCapture() = 0;  // 51
    virtual std::int32_t StopLoopbackCapture() = 0;   // 52
    // An overload of slot 7 with a fourth buffer, also of 128 bytes; the number of arguments
    // selects it. It stands here and not beside slot 7 because that would renumber the slots
    // between.
    virtual std::int32_t RecordingDeviceName(std::uint16_t index, char name[kAdmMaxDeviceNameSize],
                                             char guid[kAdmMaxGuidSize],
                                             char hardwareId[kAdmMaxGuidSize]) = 0;  // 53
    // The index is signed here but unsigned in the setters, so a negative one has to be caught
    // before it is passed on to them.
    virtual std::int32_t GetSelectedPlayoutDeviceInfo(std::int32_t* index, char name[kAdmMaxDeviceNameSize],
                                                      char guid[kAdmMaxGuidSize]) = 0;  // 54
    virtual std::int32_t GetSelectedRecordingDeviceInfo(std::int32_t* index, char name[kAdmMaxDeviceNameSize],
                                                        char guid[kAdmMaxGuidSize]) = 0;  // 55
    virtual std::int32_t SetDeviceFlag(bool flag) = 0;                                    // 56
    // This and the next method hold positions 57 and 58. Removing them would move slots 59 to 67
    // down by two, and callers that go by position would reach the wrong operation.
    virtual std::int32_t ReservedAddition1() = 0;                                         // 57
    virtual std::int32_t ReservedAddition2() = 0;                                         // 58
    virtual bool BuiltInAECIsAvailable() const = 0;                                       // 59
    virtual bool BuiltInAGCIsAvailable() const = 0;                                       // 60
    virtual bool BuiltInNSIsAvailable() const = 0;                                        // 61
    virtual std::int32_t EnableBuiltInAEC(bool enable) = 0;                               // 62
    virtual std::int32_t EnableBuiltInAGC(bool enable) = 0;                               // 63
    virtual std::int32_t EnableBuiltInNS(bool enable) = 0;                                // 64
    virtual std::int32_t GetPlayoutUnderrunCount() const = 0;                             // 65
    virtual bool IsUsingSameHardware() const = 0;                                         // 66
    // Where captured blocks go and playout blocks come from (not owned; null detaches).
    virtual std::int32_t RegisterAudioCallback(AudioTransport* transport) = 0;  // 67
    // Declared last, so the destructor comes after the numbered slots and shifts none of them.
    // Being virtual, it lets an implementation be deleted through a pointer to this type.
    virtual ~AudioDeviceModule() = default;
};

}  // namespace zuv::rtc::audio
