/*
 * Learns from the adapted linear filter how fast the echo tail decays and what spectrum it has,
 * and applies such a decay to a stored reverb power. For each capture channel,
 * ReverbModelEstimator::Update hands the frequency responses to the tail estimator and the impulse
 * response to the decay estimator. The latter works in passes spread over many calls: it examines
 * one filter block at a time, then turns the finished pass into a decay and plans the region for
 * the next one. An unusable filter discards the pass in progress.
 */
#include "ReverbModel.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace zuv::aec3 {
namespace {
constexpr int kEarlyReverbMinSizeBlocks = 3;
constexpr int kBlocksPerSection = 6;
constexpr int kNumSectionsToAnalyze = 9;
// Position of a section's first coefficient on an axis centred on zero. Six blocks of 64 give -192
// + 0.5 = -191.5, and the last of the 384 points lies at 191.5. Centred positions sum to zero, so
// the slope needs no mean of the values.
constexpr float kEarlyReverbFirstPointAtLinearRegressors = -0.5f * kBlocksPerSection * kFftLengthBy2 + 0.5f;

float BlockAverage(std::span<const float> v, size_t block_index)
{
    float sum = 0.f;
    for (size_t i = 0; i < kFftLengthBy2; ++i) {
        const float x = v[block_index * kFftLengthBy2 + i];
        sum += x * x;
    }
    return sum / kFftLengthBy2;
}
}  // namespace

// New power is added before the decay is applied, so it is attenuated once in the block it
// arrives. From an empty state, power 100 with scaling 1 and decay 0.5 gives 50, and a silent
// block then gives 25. A decay of zero or less leaves the stored reverb unchanged instead of
// clearing it.
void ReverbModel::UpdateReverbScalar(std::span<const float> power_spectrum, float scaling, float reverb_decay)
{
    if (reverb_decay <= 0.f) return;
    for (size_t k = 0; k < kFftLengthBy2Plus1; ++k)
        reverb_[k] = (reverb_[k] + power_spectrum[k] * scaling) * reverb_decay;
}

void ReverbModel::UpdateReverbPerBin(std::span<const float> power_spectrum, std::span<const float> scaling,
                                     float reverb_decay)
{
    if (reverb_decay <= 0.f) return;
    for (size_t k = 0; k < kFftLengthBy2Plus1; ++k)
        reverb_[k] = (reverb_[k] + power_spectrum[k] * scaling[k]) * reverb_decay;
}

// The sign of default_len selects the mode and its magnitude the decay: -0.8 adapts starting from
// 0.8, while 0.8 stays fixed.
ReverbDecayEstimator::ReverbDecayEstimator(const EchoCanceller3Config& config)
    : filter_length_blocks_(static_cast<int>(config.filter.refined.length_blocks)),
      filter_length_coefficients_(static_cast<int>(GetTimeDomainLength(config.filter.refined.length_blocks))),
      use_adaptive_echo_decay_(config.ep_strength.default_len < 0.f),
      early_reverb_estimator_(static_cast<int>(config.filter.refined.length_blocks) -
                              kEarlyReverbMinSizeBlocks),
      previous_gains_(config.filter.refined.length_blocks, 0.f),
      decay_(std::fabs(config.ep_strength.default_len)),
      mild_decay_(std::fabs(config.ep_strength.nearend_len))
{
}

// Handles at most one filter block per call. With 20 filter blocks and the peak at block 4, a pass
// covers blocks 7 to 19 in thirteen calls and the fourteenth runs EstimateDecay. A stationary
// signal only pauses the pass and keeps what it has gathered.
void ReverbDecayEstimator::Update(std::span<const float> filter, const std::optional<float>& filter_quality,
                                  int filter_delay_blocks, bool usable_linear_filter, bool stationary_signal)
{
    if (stationary_signal) return;
    const int filter_size = static_cast<int>(filter.size());
    // The delay limit ensures that the block three after the peak exists: with 20 blocks the
    // largest delay is 16, and 16 + 3 = 19 is the last block. The size check protects the indexing
    // by filter_length_blocks_ and fails while the filter has another length.
    const bool estimation_feasible =
        filter_delay_blocks <= filter_length_blocks_ - kEarlyReverbMinSizeBlocks - 1 &&
        filter_size == filter_length_coefficients_ && filter_delay_blocks > 0 && usable_linear_filter;
    if (!estimation_feasible) {
        ResetDecayEstimation();
        return;
    }
    if (!use_adaptive_echo_decay_) return;
    const float new_smoothing = filter_quality ? *filter_quality * 0.2f : 0.f;
    // Keeps the highest value of the pass, as EstimateDecay zeroes it at the end. While it is
    // zero, nothing is analysed and the pass does not advance.
    smoothing_constant_ = std::max(new_smoothing, smoothing_constant_);
    if (smoothing_constant_ == 0.f) return;
    if (block_to_analyze_ < filter_length_blocks_) {
        AnalyzeFilter(filter);
        ++block_to_analyze_;
    } else {
        EstimateDecay(filter, filter_delay_blocks);
    }
}

