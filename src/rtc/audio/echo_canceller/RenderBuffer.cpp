/*
 * Sums render power spectra over consecutive ring slots, starting at the read position and moving
 * towards older blocks. The two-length variant continues the longer sum from where the shorter one
 * ended, so no slot is added twice.
 */
#include "RenderBuffer.h"

namespace zuv::aec3 {
namespace {
// Adds `count` spectra (all channels) from `position` onwards; returns the position after them.
int AddSpectra(const SpectrumBuffer& spectra, int position, size_t count,
               std::array<float, kFftLengthBy2Plus1>* X2)
{
    // Accumulates into X2 without clearing it, so callers must fill or copy it first.
    for (size_t j = 0; j < count; ++j) {
        for (const auto& channel_spectrum : spectra.buffer[position]) {
            for (size_t k = 0; k < kFftLengthBy2Plus1; ++k) (*X2)[k] += channel_spectrum[k];
        }
        position = spectra.IncIndex(position);
    }
    return position;
}
}  // namespace

void RenderBuffer::SpectralSum(size_t num_spectra, std::array<float, kFftLengthBy2Plus1>* X2) const
{
    X2->fill(0.f);
    AddSpectra(*spectrum_buffer_, spectrum_buffer_->read, num_spectra, X2);
}

void RenderBuffer::SpectralSums(size_t num_spectra_shorter, size_t num_spectra_longer,
                                std::array<float, kFftLengthBy2Plus1>* X2_shorter,
                                std::array<float, kFftLengthBy2Plus1>* X2_longer) const
{
    X2_shorter->fill(0.f);
    const int position =
        AddSpectra(*spectrum_buffer_, spectrum_buffer_->read, num_spectra_shorter, X2_shorter);
    *X2_longer = *X2_shorter;
    // The test also protects the unsigned subtraction: were the longer count smaller, it would
    // wrap to a huge number. In that case the longer result equals the shorter one.
    if (num_spectra_longer > num_spectra_shorter) {
        AddSpectra(*spectrum_buffer_, position, num_spectra_longer - num_spectra_shorter, X2_longer);
    }
}

}  // namespace zuv::aec3
