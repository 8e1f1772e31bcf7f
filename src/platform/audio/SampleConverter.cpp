/*
 * Builds a libswresample context for a pair of stream formats and runs interleaved samples through
 * it. configure() has to succeed first: it stores the ready context together with the settings it
 * was built from, and convert() and maxOutput() work on that context. After a failed configure()
 * there is none, so convert() answers -1 and maxOutput() 0. reset() rebuilds the context from the
 * stored settings.
 */
#include "SampleConverter.h"

#include <vector>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

namespace zuv::audio {

struct SampleConverter::Impl {
    SwrContext* swr = nullptr;
    int inRate = 0, inChannels = 0, outRate = 0, outChannels = 0;
    Format inFormat = Format::S16, outFormat = Format::S16;

    void release()
    {
        if (swr) swr_free(&swr);
        swr = nullptr;
    }
};

namespace {
AVSampleFormat avFormat(SampleConverter::Format f)
{
    return f == SampleConverter::Format::S16 ? AV_SAMPLE_FMT_S16 : AV_SAMPLE_FMT_FLT;
}
}  // namespace

SampleConverter::SampleConverter() : m_impl(std::make_unique<Impl>()) {}

SampleConverter::~SampleConverter()
{
    m_impl->release();
}

bool SampleConverter::configure(int inRate, int inChannels, Format inFormat, int outRate, int outChannels,
                                Format outFormat)
{
    // The old context goes before the arguments are checked, so a rejected call also ends the
    // previous configuration.
    m_impl->release();
    if (inRate <= 0 || outRate <= 0 || inChannels < 1 || inChannels > 64 || outChannels < 1 ||
        outChannels > 64)
        return false;
    AVChannelLayout inLayout, outLayout;
    av_channel_layout_default(&inLayout, inChannels);
    av_channel_layout_default(&outLayout, outChannels);
    SwrContext* swr = nullptr;
    int rc = swr_alloc_set_opts2(&swr, &outLayout, avFormat(outFormat), outRate, &inLayout,
                                 avFormat(inFormat), inRate, 0, nullptr);
    if (rc >= 0 && swr) {
        // Mono to stereo copies the channel at full level; stereo to mono averages.
        if (inChannels == 1 && outChannels == 2) {
            const double m[2] = {1.0, 1.0};
            rc = swr_set_matrix(swr, m, 1);
        } else if (inChannels == 2 && outChannels == 1) {
            const double m[2] = {0.5, 0.5};
            rc = swr_set_matrix(swr, m, 2);
        } else if (inChannels != outChannels && (inLayout.order == AV_CHANNEL_ORDER_UNSPEC ||
                                                 outLayout.order == AV_CHANNEL_ORDER_UNSPEC)) {
            // A count with no known layout (a multi-input interface, 9 or more channels) cannot
            // be mixed by position: channel n goes to channel n, and mono fills the first two.
            std::vector<double> m(static_cast<std::size_t>(inChannels * outChannels), 0.0);
            for (int o = 0; o < outChannels; ++o) {
                // Row o holds the weights for output o. With 10 inputs and 2 outputs, entries 0
                // and 1 * 10 + 1 = 11 become 1.0 and inputs 2 to 9 are dropped. With 1 input and
                // 10 outputs, outputs 2 to 9 get -1 here and stay silent.
                const int from = inChannels == 1 ? (o < 2 ? 0 : -1) : (o < inChannels ? o : -1);
                if (from >= 0) m[static_cast<std::size_t>(o * inChannels + from)] = 1.0;
            }
            rc = swr_set_matrix(swr, m.data(), inChannels);
        }
        // A custom matrix has to be set before swr_init(), which prepares the mixing from it.
        if (rc >= 0) rc = swr_init(swr);
    }
    av_channel_layout_uninit(&inLayout);
    av_channel_layout_uninit(&outLayout);
    if (rc < 0 || !swr) {
        if (swr) swr_free(&swr);
        return false;
    }
    *m_impl = Impl{swr, inRate, inChannels, outRate, outChannels, inFormat, outFormat};
    return true;
}

bool SampleConverter::configured() const
{
    return m_impl->swr != nullptr;
}

int SampleConverter::convert(const void* in, int inFrames, void* out, int outCapacity)
{
    if (!m_impl->swr) return -1;
    const auto* inData = static_cast<const std::uint8_t*>(in);
    auto* outData = static_cast<std::uint8_t*>(out);
    // A null input makes libswresample flush what it still holds, such as the tail of the
    // resampler.
    return swr_convert(m_impl->swr, &outData, outCapacity, in ? &inData : nullptr, in ? inFrames : 0);
}

int SampleConverter::maxOutput(int inFrames) const
{
    if (!m_impl->swr) return 0;
    return swr_get_out_samples(m_impl->swr, inFrames);
}

void SampleConverter::reset()
{
    if (m_impl->swr) {
        // Samples still held in the old context are discarded with it. If configure() fails here,
        // the object is left unconfigured.
        const Impl copy = *m_impl;
        m_impl->swr = nullptr;
        SwrContext* old = copy.swr;
        swr_free(&old);
        configure(copy.inRate, copy.inChannels, copy.inFormat, copy.outRate, copy.outChannels,
                  copy.outFormat);
    }
}

}  // namespace zuv::audio