// decay_, previous_gains_ and tail_gain_ survive, so only the pass in progress is lost. The next
// one starts at block 0, because the peak is not consulted until EstimateDecay.
void ReverbDecayEstimator::ResetDecayEstimation()
{
    early_reverb_estimator_.Reset();
    late_reverb_decay_estimator_.Reset(0);
    block_to_analyze_ = 0;
    estimation_region_candidate_size_ = 0;
    estimation_region_identified_ = false;
    smoothing_constant_ = 0.f;
    late_reverb_start_ = 0;
    late_reverb_end_ = 0;
}

// Closes one pass and opens the next. The late regressor was filled over the region planned a pass
// earlier, while the candidate size counted just now defines the region to fit next. The old slope
// must therefore be read before the Reset calls.
void ReverbDecayEstimator::EstimateDecay(std::span<const float> filter, int peak_block)
{
    auto& h = filter;
    block_to_analyze_ = std::min(peak_block + kEarlyReverbMinSizeBlocks, filter_length_blocks_);
    const float first_reverb_gain = BlockAverage(h, static_cast<size_t>(block_to_analyze_));
    const size_t h_size_blocks = h.size() >> kFftLengthBy2Log2;
    tail_gain_ = BlockAverage(h, h_size_blocks - 1);
    float peak_energy = 0.f;
    for (size_t i = 0; i < kFftLengthBy2; ++i) {
        const float x = h[peak_block * kFftLengthBy2 + i];
        peak_energy = std::max(peak_energy, x * x);
    }
    const bool sufficient_reverb_decay = first_reverb_gain > 4.f * tail_gain_;
    // A first gain above twice the tail lets a decay be taken, and above four times it also opens
    // the next region search. With a tail of 1, a first gain of 3 does the former but not the
    // latter.
    const bool valid_filter = first_reverb_gain > 2.f * tail_gain_ && peak_energy < 100.f;

    const int size_early_reverb = early_reverb_estimator_.Estimate();
    const int size_late_reverb = std::max(estimation_region_candidate_size_ - size_early_reverb, 0);

    // Five blocks give the line fit 320 points. With fewer, a finished fit is dropped as well and
    // the next pass has no region to fit.
    if (size_late_reverb >= 5) {
        if (valid_filter && late_reverb_decay_estimator_.EstimateAvailable()) {
            // The slope is log2 energy per coefficient, so this is the power ratio between
            // neighbouring blocks: -1/64 per coefficient gives 0.5.
            float decay = std::pow(2.0f, late_reverb_decay_estimator_.Estimate() * kFftLengthBy2);
            constexpr float kMaxDecay = 0.95f;
            constexpr float kMinDecay = 0.02f;
            decay = std::max(0.97f * decay_, decay);  // at most 3 % down per estimate
            decay = std::min(decay, kMaxDecay);
            decay = std::max(decay, kMinDecay);
            // With decay_ at 0.8, an estimate of 0.5 has been raised to 0.776, and a smoothing
            // constant of 0.1 moves decay_ to 0.7976.
            decay_ += smoothing_constant_ * (decay - decay_);
        }
        late_reverb_decay_estimator_.Reset(size_late_reverb * kFftLengthBy2);
        // The region spans exactly the number of points announced to Reset. Starting at block 7
        // with 10 candidate and 3 early blocks, it runs from block 10 to 16, which is seven
        // blocks.
        late_reverb_start_ = peak_block + kEarlyReverbMinSizeBlocks + size_early_reverb;
        late_reverb_end_ = block_to_analyze_ + estimation_region_candidate_size_ - 1;
    } else {
        late_reverb_decay_estimator_.Reset(0);
        late_reverb_start_ = 0;
        late_reverb_end_ = 0;
    }
    estimation_region_identified_ = !(valid_filter && sufficient_reverb_decay);
    estimation_region_candidate_size_ = 0;
    smoothing_constant_ = 0.f;
    early_reverb_estimator_.Reset();
}

