/*
 * Compares each new delay with the last three distinct steps and raises the drift level when they
 * form a run.
 */
#include "ClockdriftDetector.h"

namespace zuv::aec3 {

void ClockdriftDetector::Update(int delay_estimate)
{
    if (delay_estimate == delay_history_[0]) {
        // 30 s of an unchanged estimate clears the verdict.
        if (++stability_counter_ > 7500) level_ = Level::kNone;
        return;
    }
    stability_counter_ = 0;
    const int d1 = delay_history_[0] - delay_estimate;
    const int d2 = delay_history_[1] - delay_estimate;
    const int d3 = delay_history_[2] - delay_estimate;
    // Rising delays give negative differences: after 2, 3, 4 a new 5 gives -1, -2, -3, which
    // verifies the drift. Two swapped neighbours, as in 2, 4, 3, 5, still count.
    const bool probable_drift_up = (d1 == -1 && d2 == -2) || (d1 == -2 && d2 == -1);
    const bool drift_up = probable_drift_up && d3 == -3;
    const bool probable_drift_down = (d1 == 1 && d2 == 2) || (d1 == 2 && d2 == 1);
    const bool drift_down = probable_drift_down && d3 == 3;
    if (drift_up || drift_down) {
        level_ = Level::kVerified;
    } else if ((probable_drift_up || probable_drift_down) && level_ == Level::kNone) {
        level_ = Level::kProbable;
    }
    delay_history_[2] = delay_history_[1];
    delay_history_[1] = delay_history_[0];
    delay_history_[0] = delay_estimate;
}

}  // namespace zuv::aec3
