#pragma once

// Meeting notification sounds (a participant joins or leaves): one sound at a time, played once on
// the main thread; a request that arrives while a sound plays is dropped, not queued.

#include <QPointer>
#include <QSoundEffect>
#include <QUrl>
#include <string>

class CSoundPlayerUtil {
public:
    static CSoundPlayerUtil* instance();

    // Callable from any thread; the flag is not used.
    void playWavFile(const std::wstring& path, bool flag = false);
    void stopPlaySound() {}
    void startPlayMusic(const std::string&) {}
    void stopPlayMusic() {}

    // The source of the sound effect (tests); empty before the first sound.
    QUrl currentSource() const;
    // True once no sound is loading or playing.
    bool idle() const;

private:
    CSoundPlayerUtil() = default;
    QPointer<QSoundEffect> m_effect;  // main thread only; created on first use
};
