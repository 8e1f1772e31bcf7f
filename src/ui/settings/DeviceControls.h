#pragma once

#include <QString>

#include <functional>

class QComboBox;
class QEvent;
class QSlider;

namespace ZUVSDK {
class IAudioSettingContext;
}

// What the settings dialog and the device test dialog share about audio devices.
namespace device_controls {

// A device's list text: its first "default" translated, then the whole name looked up (a
// translation may rename a device).
QString listText(const QString& name);

// Refills a speaker (or microphone) combo from the audio context with its signals blocked: the
// text through `text`, the id as item data, the last selected entry current (else the first).
// Answers the number of entries.
int fillSpeakers(QComboBox* combo, ZUVSDK::IAudioSettingContext* audio,
                 const std::function<QString(const QString& id, const QString& name)>& text);
int fillMicrophones(QComboBox* combo, ZUVSDK::IAudioSettingContext* audio,
                    const std::function<QString(const QString& id, const QString& name)>& text);

// A volume slider: a press or drag jumps to the pointer, the volume is applied on release,
// double clicks and the wheel do nothing. Answers whether the event is consumed.
bool handleVolumeSlider(QSlider* slider, QEvent* event, const std::function<void(int)>& apply);

// The meter value of a level 0..100.
inline int meterValue(int level, int maximum) { return int((level * maximum) / 100.0); }

}  // namespace device_controls
