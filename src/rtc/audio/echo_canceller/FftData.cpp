/*
 * Passes the bins to the PowerSpectrum kernel for the chosen optimization level.
 */
#include "FftData.h"

#include "VectorKernels.h"

namespace zuv::aec3 {

void FftData::Spectrum(Aec3Optimization optimization, std::span<float> power_spectrum) const
{
    PowerSpectrum(optimization, re, im, power_spectrum);
}

}  // namespace zuv::aec3
