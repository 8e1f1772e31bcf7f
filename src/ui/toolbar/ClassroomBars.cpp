/*
 * Holds one process-wide set of bar makers, empty until setClassroomBarMakers replaces it as a
 * whole.
 */
#include "ClassroomBars.h"

namespace {
ClassroomBarMakers& makers()
{
    static ClassroomBarMakers value;
    return value;
}
}  // namespace

void setClassroomBarMakers(ClassroomBarMakers value)
{
    makers() = std::move(value);
}

const ClassroomBarMakers& classroomBarMakers()
{
    return makers();
}