// Measures one block and feeds the line fits if the planned region reaches that far. Blocks must
// come in increasing order, because both fits derive positions by counting calls.
void ReverbDecayEstimator::AnalyzeFilter(std::span<const float> filter)
{
    const auto h = filter.subspan(static_cast<size_t>(block_to_analyze_) * kFftLengthBy2, kFftLengthBy2);
    std::array<float, kFftLengthBy2> h2;
    for (size_t i = 0; i < kFftLengthBy2; ++i) h2[i] = h[i] * h[i];
    float gain = std::accumulate(h2.begin(), h2.end(), 0.f) / kFftLengthBy2;
    gain = std::max(gain, 1e-32f);
    const bool above_noise_floor = gain > tail_gain_;
    const float previous = previous_gains_[block_to_analyze_];
    // A change of over 10 % since the last visit means the filter is still moving here. Stored
    // gains start at zero, so the first visit to a block counts as a change.
    const bool adapting = gain > 1.1f * previous || gain < 0.9f * previous;
    previous_gains_[block_to_analyze_] = gain;

    // Once set, the flag holds for the rest of the pass, so the candidate size measures one
    // unbroken run of steady blocks above the floor.
    estimation_region_identified_ = estimation_region_identified_ || adapting || !above_noise_floor;
    if (!estimation_region_identified_) ++estimation_region_candidate_size_;

    if (block_to_analyze_ <= late_reverb_end_) {
        if (block_to_analyze_ >= late_reverb_start_) {
            for (const float v : h2) {
                // The offset keeps the argument positive for a zero coefficient and bounds how far
                // such a point can pull the slope.
                const float z = FastApproxLog2f(v + 1e-10f);
                late_reverb_decay_estimator_.Accumulate(z);
                early_reverb_estimator_.Accumulate(z, smoothing_constant_);
            }
        } else {
            for (const float v : h2)
                early_reverb_estimator_.Accumulate(FastApproxLog2f(v + 1e-10f), smoothing_constant_);
        }
    }
}

void ReverbDecayEstimator::LateReverbLinearRegressor::Reset(int num_data_points)
{
    const float n = static_cast<float>(num_data_points);
    nz_ = 0.f;
    // Arithmetic sum of the centred positions squared: N (N^2 - 1) / 12.
    nn_ = n * (n * n - 1.f) * (1.f / 12.f);
    count_ = num_data_points > 0 ? -n * 0.5f + 0.5f : 0.f;
    N_ = num_data_points;
    n_ = 0;
}

// A section starts at each block and spans six. A 20-block filter passes 17 and gets 11 sections;
// a very short one gets none, and Accumulate then does nothing.
ReverbDecayEstimator::EarlyReverbLengthEstimator::EarlyReverbLengthEstimator(int max_blocks)
    : numerators_smooth_(static_cast<size_t>(std::max(max_blocks - kBlocksPerSection, 0)), 0.f),
      numerators_(numerators_smooth_.size(), 0.f)
{
    Reset();
}

void ReverbDecayEstimator::EarlyReverbLengthEstimator::Reset()
{
    coefficients_counter_ = 0;
    std::fill(numerators_.begin(), numerators_.end(), 0.f);
    block_counter_ = 0;
}

void ReverbDecayEstimator::EarlyReverbLengthEstimator::Accumulate(float value, float smoothing)
{
    if (numerators_.empty()) return;
    const int first_section_index = std::max(block_counter_ - kBlocksPerSection + 1, 0);
    const int last_section_index = std::min(block_counter_, static_cast<int>(numerators_.size()) - 1);
    const float x_value =
        static_cast<float>(coefficients_counter_) + kEarlyReverbFirstPointAtLinearRegressors;
    const float value_to_inc = kFftLengthBy2 * value;
    // In a section that began one block earlier, the same value sits 64 positions later, so
    // stepping from the newest section to the oldest just adds 64 * value. In block 5, coefficient
    // 63 lies at -128.5 for section 5 and at 191.5 for section 0.
    float value_to_add = x_value * value + (block_counter_ - last_section_index) * value_to_inc;
    for (int section = last_section_index; section >= first_section_index;
         --section, value_to_add += value_to_inc) {
        numerators_[section] += value_to_add;
    }
    if (++coefficients_counter_ == static_cast<int>(kFftLengthBy2)) {
        // A section is complete when its sixth block ends: block 5 completes section 0, block 6
        // section 1. Only then is it blended into the average over passes.
        if (block_counter_ >= kBlocksPerSection - 1) {
            const int section = block_counter_ - (kBlocksPerSection - 1);
            if (section < static_cast<int>(numerators_.size())) {
                numerators_smooth_[section] +=
                    smoothing * (numerators_[section] - numerators_smooth_[section]);
                n_sections_ = section + 1;
            }
        }
        ++block_counter_;
        coefficients_counter_ = 0;
    }
}

