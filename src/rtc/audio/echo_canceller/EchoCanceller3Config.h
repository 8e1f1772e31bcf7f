/*
 * Holds plain data in nested groups, with no validation and no behaviour beyond memberwise
 * comparison. A default-constructed object is a complete setup; a caller changes single fields and
 * passes the whole to constructors. The delay estimator takes what it needs from it while being
 * built, and the echo remover keeps a copy of its own, so later edits to the caller's object do
 * not reach either class's own fields. Several small groups have no member defaults and are filled
 * by position, which makes their field order part of the meaning.
 */
#pragma once

// Every setting of the echo canceller. The defaults were chosen with the tuning harness
// (bench/audio/EchoTuning.cpp); docs/ECHO_CANCELLER.md lists each with the figures that chose it.

#include <cstddef>

namespace zuv::aec3 {

struct EchoCanceller3Config {
    // The defaulted comparison compiles only because each nested struct declares its own. A new
    // nested group without one would make this operator deleted, and code comparing configurations
    // would stop building. Floats compare exactly, so 0.9f and 0.9001f count as different.
    bool operator==(const EchoCanceller3Config&) const = default;
    struct Buffering {
        // Both figures count blocks of kBlockSize samples, not the 10 ms frames in which audio
        // arrives.
        bool operator==(const Buffering&) const = default;
        size_t excess_render_detection_interval_blocks = 250;
        size_t max_allowed_excess_render_blocks = 8;
    } buffering;

    struct Delay {
        bool operator==(const Delay&) const = default;
        size_t default_delay = 5;
        // The delay estimator divides kBlockSize by this to size its sub-blocks and multiplies
        // lags by it to get back to full-rate samples: a lag of 50 at factor 4 is 200 samples. A
        // factor of 8 also selects poor_excitation_render_limit_ds8.
        size_t down_sampling_factor = 4;
        size_t num_filters = 5;
        // Units differ within this group: the headroom and the fixed capture delay are in samples,
        // the hysteresis limit in blocks.
        size_t delay_headroom_samples = 32;
        size_t hysteresis_limit_blocks = 0;
        size_t fixed_capture_delay_samples = 0;
        float delay_estimate_smoothing = 0.9f;
        float delay_estimate_smoothing_delay_found = 0.5f;
        float delay_candidate_detection_threshold = 0.2f;
        // Filled by position from the braces that follow, so initial is 3 and converged is 20.
        // Swapping the two fields would swap the numbers without an error.
        struct DelaySelectionThresholds {
            bool operator==(const DelaySelectionThresholds&) const = default;
            int initial;
            int converged;
        } delay_selection_thresholds = {3, 20};
        bool use_external_delay_estimator = false;
        // The echo remover also reads this for gain changes: true logs them as warnings, false as
        // verbose messages.
        bool log_warning_on_delay_changes = false;
        struct AlignmentMixing {
            bool operator==(const AlignmentMixing&) const = default;
            bool downmix;
            bool adaptive_selection;
            float activity_power_threshold;
            bool prefer_first_two_channels;
        };
        // In field order: no downmix, adaptive selection on, a power threshold of 10000, and the
        // first two channels preferred. The capture side differs only in the last value.
        AlignmentMixing render_alignment_mixing = {false, true, 10000.f, true};
        AlignmentMixing capture_alignment_mixing = {false, true, 10000.f, false};
    } delay;

    struct Filter {
        bool operator==(const Filter&) const = default;
        struct RefinedConfiguration {
            bool operator==(const RefinedConfiguration&) const = default;
            size_t length_blocks;
            float leakage_converged;
            float leakage_diverged;
            float error_floor;
            float error_ceil;
            float noise_gate;
        };
        struct CoarseConfiguration {
            bool operator==(const CoarseConfiguration&) const = default;
            size_t length_blocks;
            float rate;
            float noise_gate;
        };
        RefinedConfiguration refined = {16, 0.0001f, 0.05f, 0.001f, 2.f, 1.0e7f};
        CoarseConfiguration coarse = {16, 0.8f, 2.0e7f};
        // Compared with the refined set above, this one is shorter, 12 blocks instead of 16, and
        // its leakage is larger: 0.005 against 0.0001 when converged (50 times) and 0.5 against
        // 0.05 when diverged (10 times).
        RefinedConfiguration refined_initial = {12, 0.005f, 0.5f, 0.001f, 2.f, 2.0e7f};
        CoarseConfiguration coarse_initial = {12, 0.9f, 2.0e7f};
        size_t config_change_duration_blocks = 250;
        // Given in seconds, while the durations on either side of it are counted in blocks.
        float initial_state_seconds = 2.0f;
        int coarse_reset_hangover_blocks = 25;
        bool conservative_initial_phase = false;
        bool enable_coarse_filter_output_usage = true;
        bool use_linear_filter = true;
        bool high_pass_filter_echo_reference = false;
        bool export_linear_aec_output = false;
    } filter;

    struct Erle {
        bool operator==(const Erle&) const = default;
        float min = 1.f;
        float max_l = 32.f;
        float max_h = 2.f;
        bool onset_detection = true;
        size_t num_sections = 1;
        bool clamp_quality_estimate_to_zero = true;
        bool clamp_quality_estimate_to_one = true;
    } erle;

