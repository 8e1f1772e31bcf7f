#include "PickerTool.h"

#include "BridgeMethods.h"

const char* const PROPERTY_EVENT_DATA = "EventData";

namespace {
// Settings group, items property, business event, answer function, closable at start, replays
// told apart, info-level log.
const PortalTool::Flavour kFlavour{"RandomRoll", "EventData", "random_roll_call_event", 0, false, false, false};
}  // namespace

PickerTool::PickerTool(QObject* parent) : PortalTool(kFlavour, parent) {}