// Returns 0 or a length from 2 to 9 blocks, taken from the last of sections 1 to 8 whose slope
// stands out. Numerators are compared directly, since all sections share the denominator nn.
int ReverbDecayEstimator::EarlyReverbLengthEstimator::Estimate()
{
    constexpr float N = kBlocksPerSection * kFftLengthBy2;
    constexpr float nn = N * (N * N - 1.f) / 12.f;
    // Numerators of lines whose energy grows 10 % or falls 20 % per block, about 10138 and -23735
    // for 384 points.
    const float numerator_11 = 0.13750352374993502f * nn / kFftLengthBy2;   // log2(1.1) nn / 64
    const float numerator_08 = -0.32192809488736229f * nn / kFftLengthBy2;  // log2(0.8) nn / 64
    if (n_sections_ < kNumSectionsToAnalyze) return 0;
    // The tail is sections 9 .. formed - 1; with exactly nine formed there is none, so the last
    // formed section stands in for it.
    float min_numerator_tail = numerators_smooth_[n_sections_ - 1];
    for (int k = kNumSectionsToAnalyze; k < n_sections_; ++k)
        min_numerator_tail = std::min(min_numerator_tail, numerators_smooth_[k]);
    int early_reverb_size_minus_1 = 0;
    for (int k = 1; k < kNumSectionsToAnalyze; ++k) {
        // With a negative tail minimum the factor 0.9 moves the limit towards zero: for -40000, a
        // section below -36000 counts as early.
        if (numerators_smooth_[k] > numerator_11 ||
            (numerators_smooth_[k] < numerator_08 && numerators_smooth_[k] < 0.9f * min_numerator_tail)) {
            early_reverb_size_minus_1 = k;
        }
    }
    return early_reverb_size_minus_1 == 0 ? 0 : early_reverb_size_minus_1 + 1;
}

void ReverbFrequencyResponse::Update(
    const std::vector<std::array<float, kFftLengthBy2Plus1>>& frequency_response, int filter_delay_blocks,
    const std::optional<float>& linear_filter_quality, bool stationary_block)
{
    if (stationary_block || !linear_filter_quality || frequency_response.empty()) return;
    const auto& H2 = frequency_response;
    // A negative delay becomes 0 and one past the end becomes the last partition. The size - 1
    // relies on the empty check above.
    const size_t delay =
        std::min<size_t>(static_cast<size_t>(std::max(filter_delay_blocks, 0)), H2.size() - 1);
    const auto& direct = H2[delay];
    const auto& tail = H2.back();
    const float direct_sum = std::accumulate(direct.begin() + 1, direct.end(), 0.f);
    const float tail_sum = std::accumulate(tail.begin() + 1, tail.end(), 0.f);
    const float block_decay = direct_sum > 0.f ? tail_sum / direct_sum : 0.f;
    // A direct sum of 200 and a tail sum of 20 give a ratio of 0.1; at quality 1 the average then
    // moves from 0 to 0.02.
    average_decay_ += 0.2f * *linear_filter_quality * (block_decay - average_decay_);
    for (size_t k = 0; k < kFftLengthBy2Plus1; ++k) tail_response_[k] = direct[k] * average_decay_;
    if (use_conservative_tail_frequency_response_) {
        for (size_t k = 0; k < kFftLengthBy2Plus1; ++k)
            tail_response_[k] = std::max(tail_response_[k], tail[k]);
    }
    // Fills dips from their neighbours in place, so bin k - 1 is already raised when bin k reads
    // it. The values 8, 0, 0, 0 become 8, 4, 2 and so on, which spreads peaks further up in
    // frequency than down.
    for (size_t k = 1; k < kFftLengthBy2; ++k) {
        tail_response_[k] =
            std::max(tail_response_[k], 0.5f * (tail_response_[k - 1] + tail_response_[k + 1]));
    }
}

ReverbModelEstimator::ReverbModelEstimator(const EchoCanceller3Config& config, size_t num_capture_channels)
    : reverb_decay_estimators_(num_capture_channels, ReverbDecayEstimator(config)),
      reverb_frequency_responses_(
          num_capture_channels,
          ReverbFrequencyResponse(config.ep_strength.use_conservative_tail_frequency_response))
{
}

// Each span needs an entry for every capture channel. The two estimators of a channel share no
// state, so their order does not matter.
void ReverbModelEstimator::Update(
    std::span<const std::vector<float>> impulse_responses,
    std::span<const std::vector<std::array<float, kFftLengthBy2Plus1>>> frequency_responses,
    std::span<const std::optional<float>> linear_filter_qualities, std::span<const int> filter_delays_blocks,
    const std::vector<bool>& usable_linear_estimates, bool stationary_block)
{
    for (size_t ch = 0; ch < reverb_decay_estimators_.size(); ++ch) {
        reverb_frequency_responses_[ch].Update(frequency_responses[ch], filter_delays_blocks[ch],
                                               linear_filter_qualities[ch], stationary_block);
        reverb_decay_estimators_[ch].Update(impulse_responses[ch], linear_filter_qualities[ch],
                                            filter_delays_blocks[ch], usable_linear_estimates[ch],
                                            stationary_block);
    }
}

}  // namespace zuv::aec3