    struct EpStrength {
        bool operator==(const EpStrength&) const = default;
        float default_gain = 1.f;
        float default_len = 0.9f;
        float nearend_len = 0.6f;
        bool echo_can_saturate = true;
        bool bounded_erl = false;
        bool erle_onset_compensation_in_dominant_nearend = false;
        bool use_conservative_tail_frequency_response = true;
    } ep_strength;

    struct EchoAudibility {
        bool operator==(const EchoAudibility&) const = default;
        float low_render_limit = 4 * 64.f;
        float normal_render_limit = 64.f;
        float floor_power = 2 * 64.f;
        float audibility_threshold_lf = 10;
        float audibility_threshold_mf = 10;
        float audibility_threshold_hf = 10;
        bool use_stationarity_properties = false;
        bool use_stationarity_properties_at_init = false;
    } echo_audibility;

    struct RenderLevels {
        bool operator==(const RenderLevels&) const = default;
        float active_render_limit = 100.f;
        // Used by the delay estimator for its matched filters at every down-sampling factor except
        // 8, which takes the next field instead: 20 rather than 150.
        float poor_excitation_render_limit = 150.f;
        float poor_excitation_render_limit_ds8 = 20.f;
        float render_power_gain_db = 0.f;
    } render_levels;

    struct EchoRemovalControl {
        bool operator==(const EchoRemovalControl&) const = default;
        // The echo remover combines this with the drift flag of the current block by OR. True
        // therefore reports drift to the gain computation for every block; false leaves it to
        // detection.
        bool has_clock_drift = false;
        bool linear_and_stable_echo_path = false;
    } echo_removal_control;

    struct EchoModel {
        bool operator==(const EchoModel&) const = default;
        size_t noise_floor_hold = 50;
        float min_noise_floor_power = 1.6e6f;
        float stationary_gate_slope = 10.f;
        float noise_gate_power = 3.0e4f;
        float noise_gate_slope = 0.3f;
        size_t render_pre_window_size = 1;
        size_t render_post_window_size = 1;
        bool model_reverb_in_nonlinear_mode = true;
    } echo_model;

    struct ComfortNoise {
        bool operator==(const ComfortNoise&) const = default;
        // Decibels relative to full scale, so a more negative value is quieter; -96 is an
        // amplitude ratio of about 0.000016.
        float noise_floor_dbfs = -96.f;
    } comfort_noise;

    struct Suppressor {
        bool operator==(const Suppressor&) const = default;
        size_t nearend_average_blocks = 2;
        struct MaskingThresholds {
            bool operator==(const MaskingThresholds&) const = default;
            float enr_transparent;
            float enr_suppress;
            float emr_transparent;
        };
        struct Tuning {
            bool operator==(const Tuning&) const = default;
            MaskingThresholds mask_lf;
            MaskingThresholds mask_hf;
            float max_inc_factor;
            float max_dec_factor_lf;
        };
        // The first triple is mask_lf, the second mask_hf, then come the rise and fall factors.
        // The near-end set below raises the low-frequency enr_transparent from 0.3 to 1.0 and
        // enr_suppress from 0.4 to 1.2, but lowers the high-frequency enr_suppress from 0.6 to
        // 0.4. The last two factors are the same in both.
        Tuning normal_tuning = {{0.3f, 0.4f, 0.3f}, {0.1f, 0.6f, 0.3f}, 2.0f, 0.25f};
        Tuning nearend_tuning = {{1.0f, 1.2f, 0.3f}, {0.2f, 0.4f, 0.3f}, 2.0f, 0.25f};
        bool lf_smoothing_during_initial_phase = true;
        int last_permanent_lf_smoothing_band = 0;
        int last_lf_smoothing_band = 5;
        // With these defaults, indices 6 and 7 lie between the low and high groups and belong to
        // neither.
        int last_lf_band = 5;
        int first_hf_band = 8;
        struct DominantNearendDetection {
            bool operator==(const DominantNearendDetection&) const = default;
            float enr_threshold = 0.25f;
            float enr_exit_threshold = 10.f;
            float snr_threshold = 30.f;
            int hold_duration = 50;
            int trigger_threshold = 12;
            bool use_during_initial_phase = true;
            bool use_unbounded_echo_spectrum = true;
        } dominant_nearend_detection;
        struct SubbandNearendDetection {
            bool operator==(const SubbandNearendDetection&) const = default;
            size_t nearend_average_blocks = 1;
            struct SubbandRegion {
                bool operator==(const SubbandRegion&) const = default;
                size_t low;
                size_t high;
            };
            // Both regions start as the same pair, low 1 and high 1, while
            // use_subband_nearend_detection below starts false. A setup that turns the flag on
            // gets these ranges unless it sets its own.
            SubbandRegion subband1 = {1, 1};
            SubbandRegion subband2 = {1, 1};
            float nearend_threshold = 1.f;
            float snr_threshold = 1.f;
        } subband_nearend_detection;
        bool use_subband_nearend_detection = false;
        struct HighBandsSuppression {
            bool operator==(const HighBandsSuppression&) const = default;
            float enr_threshold = 1.f;
            float max_gain_during_echo = 1.f;
            float anti_howling_activation_threshold = 400.f;
            float anti_howling_gain = 1.f;
        } high_bands_suppression;
        float floor_first_increase = 0.00001f;
        bool conservative_hf_suppression = false;
    } suppressor;
};

}  // namespace zuv::aec3
