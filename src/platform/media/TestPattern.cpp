/*
 * Generates pictures with a bright vertical bar and blocks of a sine tone, both determined
 * entirely by their arguments. The bar's column is computed from the frame index in one place,
 * used for drawing, and can be compared with the column recovered from the luma plane.
 */
#include "TestPattern.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace zuv::media {

namespace {
constexpr int kBarWidth = 16;
}

VideoFrame TestPattern::movingBar(int width, int height, int frameIndex, std::int64_t timestampUs, Tint tint)
{
    auto buffer = I420Buffer::create(width, height);
    std::memset(buffer->mutableDataY(), 40, static_cast<std::size_t>(width) * height);
    const int cw = buffer->chromaWidth(), ch = buffer->chromaHeight();
    std::memset(buffer->mutableDataU(), tint.u, static_cast<std::size_t>(cw) * ch);
    std::memset(buffer->mutableDataV(), tint.v, static_cast<std::size_t>(cw) * ch);
    const int x0 = barColumn(width, frameIndex);
    // The minimum matters only for pictures narrower than the bar, where it starts at column 0 and
    // fills the row.
    for (int row = 0; row < height; ++row)
        std::memset(buffer->mutableDataY() + row * width + x0, 235, std::min(kBarWidth, width - x0));
    VideoFrame frame;
    frame.buffer = buffer;
    frame.timestampUs = timestampUs;
    frame.id = static_cast<std::uint16_t>(frameIndex);
    return frame;
}

int TestPattern::barColumn(int width, int frameIndex)
{
    // Keeps the whole bar inside the picture and the divisor above zero. At width 640 the span is
    // 624, so frame 80 lands on 640 % 624 = 16.
    const int span = width > kBarWidth ? width - kBarWidth : 1;
    return (frameIndex * 8) % span;
}

int TestPattern::findBar(const I420Buffer& buffer)
{
    const int w = buffer.width(), h = buffer.height();
    int bestX = -1;
    long bestSum = 0;
    long total = 0;
    std::vector<long> columns(static_cast<std::size_t>(w), 0);
    for (int row = 0; row < h; row += 4)
        for (int x = 0; x < w; ++x) columns[x] += buffer.dataY()[row * buffer.strideY() + x];
    for (int x = 0; x < w; ++x) total += columns[x];
    const long mean = w ? total / w : 0;
    for (int x = 0; x < w; ++x) {
        // The strict comparison keeps the first of equal columns, which is the bar's left edge.
        if (columns[x] > bestSum) {
            bestSum = columns[x];
            bestX = x;
        }
    }
    // A flat picture has no bar.
    if (bestSum < mean + mean / 2) return -1;
    return bestX;
}

AudioFrame TestPattern::tone(int sampleRate, int channels, double hz, double amplitude, std::int64_t sampleOffset,
                             std::int64_t timestampUs)
{
    // A hundredth of the rate is 10 ms, 480 samples at 48000 Hz; advance sampleOffset by that much
    // per block for a continuous tone.
    AudioFrame frame = AudioFrame::silence(sampleRate, channels, sampleRate / 100);
    frame.timestampUs = timestampUs;
    for (int i = 0; i < frame.samplesPerChannel; ++i) {
        const double t = static_cast<double>(sampleOffset + i) / sampleRate;
        // Amplitude must stay within -1 to 1 for the product to fit 16 bits.
        const auto value = static_cast<std::int16_t>(amplitude * 32767.0 * std::sin(2.0 * M_PI * hz * t));
        for (int c = 0; c < channels; ++c) frame.samples[static_cast<std::size_t>(i) * channels + c] = value;
    }
    return frame;
}

}  // namespace zuv::media
