/*
 * Builds zeroed PCM blocks and measures loudness, turning the root mean square of the samples into
 * decibels below 16-bit full scale.
 */
#include "AudioFrame.h"

#include <algorithm>
#include <cmath>

namespace zuv::media {

AudioFrame AudioFrame::silence(int sampleRate, int channels, int samplesPerChannel)
{
    AudioFrame frame;
    frame.sampleRate = sampleRate;
    frame.channels = channels;
    frame.samplesPerChannel = samplesPerChannel;
    frame.samples.assign(static_cast<std::size_t>(samplesPerChannel) * channels, 0);
    return frame;
}

double AudioFrame::rms() const
{
    if (samples.empty()) return 0.0;
    double sum = 0.0;
    for (std::int16_t s : samples) sum += static_cast<double>(s) * s;
    return std::sqrt(sum / static_cast<double>(samples.size()));
}

int AudioFrame::levelDbov() const
{
    const double r = rms();
    // Zero has no logarithm, so silence takes the bottom of the scale directly.
    if (r <= 0.0) return 127;
    // An rms of 3276.8 gives -20 dB and returns 20.
    const double dbov = 20.0 * std::log10(r / 32768.0);
    return std::clamp(static_cast<int>(std::lround(-dbov)), 0, 127);
}

}  // namespace zuv::media
