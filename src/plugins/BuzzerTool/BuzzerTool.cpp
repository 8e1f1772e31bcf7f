#include "BuzzerTool.h"

#include "BridgeMethods.h"

const char* const PROPERTY_EVENT_DATA = "EventData";

namespace {
// Settings group, items property, business event, answer function, closable at start, replays
// told apart, info-level log.
const PortalTool::Flavour kFlavour{nullptr, "EventData", "open_rush_to_answer_event", 1, false, false, false};
}  // namespace

BuzzerTool::BuzzerTool(QObject* parent) : PortalTool(kFlavour, parent) {}
