#pragma once

// Read-only view of the render delay buffer's rings, positioned at the current echo-path delay.

#include <array>
#include <span>

#include "RingBuffers.h"

namespace zuv::aec3 {

class RenderBuffer {
public:
    RenderBuffer(BlockBuffer* block_buffer, SpectrumBuffer* spectrum_buffer, FftBuffer* fft_buffer)
        : block_buffer_(block_buffer), spectrum_buffer_(spectrum_buffer), fft_buffer_(fft_buffer)
    {
    }

    // The block `buffer_offset_blocks` from the read position (0 = the block at the delay).
    const Block& GetBlock(int buffer_offset_blocks) const
    {
        return block_buffer_->buffer[block_buffer_->OffsetIndex(block_buffer_->read, buffer_offset_blocks)];
    }
    // Power spectra per channel; a positive offset is older.
    const std::vector<std::array<float, kFftLengthBy2Plus1>>& Spectrum(int buffer_offset_ffts) const
    {
        return spectrum_buffer_
            ->buffer[spectrum_buffer_->OffsetIndex(spectrum_buffer_->read, buffer_offset_ffts)];
    }
    const std::vector<std::vector<FftData>>& GetFftBuffer() const { return fft_buffer_->buffer; }
    int Position() const { return fft_buffer_->read; }
    const BlockBuffer& GetBlockBuffer() const { return *block_buffer_; }
    const SpectrumBuffer& GetSpectrumBuffer() const { return *spectrum_buffer_; }
    size_t Headroom() const
    {
        // Blocks written but not yet reached by the read position.
        int headroom = fft_buffer_->write < fft_buffer_->read
                           ? fft_buffer_->read - fft_buffer_->write
                           : fft_buffer_->size - fft_buffer_->write + fft_buffer_->read;
        return static_cast<size_t>(headroom);
    }

    // Sum over the `num_spectra` newest spectra from the read position and over all channels.
    void SpectralSum(size_t num_spectra, std::array<float, kFftLengthBy2Plus1>* X2) const;
    // The same for two lengths in one pass (num_spectra_shorter <= num_spectra_longer).
    void SpectralSums(size_t num_spectra_shorter, size_t num_spectra_longer,
                      std::array<float, kFftLengthBy2Plus1>* X2_shorter,
                      std::array<float, kFftLengthBy2Plus1>* X2_longer) const;

    bool GetRenderActivity() const { return render_activity_; }
    void SetRenderActivity(bool activity) { render_activity_ = activity; }

private:
    const BlockBuffer* block_buffer_;
    const SpectrumBuffer* spectrum_buffer_;
    const FftBuffer* fft_buffer_;
    bool render_activity_ = false;
};

}  // namespace zuv::aec3
