/*
 * Builds an echo canceller configuration by applying field trials to a copy of the one passed in.
 * The trials run in three layers: on/off switches that write fixed values, then one trial that
 * carries many named suppressor values, then trials that carry a single number each. Later writes
 * win, so the order of the statements is the precedence between trials that touch the same field.
 * The single-number trials are range checked, while the combined suppressor trial is not.
 */
#include "AdjustConfig.h"

#include <string>
#include <type_traits>
#include <utility>

#include "FieldTrial.h"
#include "RtcLog.h"

namespace zuv::aec3 {
namespace {

using rtc::FieldTrialParameter;
using rtc::field_trial::FindFullName;
using rtc::field_trial::IsEnabled;

// Parses a single number from the trial, with the field's present value as the default. A result
// outside the inclusive range is ignored, not clamped: with a maximum of 10, a trial value of 12
// leaves the field alone. An int field is parsed as int, while a float field is parsed as double
// and narrowed.
template <typename T>
void Retrieve(std::string_view trial_name, T min_value, T max_value, T* value_to_update)
{
    FieldTrialParameter<std::conditional_t<std::is_same_v<T, int>, int, double>> field("", *value_to_update);
    rtc::ParseFieldTrial({&field}, FindFullName(trial_name));
    const float value = static_cast<float>(field.Get());
    // NaN fails both range comparisons and is dropped. The last test skips the log line and the
    // write when the trial repeats the present value.
    if (value >= min_value && value <= max_value && value != static_cast<float>(*value_to_update)) {
        ZUV_ENGINE_LOG(Info) << "Key " << trial_name << " changing AEC3 parameter value from "
                             << *value_to_update << " to " << value;
        *value_to_update = static_cast<T>(value);
    }
}

// Reads up to 17 named values from one trial string. Each parameter starts from the field's
// present value, so a key that the string leaves out writes the same value back. This lets a trial
// change, say, just the hold duration without restating the rest.
void ApplySuppressorTuningOverride(EchoCanceller3Config::Suppressor* s)
{
    auto& ne = s->nearend_tuning;
    auto& no = s->normal_tuning;
    auto& dn = s->dominant_nearend_detection;
    // The parameters take the present values here, after the on/off switches have run, so those
    // switches supply the defaults for this trial.
    FieldTrialParameter<double> ne_lf_tr("nearend_tuning_mask_lf_enr_transparent",
                                         ne.mask_lf.enr_transparent);
    FieldTrialParameter<double> ne_lf_su("nearend_tuning_mask_lf_enr_suppress", ne.mask_lf.enr_suppress);
    FieldTrialParameter<double> ne_hf_tr("nearend_tuning_mask_hf_enr_transparent",
                                         ne.mask_hf.enr_transparent);
    FieldTrialParameter<double> ne_hf_su("nearend_tuning_mask_hf_enr_suppress", ne.mask_hf.enr_suppress);
    FieldTrialParameter<double> ne_inc("nearend_tuning_max_inc_factor", ne.max_inc_factor);
    FieldTrialParameter<double> ne_dec("nearend_tuning_max_dec_factor_lf", ne.max_dec_factor_lf);
    FieldTrialParameter<double> no_lf_tr("normal_tuning_mask_lf_enr_transparent", no.mask_lf.enr_transparent);
    FieldTrialParameter<double> no_lf_su("normal_tuning_mask_lf_enr_suppress", no.mask_lf.enr_suppress);
    FieldTrialParameter<double> no_hf_tr("normal_tuning_mask_hf_enr_transparent", no.mask_hf.enr_transparent);
    FieldTrialParameter<double> no_hf_su("normal_tuning_mask_hf_enr_suppress", no.mask_hf.enr_suppress);
    FieldTrialParameter<double> no_inc("normal_tuning_max_inc_factor", no.max_inc_factor);
    FieldTrialParameter<double> no_dec("normal_tuning_max_dec_factor_lf", no.max_dec_factor_lf);
    FieldTrialParameter<double> enr("dominant_nearend_detection_enr_threshold", dn.enr_threshold);
    FieldTrialParameter<double> enr_exit("dominant_nearend_detection_enr_exit_threshold",
                                         dn.enr_exit_threshold);
    FieldTrialParameter<double> snr("dominant_nearend_detection_snr_threshold", dn.snr_threshold);
    FieldTrialParameter<int> hold("dominant_nearend_detection_hold_duration", dn.hold_duration);
    FieldTrialParameter<int> trigger("dominant_nearend_detection_trigger_threshold", dn.trigger_threshold);
    // The parser fills the parameters through these pointers. A new parameter has to be added to
    // this list as well as to the write-back below, or its key has no effect.
    rtc::ParseFieldTrial({&ne_lf_tr, &ne_lf_su, &ne_hf_tr, &ne_hf_su, &ne_inc, &ne_dec, &no_lf_tr, &no_lf_su,
                          &no_hf_tr, &no_hf_su, &no_inc, &no_dec, &enr, &enr_exit, &snr, &hold, &trigger},
                         FindFullName("WebRTC-Aec3SuppressorTuningOverride"));
    // The values are written back without a range check, so whatever number the trial gives is
    // what the suppressor gets. Fields that were not named survive the trip through double
    // unchanged, since a double holds each float exactly.
    ne.mask_lf.enr_transparent = static_cast<float>(ne_lf_tr.Get());
    ne.mask_lf.enr_suppress = static_cast<float>(ne_lf_su.Get());
    ne.mask_hf.enr_transparent = static_cast<float>(ne_hf_tr.Get());
    ne.mask_hf.enr_suppress = static_cast<float>(ne_hf_su.Get());
    ne.max_inc_factor = static_cast<float>(ne_inc.Get());
    ne.max_dec_factor_lf = static_cast<float>(ne_dec.Get());
    no.mask_lf.enr_transparent = static_cast<float>(no_lf_tr.Get());
    no.mask_lf.enr_suppress = static_cast<float>(no_lf_su.Get());
    no.mask_hf.enr_transparent = static_cast<float>(no_hf_tr.Get());
    no.mask_hf.enr_suppress = static_cast<float>(no_hf_su.Get());
    no.max_inc_factor = static_cast<float>(no_inc.Get());
    no.max_dec_factor_lf = static_cast<float>(no_dec.Get());
    dn.enr_threshold = static_cast<float>(enr.Get());
    dn.enr_exit_threshold = static_cast<float>(enr_exit.Get());
    dn.snr_threshold = static_cast<float>(snr.Get());
    dn.hold_duration = hold.Get();
    dn.trigger_threshold = trigger.Get();
}

}  // namespace

// This overload and the int one below give the file-local template external entry points; the type
// of the pointer argument settles which one a call uses.
void RetrieveFieldTrialValue(std::string_view trial_name, float min_value, float max_value,
                             float* value_to_update)
{
    Retrieve(trial_name, min_value, max_value, value_to_update);
}

void RetrieveFieldTrialValue(std::string_view trial_name, int min_value, int max_value, int* value_to_update)
{
    Retrieve(trial_name, min_value, max_value, value_to_update);
}

EchoCanceller3Config AdjustConfig(const EchoCanceller3Config& config)
{
    // All changes go to this copy, and the caller's configuration stays as it was. The references
    // taken below point into it.
    EchoCanceller3Config adjusted = config;
    auto& hb = adjusted.suppressor.high_bands_suppression;

    if (IsEnabled("WebRTC-Aec3AntiHowlingMinimizationKillSwitch")) {
        // The gain of 0.01 is provisional: two later trials can replace it, one with 1 and one
        // with a free value. The activation threshold of 25 is not written again in this function.
        hb.anti_howling_activation_threshold = 25.f;
        hb.anti_howling_gain = 0.01f;
    }
    if (IsEnabled("WebRTC-Aec3UseShortConfigChangeDuration"))
        adjusted.filter.config_change_duration_blocks = 10;

    // The order of this table is the priority. If the 0.2 and the 0.6 second trials are both
    // enabled, the loop stops at the first match and the duration is 0.2. With none enabled, the
    // configured duration stays.
    static constexpr std::pair<const char*, float> kInitialStateTrials[] = {
        {"WebRTC-Aec3UseZeroInitialStateDuration", 0.f},
        {"WebRTC-Aec3UseDot1SecondsInitialStateDuration", 0.1f},
        {"WebRTC-Aec3UseDot2SecondsInitialStateDuration", 0.2f},
        {"WebRTC-Aec3UseDot3SecondsInitialStateDuration", 0.3f},
        {"WebRTC-Aec3UseDot6SecondsInitialStateDuration", 0.6f},
        {"WebRTC-Aec3UseDot9SecondsInitialStateDuration", 0.9f},
        {"WebRTC-Aec3Use1Dot2SecondsInitialStateDuration", 1.2f},
        {"WebRTC-Aec3Use1Dot6SecondsInitialStateDuration", 1.6f},
        {"WebRTC-Aec3Use2Dot0SecondsInitialStateDuration", 2.0f},
    };
    for (const auto& [trial, seconds] : kInitialStateTrials) {
        if (IsEnabled(trial)) {
            adjusted.filter.initial_state_seconds = seconds;
            break;
        }
    }

    if (IsEnabled("WebRTC-Aec3HighPassFilterEchoReference"))
        adjusted.filter.high_pass_filter_echo_reference = true;
    if (IsEnabled("WebRTC-Aec3EchoSaturationDetectionKillSwitch"))
        adjusted.ep_strength.echo_can_saturate = false;

    {
        // Both lengths come from one trial, and either may be left out, in which case its
        // configured value stands in for it.
        FieldTrialParameter<double> default_len("default_len", adjusted.ep_strength.default_len);
        FieldTrialParameter<double> nearend_len("nearend_len", adjusted.ep_strength.nearend_len);
        rtc::ParseFieldTrial({&default_len, &nearend_len}, FindFullName("WebRTC-Aec3UseNearendReverbLen"));
        const auto inside = [](double v) { return v > -1.0 && v < 1.0; };
        // The pair is accepted or rejected as a whole. With default_len 0.8 and nearend_len 1.2
        // neither is written, because 1.2 is not strictly between -1 and 1; a mix of a new and an
        // old length therefore can't come from a rejected value.
        if (inside(default_len.Get()) && inside(nearend_len.Get())) {
            adjusted.ep_strength.default_len = static_cast<float>(default_len.Get());
            adjusted.ep_strength.nearend_len = static_cast<float>(nearend_len.Get());
        }
    }

    if (IsEnabled("WebRTC-Aec3ConservativeTailFreqResponse"))
        adjusted.ep_strength.use_conservative_tail_frequency_response = true;
    if (IsEnabled("WebRTC-Aec3ShortHeadroomKillSwitch")) adjusted.delay.delay_headroom_samples = 128;
    if (IsEnabled("WebRTC-Aec3ClampInstQualityToZeroKillSwitch"))
        adjusted.erle.clamp_quality_estimate_to_zero = false;
    if (IsEnabled("WebRTC-Aec3ClampInstQualityToOneKillSwitch"))
        adjusted.erle.clamp_quality_estimate_to_one = false;
    if (IsEnabled("WebRTC-Aec3OnsetDetectionKillSwitch")) adjusted.erle.onset_detection = false;
    if (IsEnabled("WebRTC-Aec3EnforceRenderDelayEstimationDownmixing")) {
        // The two flags are set as a pair, so that enforcing the downmix also turns adaptive
        // selection off, whatever the configuration asked for. The capture switch below does the
        // same for its own mixing.
        adjusted.delay.render_alignment_mixing.downmix = true;
        adjusted.delay.render_alignment_mixing.adaptive_selection = false;
    }
    if (IsEnabled("WebRTC-Aec3EnforceCaptureDelayEstimationDownmixing")) {
        adjusted.delay.capture_alignment_mixing.downmix = true;
        adjusted.delay.capture_alignment_mixing.adaptive_selection = false;
    }
    if (IsEnabled("WebRTC-Aec3EnforceCaptureDelayEstimationLeftRightPrioritization")) {
        adjusted.delay.capture_alignment_mixing.prefer_first_two_channels = true;
    }
    // Named for the render side, but it has always acted on the capture mixing.
    if (IsEnabled("WebRTC-Aec3RenderDelayEstimationLeftRightPrioritizationKillSwitch")) {
        // Runs after the enforcing switch above, so with both trials enabled the preference ends
        // up off.
        adjusted.delay.capture_alignment_mixing.prefer_first_two_channels = false;
    }

    auto& dn = adjusted.suppressor.dominant_nearend_detection;
    // The less sensitive trial is tested first and wins: with both enabled the threshold is 0.5,
    // not 0.75. The suppressor override and the single-number override further down can still
    // replace it.
    if (IsEnabled("WebRTC-Aec3SensitiveDominantNearendActivation")) {
        dn.enr_threshold = 0.5f;
    } else if (IsEnabled("WebRTC-Aec3VerySensitiveDominantNearendActivation")) {
        dn.enr_threshold = 0.75f;
    }
    // Placed after the first anti-howling switch, so with both enabled the gain is 1 while the
    // threshold remains 25.
    if (IsEnabled("WebRTC-Aec3TransparentAntiHowlingGain")) hb.anti_howling_gain = 1.f;

    auto& normal = adjusted.suppressor.normal_tuning;
    auto& nearend = adjusted.suppressor.nearend_tuning;
    if (IsEnabled("WebRTC-Aec3EnforceMoreTransparentNormalSuppressorTuning")) {
        // In this and the next three switches both edges of a mask are written together, with the
        // transparent edge below the suppress edge. A later override that names one edge moves
        // that edge alone, so its value has to be chosen with the other in mind.
        normal.mask_lf.enr_transparent = 0.4f;
        normal.mask_lf.enr_suppress = 0.5f;
    }
    if (IsEnabled("WebRTC-Aec3EnforceMoreTransparentNearendSuppressorTuning")) {
        nearend.mask_lf.enr_transparent = 1.29f;
        nearend.mask_lf.enr_suppress = 1.3f;
    }
    if (IsEnabled("WebRTC-Aec3EnforceMoreTransparentNormalSuppressorHfTuning")) {
        normal.mask_hf.enr_transparent = 0.3f;
        normal.mask_hf.enr_suppress = 0.4f;
    }
    if (IsEnabled("WebRTC-Aec3EnforceMoreTransparentNearendSuppressorHfTuning")) {
        nearend.mask_hf.enr_transparent = 1.09f;
        nearend.mask_hf.enr_suppress = 1.1f;
    }
    // The four rate switches from here on are independent. They limit how fast the values may rise
    // or fall per tuning, and each leaves the other factor of its tuning as configured.
    if (IsEnabled("WebRTC-Aec3EnforceRapidlyAdjustingNormalSuppressorTunings")) normal.max_inc_factor = 2.5f;
    if (IsEnabled("WebRTC-Aec3EnforceRapidlyAdjustingNearendSuppressorTunings"))
        nearend.max_inc_factor = 2.5f;
    if (IsEnabled("WebRTC-Aec3EnforceSlowlyAdjustingNormalSuppressorTunings"))
        normal.max_dec_factor_lf = 0.2f;
    if (IsEnabled("WebRTC-Aec3EnforceSlowlyAdjustingNearendSuppressorTunings"))
        nearend.max_dec_factor_lf = 0.2f;
    if (IsEnabled("WebRTC-Aec3EnforceConservativeHfSuppression"))
        adjusted.suppressor.conservative_hf_suppression = true;
    if (IsEnabled("WebRTC-Aec3EnforceStationarityProperties"))
        adjusted.echo_audibility.use_stationarity_properties = true;
    if (IsEnabled("WebRTC-Aec3EnforceStationarityPropertiesAtInit")) {
        // Separate from the flag above: enabling one of the two trials doesn't turn on the other
        // flag.
        adjusted.echo_audibility.use_stationarity_properties_at_init = true;
    }
    // As with the near-end thresholds, the first trial wins: with both enabled the limit is 50,
    // not 30.
    if (IsEnabled("WebRTC-Aec3EnforceLowActiveRenderLimit")) {
        adjusted.render_levels.active_render_limit = 50.f;
    } else if (IsEnabled("WebRTC-Aec3EnforceVeryLowActiveRenderLimit")) {
        adjusted.render_levels.active_render_limit = 30.f;
    }
    if (IsEnabled("WebRTC-Aec3NonlinearModeReverbKillSwitch"))
        adjusted.echo_model.model_reverb_in_nonlinear_mode = false;

    // Has to follow the switches and precede the table below. For example, the normal
    // low-frequency transparent edge may be set to 0.4 by a switch, to 0.35 by this trial and to
    // 0.3 by its own override, and 0.3 is what remains.
    ApplySuppressorTuningOverride(&adjusted.suppressor);

    // Ties a trial name to the field it may change and the largest value accepted; the smallest is
    // 0 for each row.
    struct FloatOverride {
        const char* trial;
        float* field;
        float max;
    };
    // The pointers lead into the local copy through the references above, so the table must be
    // used before the function returns. To add an override of a float field, a row here is enough.
    const FloatOverride float_overrides[] = {
        {"WebRTC-Aec3SuppressorNearendLfMaskTransparentOverride", &nearend.mask_lf.enr_transparent, 10.f},
        {"WebRTC-Aec3SuppressorNearendLfMaskSuppressOverride", &nearend.mask_lf.enr_suppress, 10.f},
        {"WebRTC-Aec3SuppressorNearendHfMaskTransparentOverride", &nearend.mask_hf.enr_transparent, 10.f},
        {"WebRTC-Aec3SuppressorNearendHfMaskSuppressOverride", &nearend.mask_hf.enr_suppress, 10.f},
        {"WebRTC-Aec3SuppressorNearendMaxIncFactorOverride", &nearend.max_inc_factor, 10.f},
        {"WebRTC-Aec3SuppressorNearendMaxDecFactorLfOverride", &nearend.max_dec_factor_lf, 10.f},
        {"WebRTC-Aec3SuppressorNormalLfMaskTransparentOverride", &normal.mask_lf.enr_transparent, 10.f},
        {"WebRTC-Aec3SuppressorNormalLfMaskSuppressOverride", &normal.mask_lf.enr_suppress, 10.f},
        {"WebRTC-Aec3SuppressorNormalHfMaskTransparentOverride", &normal.mask_hf.enr_transparent, 10.f},
        {"WebRTC-Aec3SuppressorNormalHfMaskSuppressOverride", &normal.mask_hf.enr_suppress, 10.f},
        {"WebRTC-Aec3SuppressorNormalMaxIncFactorOverride", &normal.max_inc_factor, 10.f},
        {"WebRTC-Aec3SuppressorNormalMaxDecFactorLfOverride", &normal.max_dec_factor_lf, 10.f},
        {"WebRTC-Aec3SuppressorDominantNearendEnrThresholdOverride", &dn.enr_threshold, 100.f},
        {"WebRTC-Aec3SuppressorDominantNearendEnrExitThresholdOverride", &dn.enr_exit_threshold, 100.f},
        {"WebRTC-Aec3SuppressorDominantNearendSnrThresholdOverride", &dn.snr_threshold, 100.f},
    };
    for (const auto& o : float_overrides) RetrieveFieldTrialValue(o.trial, 0.f, o.max, o.field);
    // These two fields are ints, so they can't join the float table and go through the int
    // overload. The range of 0 to 1000 includes both ends.
    RetrieveFieldTrialValue("WebRTC-Aec3SuppressorDominantNearendHoldDurationOverride", 0, 1000,
                            &dn.hold_duration);
    RetrieveFieldTrialValue("WebRTC-Aec3SuppressorDominantNearendTriggerThresholdOverride", 0, 1000,
                            &dn.trigger_threshold);
    // The last write to this gain, so a valid value here beats both switches that set it earlier.
    RetrieveFieldTrialValue("WebRTC-Aec3SuppressorAntiHowlingGainOverride", 0.f, 10.f, &hb.anti_howling_gain);
    // Both smoothing values are limited to 0 to 1 inclusive; a trial value of 1.5 is dropped and
    // the configured smoothing stays. The two are separate trials, so changing one leaves the
    // other alone.
    RetrieveFieldTrialValue("WebRTC-Aec3DelayEstimateSmoothingOverride", 0.f, 1.f,
                            &adjusted.delay.delay_estimate_smoothing);
    RetrieveFieldTrialValue("WebRTC-Aec3DelayEstimateSmoothingDelayFoundOverride", 0.f, 1.f,
                            &adjusted.delay.delay_estimate_smoothing_delay_found);
    return adjusted;
}

}  // namespace zuv::aec3
