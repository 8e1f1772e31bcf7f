/*
 * Serves the audio settings by passing device and volume calls to the workflow singleton, sound
 * tests to DeviceTestHelper, and simple preferences to member flags. The device lists are members
 * that getMicList() and getSpeakerList() refill; the index and name lookups search whatever the
 * last refill left there, so a list has to be fetched before a lookup can find anything. The
 * selected ids have a lock of their own and are updated both by an explicit selection and by a
 * refill. Events go the other way: the notify methods pass them on to the listeners held in the
 * sink pool.
 */
#include "AudioSettingContext.h"

#include "rtcadapter/devicetest/DeviceTestHelper.h"
#include "workflow/MeetingWorkFlowMgr.h"

#include "DbgPrint.h"
#include "ZuvUtil.h"

#include <QCoreApplication>
#include <QDir>

namespace ZUVSDK {

namespace {
// Looked up again on each call, so the settings object keeps no pointer to the workflow.
MeetingWorkFlowMgr* workflow() { return MeetingWorkFlowMgr::getInstance(); }

// A template so that the microphone and speaker lists share one search. It returns the position of
// the first exact, case-sensitive match and skips null entries, which still count as positions: in
// a list of "a", null, "b", the id "b" gives 2. An unknown id gives -1.
template <typename List>
int indexOf(List& list, const wchar_t* deviceId)
{
    // A null id is searched as an empty one; the std::wstring also makes the comparison below go
    // by characters instead of by pointer.
    const std::wstring id = deviceId ? deviceId : L"";
    for (int i = 0; i < list.count(); ++i) {
        auto* item = list.item(i);
        if (item && id == item->getDeviceId())
            return i;
    }
    return -1;
}
}  // namespace

AudioSettingContext::AudioSettingContext() = default;
AudioSettingContext::~AudioSettingContext() = default;

// Returns the member list itself, not a copy, so the next call empties and refills what the caller
// is still holding.
IList<IMicInfo*>* AudioSettingContext::getMicList()
{
    std::lock_guard lock(m_micListLock);
    // Emptied before the fetch so that a device that has been unplugged since the last call cannot
    // linger.
    m_micList.clear();
    std::wstring selected = selectedMic();
    workflow()->getMicList(m_micList, selected);
    // Writes the id back after the fetch, so if the workflow put another device into the variable,
    // that one becomes the stored selection.
    setSelectedMic(selected);
    DbgPrint("[AudioSettingContext::getMicList]:dev count=%d", m_micList.count());
    // The temporary UTF-8 string lives until the end of this statement, which is long enough for
    // the %s argument.
    DbgPrint("[AudioSettingContext::getMicList]:default dev=%s", util::unicode_to_utf8(selected.c_str()).c_str());
    return &m_micList;
}

// Records the id before telling the workflow, so code that asks for the selection during that call
// already sees the new one. The result is success regardless of what the workflow does with the
// device.
SDKError AudioSettingContext::selectMic(const wchar_t* deviceId, const wchar_t* deviceName)
{
    // A std::wstring must not be built from a null pointer, so null is stored as an empty id; the
    // workflow still receives the original pointer.
    setSelectedMic(deviceId ? deviceId : L"");
    workflow()->selectMic(deviceId, deviceName);
    return SDKERR_SUCCESS;
}

// Works like getMicList() but under its own list lock, so a slow speaker refresh does not hold up
// a microphone refresh here.
IList<ISpeakerInfo*>* AudioSettingContext::getSpeakerList()
{
    std::lock_guard lock(m_speakerListLock);
    m_speakerList.clear();
    std::wstring selected = selectedSpeaker();
    workflow()->getSpeakerList(m_speakerList, selected);
    setSelectedSpeaker(selected);
    DbgPrint("[AudioSettingContext::getSpeakerList]:dev count=%d", m_speakerList.count());
    DbgPrint("[AudioSettingContext::getSpeakerList]:default dev=%s",
             util::unicode_to_utf8(selected.c_str()).c_str());
    return &m_speakerList;
}

SDKError AudioSettingContext::selectSpeaker(const wchar_t* deviceId, const wchar_t* deviceName)
{
    setSelectedSpeaker(deviceId ? deviceId : L"");
    workflow()->selectSpeaker(deviceId, deviceName);
    return SDKERR_SUCCESS;
}

SDKError AudioSettingContext::enableAutoJoinAudio(bool enable)
{
    // Only remembered for isAutoJoinAudioEnabled(); nothing in this class joins audio because of
    // it.
    m_autoJoinAudio = enable;
    return SDKERR_SUCCESS;
}

bool AudioSettingContext::isAutoJoinAudioEnabled() { return m_autoJoinAudio; }

// The workflow's result is cast to SDKError without any mapping, here and in the neighbouring
// volume and mute calls, so its numbers have to agree with that type.
SDKError AudioSettingContext::setMicVol(float& value) { return static_cast<SDKError>(workflow()->setMicVol(value)); }
SDKError AudioSettingContext::getMicVol(float& value) { return static_cast<SDKError>(workflow()->getMicVol(value)); }
SDKError AudioSettingContext::getMicMaxVol(float& value) { return static_cast<SDKError>(workflow()->getMicMaxVol(value)); }
SDKError AudioSettingContext::getMicMute(bool* muted) { return static_cast<SDKError>(workflow()->getMicMute(muted)); }
SDKError AudioSettingContext::setSpeakerVol(float& value) { return static_cast<SDKError>(workflow()->setSpeakerVol(value)); }

SDKError AudioSettingContext::getSpeakerVol(float& value)
{
    // The speaker volume is fetched as an int and converted, unlike the microphone's, which is
    // passed through as float. The caller's value is assigned even when the result is an error; it
    // is then 0 if the call wrote nothing.
    int volume = 0;
    const int result = workflow()->getSpeakerVol(volume);
    value = static_cast<float>(volume);
    return static_cast<SDKError>(result);
}

SDKError AudioSettingContext::getSpeakerMaxVol(float& value)
{
    // Serves as the fallback maximum: if the workflow leaves it untouched, the caller gets 255.0,
    // which keeps a volume ratio from dividing by zero.
    int volume = 255;
    const int result = workflow()->getSpeakerMaxVol(volume);
    value = static_cast<float>(volume);
    return static_cast<SDKError>(result);
}

SDKError AudioSettingContext::getSpeakerMute(bool* muted) { return static_cast<SDKError>(workflow()->getSpeakerMute(muted)); }

SDKError AudioSettingContext::testMicStartRecording(const wchar_t* micId, const wchar_t* outputId)
{
    DeviceTestHelper::instance().startRecording(util::unicode_to_utf8(micId), util::unicode_to_utf8(outputId));
    return SDKERR_SUCCESS;
}

SDKError AudioSettingContext::testMicPlayRecording() { return SDKERR_SUCCESS; }

SDKError AudioSettingContext::testMicStopTesting()
{
    DeviceTestHelper::instance().stopRecording();
    return SDKERR_SUCCESS;
}

SDKError AudioSettingContext::testSpeakerStartPlaying(const wchar_t* speakerId)
{
    // The sound is found relative to the executable, not the working directory: with the program
    // in /opt/app/bin the path becomes /opt/app/Resources/ring/yom.wav. cleanPath resolves the
    // ".." in the text only and does not check that the file exists.
    const QString path =
        QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources/ring/yom.wav"));
    DeviceTestHelper::instance().playfile(path.toStdString(), util::unicode_to_utf8(speakerId));
    return SDKERR_SUCCESS;
}

SDKError AudioSettingContext::testSpeakerStopPlaying()
{
    DeviceTestHelper::instance().stopPlay();
    return SDKERR_SUCCESS;
}

SDKError AudioSettingContext::setAudioDeviceEvent(IAudioSettingContextEvent* listener)
{
    m_listeners.addSink(listener);
    return SDKERR_SUCCESS;
}

SDKError AudioSettingContext::getPlaybackCurVolumeLevel(int& level)
{
    // Comes from the device test helper, not from the workflow that handles the volume settings.
    level = DeviceTestHelper::instance().speakerPowerLevel();
    return SDKERR_SUCCESS;
}

SDKError AudioSettingContext::getRecordingCurVolumeLevel(int& level)
{
    level = DeviceTestHelper::instance().microphonePowerLevel();
    return SDKERR_SUCCESS;
}

SDKError AudioSettingContext::enableAutoAdjustMic(bool enable)
{
    // Updates the flag and the running workflow together; setAutoAdjustMicFlag() changes the flag
    // alone.
    m_autoAdjustMic = enable;
    workflow()->enableAutoAdjustMic(enable);
    return SDKERR_SUCCESS;
}

bool AudioSettingContext::isAutoAdjustMicEnabled() { return m_autoAdjustMic; }

SDKError AudioSettingContext::enableHoldSpaceKeyToSpeak(bool enable)
{
    m_holdSpaceToSpeak = enable;
    return SDKERR_SUCCESS;
}

bool AudioSettingContext::isHoldSpaceKeyToSpeakEnabled() { return m_holdSpaceToSpeak; }

SDKError AudioSettingContext::enableAudioHowlingNotify(bool enable)
{
    // No copy of this choice is kept here, so this class cannot report it back.
    workflow()->enableAudioHowlingNotify(enable);
    return SDKERR_SUCCESS;
}

// Answers from the workflow's configuration, so changing the suppression level does not change
// this result.
bool AudioSettingContext::isBackgroundNoiseSuppressEnabled() { return workflow()->other().AINR; }

SuppressBackgroundNoiseLevel AudioSettingContext::getSuppressBackgroundNoiseLevel() { return m_suppressLevel; }

SDKError AudioSettingContext::setSuppressBackgroundNoiseLevel(SuppressBackgroundNoiseLevel level)
{
    // Stored before the adapter is looked up: without an adapter the level is still remembered and
    // returned by getSuppressBackgroundNoiseLevel(), but it is not applied anywhere by this call.
    m_suppressLevel = level;
    if (IZuvrtcEngineAdapter* adapter = workflow()->rtcAdapter())
        adapter->setSuppressBackgroundNoiseLevel(level);
    return SDKERR_SUCCESS;
}

SDKError AudioSettingContext::enableJoinWithComputerAudio(bool enable)
{
    m_joinWithComputerAudio = enable;
    return SDKERR_SUCCESS;
}

bool AudioSettingContext::isJoinWithComputerAudioEnabled() { return m_joinWithComputerAudio; }

SDKError AudioSettingContext::enableAutoMuteSelfWhenJoin(bool enable)
{
    m_autoMuteSelfWhenJoin = enable;
    return SDKERR_SUCCESS;
}

bool AudioSettingContext::isAutoMuteSelfWhenJoinEnabled() { return m_autoMuteSelfWhenJoin; }

void AudioSettingContext::notifyMicLevelChanged(unsigned int level)
{
    // The callback carries two numbers and only the first is filled here; the second is 0 on each
    // call. The lambda captures by reference, so it must not run after this method has returned.
    m_listeners.notify([&](IAudioSettingContextEvent* l) { l->onMicSpkVolumnChanged(level, 0); });
}

void AudioSettingContext::notifyComputerMicDeviceChanged(int count)
{
    m_listeners.notify([&](IAudioSettingContextEvent* l) { l->onComputerMicDeviceChanged(count); });
}

void AudioSettingContext::notifyComputerSpeakerDeviceChanged(int count)
{
    m_listeners.notify([&](IAudioSettingContextEvent* l) { l->onComputerSpeakerDeviceChanged(count); });
}

void AudioSettingContext::notifyMicDeviceChanged(const wchar_t* deviceId, const wchar_t* deviceName)
{
    // Listeners receive the caller's pointers, not copies, so one that needs the texts later has
    // to copy them.
    m_listeners.notify([&](IAudioSettingContextEvent* l) { l->onDefaultMicphoneDeviceChanged(deviceId, deviceName); });
}

void AudioSettingContext::notifySpeakerDeviceChanged(const wchar_t* deviceId, const wchar_t* deviceName)
{
    m_listeners.notify([&](IAudioSettingContextEvent* l) { l->onDefaultSpeakerDeviceChanged(deviceId, deviceName); });
}

int AudioSettingContext::getMicDeviceIndex(const wchar_t* deviceId)
{
    const int i = indexOf(m_micList, deviceId);
    // An unknown device falls back to the first position, so 0 can mean "first entry", "not found"
    // or "empty list". With "a" and "b" listed, "b" gives 1, while both "a" and "x" give 0.
    return i < 0 ? 0 : i;
}

int AudioSettingContext::getSpeakerDeviceIndex(const wchar_t* deviceId)
{
    const int i = indexOf(m_speakerList, deviceId);
    return i < 0 ? 0 : i;
}

std::wstring AudioSettingContext::getMicDeviceName(const wchar_t* deviceId)
{
    const int i = indexOf(m_micList, deviceId);
    // Unlike the index lookup, an unknown id stays recognisable here as an empty name. The name is
    // copied out, so it outlives the next refill of the list.
    return i < 0 ? std::wstring() : std::wstring(m_micList.item(i)->getDeviceName());
}

std::wstring AudioSettingContext::getSpeakerDeviceName(const wchar_t* deviceId)
{
    const int i = indexOf(m_speakerList, deviceId);
    return i < 0 ? std::wstring() : std::wstring(m_speakerList.item(i)->getDeviceName());
}

std::wstring AudioSettingContext::selectedMic() const
{
    // The return value is copied while the lock is held, so the caller gets a complete id even if
    // another thread selects a device at that moment.
    std::lock_guard lock(m_selectionLock);
    return m_selectedMic;
}

std::wstring AudioSettingContext::selectedSpeaker() const
{
    std::lock_guard lock(m_selectionLock);
    return m_selectedSpeaker;
}

void AudioSettingContext::setSelectedMic(const std::wstring& id)
{
    // Stores the id without calling the workflow; selectMic() is the one that also switches the
    // device.
    std::lock_guard lock(m_selectionLock);
    m_selectedMic = id;
}

void AudioSettingContext::setSelectedSpeaker(const std::wstring& id)
{
    std::lock_guard lock(m_selectionLock);
    m_selectedSpeaker = id;
}

}  // namespace ZUVSDK
