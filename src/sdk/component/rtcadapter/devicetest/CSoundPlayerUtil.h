#pragma once

// Meeting notification sounds (a participant joins or leaves): one sound at a time, played once on
// the main thread; a request that arrives while a sound plays is dropped, not queued.

#include <QUrl>
#include <string>

class QSoundEffect;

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

private:
    CSoundPlayerUtil() = default;
    QSoundEffect* m_effect = nullptr;  // main thread only; created on first use
};
