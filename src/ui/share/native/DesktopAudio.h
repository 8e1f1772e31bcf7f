#pragma once

#include <QObject>
#include <QString>

#include <cstdint>

namespace zuv::audio {
class PulseAudio;
}

// Computer-sound sharing on PulseAudio. While computer sound is shared, the null sink
// "ZUVMeetingOutput" is the default output: its monitor is what the meeting's loopback
// capture records, and a loopback from that monitor into the user's previous default sink
// keeps the sound audible. A watch on the server holds our sink as default; afterwards the
// user's output is put back. Main thread only; the server's events are posted to it.
class DesktopAudio : public QObject {
    Q_OBJECT
public:
    static DesktopAudio* shareInstance();

    // The server accepts a null sink (there is no driver to install here).
    static bool containsBlackhold2();
    // Nothing to install: only logs that the server refuses null sinks.
    static void installBlackHole();
    static bool containsZUVDesktopOutput();
    static bool createZUVMeetingOutput();
    // Removes the loopback and our sink; always false (callers ignore it).
    static bool deteleteZUVMeetingOutput();
    // Loops our sink's monitor into the saved output, so the user still hears; then checks the
    // volumes as checkDefaultVolume does.
    static void checkAudioList();
    // Full volume, unmuted, on our sink and our loopback stream; the user's output is left alone.
    static bool checkDefaultVolume();
    static void startCheckDefaultPlayout();
    static void endCheckDefaultPlayout();
    static void recordCurrentDefaultOutput();
    static void setLastDefaultOutputBack();
    static void resetLastDefaultOutputFlag();
    // Leaving the meeting: the watch ends first, so it cannot put our sink back, then the saved
    // output returns, then our sink goes.
    static void restoreAfterMeeting();

    // What is saved to restore ("" none) and where the loopback plays ("" none).
    static QString savedDefaultOutput();
    static QString loopbackTarget();

    std::uint32_t desktopAudioSharePlayoutObjectID() const { return m_playoutId; }
    void setDesktopAudioSharePlayoutObjectID(std::uint32_t id) { m_playoutId = id; }
    bool isSharing() const { return m_sharing; }
    void setIsSharing(bool sharing) { m_sharing = sharing; }

private:
    DesktopAudio();
    ~DesktopAudio() override;
    zuv::audio::PulseAudio* server();
    void checkDefaultChanged();
    void moveStreamsOnto(const std::string& from, const std::string& to, bool allSinks);
    void removeLoopback();
    // Called with a connected server.
    void loopIntoSavedOutput();

    zuv::audio::PulseAudio* m_server = nullptr;
    std::uint32_t m_playoutId = 0;
    bool m_sharing = false;
};
