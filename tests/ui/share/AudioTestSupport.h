#pragma once

// Tones and a level probe for the tests that play into and record from PulseAudio devices.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>

#include "PrivatePulse.h"
#include "platform/audio/PulseAudio.h"

namespace zuv::test {

// Starts the private daemon without the X display: through it the daemon would find the session
// bus and refuse to start while another test's daemon holds the bus name.
inline bool startWithoutDisplay(PrivatePulse& pulse)
{
    const QByteArray display = qgetenv("DISPLAY");
    qunsetenv("DISPLAY");
    const bool up = pulse.start();
    if (!display.isEmpty()) qputenv("DISPLAY", display);
    return up;
}

// A stereo sine tone, 16-bit at 48 kHz, written once as a WAV file.
inline QString writeToneWav(const QString& path, int hz, int seconds)
{
    if (QFile::exists(path)) return path;
    const int rate = 48000, frames = rate * seconds;
    QByteArray data;
    data.reserve(frames * 4);
    for (int i = 0; i < frames; ++i) {
        const auto v = static_cast<qint16>(12000 * std::sin(2 * M_PI * hz * i / rate));
        for (int c = 0; c < 2; ++c) {
            data.append(char(v & 0xff));
            data.append(char((v >> 8) & 0xff));
        }
    }
    auto le32 = [](quint32 v) { return QByteArray(reinterpret_cast<const char*>(&v), 4); };
    auto le16 = [](quint16 v) { return QByteArray(reinterpret_cast<const char*>(&v), 2); };
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return path;
    f.write("RIFF" + le32(36 + data.size()) + "WAVEfmt " + le32(16) + le16(1) + le16(2) + le32(rate) +
            le32(rate * 4) + le16(4) + le16(16) + "data" + le32(data.size()) + data);
    return path;
}

// The loudest sample a source carries while it is recorded.
class PeakMeter {
public:
    explicit PeakMeter(const std::string& source) : m_pa("meter")
    {
        if (!m_pa.connect()) return;
        m_pa.openCaptureStream(source, 48000, 2, 0, [this](const float* s, std::size_t frames) {
            if (!s) return;
            float peak = m_peak.load();
            for (std::size_t i = 0; i < frames * 2; ++i) peak = std::max(peak, std::fabs(s[i]));
            m_peak.store(peak);
        });
    }
    float peak() const { return m_peak.load(); }

private:
    audio::PulseAudio m_pa;
    std::atomic<float> m_peak{0};
};

}  // namespace zuv::test
